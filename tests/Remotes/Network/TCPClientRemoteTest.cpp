/*
 * Runs the TCP client remote against a small Python server and checks what the client sends on
 * connecting, which received lines become commands and what is logged. A test starts the server
 * first, passes the port it reports to MakeClient and then switches the client on. From there the
 * two sides are watched separately: ServerLines reads what the server printed about each
 * connection, and WaitForCommands polls for the commands the client passed on. The tests need
 * python3 on the machine and use loopback addresses only.
 */
#include "Remotes/Network/TCPClientRemote.h"

#include "Remotes/RemoteTestSupport.h"

#include <QThread>

namespace {

// A one-connection-at-a-time server: prints what each client sent after
// connecting, sends the given lines, and closes after iHold seconds.
const QString cServer = QStringLiteral(R"(
import socket, sys, time
srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(('127.0.0.1', 0))
srv.listen(1)
print(srv.getsockname()[1], flush=True)
connections = int(sys.argv[1])
for n in range(connections):
    c, _ = srv.accept()
    c.settimeout(0.5)
    try:
        got = c.recv(1000)
    except socket.timeout:
        got = b''
    print('got', repr(got), flush=True)
    for line in sys.argv[2:]:
        c.sendall(line.encode('latin-1').decode('unicode_escape').encode('latin-1'))
    time.sleep(0.3)
    c.close()
)");

class TCPClientRemoteTest : public TRemoteTest
{
protected:
    void TearDown() override
    {
        // A test can end while the script is still sleeping or waiting for a connection. Waiting
        // after the kill makes sure the process has ended before the QProcess member is destroyed.
        if (fServer.state() != QProcess::NotRunning) {
            fServer.kill();
            fServer.waitForFinished();
        }
    }

    // Starts the Python server and returns its port.
    int StartServer(int iConnections, const QStringList& iLines)
    {
        fServer.start(QStringLiteral("python3"),
                      QStringList{QStringLiteral("-c"), cServer, QString::number(iConnections)} + iLines);
        // The script prints its port after listen(), so a client can connect as soon as this
        // returns. A line that is no number gives 0.
        return ReadProcessLine(fServer).toInt();
    }

    QStringList ServerLines(int iCount)
    {
        QStringList lines;
        while (lines.size() < iCount) {
            const QByteArray line = ReadProcessLine(fServer);
            // An empty result ends the loop early. The caller then gets fewer lines than it asked
            // for and its comparison fails, instead of the test looping forever.
            if (line.isEmpty())
                break;
            lines.append(QString::fromUtf8(line));
        }
        return lines;
    }

    // Returns the client configured but still off, so that the caller decides when connecting
    // starts. With the defaults it has neither password nor prefix.
    TRef<TTCPClientRemote> MakeClient(int iPort, const QString& iPassword = {}, const QString& iPrefix = {},
                                      bool iDummy = false)
    {
        TRef<TTCPClientRemote> client = Make<TTCPClientRemote>();
        client->SetHost(QStringLiteral("127.0.0.1"));
        client->SetPort(iPort);
        client->SetField(QStringLiteral("Password"), iPassword);
        client->SetField(QStringLiteral("CommandPrefix"), iPrefix);
        client->SetField(QStringLiteral("DummyMode"), iDummy);
        return client;
    }

    QStringList WaitForCommands(qsizetype iCount)
    {
        // Waits at most 500 times 10 ms, about five seconds, and returns whatever has arrived.
        // Surplus commands are not cut off, so a comparison with the expected list notices them
        // too.
        for (int attempt = 0; attempt < 500 && Commands().size() < iCount; ++attempt)
            QThread::msleep(10);
        return Commands();
    }

    QProcess fServer;
};

TEST_F(TCPClientRemoteTest, ThePortDefaultsToThatOfTheJSONServer)
{
    const TRef<TTCPClientRemote> client = Make<TTCPClientRemote>();
    EXPECT_EQ(client->GetPort(), 9303);
    EXPECT_EQ(client->GetHost(), QString());
}

TEST_F(TCPClientRemoteTest, LogsInAfterEveryConnectionAndRunsThePrefixedLines)
{
    // The doubled backslashes reach the script as a backslash and a letter, and its unicode_escape
    // step turns them into real line ends. Of the four lines only the first has both prefix and
    // text; the one without prefix, the empty one and the bare "B2 " must yield nothing. Two
    // connections therefore give two commands.
    const int port = StartServer(2, {"B2 PLAYER 1-1 START\\r\\n", "PLAYER 1-1 START\\r\\n", "\\r\\n", "B2 \\n"});
    const TRef<TTCPClientRemote> client = MakeClient(port, QStringLiteral("pw"), QStringLiteral("B2"));
    client->SetActive(true);
    // The server closes after each round: the client reconnects at once and logs in again.
    EXPECT_EQ(ServerLines(2), (QStringList{"got b'AUTH pw\\r\\n'", "got b'AUTH pw\\r\\n'"}));
    EXPECT_EQ(WaitForCommands(2), (QStringList{"PLAYER 1-1 START", "PLAYER 1-1 START"}));
    client->SetActive(false);
    const QStringList log = LogTexts();
    EXPECT_TRUE(log.contains(QStringLiteral("TCP Client: Connecting to 127.0.0.1:%1").arg(port)));
    EXPECT_TRUE(log.contains(QStringLiteral("TCP Client: Connection to 127.0.0.1:%1 established").arg(port)));
    EXPECT_TRUE(log.contains(QStringLiteral("TCP Client: Connection lost"))) << log.join(u'\n').toStdString();
}

TEST_F(TCPClientRemoteTest, WithoutAPasswordNothingIsSentAndEveryLineRuns)
{
    // One line ends in LF and the other in CR LF, and both must arrive without their line end.
    // With no password set, "AUTH OK" is a command text like any other.
    const int port = StartServer(1, {"PLAYLIST 1 NEXT\\n", "AUTH OK\\r\\n"});
    const TRef<TTCPClientRemote> client = MakeClient(port);
    client->SetActive(true);
    // The server reads for half a second before it prints, so b'' here means that no log-in came
    // within that time.
    EXPECT_EQ(ServerLines(1), QStringList{"got b''"});
    EXPECT_EQ(WaitForCommands(2), (QStringList{"PLAYLIST 1 NEXT", "AUTH OK"}));
}

TEST_F(TCPClientRemoteTest, DummyModeSendsNoLogInAndRunsNothing)
{
    const int port = StartServer(1, {"PLAYLIST 1 NEXT\\n"});
    const TRef<TTCPClientRemote> client = MakeClient(port, QStringLiteral("pw"), {}, true);
    client->SetActive(true);
    EXPECT_EQ(ServerLines(1), QStringList{"got b''"});
    // The script prints the "got" line before it sends its own, so the command text may still be
    // on its way when ServerLines returns. The pause gives it time to arrive before the list is
    // checked for being empty.
    QThread::msleep(300);
    EXPECT_TRUE(Commands().isEmpty());
}

TEST_F(TCPClientRemoteTest, AnUnreachableServerIsRetriedEveryFiveSeconds)
{
    // A port nobody listens on: bind one and close it again.
    const TProcessResult free = RunPython(QStringLiteral(
        "import socket\ns=socket.socket()\ns.bind(('127.0.0.1',0))\nprint(s.getsockname()[1])\ns.close()"));
    const int port = free.Output.trimmed().toInt();
    const TRef<TTCPClientRemote> client = MakeClient(port);
    client->SetActive(true);
    // Attempts fall at about 0 and 5 seconds and a third would come at about 10, so 5.6 seconds
    // covers exactly two with some slack.
    QThread::msleep(5600);
    client->SetActive(false);
    QStringList attempts, failures;
    // Only the start of each text is compared, because the port and the reason for the failure
    // differ from run to run.
    for (const QString& line : LogTexts()) {
        if (line.startsWith(QStringLiteral("TCP Client: Connecting to 127.0.0.1:")))
            attempts.append(line);
        if (line.startsWith(QStringLiteral("TCP Client: Unable to connect: ")))
            failures.append(line);
    }
    EXPECT_EQ(attempts.size(), 2) << LogTexts().join(u'\n').toStdString();
    EXPECT_EQ(failures.size(), 2);
    // Switching off ended the pause at once and no connection was up.
    EXPECT_FALSE(LogTexts().contains(QStringLiteral("TCP Client: Connection closed")));
}

} // namespace
