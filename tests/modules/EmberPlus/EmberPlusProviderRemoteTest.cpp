/*
 * Runs the Ember+ provider remote on a local port and checks what clients see of the logic
 * engine's parameters and what comes back from them. The fixture declares the parameters in a real
 * engine and records the messages posted to it, so a client's write is judged by the request that
 * reaches the engine. Two tests browse and write through a peer consumer, while two others use
 * bare TCP sockets to check the time-out, the connection limit and the listening address. The last
 * ones need no connection: they check value conversion and the module's registration.
 */
#include "modules/EmberPlus/EmberPlusProviderRemote.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Instance/LogicEngine.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Remotes/Core/ConnectionLimiter.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/EmberPlusPeerConsumer.h"
#include "emberplus/EmberFraming.h"
#include "lib/emberplus/EmberTestSupport.h"
#include "modules/EmberPlus/EmberPlusModule.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpSocket>
#include <QThread>

namespace {

// The engine holds one parameter for each kind of access: a read-write integer with value 3, a
// read-only boolean with value true, and a write-only string declared without a value. The tests
// depend on these start values.
class EmberPlusProviderRemoteTest : public TRemoteTest
{
protected:
    // The order of the declarations matters. The slashes in an ID become nodes, and children are
    // numbered from 0 as they are declared, so under Studio the tests expect Mic as 0, On Air as 1
    // and Command as 2. A new parameter declared between these would shift the numbers.
    EmberPlusProviderRemoteTest()
    {
        RegisterActionEnumerationTables();
        fInstance.SetLogicEngine(fEngine.get());
        fEngine->AddObserver(fEngineRecorder.Handle());
        const auto declare = [this](const char* iID, const char* iCaption, TParameterValueDefinition iDefinition,
                                    TParameterAccess iAccess) {
            return TParameterInfo::Create(QString::fromLatin1(iID), QString::fromLatin1(iCaption), QString(),
                                          iDefinition, iAccess);
        };
        fEngine->DeclareParameterWithValue(
            declare("Studio/Mic/Level", "Mic level", TParameterValueDefinition::NewInteger(), paReadWrite), 3);
        fEngine->DeclareParameterWithValue(
            declare("Studio/On Air", "On air", TParameterValueDefinition::NewBoolean(), paRead), true);
        fEngine->DeclareParameter(
            declare("Studio/Command", "Command", TParameterValueDefinition::NewString(), paWrite));
    }
    // Takes things down in the reverse order of their use: the remotes stop serving clients and
    // are released while the engine and its recorder still exist, and only then does the instance
    // lose its engine.
    ~EmberPlusProviderRemoteTest() override
    {
        for (const TRef<TEmberPlusProviderRemote>& remote : fRemotes)
            remote->SetActive(false);
        fRemotes.clear();
        fEngineRecorder.Close();
        fInstance.SetLogicEngine(nullptr);
    }

    // Returns an active remote and also keeps a reference in fRemotes, so that the destructor can
    // stop it even when a failed ASSERT leaves the test early.
    TRef<TEmberPlusProviderRemote> Start(bool iReadOnly = false)
    {
        TRef<TEmberPlusProviderRemote> remote = Make<TEmberPlusProviderRemote>();
        // Port 0 lets the system pick a free port, so clients must ask ListeningPort() for the
        // real one.
        remote->SetField(QStringLiteral("Port"), 0);
        remote->SetReadOnly(iReadOnly);
        remote->SetActive(true);
        EXPECT_TRUE(remote->GetActive()) << LogTexts().join(u'\n').toStdString();
        fRemotes.append(remote);
        return remote;
    }

    // The values the engine was asked to take: "ID=value".
    QStringList Updates(qsizetype iAtLeast = 0)
    {
        // Waits up to 10 s for iAtLeast messages; with the default 0 it returns at once with what
        // is there. Running out of time is no failure here: the shorter list makes the caller's
        // comparison fail.
        QDeadlineTimer deadline(10000);
        while (fEngineRecorder.MessagesOf(MSG_LOGICENGINE_UPDATEPARAMETER).size() < iAtLeast && !deadline.hasExpired())
            QThread::msleep(10);
        QStringList result;
        for (const TMessageRec& message : fEngineRecorder.MessagesOf(MSG_LOGICENGINE_UPDATEPARAMETER))
            if (const auto payload = Query<IDataWrapper<TSetLogicParameterInfo>>(message.ExtData))
                result.append(payload->GetData().ID + "=" + payload->GetData().Value.ToString());
        return result;
    }

    // The condition is tested before the deadline, so it runs at least once, and a result that
    // turns true during the last sleep still counts.
    static bool WaitUntil(const std::function<bool()>& iDone, int iTimeoutMs = 10000)
    {
        QDeadlineTimer deadline(iTimeoutMs);
        while (!iDone()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(10);
        }
        return true;
    }

    TOwnedInstanceObject<TLogicEngine> fEngine = MakeOwnedInstanceObject<TLogicEngine>(&fInstance);
    TPostRecorder fEngineRecorder{fInstance.Dispatcher()};
    QList<TRef<TEmberPlusProviderRemote>> fRemotes;
};

TEST_F(EmberPlusProviderRemoteTest, ARealConsumerBrowsesTheParametersGetsChangesAndWritesThroughTheEngine)
{
    const TRef<TEmberPlusProviderRemote> remote = Start();
    TEmberPlusPeerConsumer consumer(remote->ListeningPort());
    if (!consumer.Available())
        GTEST_SKIP() << consumer.Error().toStdString();

    const QJsonObject root = consumer.Directory("");
    ASSERT_FALSE(root.isEmpty()) << consumer.Errors().toStdString();
    EXPECT_EQ(root.value("children").toArray(),
              (QJsonArray{QJsonObject{{"identifier", "Studio"}, {"number", 0}, {"kind", "node"}}}));
    const QJsonObject studio = consumer.Directory("Studio");
    EXPECT_EQ(studio.value("children").toArray(),
              (QJsonArray{QJsonObject{{"identifier", "Mic"}, {"number", 0}, {"kind", "node"}},
                          QJsonObject{{"identifier", "On Air"}, {"number", 1}, {"kind", "parameter"}},
                          QJsonObject{{"identifier", "Command"}, {"number", 2}, {"kind", "parameter"}}}));
    // The path holds the number of each step from the root: Studio 0, Mic 0, Level 0.
    const QJsonObject level = consumer.Get("Studio/Mic/Level");
    ASSERT_FALSE(level.isEmpty()) << consumer.Errors().toStdString();
    EXPECT_EQ(level.value("path").toArray(), (QJsonArray{0, 0, 0}));
    EXPECT_EQ(level.value("kind").toString(), "parameter");
    EXPECT_EQ(level.value("value").toInt(), 3);

    // A change of the engine's value reaches the consumer that read Mic.
    fEngine->SetParameterValue("Studio/Mic/Level", 42);
    ASSERT_TRUE(consumer.WaitFor("value")) << consumer.Errors().toStdString();
    EXPECT_EQ(consumer.Records("value").last().value("value").toInt(), 42);

    // Writes reach the engine only as requests, and only for writable parameters.
    consumer.Get("Studio/On Air");
    consumer.Get("Studio/Command");
    consumer.Set("Studio/On Air", false);
    consumer.Set("Studio/Command", "PLAYER 1-1 START");
    consumer.Set("Studio/Mic/Level", 7);
    // The write to On Air was sent first, so had it been passed on it would stand at the front of
    // this list. The engine's own change to 42 is not in it either, because only requests are
    // recorded.
    EXPECT_EQ(Updates(2), (QStringList{"Studio/Command=PLAYER 1-1 START", "Studio/Mic/Level=7"}));
    TParameterValue onAir;
    ASSERT_TRUE(fEngine->TryGetParameterValue("Studio/On Air", onAir));
    EXPECT_TRUE(onAir.BooleanValue);

    // Stopping the remote ends the consumer's connection, so the log must be read after this to
    // hold the disconnect line.
    remote->SetActive(false);
    const QStringList log = LogTexts();
    EXPECT_EQ(log.count("Ember+ Provider: Connect from 127.0.0.1"), 1) << log.join(u'\n').toStdString();
    EXPECT_EQ(log.count("Ember+ Provider: Disconnect from 127.0.0.1"), 1) << log.join(u'\n').toStdString();
}

TEST_F(EmberPlusProviderRemoteTest, ReadOnlyLeavesOutWriteOnlyParametersAndPassesNoWrite)
{
    const TRef<TEmberPlusProviderRemote> remote = Start(true);
    TEmberPlusPeerConsumer consumer(remote->ListeningPort());
    if (!consumer.Available())
        GTEST_SKIP() << consumer.Error().toStdString();

    // Command is gone, since a parameter that can only be written has no use here, while Mic and
    // On Air keep their numbers.
    const QJsonObject studio = consumer.Directory("Studio");
    ASSERT_FALSE(studio.isEmpty()) << consumer.Errors().toStdString();
    EXPECT_EQ(studio.value("children").toArray(),
              (QJsonArray{QJsonObject{{"identifier", "Mic"}, {"number", 0}, {"kind", "node"}},
                          QJsonObject{{"identifier", "On Air"}, {"number", 1}, {"kind", "parameter"}}}));
    const QJsonObject level = consumer.Get("Studio/Mic/Level");
    // Glow access 1: read only.
    EXPECT_EQ(level.value("access").toString(), "1") << QJsonDocument(level).toJson().toStdString();
    consumer.Set("Studio/Mic/Level", 9);
    // Something that does reach the provider after the write: a read.
    consumer.Directory("Studio/Mic");
    // Updates() does not wait here, so the read just before it is what gives a write the time to
    // show up.
    EXPECT_TRUE(Updates().isEmpty());
}

TEST_F(EmberPlusProviderRemoteTest, ASilentClientGetsOneKeepAliveRequestAndIsDisconnectedAfterTwentySeconds)
{
    const TRef<TEmberPlusProviderRemote> remote = Start();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, remote->ListeningPort());
    ASSERT_TRUE(socket.waitForConnected(10000));
    QElapsedTimer silence;
    silence.start();
    QByteArray received;
    qint64 firstRequestAt = -1;
    // The socket never sends anything. Waiting in steps of 100 ms also lets it notice the close
    // without an event loop, and 60 s ends the loop if the provider never closes.
    while (socket.state() == QAbstractSocket::ConnectedState && silence.elapsed() < 60000) {
        socket.waitForReadyRead(100);
        received += socket.readAll();
        // Searches the collected bytes, not just the last read, so a request that arrives in two
        // pieces is still found.
        if (firstRequestAt < 0 && received.contains(EmberFraming::KeepAliveRequest()))
            firstRequestAt = silence.elapsed();
    }
    const qint64 closedAt = silence.elapsed();
    // Compares for equality, so a second request or any other byte sent before the close fails.
    EXPECT_EQ(received, EmberFraming::KeepAliveRequest());
    EXPECT_GE(firstRequestAt, 9900);
    EXPECT_GE(closedAt, 20000);
    EXPECT_LT(closedAt, 60000);
    EXPECT_TRUE(WaitUntil([&] { return LogTexts().contains("Ember+ Provider: Read timeout from 127.0.0.1"); }))
        << LogTexts().join(u'\n').toStdString();
}

TEST_F(EmberPlusProviderRemoteTest, ConnectionsAreLimitedPerAddressAndTheServerListensOnLoopbackUnlessBound)
{
    const TRef<TEmberPlusProviderRemote> remote = Start();
    QList<std::shared_ptr<QTcpSocket>> sockets;
    // The result of each attempt is not checked, because the system can complete a connection that
    // the provider then drops; the provider's own count decides. The list keeps the sockets open,
    // as a destroyed one would lower that count. The test shows a limit only while
    // cMaxConnectionsPerAddress is below 40.
    for (int index = 0; index < 40; ++index) {
        auto socket = std::make_shared<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, remote->ListeningPort());
        socket->waitForConnected(5000);
        sockets.append(socket);
    }
    EXPECT_TRUE(WaitUntil([&] { return remote->ConnectionCount() == cMaxConnectionsPerAddress; }))
        << remote->ConnectionCount();
    // Reaching the limit once is not enough: after a pause the count must still be the same, so a
    // connection taken late would show.
    QThread::msleep(300);
    EXPECT_EQ(remote->ConnectionCount(), cMaxConnectionsPerAddress);
    // No listener on another address than loopback.
    QTcpSocket outside;
    const QHostAddress other(QStringLiteral("127.0.0.2"));
    outside.connectToHost(other, remote->ListeningPort());
    EXPECT_FALSE(outside.waitForConnected(2000));
}

TEST_F(EmberPlusProviderRemoteTest, GlowAndLogicValuesConvertAsTheirKindsDo)
{
    struct Row
    {
        const char* Name;
        TGlowTreeValue Glow;
        qint32 Factor;
        QString Logic;
        TParameterValueType Type;
    };
    // Integers are divided by the factor and become floats: -25 with factor 10 gives -2.5. Factor
    // 0 leaves the number as it is, so 4 stays 4. Some kinds are not kept: an enum turns into a
    // float, a trigger into the boolean true, and octets into a string of hex pairs.
    const Row rows[] = {
        {"none", TGlowTreeValue::NewNone(), 1, "false", pvtBoolean},
        {"integer over factor", TGlowTreeValue::NewInteger(-25), 10, "-2.5", pvtFloat},
        {"integer, factor 0", TGlowTreeValue::NewInteger(4), 0, "4", pvtFloat},
        {"real", TGlowTreeValue::NewReal(0.25), 1, "0.25", pvtFloat},
        {"string", TGlowTreeValue::NewString("a;b"), 1, "a;b", pvtString},
        {"boolean", TGlowTreeValue::NewBoolean(true), 1, "true", pvtBoolean},
        {"trigger", TGlowTreeValue::NewTrigger(), 1, "true", pvtBoolean},
        {"enum", TGlowTreeValue::NewEnum(3), 1, "3", pvtFloat},
        {"octets", TGlowTreeValue::NewOctets(QByteArray::fromHex("0aff")), 1, "0A FF", pvtString},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const TParameterValue value = GlowToLogicValue(row.Glow, row.Factor);
        EXPECT_EQ(value.ValueType, row.Type);
        EXPECT_EQ(value.ToString(), row.Logic);
    }
    // A logic integer can be wider than a Glow one, and only its low 32 bits are kept: 0x100000005
    // is 2^32 + 5, which gives 5.
    TParameterValue big = TParameterValue::NewInteger();
    big.IntegerValue = 0x100000005LL;
    EXPECT_EQ(LogicToGlowValue(big), TGlowTreeValue::NewInteger(5));
    EXPECT_EQ(LogicToGlowValue(TParameterValue(1.5)), TGlowTreeValue::NewReal(1.5));
    EXPECT_EQ(LogicToGlowValue(TParameterValue(false)), TGlowTreeValue::NewBoolean(false));
    EXPECT_EQ(LogicToGlowValue(TParameterValue("x")), TGlowTreeValue::NewString("x"));
    EXPECT_EQ(LogicToGlowValue(TParameterValue::Create(pvtTrigger)), TGlowTreeValue::NewTrigger());
}

// Compares the whole list, so registering another class in the module means extending it here.
TEST(EmberPlusProviderModuleTest, TheModuleProvidesTheRemote)
{
    EXPECT_EQ(ModuleRegistrations(ClassOf<TEmberPlusProviderModule>()), QStringList{"class TEmberPlusProviderRemote"});
}

} // namespace
