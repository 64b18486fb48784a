/*
 * Runs the TCP server remote against real clients, namely netcat, socat and short Python scripts,
 * and checks the commands that come out, the answers that go back and the log. The tests let the
 * system choose the port where they can and hand it to the client as an argument. Exchange pairs
 * every line sent with its answer, while CommandsAfter waits for the commands, because a client
 * can be gone before its lines have been handled. The last test puts the server into a controller
 * and looks at what an observer of that controller receives. The machine must have nc, socat and
 * python3.
 */
#include "Remotes/Network/TCPServerRemote.h"

#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"

#include <QThread>

namespace {

// Sends each argument as a line and prints, per line, the answer read
// within a short wait or "-" for none.
const QString cLineClient = QStringLiteral(R"(
import socket, sys
s = socket.create_connection(('127.0.0.1', int(sys.argv[1])))
s.settimeout(0.4)
pending = b''
for line in sys.argv[2:]:
    s.sendall(line.encode() + b'\r\n')
    try:
        while b'\n' not in pending:
            chunk = s.recv(4096)
            if not chunk:
                break
            pending += chunk
    except socket.timeout:
        pass
    if b'\n' in pending:
        answer, pending = pending.split(b'\n', 1)
        print(answer.decode().rstrip('\r'))
    else:
        print('-')
)");

class TCPServerRemoteTest : public TRemoteTest
{
protected:
    // The fields are set before the server is switched on, and it comes back already active, so
    // callers can read ListeningPort() at once.
    TRef<TTCPServerRemote> MakeServer(const QString& iPassword = {}, const QString& iPrefix = {})
    {
        TRef<TTCPServerRemote> server = Make<TTCPServerRemote>();
        server->SetField(QStringLiteral("Port"), 0);
        server->SetField(QStringLiteral("Password"), iPassword);
        server->SetField(QStringLiteral("CommandPrefix"), iPrefix);
        server->SetActive(true);
        return server;
    }

    // The script prints "-" where no answer came, so the result lines up with iLines by index.
    // Each unanswered line costs the script's 0.4 second wait. A failing script is reported here,
    // but the test goes on with the output there is.
    QStringList Exchange(TTCPServerRemote& iServer, const QStringList& iLines)
    {
        const TProcessResult result =
            RunPython(cLineClient, QStringList{QString::number(iServer.ListeningPort())} + iLines);
        EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
        return QString::fromUtf8(result.Output).split(u'\n', Qt::SkipEmptyParts);
    }

    // Commands take a moment to arrive after the client has gone.
    QStringList CommandsAfter(qsizetype iCount)
    {
        // Waits at most two seconds for the expected number. The further 50 ms let surplus
        // commands show up as well; with a count of 0 the loop is skipped and that pause is the
        // whole wait.
        for (int attempt = 0; attempt < 200 && Commands().size() < iCount; ++attempt)
            QThread::msleep(10);
        QThread::msleep(50);
        return Commands();
    }
};

TEST_F(TCPServerRemoteTest, LinesFromNetcatAndSocatBecomeCommandsWithoutAnAnswer)
{
    const TRef<TTCPServerRemote> server = MakeServer();
    ASSERT_NE(server->ListeningPort(), 0);
    const QString port = QString::number(server->ListeningPort());

    // With -N netcat shuts down its sending side at the end of the input, so the run comes to an
    // end. The input has three lines with mixed line ends, of which the empty one yields no
    // command.
    const TProcessResult nc = RunExternal(QStringLiteral("nc"), {QStringLiteral("-N"), QStringLiteral("127.0.0.1"), port},
                                          "PLAYLIST 1 NEXT\r\n\r\nAUTH x\n");
    EXPECT_EQ(nc.ExitCode, 0) << nc.Errors.toStdString();
    EXPECT_TRUE(nc.Output.isEmpty());
    const TProcessResult socat =
        RunExternal(QStringLiteral("socat"), {QStringLiteral("-"), QStringLiteral("TCP:127.0.0.1:") + port},
                    "PLAYER 1-1 START;PLAYER 1-2 START\n");
    EXPECT_EQ(socat.ExitCode, 0) << socat.Errors.toStdString();

    // Empty lines are dropped; without a password AUTH is an ordinary text;
    // the controller splits at ";" later.
    EXPECT_EQ(CommandsAfter(3), (QStringList{"PLAYLIST 1 NEXT", "AUTH x", "PLAYER 1-1 START;PLAYER 1-2 START"}));
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("TCP/IP Server: Connect from 127.0.0.1")));
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("TCP/IP Server: Disconnect from 127.0.0.1")));
}

TEST_F(TCPServerRemoteTest, ThePasswordMustBeSentExactlyBeforeCommandsRun)
{
    const TRef<TTCPServerRemote> server = MakeServer(QStringLiteral("s3cret"));
    // The first four lines each miss in one way: no log-in at all, lower case, a trailing space, a
    // missing space. The fifth logs in, and the last two are then commands, which get no answer.
    // The lock-out test below trips at the fifth wrong password, so more wrong lines ahead of the
    // right one could lock this client out.
    const QStringList answers = Exchange(*server, {"PLAYLIST 1 NEXT", "auth s3cret", "AUTH s3cret ", "AUTHs3cret",
                                                   "AUTH s3cret", "PLAYLIST 1 NEXT", "AUTH s3cret"});
    EXPECT_EQ(answers, (QStringList{"AUTH REQUIRED", "AUTH REQUIRED", "AUTH REQUIRED", "AUTH REQUIRED", "AUTH OK",
                                    "-", "-"}));
    // Once logged in, a log-in line is an ordinary command text.
    EXPECT_EQ(CommandsAfter(2), (QStringList{"PLAYLIST 1 NEXT", "AUTH s3cret"}));
    // This covers the refused attempts as well as the last line, which contains the password but
    // ran as a command.
    for (const QString& text : LogTexts())
        EXPECT_FALSE(text.contains(QStringLiteral("s3cret"))) << text.toStdString();
}

TEST_F(TCPServerRemoteTest, RepeatedWrongPasswordsLockThePeerOut)
{
    const TRef<TTCPServerRemote> server = MakeServer(QStringLiteral("s3cret"));
    // "AUTH a" to "AUTH d" are logged as failed log-ins and "AUTH e" brings the lock-out. The
    // right password comes sixth and is refused like the rest, so all seven lines get the same
    // answer.
    const QStringList answers =
        Exchange(*server, {"AUTH a", "AUTH b", "AUTH c", "AUTH d", "AUTH e", "AUTH s3cret", "PLAYLIST 1 NEXT"});
    EXPECT_EQ(answers, QStringList(7, QStringLiteral("AUTH REQUIRED")));
    // A new connection from the same address is locked out as well.
    EXPECT_EQ(Exchange(*server, {"AUTH s3cret"}), QStringList{"AUTH REQUIRED"});
    EXPECT_TRUE(CommandsAfter(0).isEmpty());
    // Each failure and the lock-out are logged once; the lines refused
    // while locked out are not.
    EXPECT_EQ(LogTexts().count(QStringLiteral("TCP/IP Server: Failed log-in from 127.0.0.1")), 4);
    EXPECT_EQ(LogTexts().count(QStringLiteral("TCP/IP Server: Too many failed log-ins from 127.0.0.1, locked out")), 1);
}

TEST_F(TCPServerRemoteTest, TheCommandPrefixSelectsAndIsRemoved)
{
    const TRef<TTCPServerRemote> server = MakeServer({}, QStringLiteral("A1"));
    // Only the first and last lines run. The others lack the prefix, lack the space after it, have
    // no text after it or write it in lower case. As the last line is a valid one, its arrival
    // shows that the lines before it have been dealt with.
    Exchange(*server, {"A1 PLAYLIST 1 NEXT", "PLAYLIST 1 NEXT", "A1PLAYLIST 1 NEXT", "A1 ", "a1 PLAYER 1-1 STOP",
                       "A1 PLAYER 1-1 STOP"});
    EXPECT_EQ(CommandsAfter(2), (QStringList{"PLAYLIST 1 NEXT", "PLAYER 1-1 STOP"}));
}

TEST_F(TCPServerRemoteTest, BytesAboveSevenBitsArriveAsQuestionMarksAndOverlongLinesEndTheConnection)
{
    const TRef<TTCPServerRemote> server = MakeServer();
    // The Ü is sent as two UTF-8 bytes, both above 127, and each becomes its own question mark.
    // The 20000 bytes that follow contain no line end, so the server has to act on the length
    // alone. An empty recv() means that the other side closed the connection.
    const TProcessResult result = RunPython(QStringLiteral(R"(
import socket, sys
s = socket.create_connection(('127.0.0.1', int(sys.argv[1])))
s.sendall('SHOWMESSAGE Über\n'.encode())
s.sendall(b'X' * 20000)
s.settimeout(5)
print('closed' if s.recv(10) == b'' else 'open')
)"),
                                            {QString::number(server->ListeningPort())});
    EXPECT_EQ(result.Output.trimmed(), "closed") << result.Errors.toStdString();
    EXPECT_EQ(CommandsAfter(1), QStringList{QStringLiteral("SHOWMESSAGE ??ber")});
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("TCP/IP Server: Line too long from 127.0.0.1, connection closed")));
}

TEST_F(TCPServerRemoteTest, ALineOfOneCharacterOverTheLimitEndsTheConnectionUnrun)
{
    const TRef<TTCPServerRemote> server = MakeServer();
    const QString script = QStringLiteral(R"(
import socket, sys
s = socket.create_connection(('127.0.0.1', int(sys.argv[1])))
s.sendall(b'A' * int(sys.argv[2]) + b'\r\nSHOWMESSAGE after\r\n')
s.settimeout(5)
print('closed' if s.recv(10) == b'' else 'open')
)");
    // 16385 is one more than the longest line accepted; the CR LF after it does not count.
    const TProcessResult over = RunPython(script, {QString::number(server->ListeningPort()), QStringLiteral("16385")});
    EXPECT_EQ(over.Output.trimmed(), "closed") << over.Errors.toStdString();
    // Neither the long line nor the valid one sent right behind it may run, although both went out
    // in a single call.
    EXPECT_TRUE(CommandsAfter(0).isEmpty());

    // At the limit the connection stays open, so waiting for it to close would time out; the
    // script's ending is swapped for a plain close. The searched text must match the end of the
    // script above exactly. If it does not, nothing is replaced, recv() raises after five seconds
    // and the exit code check fails.
    const TProcessResult atLimit = RunPython(
        QString(script).replace(QStringLiteral("s.settimeout(5)\nprint('closed' if s.recv(10) == b'' else 'open')"),
                                QStringLiteral("s.close()")),
        {QString::number(server->ListeningPort()), QStringLiteral("16384")});
    EXPECT_EQ(atLimit.ExitCode, 0) << atLimit.Errors.toStdString();
    EXPECT_EQ(CommandsAfter(2), (QStringList{QString(16384, u'A'), QStringLiteral("SHOWMESSAGE after")}));
}

TEST_F(TCPServerRemoteTest, WriteLineReachesOnlyAuthenticatedClients)
{
    const TRef<TTCPServerRemote> server = MakeServer(QStringLiteral("pw"));
    // Two clients: one logs in, one does not; both then wait for text.
    const QString script = QStringLiteral(R"(
import socket, sys, time
def connect():
    s = socket.create_connection(('127.0.0.1', int(sys.argv[1])))
    s.settimeout(3)
    return s, s.makefile('rb')
a, fa = connect()
b, fb = connect()
a.sendall(b'AUTH pw\r\n')
print(fa.readline().decode().strip())
print('ready', flush=True)
print(fa.readline().decode().strip())
try:
    print(fb.readline().decode().strip() or 'EOF')
except socket.timeout:
    print('nothing')
)");
    QProcess client;
    client.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, QString::number(server->ListeningPort())});
    ASSERT_TRUE(client.waitForStarted());
    QByteArray output;
    // "ready" is printed after the first client has read its "AUTH OK", so the log-in is complete
    // before WriteLine is called. Each wait for output is limited to five seconds.
    while (!output.contains("ready") && client.waitForReadyRead(5000))
        output += client.readAllStandardOutput();
    ASSERT_TRUE(output.contains("ready"));
    // The é is a single character here and becomes one question mark, unlike the incoming Ü, which
    // counts as two bytes.
    server->WriteLine(QStringLiteral("NOW PLAYING é"));
    // The client that never logged in waits out its three second timeout and then prints
    // "nothing"; the limit leaves ample room for that.
    ASSERT_TRUE(client.waitForFinished(10000));
    output += client.readAllStandardOutput();
    EXPECT_EQ(QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"AUTH OK", "ready", "NOW PLAYING ?", "nothing"}));
}

TEST_F(TCPServerRemoteTest, AClientThatStopsReadingIsDroppedWhileTheOthersGetEveryLine)
{
    const TRef<TTCPServerRemote> server = MakeServer();
    // The stuck client asks for a small receive buffer before it connects and never reads, so data
    // for it soon piles up on the server's side. The reader prints how many bytes it got up to and
    // including "END".
    const QString script = QStringLiteral(R"(
import socket, sys
port = int(sys.argv[1])
stuck = socket.socket()
stuck.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
stuck.connect(('127.0.0.1', port))
reader = socket.create_connection(('127.0.0.1', port))
print('ready', flush=True)
reader.settimeout(20)
got = b''
while not got.endswith(b'END\r\n'):
    chunk = reader.recv(65536)
    if not chunk:
        break
    got += chunk
print(len(got), flush=True)
# Both stay connected until the test has counted the connections.
sys.stdin.read()
)");
    QProcess clients;
    clients.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, QString::number(server->ListeningPort())});
    ASSERT_EQ(ReadProcessLine(clients), "ready");
    // A client's connect can succeed before the server has counted the connection, so the count is
    // polled for up to 20 seconds. Writing earlier could miss a client.
    for (int attempt = 0; attempt < 2000 && server->ConnectionCount() < 2; ++attempt)
        QThread::msleep(10);
    ASSERT_EQ(server->ConnectionCount(), 2);
    // Paced at about 8 MB/s, so only a reader stalled for over 100 ms passes
    // the 1 MiB bound; the stuck client passes it whatever the pace.
    const QString line(65534, u'x');
    for (int n = 0; n < 128; ++n) {
        server->WriteLine(line);
        QThread::msleep(8);
    }
    server->WriteLine(QStringLiteral("END"));
    // 8 MiB: far more than the stuck client's bound and its sockets hold.
    EXPECT_EQ(ReadProcessLine(clients, 30000), QByteArray::number(128 * 65536 + 5));
    // The count is taken on the server's thread after every line was handed
    // out, so it already reflects the drop; the reader is still connected.
    EXPECT_EQ(server->ConnectionCount(), 1);
    // End of input releases the script's final read. Had the script ended earlier, the reader
    // would have gone too and the count above could no longer tell the two clients apart.
    clients.closeWriteChannel();
    EXPECT_TRUE(clients.waitForFinished(30000));
}

TEST_F(TCPServerRemoteTest, TurningOffClosesTheConnectionsAndAPortInUseIsLogged)
{
    const TRef<TTCPServerRemote> server = MakeServer();
    const TRef<TTCPServerRemote> second = Make<TTCPServerRemote>();
    // The first server still holds this port, so switching on the second must fail. The failure
    // shows as an inactive object and a log entry, not as an exception.
    second->SetField(QStringLiteral("Port"), server->ListeningPort());
    second->SetActive(true);
    EXPECT_FALSE(second->GetActive());
    EXPECT_TRUE(LogTexts().last().startsWith(QStringLiteral("Error (de-)activating object \"TCP Server\"")))
        << LogTexts().last().toStdString();

    server->SetActive(false);
    EXPECT_EQ(server->ListeningPort(), 0);
    // The first server now reports 0, so the port number is taken from the second one's field,
    // which still holds it. With -z netcat only tries to connect, and exit code 1 means that it
    // could not.
    EXPECT_EQ(RunExternal(QStringLiteral("nc"), {QStringLiteral("-z"), QStringLiteral("127.0.0.1"),
                                                 QString::number(second->GetField(QStringLiteral("Port")).toInt())})
                  .ExitCode,
              1);
}

TEST_F(TCPServerRemoteTest, EveryBindAddressGetsAListenerOnThePort)
{
    // A fixed port is needed because all addresses must share it; with 0 the system could choose a
    // different one for each. The number is found by binding a socket and closing it again.
    const TProcessResult free = RunPython(QStringLiteral(
        "import socket\ns=socket.socket()\ns.bind(('127.0.0.1',0))\nprint(s.getsockname()[1])\ns.close()"));
    const QString port = QString::fromLatin1(free.Output.trimmed());
    const TRef<TTCPServerRemote> server = Make<TTCPServerRemote>();
    server->SetField(QStringLiteral("Port"), port.toInt());
    // The addresses are separated by a semicolon, and the space after it is tolerated.
    server->SetField(QStringLiteral("BindIP"), QStringLiteral("127.0.0.2; 127.0.0.3"));
    server->SetActive(true);
    ASSERT_TRUE(server->GetActive()) << LogTexts().join(u'\n').toStdString();
    for (const char* address : {"127.0.0.2", "127.0.0.3"})
        EXPECT_EQ(RunExternal(QStringLiteral("nc"), {QStringLiteral("-z"), QString::fromLatin1(address), port}).ExitCode, 0)
            << address;
    EXPECT_EQ(RunExternal(QStringLiteral("nc"), {QStringLiteral("-z"), QStringLiteral("127.0.0.1"), port}).ExitCode, 1);
}

TEST_F(TCPServerRemoteTest, ACommandLineReachesTheControllersObserversAsAnExecuteMessage)
{
    const TRef<TRemoteController> controller = MakeInstanceObject<TRemoteController>(&fInstance);
    fInstance.SetRemoteController(controller.Get());
    TPostRecorder handler(fInstance.Dispatcher());
    // The observer is added before anything is switched on, so no message can be missed.
    controller->AddObserver(handler.Handle());
    const TRef<TTCPServerRemote> server = MakeInstanceObject<TTCPServerRemote>(&fInstance);
    server->SetField(QStringLiteral("Port"), 0);
    controller->Add(server.Get());
    // Only the controller is switched on here; the assertion that follows shows that it takes its
    // remotes with it.
    controller->SetActive(true);
    ASSERT_TRUE(server->GetActive());

    const TProcessResult nc =
        RunExternal(QStringLiteral("nc"), {QStringLiteral("-N"), QStringLiteral("127.0.0.1"),
                                           QString::number(server->ListeningPort())},
                    "PLAYLIST 1 NEXT;RUNSCRIPT /tmp/x.kvs\r\n");
    EXPECT_EQ(nc.ExitCode, 0);
    ASSERT_TRUE(handler.WaitForCount(1));
    // WaitForCount returns at the first message. The pause gives a wrongly delivered second one
    // time to arrive, so that the comparison would catch it.
    QThread::msleep(100);
    // The playlist command arrives unchanged; a file command from the
    // network is refused unless the remote allows it.
    QStringList executed;
    for (const TMessageRec& message : handler.MessagesOf(MSG_EXECUTE))
        executed.append(message.Data.value(0).toString());
    EXPECT_EQ(executed, QStringList{"PLAYLIST 1 NEXT"});
    // Switched off first, then emptied, then taken off the instance, so that the instance does not
    // keep a controller which belongs to this test.
    controller->SetActive(false);
    controller->Clear();
    fInstance.SetRemoteController(nullptr);
}

} // namespace
