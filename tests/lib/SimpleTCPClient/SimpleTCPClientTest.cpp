/*
 * Drives the asynchronous TCP clients against a small Python server run as a child process on the
 * local machine. The client's hooks write lines to a locked journal from the client's own thread,
 * while the test thread waits for lines by their beginning and then compares their order. A test
 * starts the server first, since the port is known only then, sets the hooks, host and port, and
 * switches the client on last.
 */
#include "SimpleTCPClient/SimpleTCPClient.h"

#include "Support/ExternalProcess.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>

namespace {

// Accepts iCount connections one after the other; per connection prints
// what arrived within 1.5 s, then sends the rest of its arguments (each
// followed by a pause) and closes.
const QString cServer = QStringLiteral(R"(
import socket, sys, time
srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(('127.0.0.1', 0))
srv.listen(1)
print(srv.getsockname()[1], flush=True)
for n in range(int(sys.argv[1])):
    c, _ = srv.accept()
    c.settimeout(1.5)
    got = b''
    try:
        while True:
            chunk = c.recv(1000)
            if not chunk:
                break
            got += chunk
    except socket.timeout:
        pass
    print('got', got.decode(), flush=True)
    for part in sys.argv[2:]:
        c.sendall(part.encode())
        time.sleep(0.2)
    c.close()
)");

// What the callbacks reported, in order.
struct TJournal
{
    void Add(const QString& iText)
    {
        std::lock_guard lock(Lock);
        Lines.append(iText);
    }
    QStringList Get()
    {
        // The list is handed out by value, so the caller can walk it without the lock while hooks
        // go on adding lines.
        std::lock_guard lock(Lock);
        return Lines;
    }
    int Count(const QString& iPrefix)
    {
        int count = 0;
        // Get releases the lock before the loop begins. Taking the lock here as well would hang,
        // as std::mutex cannot be locked twice by one thread.
        for (const QString& line : Get())
            count += line.startsWith(iPrefix) ? 1 : 0;
        return count;
    }
    // Counts matching lines since the start of the test, so a line that came before the call also
    // satisfies it, and iCount is a total, not a number of new lines. Returns false after about
    // iMs.
    bool WaitFor(const QString& iPrefix, int iCount = 1, int iMs = 8000)
    {
        for (int waited = 0; waited < iMs; waited += 10) {
            if (Count(iPrefix) >= iCount)
                return true;
            QThread::msleep(10);
        }
        return false;
    }

    std::mutex Lock;
    QStringList Lines;
};

class SimpleTCPClientTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // The server may still be waiting for a connection that will not come, so it is not left
        // to end by itself.
        fServer.kill();
        fServer.waitForFinished();
    }

    int StartServer(int iConnections, const QStringList& iParts)
    {
        // With -c Python puts "-c" in argv[0], so the connection count is argv[1] and the parts
        // start at argv[2].
        fServer.start(QStringLiteral("python3"),
                      QStringList{QStringLiteral("-c"), cServer, QString::number(iConnections)} + iParts);
        // The server binds to port 0, lets the system pick a free port and prints it after listen,
        // so a client can connect as soon as this returns. Output that is not a number gives 0.
        return ReadProcessLine(fServer).toInt();
    }

    // Sets the hooks the tests share; those for incoming data are left to each test. The hooks
    // write into the fixture, which outlives a client declared in the test body.
    void Watch(TBaseSimpleTCPClient& iClient)
    {
        iClient.OnLog = [this](TBaseSimpleTCPClient*, TTCPLogLevel iLevel, const QString& iText) {
            // Levels and states are written as numbers, so the expected lines read "log 2 ..." or
            // "state 0".
            fJournal.Add(QStringLiteral("log %1 %2").arg(int(iLevel)).arg(iText));
        };
        iClient.OnNewConnection = [this](TBaseSimpleTCPClient*) { fJournal.Add(QStringLiteral("connected")); };
        iClient.OnDisconnect = [this](TBaseSimpleTCPClient*) { fJournal.Add(QStringLiteral("disconnected")); };
        iClient.OnStateChange = [this](TBaseSimpleTCPClient*, TTCPConnectionState iState) {
            fJournal.Add(QStringLiteral("state %1").arg(int(iState)));
        };
    }

    QProcess fServer;
    TJournal fJournal;
};

TEST_F(SimpleTCPClientTest, BufferedDataArrivesQueuedWritesGoOutAndALostPeerIsReconnectedAtOnce)
{
    // Two connections are served, each getting "one" and "two" with a pause of 0.2 s between them,
    // which lets them arrive as separate pieces of data.
    const int port = StartServer(2, {"one", "two"});
    TSimpleBufferedAsyncTCPClient client;
    Watch(client);
    client.OnData = [this](TBaseSimpleTCPClient*, const QByteArray& iData) {
        fJournal.Add(QStringLiteral("data ") + QString::fromUtf8(iData));
    };
    client.OnNoData = [this](TBaseSimpleTCPClient*) { fJournal.Add(QStringLiteral("silence")); };
    client.SetHost(QStringLiteral("127.0.0.1"));
    client.SetPort(port);
    // Queued before any connection: sent once one is up.
    client.Write("hello");
    client.SetActive(true);
    // Switching on twice must act like switching on once.
    client.SetActive(true);
    EXPECT_EQ(ReadProcessLine(fServer), "got hello");
    ASSERT_TRUE(fJournal.WaitFor(QStringLiteral("data two")));
    // The server closes: lost, and the next attempt starts at once.
    ASSERT_TRUE(fJournal.WaitFor(QStringLiteral("log 0 Connection to"), 2));
    // The second connection brings the server nothing: the queued text went out once and is not
    // repeated after the reconnect.
    EXPECT_EQ(ReadProcessLine(fServer), "got");
    // Both served connections are now gone, so the switch-off meets a client that is between
    // connections or trying again.
    ASSERT_TRUE(fJournal.WaitFor(QStringLiteral("log 2 Connection lost"), 2));
    client.SetActive(false);
    EXPECT_EQ(client.State(), csDisabled);
    const QStringList journal = fJournal.Get();
    EXPECT_TRUE(journal.contains(QStringLiteral("log 0 Connecting to 127.0.0.1:%1").arg(port)));
    EXPECT_TRUE(journal.contains(QStringLiteral("data one")));
    // The server stays quiet for 1.5 s before it sends, which gives the client time to report
    // silence.
    EXPECT_GE(fJournal.Count(QStringLiteral("silence")), 1);
    EXPECT_EQ(fJournal.Count(QStringLiteral("connected")), 2);
}

TEST_F(SimpleTCPClientTest, SwitchingOffAnEstablishedConnectionClosesIt)
{
    const int port = StartServer(1, {});
    TSimpleAsyncTCPClient client;
    Watch(client);
    client.OnReceive = [](TBaseSimpleTCPClient* iSender) { iSender->Connection().ReadLn(); };
    client.SetHost(QStringLiteral("127.0.0.1"));
    client.SetPort(port);
    client.SetActive(true);
    // The server closes a quiet connection after 1.5 s. The switch-off has to come before that, or
    // the journal would tell of a lost connection instead of a closed one.
    ASSERT_TRUE(fJournal.WaitFor(QStringLiteral("connected")));
    client.SetActive(false);
    EXPECT_EQ(client.State(), csDisabled);
    const QStringList journal = fJournal.Get();
    // The lines before "connected" are cut off; from there on the order must match exactly, with
    // the state change last.
    EXPECT_EQ(journal.mid(journal.indexOf(QStringLiteral("connected"))),
              (QStringList{"connected", "disconnected", "log 2 Connection closed", "state 0"}));
}

TEST_F(SimpleTCPClientTest, SwitchingOffReturnsOnlyAfterTheLastStateHookIsDone)
{
    // An owner destroys itself once the switch-off returns; a hook still
    // running on the connect thread would call into a dead object.
    const int port = StartServer(1, {});
    TSimpleAsyncTCPClient client;
    // Atomic because the hook sets them on the client's thread while the test thread reads them.
    std::atomic<bool> connected{false};
    std::atomic<bool> disabledHookDone{false};
    client.OnReceive = [](TBaseSimpleTCPClient* iSender) { iSender->Connection().ReadLn(); };
    client.OnStateChange = [&](TBaseSimpleTCPClient*, TTCPConnectionState iState) {
        if (iState == csConnected)
            connected.store(true);
        // A disabled state reported before the connection was up does not count as the last hook.
        if (iState != csDisabled || !connected.load())
            return;
        // Keeps the hook busy long enough that a switch-off returning too early would find the
        // flag below still unset.
        QThread::msleep(300);
        disabledHookDone.store(true);
    };
    client.SetHost(QStringLiteral("127.0.0.1"));
    client.SetPort(port);
    client.SetActive(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!connected.load() && std::chrono::steady_clock::now() < deadline)
        QThread::msleep(5);
    ASSERT_TRUE(connected.load());
    client.SetActive(false);
    EXPECT_TRUE(disabledHookDone.load());
}

TEST_F(SimpleTCPClientTest, AFailedAttemptIsLoggedAndRetriedAndAnInvalidPortNeverStopsTheThread)
{
    TSimpleAsyncTCPClient client;
    Watch(client);
    client.OnReceive = [](TBaseSimpleTCPClient*) {};
    client.SetHost(QStringLiteral("127.0.0.1"));
    // TCP ports end at 65535, so the attempt fails without any server.
    client.SetPort(70000);
    client.SetActive(true);
    ASSERT_TRUE(fJournal.WaitFor(QStringLiteral("log 2 Unable to connect: Invalid port 70000")));
    // Switching off ends the 5 s pause at once.
    client.SetActive(false);
    // Just the first four lines are compared, since the switch-off can add more.
    EXPECT_EQ(fJournal.Get().mid(0, 4),
              (QStringList{"state 1", "log 0 Connecting to 127.0.0.1:70000", "state 3",
                           "log 2 Unable to connect: Invalid port 70000"}));
    EXPECT_EQ(fJournal.Count(QStringLiteral("connected")), 0);
    // Nothing was connected, so switching off must not report a closed connection.
    EXPECT_EQ(fJournal.Count(QStringLiteral("log 2 Connection closed")), 0);
}

} // namespace
