/*
 * Drives a real TSimpleRESTServer over loopback sockets and checks what its clients see against
 * what the server reports about itself. The fixture builds the server with handlers that answer a
 * few paths and keep log lines. A test usually calls Start with its limits, then runs a Python
 * script as a separate client process and compares the script's printed lines with the expected
 * ones. Afterwards it looks at the kept log lines and the connection counters. The lists of log
 * lines are shared between server callbacks and the test, so they are reached through Remember and
 * Lines, which take a lock.
 */
#include "Remotes/REST/SimpleRESTServer.h"

#include "Foundation/Exceptions.h"
#include "Support/ExternalProcess.h"
#include "Support/SocketClientScript.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace {

// Asks with one request and gives the reply's status line.
const QString cClientHelpers = cSocketClientScript + QStringLiteral(R"(
def status_of(data, source='127.0.0.1'):
    s = connect(source)
    s.sendall(data)
    s.settimeout(10)
    reply = b''
    try:
        while b'\r\n' not in reply:
            chunk = s.recv(4096)
            if not chunk:
                break
            reply += chunk
    except (socket.timeout, ConnectionResetError):
        pass
    s.close()
    return reply.split(b'\r\n')[0].decode() or 'none'
)");

// Holds one server per test, along with everything its callbacks touch. The order of the members
// matters, because they are destroyed in reverse.
class SimpleRESTServerConnectionTest : public ::testing::Test
{
protected:
    // Builds the server but does not start it, since the limits differ from test to test and are
    // handed over in Start.
    SimpleRESTServerConnectionTest()
    {
        TSimpleRESTHandlers handlers;
        handlers.RawUnauthenticated = [this](const TSimpleRESTRequestContext& iContext, TRawRESTResponse& oResponse) {
            // For these paths only Upgrade is set. Handled and the response number stay untouched,
            // so the code below must not be reached.
            if (iContext.Document.startsWith(QLatin1String("/ws"))) {
                oResponse.Upgrade = true;
                return;
            }
            // A handler that runs until the server stops, on a queue of its own.
            if (iContext.Document == QLatin1String("/slow")) {
                // When Defer returns true this call is finished and must leave the response alone.
                // The loop below runs only when it returns false.
                if (iContext.Deferral->Defer(&fSlowQueue))
                    return;
                QElapsedTimer waited;
                waited.start();
                // Polls the queue's stop flag every 5 ms, which is what lets Stop end a running
                // handler early. The 60 s bound keeps the loop from running forever if the flag is
                // never raised.
                while (!fSlowQueue.StopFlag() && waited.elapsed() < 60000)
                    QThread::msleep(5);
            }
            oResponse.ResponseNo = 200;
            oResponse.ContentType = QStringLiteral("text/plain");
            oResponse.Data = "ok";
            oResponse.Handled = true;
        };
        // Both callbacks capture the fixture, so they may only run while its lock and lists exist.
        handlers.LogRequest = [this](const QString& iLine) { Remember(fRequests, iLine); };
        handlers.LogError = [this](const QString& iMessage) { Remember(fErrors, iMessage); };
        fServer = std::make_unique<TSimpleRESTServer>(std::move(handlers));
    }

    // Uses one time-out for the idle, header and body phases, so a test can shorten all three with
    // a single number. Without arguments the server's default limits apply.
    void Start(int iTimeoutMs = cRESTIdleTimeoutMs, int iMaxConnections = cRESTMaxConnections,
               int iMaxPerAddress = cRESTMaxConnectionsPerAddress)
    {
        TSimpleRESTServerSettings settings;
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The real
        // number is read from HTTPPort afterwards.
        settings.Port = 0;
        settings.BindAddresses = {QHostAddress(QHostAddress::LocalHost)};
        settings.IdleTimeoutMs = iTimeoutMs;
        settings.HeaderTimeoutMs = iTimeoutMs;
        settings.BodyTimeoutMs = iTimeoutMs;
        settings.MaxConnections = iMaxConnections;
        settings.MaxConnectionsPerAddress = iMaxPerAddress;
        fServer->Start(settings);
    }

    // Runs the script to its end with the shared helpers in front and the server's port as its
    // argument. Call it after Start, because the port is read here.
    TProcessResult Client(const QString& iScript, int iTimeoutMs = 30000)
    {
        return RunPython(cClientHelpers + iScript, {QString::number(fServer->HTTPPort())}, iTimeoutMs);
    }

    // Like Client, but the script stops at its pause() calls while this process checks the server.
    // iAtPause needs one entry for each pause(), in the order the script reaches them.
    TProcessResult ClientWithPauses(const QString& iScript, const std::vector<std::function<void()>>& iAtPause)
    {
        return RunPythonWithPauses(cClientHelpers + iScript, {QString::number(fServer->HTTPPort())}, iAtPause);
    }

    // Waits up to 10 s for iCondition.
    static bool WaitFor(const std::function<bool()>& iCondition)
    {
        // The condition is tested before the clock, so one that already holds returns without
        // sleeping. Running out of time gives false and fails no test by itself, so the caller has
        // to check the result.
        QElapsedTimer waited;
        waited.start();
        while (!iCondition()) {
            if (waited.elapsed() > 10000)
                return false;
            QThread::msleep(5);
        }
        return true;
    }

    // Takes the list by reference so that the copy is made while the lock is held. Passing it by
    // value would copy it before the lock is taken, while a callback might be appending.
    QStringList Lines(const QStringList& iList)
    {
        std::lock_guard lock(fLock);
        return iList;
    }

    // Called from the server's log callbacks. Appending can reallocate the list, so it needs the
    // same lock as Lines.
    void Remember(QStringList& oList, const QString& iLine)
    {
        std::lock_guard lock(fLock);
        oList.append(iLine);
    }

    // Guards fRequests and fErrors.
    std::mutex fLock;
    QStringList fRequests;
    QStringList fErrors;
    // One running and two waiting; outlives the server, which holds requests on it.
    TRESTRequestQueue fSlowQueue{QStringLiteral("slow handlers"), 2, 0};
    // Declared last and so destroyed first, while the lock, the lists and the queue used by its
    // handlers still exist.
    std::unique_ptr<TSimpleRESTServer> fServer;
};

// Lowers this process's limit of open files to a few more than are open,
// for the life of the object.
class TLowFileLimit
{
public:
    // iHeadroom is how many more descriptors may be opened. With 20 listed as open and a headroom
    // of 24, the soft limit becomes 44.
    explicit TLowFileLimit(int iHeadroom)
    {
        getrlimit(RLIMIT_NOFILE, &fSaved);
        // Starting from the saved values keeps the hard limit as it was, so the destructor can
        // raise the soft limit again without privileges.
        rlimit low = fSaved;
        // Descriptors of sockets and pipes are links to no regular file, and QDir lists those only
        // with the System filter. Without it the count would be too low and the limit too tight.
        low.rlim_cur = rlim_t(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size() + iHeadroom);
        setrlimit(RLIMIT_NOFILE, &low);
    }
    ~TLowFileLimit() { setrlimit(RLIMIT_NOFILE, &fSaved); }
    // A copy would put the old limit back when it is destroyed, while the first object is still
    // meant to hold it down.
    TLowFileLimit(const TLowFileLimit&) = delete;
    TLowFileLimit& operator=(const TLowFileLimit&) = delete;

private:
    rlimit fSaved{};
};

TEST_F(SimpleRESTServerConnectionTest, RunningOutOfFileDescriptorsIsLoggedOnceAndTheServerStillAnswers)
{
    Start();
    // Declared outside the block so the result survives it, while the file limit is restored
    // before the checks and Stop run.
    TProcessResult client;
    {
        // Room for the client's pipes and a few connections only.
        const TLowFileLimit limit(24);
        client = Client(QStringLiteral(R"(
half_open = []
for n in range(300):
    s = connect()
    s.sendall(b'GET /ping HTTP/1.1\r\nHost: x\r\n')
    half_open.append(s)
time.sleep(1.5)
for s in half_open:
    s.close()
print(status_of(b'GET /ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n', '127.0.0.2'))
)"));
    }
    EXPECT_EQ(client.Output.trimmed(), "HTTP/1.1 200 OK") << client.Errors.toStdString();
    // Exactly one line is expected, however often accepting failed during the pause.
    EXPECT_EQ(Lines(fErrors).filter(QStringLiteral("Could not accept connections")).size(), 1)
        << Lines(fErrors).join(u'\n').toStdString();
    fServer->Stop();
    EXPECT_EQ(fServer->ConnectionCount(), 0);
}

TEST_F(SimpleRESTServerConnectionTest, IdleSlowAndUnfinishedRequestsAreClosedAfterTheirTimeOut)
{
    // The server's 1 s limits stay well below the 5 s the script waits for each close, which
    // leaves room for a slow machine.
    Start(1000);
    // The cases stop at different phases: nothing sent, a header without its blank line, and a
    // body with 3 of the 10 announced bytes. The last connection completes a request first, which
    // shows that the idle limit also applies between requests.
    const TProcessResult client = Client(QStringLiteral(R"(
cases = [
    ('idle', b''),
    ('half a header', b'GET /ping HTTP/1.1\r\nHost: x\r\n'),
    ('half a body', b'POST /ping HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc'),
]
for name, data in cases:
    s = connect()
    s.sendall(data)
    print(name, closed_within(s, 5))
# A kept-alive connection is answered, then closed once it idles.
s = connect()
s.sendall(b'GET /ping HTTP/1.1\r\nHost: x\r\n\r\n')
s.settimeout(5)
print('answered', s.recv(4096).startswith(b'HTTP/1.1 200'))
print('then idle', closed_within(s, 5))
)"));
    // The output ends with a newline, so splitting leaves an empty last part that SkipEmptyParts
    // removes.
    EXPECT_EQ(QString::fromUtf8(client.Output).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"idle True", "half a header True", "half a body True", "answered True", "then idle True"}))
        << client.Output.toStdString() << client.Errors.toStdString();
}

// Silent sockets from a few addresses (idle: they never send a request)
// shut nobody out: the server holds them all and serves other clients.
TEST_F(SimpleRESTServerConnectionTest, ManyIdleConnectionsAreHeldAndOtherClientsAreServed)
{
    Start();
    const TProcessResult client = Client(QStringLiteral(R"(
import select
idle = [connect('127.0.0.%d' % (2 + n % 10)) for n in range(300)]
served = [status_of(b'GET /ping HTTP/1.1\r\nHost: x\r\n\r\n') for n in range(20)]
print('served', all(line == 'HTTP/1.1 200 OK' for line in served))
# An idle socket that became readable was closed by the server.
closed, _, _ = select.select(idle, [], [], 0.5)
print('idle closed', len(closed))
)"));
    EXPECT_EQ(QString::fromUtf8(client.Output).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"served True", "idle closed 0"}))
        << client.Output.toStdString() << client.Errors.toStdString();
    // Holding many connections is normal operation and must not be reported as an error.
    EXPECT_TRUE(Lines(fErrors).isEmpty()) << Lines(fErrors).join(u'\n').toStdString();
}

// At a limit the oldest idle connection goes: of the same address when its
// share is full, of any address when the total is; one that was busy and
// idles again counts from then.
TEST_F(SimpleRESTServerConnectionTest, TheOldestIdleConnectionMakesRoomAtALimit)
{
    // Twelve connections in total and six per address, so two addresses with full shares also fill
    // the server.
    Start(cRESTIdleTimeoutMs, 12, 6);
    // The order the server sees them idle in, whatever its pace.
    const auto idle = [this](int iCount) {
        // The returned function runs after idle has returned, so iCount is captured by value. A
        // count that is not reached is recorded as a failure, and the script still goes on.
        return [this, iCount] {
            EXPECT_TRUE(WaitFor([&] { return fServer->IdleConnectionCount() == iCount; })) << iCount;
        };
    };
    const TProcessResult client = ClientWithPauses(QStringLiteral(R"(
import select
def closed(sockets):
    readable, _, _ = select.select(sockets, [], [], 0.3)
    return [sockets.index(s) for s in readable]
a = [connect('127.0.0.2') for n in range(6)]
pause()
# Answered, then idle again: now the newest idle of the address.
a[0].sendall(b'GET /ping HTTP/1.1\r\nHost: x\r\n\r\n')
a[0].settimeout(5)
reply = b''
while not reply.endswith(b'ok'):
    reply += a[0].recv(4096)
print('a0 answered', reply.startswith(b'HTTP/1.1 200'))
pause()
a.append(connect('127.0.0.2'))
print('a1 closed for a6', closed_within(a[1], 5))
b = [connect('127.0.0.3') for n in range(6)]
pause()
print('other address', status_of(b'GET /ping HTTP/1.1\r\nHost: x\r\n\r\n', '127.0.0.4'))
print('a2 closed for it', closed_within(a[2], 5))
print('still open', closed(a[3:] + a[:1] + b))
)"),
                                                   {idle(6), idle(6), idle(12)});
    EXPECT_EQ(QString::fromUtf8(client.Output).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"a0 answered True", "a1 closed for a6 True", "other address HTTP/1.1 200 OK",
                           "a2 closed for it True", "still open []"}))
        << client.Output.toStdString() << client.Errors.toStdString();
    // Two closings are certain, a1 and a2. The counter is compared as a minimum.
    EXPECT_GE(fServer->ConnectionsClosedForRoom(), 2);
}

// Connections busy with a request are never closed for room: beyond the
// address's share a new one is refused, once logged, and other addresses
// go on.
TEST_F(SimpleRESTServerConnectionTest, BeyondItsShareOfBusyConnectionsAnAddressIsRefusedAndLoggedOnce)
{
    // The total of 64 is far above the share of 8, so only the limit per address can be reached
    // here.
    Start(cRESTIdleTimeoutMs, 64, 8);
    // Set at the pauses and checked once the script is done, so they must outlive the functions
    // that capture them by reference.
    bool busy = false;
    bool closed = false;
    const TProcessResult client = ClientWithPauses(QStringLiteral(R"(
held = [connect() for n in range(8)]
for s in held:
    s.sendall(b'GET /ping HTTP/1.1\r\nHost: x\r\n')
pause()
refused = [connect() for n in range(3)]
print('refused', all(closed_within(s, 5) for s in refused))
print('other address', status_of(b'GET /ping HTTP/1.1\r\nHost: x\r\n\r\n', '127.0.0.2'))
for s in held:
    s.close()
pause()
print('after', status_of(b'GET /ping HTTP/1.1\r\nHost: x\r\n\r\n'))
)"),
                                                  {[&] {
                                                       // Waiting for eight connections alone is not enough.
                                                       // One whose first bytes are still unread counts as
                                                       // idle and could be closed to make room, and then a
                                                       // new connection would be accepted instead of
                                                       // refused.
                                                       busy = WaitFor([&] {
                                                           return fServer->ConnectionCount() == 8 &&
                                                                  fServer->IdleConnectionCount() == 0;
                                                       });
                                                   },
                                                   [&] { closed = WaitFor([&] { return fServer->ConnectionCount() == 0; }); }});
    EXPECT_TRUE(busy);
    EXPECT_TRUE(closed);
    EXPECT_EQ(QString::fromUtf8(client.Output).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"refused True", "other address HTTP/1.1 200 OK", "after HTTP/1.1 200 OK"}))
        << client.Output.toStdString() << client.Errors.toStdString();
    // Three connections were refused but one line is expected. Comparing the whole list also rules
    // out other errors.
    EXPECT_EQ(Lines(fErrors), QStringList{QStringLiteral("Connection limit of 8 per client address reached with no idle "
                                                         "connection to close, refusing connections from 127.0.0.1")});
}

// A handler on a queue of its own holds no thread of the server: other
// requests are answered while it runs, a full queue is answered 503 at
// once, and stopping the server ends the handler instead of waiting for it.
TEST_F(SimpleRESTServerConnectionTest, AHandlerOnItsOwnQueueHoldsNoServerThread)
{
    Start();
    // Of six slow requests one runs and two wait in the queue, so three get no answer within 0.5 s
    // and three get 503. Which ones are refused is not fixed, so the answers are sorted, and the
    // capital H puts the 503 lines before 'waiting'.
    const TProcessResult client = Client(QStringLiteral(R"(
slow = []
for n in range(6):
    s = connect()
    s.sendall(b'GET /slow HTTP/1.1\r\nHost: x\r\n\r\n')
    slow.append(s)
print('others', [status_of(b'GET /ping HTTP/1.1\r\nHost: x\r\n\r\n') for n in range(6)].count('HTTP/1.1 200 OK'))
answers = []
for s in slow:
    s.settimeout(0.5)
    try:
        answers.append(s.recv(4096).split(b'\r\n')[0].decode())
    except socket.timeout:
        answers.append('waiting')
print('slow', sorted(answers))
)"));
    EXPECT_EQ(QString::fromUtf8(client.Output).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"others 6", "slow ['HTTP/1.1 503 Service Unavailable', 'HTTP/1.1 503 Service Unavailable', "
                                       "'HTTP/1.1 503 Service Unavailable', 'waiting', 'waiting', 'waiting']"}))
        << client.Output.toStdString() << client.Errors.toStdString();
    // The slow handler would run for up to 60 s by itself, so finishing within 10 s shows that
    // Stop raised the queue's flag.
    QElapsedTimer stopping;
    stopping.start();
    fServer->Stop();
    EXPECT_LT(stopping.elapsed(), 10000);
    EXPECT_EQ(fServer->ConnectionCount(), 0);
}

// Uses two servers of its own with equal handlers; the fixture lends only its error list and lock.
// The callback that supplies the manager is run once without one and once throwing.
TEST_F(SimpleRESTServerConnectionTest, OnlyTheAuthenticatingServerAsksForAManagerForEachRequest)
{
    // Atomic because the server's callback uses them while the test thread sets and reads them.
    // They are declared before the guarded server and so outlive it.
    std::atomic<int> asked{0};
    std::atomic<bool> fail{false};
    // Gives each server a fresh set of handlers, as a server takes its set over on construction.
    const auto makeHandlers = [this] {
        TSimpleRESTHandlers handlers;
        handlers.RawAuthenticated = [](const TSimpleRESTRequestContext&, TRawRESTResponse& oResponse) {
            oResponse.ResponseNo = 200;
            oResponse.Data = "inside";
            oResponse.Handled = true;
        };
        handlers.LogError = [this](const QString& iMessage) { Remember(fErrors, iMessage); };
        return handlers;
    };
    TSimpleRESTServerSettings settings;
    settings.Port = 0;
    settings.BindAddresses = {QHostAddress(QHostAddress::LocalHost)};
    // Takes the port as an argument because Client reads it from the fixture's server, which is
    // not started here. Error output is appended, so a failing script shows up in the comparison.
    const auto statusOf = [](quint16 iPort) {
        const TProcessResult client = RunPython(
            cClientHelpers + QStringLiteral("print(status_of(b'GET /x HTTP/1.1\\r\\nHost: x\\r\\n\\r\\n'))\n"),
            {QString::number(iPort)}, 30000);
        return QString::fromUtf8(client.Output).trimmed() + QString::fromUtf8(client.Errors).trimmed();
    };

    // Without the stage every request reaches the authenticated handlers.
    TSimpleRESTServer open(makeHandlers());
    open.Start(settings);
    EXPECT_EQ(statusOf(open.HTTPPort()), QStringLiteral("HTTP/1.1 200 OK"));
    open.Stop();

    // Asked before the handlers run. An empty manager and an exception both have to end in status
    // 500, each with its own error line.
    TSimpleAuthRESTServer guarded(makeHandlers(), [&](TSimpleAuthRESTServer&, std::shared_ptr<TSimpleAuthManager>& oManager) {
        ++asked;
        if (fail)
            throw Exception(QStringLiteral("the user database is gone"));
        oManager.reset();
    });
    guarded.Start(settings);
    // The status after << is evaluated only when the check fails, so a passing check sends one
    // request and the count below stays exact.
    EXPECT_TRUE(statusOf(guarded.HTTPPort()).startsWith(QStringLiteral("HTTP/1.1 500"))) << statusOf(guarded.HTTPPort()).toStdString();
    fail = true;
    EXPECT_TRUE(statusOf(guarded.HTTPPort()).startsWith(QStringLiteral("HTTP/1.1 500")));
    guarded.Stop();
    // One request without a manager and one that threw.
    EXPECT_EQ(asked.load(), 2);
    const QStringList errors = Lines(fErrors);
    EXPECT_TRUE(errors.contains(QStringLiteral("No authentication manager supplied"))) << errors.join(u'|').toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Error creating authentication manager: the user database is gone")))
        << errors.join(u'|').toStdString();
}

TEST_F(SimpleRESTServerConnectionTest, MalformedOrOversizedRequestsAreAnsweredAndLogged)
{
    Start();
    // The requests run one after another, which gives the log lines a fixed order. The third
    // announces 17000000 bytes but sends none, so its 413 must come from the header alone. The
    // fourth goes over the header limit with a single field of 70000 bytes.
    const TProcessResult client = Client(QStringLiteral(R"(
print(status_of(b'HELLO THERE\r\n\r\n'))
print(status_of(b'GET /ping HTTP/1.1\r\nHost: x\r\nContent-Length: zz\r\n\r\n'))
print(status_of(b'POST /ping HTTP/1.1\r\nHost: x\r\nContent-Length: 17000000\r\n\r\n'))
print(status_of(b'GET /ping HTTP/1.1\r\nHost: x\r\nX-Big: ' + b'a' * 70000 + b'\r\n\r\n'))
)"));
    EXPECT_EQ(QString::fromUtf8(client.Output).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"HTTP/1.1 400 Bad Request", "HTTP/1.1 400 Bad Request", "HTTP/1.1 413 Payload Too Large",
                           "HTTP/1.1 431 Request Header Fields Too Large"}))
        << client.Errors.toStdString();
    const QStringList requests = Lines(fRequests);
    // An assertion that ends the test, because the next lines index into the list.
    ASSERT_EQ(requests.size(), 4) << requests.join(u'\n').toStdString();
    // The first request has no usable request line, so the log shows "-" in its place.
    EXPECT_TRUE(requests[0].contains(QStringLiteral("\"-\" 400"))) << requests[0].toStdString();
    EXPECT_TRUE(requests[2].contains(QStringLiteral(" 413 "))) << requests[2].toStdString();
}

TEST_F(SimpleRESTServerConnectionTest, AWebSocketConnectionCutForAProtocolErrorIsLoggedWith500)
{
    Start();
    // Both frames are masked and empty: 0x80 is the mask bit with length 0, followed by the four
    // mask bytes. In the first byte 0x09 is a ping without the FIN bit, while 0x88 is a close
    // frame with it. The reply header is read byte by byte so that nothing after it is swallowed.
    const TProcessResult client = Client(QStringLiteral(R"(
def upgrade():
    s = connect()
    s.sendall(b'GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n'
              b'Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n')
    head = b''
    while b'\r\n\r\n' not in head:
        head += s.recv(1)
    return s
mask = b'\x01\x02\x03\x04'
# A ping without FIN: control frames may not be fragmented.
s = upgrade()
s.sendall(b'\x09\x80' + mask)
print('cut', closed_within(s, 5))
# A clean close.
s = upgrade()
s.sendall(b'\x88\x80' + mask)
print('closed', closed_within(s, 5))
)"));
    EXPECT_EQ(QString::fromUtf8(client.Output).split(u'\n', Qt::SkipEmptyParts), (QStringList{"cut True", "closed True"}))
        << client.Errors.toStdString();
    // Stopping first ends the connections, so both log lines are there when the list is copied.
    fServer->Stop();
    const QStringList requests = Lines(fRequests);
    // Each is logged when its connection ends, which may be in either order.
    ASSERT_EQ(requests.size(), 2) << requests.join(u'\n').toStdString();
    // The cut connection is logged with 500 and the properly closed one keeps the 101 of its
    // upgrade.
    EXPECT_EQ(requests.filter(QStringLiteral("\"GET /ws HTTP/1.1\" 500")).size(), 1) << requests.join(u'\n').toStdString();
    EXPECT_EQ(requests.filter(QStringLiteral("\"GET /ws HTTP/1.1\" 101")).size(), 1) << requests.join(u'\n').toStdString();
}

} // namespace
