// Objects that share a dispatch thread: destroying one there, an object whose
// last reference goes in its own handler, and an owner busy on another
// thread, which must not hold up the other objects' messages.

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/MessageTestSupport.h"
#include "Classes/ObjectTestSupport.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/Exceptions.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

// Runs OnMessage in its handler, under its own update like every update object.
class TDispatchedObject : public TUpdateObject
{
    KV_CLASS(TDispatchedObject, TUpdateObject)

public:
    using TUpdateObject::TUpdateObject;

    std::function<void(TDispatchedObject&, const TMessageRec&)> OnMessage;
    std::function<void()> OnDestroyed;
    // The next outermost BeginUpdate raises.
    std::atomic<bool> FailNextBegin{false};

protected:
    void DoBeginUpdate() override
    {
        if (FailNextBegin.exchange(false))
            throw EAssertionFailed(QStringLiteral("begin failed"));
    }
    ~TDispatchedObject() override
    {
        if (OnDestroyed)
            OnDestroyed();
    }

    void DoProcessMessage(const TMessageRec& iMessage) override
    {
        TUpdateObject::DoProcessMessage(iMessage);
        if (iMessage.MessageType == MSG_EXECUTE && OnMessage)
            OnMessage(*this, iMessage);
    }
};

KV_DEFINE_CLASS(TDispatchedObject, [](TClassInfoBuilder<TDispatchedObject>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

// A server on 127.0.0.1 that answers each connection only after iDelay: a
// stream open that takes that long.
class TLateServer
{
public:
    explicit TLateServer(std::chrono::milliseconds iDelay) : fDelay(iDelay)
    {
        fSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (fSocket < 0 || bind(fSocket, reinterpret_cast<sockaddr*>(&address), length) != 0
            || listen(fSocket, 4) != 0 || getsockname(fSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        fPort = ntohs(address.sin_port);
        fThread = std::thread([this] { Serve(); });
    }
    ~TLateServer()
    {
        fStop = true;
        if (fThread.joinable())
            fThread.join();
        if (fSocket >= 0)
            close(fSocket);
    }

    quint16 Port() const { return fPort; }

private:
    void Serve()
    {
        // Bounded: a broken test gives up after a few seconds.
        for (int round = 0; round < 100 && !fStop; ++round) {
            pollfd waiting{fSocket, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = accept(fSocket, nullptr, nullptr);
            if (client < 0)
                continue;
            std::this_thread::sleep_for(fDelay);
            const char answer[] = "ready";
            send(client, answer, sizeof(answer), MSG_NOSIGNAL);
            close(client);
        }
    }

    const std::chrono::milliseconds fDelay;
    int fSocket = -1;
    quint16 fPort = 0;
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

// Connects and waits for the server's first answer (at most 5 s).
bool OpenStream(quint16 iPort)
{
    const int connection = socket(AF_INET, SOCK_STREAM, 0);
    if (connection < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(iPort);
    bool answered = false;
    if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        pollfd waiting{connection, POLLIN, 0};
        char buffer[16];
        answered = poll(&waiting, 1, 5000) > 0 && recv(connection, buffer, sizeof(buffer), 0) > 0;
    }
    close(connection);
    return answered;
}

class SharedDispatchTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeSharedMessageDispatchers(); }
    void TearDown() override { FinalizeSharedMessageDispatchers(); }

    TRef<TDispatchedObject> NewObject() { return MakeInstanceObject<TDispatchedObject>(&fInstance); }
    bool Post(const TDispatchedObject& iObject, int iTag)
    {
        return fInstance.Dispatcher().PostMessage(iObject.GetMessageHandle(), 1, MSG_EXECUTE, {QVariant(iTag)},
                                                  nullptr);
    }

    TFakeInstanceData fInstance;
    TRecorder<QString> fEvents;
};

} // namespace

TEST_F(SharedDispatchTest, AHandlerMayDestroyAnotherObjectOfItsDispatchThread)
{
    TRef<TDispatchedObject> victim = NewObject();
    victim->OnMessage = [&](TDispatchedObject&, const TMessageRec& iMessage) {
        fEvents.Append(QStringLiteral("victim %1").arg(iMessage.Data.value(0).toInt()));
    };
    victim->OnDestroyed = [&] { fEvents.Append(QStringLiteral("victim destroyed")); };
    const TRef<TDispatchedObject> killer = NewObject();
    TTestGate gate;
    killer->OnMessage = [&](TDispatchedObject&, const TMessageRec&) {
        gate.Pass();
        victim.Reset();
        fEvents.Append(QStringLiteral("killer done"));
    };

    ASSERT_TRUE(Post(*killer, 1));
    ASSERT_TRUE(gate.WaitUntilEntered());
    // Queued behind the killer's message on the same thread; it goes with its object.
    ASSERT_TRUE(Post(*victim, 2));
    gate.Open();
    ASSERT_TRUE(fEvents.WaitForCount(2));
    ASSERT_TRUE(Post(*killer, 3));
    ASSERT_TRUE(fEvents.WaitForCount(3));
    EXPECT_EQ(fEvents.Items().join(", "), QStringLiteral("victim destroyed, killer done, killer done"));
}

TEST_F(SharedDispatchTest, AnObjectWhoseLastReferenceGoesInItsOwnHandlerIsDestroyedAfterIt)
{
    TRef<TDispatchedObject> object = NewObject();
    object->OnDestroyed = [&] { fEvents.Append(QStringLiteral("destroyed")); };
    object->OnMessage = [&](TDispatchedObject& iSelf, const TMessageRec&) {
        object.Reset();
        // Still whole: the handler goes on with its object.
        iSelf.SetOnSyncChange(nullptr);
        fEvents.Append(QStringLiteral("handler done"));
    };
    ASSERT_TRUE(Post(*object, 1));
    ASSERT_TRUE(fEvents.WaitForCount(2));
    EXPECT_EQ(fEvents.Items().join(", "), QStringLiteral("handler done, destroyed"));
}

TEST_F(SharedDispatchTest, AReferenceTakenAgainInTheHandlerKeepsTheObject)
{
    TRef<TDispatchedObject> object = NewObject();
    std::atomic<bool> destroyed{false};
    object->OnDestroyed = [&] { destroyed = true; };
    TRef<TDispatchedObject> kept;
    object->OnMessage = [&](TDispatchedObject& iSelf, const TMessageRec&) {
        object.Reset();
        kept = TRef<TDispatchedObject>(&iSelf);
        fEvents.Append(QStringLiteral("handler done"));
    };
    ASSERT_TRUE(Post(*object, 1));
    ASSERT_TRUE(fEvents.WaitForCount(1));
    // The deferred release runs right after the handler; the object must survive it.
    ASSERT_TRUE(Post(*kept, 2));
    ASSERT_TRUE(fEvents.WaitForCount(2));
    EXPECT_FALSE(destroyed);
    kept.Reset();
    EXPECT_TRUE(destroyed);
}

TEST_F(SharedDispatchTest, AMessageWhoseObjectFailsToLockIsReportedAndTheNextOneDelivered)
{
    const TRef<TDispatchedObject> object = NewObject();
    object->OnMessage = [&](TDispatchedObject&, const TMessageRec& iMessage) {
        fEvents.Append(QStringLiteral("message %1").arg(iMessage.Data.value(0).toInt()));
    };
    object->FailNextBegin = true;
    ASSERT_TRUE(Post(*object, 1));
    ASSERT_TRUE(Post(*object, 2));
    ASSERT_TRUE(fEvents.WaitForCount(1));
    EXPECT_EQ(fEvents.Items().join(", "), QStringLiteral("message 2"));
}

// A handler starts a stream open on a worker, which holds its object's lock
// while the server takes 500 ms to answer. The object's next message has to
// wait for the open; another object's message on the same dispatch thread
// must not.
TEST_F(SharedDispatchTest, AnOwnerBusyWithASlowOpenDoesNotHoldUpAnotherObjectsMessage)
{
    TLateServer server(500ms);
    ASSERT_NE(server.Port(), 0);
    const TRef<TDispatchedObject> opener = NewObject();
    const TRef<TDispatchedObject> other = NewObject();
    std::thread worker;
    std::atomic<bool> opened{false};
    TTestGate workerLocked;
    opener->OnMessage = [&](TDispatchedObject& iSelf, const TMessageRec& iMessage) {
        if (iMessage.Data.value(0).toInt() == 1) {
            worker = std::thread([&, self = &iSelf] {
                self->BeginUpdate();
                workerLocked.Pass();
                opened = OpenStream(server.Port());
                self->EndUpdate();
            });
            return;
        }
        fEvents.Append(opened ? QStringLiteral("opener after open") : QStringLiteral("opener before open"));
    };
    TClock::time_point otherPosted;
    std::atomic<qint64> otherDelay{-1};
    other->OnMessage = [&](TDispatchedObject&, const TMessageRec&) {
        otherDelay = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - otherPosted).count();
        fEvents.Append(QStringLiteral("other"));
    };

    ASSERT_TRUE(Post(*opener, 1));
    ASSERT_TRUE(workerLocked.WaitUntilEntered());
    workerLocked.Open();
    ASSERT_TRUE(Post(*opener, 2));
    otherPosted = TClock::now();
    ASSERT_TRUE(Post(*other, 3));
    ASSERT_TRUE(fEvents.WaitForCount(2));
    worker.join();

    EXPECT_TRUE(opened);
    EXPECT_EQ(fEvents.Items().join(", "), QStringLiteral("other, opener after open"));
    // A generous margin over "at once": the open takes 500 ms.
    EXPECT_LT(otherDelay.load(), 100);
}
