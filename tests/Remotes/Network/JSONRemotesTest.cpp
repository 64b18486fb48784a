#include "Remotes/Network/JSONRemotes.h"

#include "Foundation/PersistentStorage.h"
#include "Remotes/RemoteTestSupport.h"

#include <QThread>

namespace {

class JSONRemotesTest : public TRemoteTest
{
protected:
    TRef<TJSONServerRemote> MakeServer()
    {
        TRef<TJSONServerRemote> server = Make<TJSONServerRemote>();
        server->SetField(QStringLiteral("Port"), 0);
        server->SetActive(true);
        return server;
    }

    // The data messages' texts (compact JSON), waiting until iCount arrived.
    QStringList ClientData(qsizetype iCount)
    {
        QStringList texts;
        for (int attempt = 0; attempt < 300; ++attempt) {
            texts.clear();
            for (const TMessageRec& message : fRecorder->MessagesOf(MSG_JSONSERVER_CLIENTDATA))
                texts.append(Query<IPersistentStorage>(message.Data.value(2).value<TRef<IInterface>>().Get())
                                 ->AsJSon(false, false));
            if (texts.size() >= iCount)
                break;
            QThread::msleep(10);
        }
        return texts;
    }
};

TEST_F(JSONRemotesTest, MessagesAreSplitAtNULBytesHoweverTheyArrive)
{
    const TRef<TJSONServerRemote> server = MakeServer();
    const TProcessResult result = RunPython(QStringLiteral(R"(
import socket, sys, time
port = int(sys.argv[1])
s = socket.create_connection(('127.0.0.1', port))
s.sendall(b'{"a":1}\0[2]\0')
for byte in b'{"b":"x"}\0\0\0':
    s.send(bytes([byte]))
    time.sleep(0.002)
s.sendall(b'not json\0"\\u00dc"\0')
s.close()
t = socket.create_connection(('127.0.0.1', port))
t.sendall(b'{"last":true}')
t.close()
)"),
                                            {QString::number(server->ListeningPort())});
    ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
    EXPECT_EQ(ClientData(5), (QStringList{R"({"a":1.0})", "[2.0]", R"({"b":"x"})", QStringLiteral("\"\u00DC\""),
                                          R"({"last":true})"}));
    for (int attempt = 0; attempt < 300 && fRecorder->MessagesOf(MSG_JSONSERVER_CLIENTDISCONNECT).size() < 2; ++attempt)
        QThread::msleep(10);
    // Connect, data and disconnect of one client carry its ID, the second client's differs.
    const auto idsOf = [&](TMessageType iType) {
        QList<quint32> ids;
        for (const TMessageRec& message : fRecorder->MessagesOf(iType))
            ids.append(message.Data.value(1).toUInt());
        return ids;
    };
    const QList<quint32> connected = idsOf(MSG_JSONSERVER_CLIENTCONNECT);
    ASSERT_EQ(connected.size(), 2);
    EXPECT_EQ(idsOf(MSG_JSONSERVER_CLIENTDISCONNECT), connected);
    EXPECT_NE(connected[0], connected[1]);
    EXPECT_NE(connected[0], 0U);
    // Every data message of the first client carries its ID.
    for (const TMessageRec& message : fRecorder->MessagesOf(MSG_JSONSERVER_CLIENTDATA).mid(0, 4))
        EXPECT_EQ(message.Data.value(1).toUInt(), connected[0]);
}

TEST_F(JSONRemotesTest, BroadcastsReachTheChosenClientsEscapedAndNULEnded)
{
    const TRef<TJSONServerRemote> server = MakeServer();
    const QString script = QStringLiteral(R"(
import socket, sys
clients = [socket.create_connection(('127.0.0.1', int(sys.argv[1]))) for _ in range(3)]
print('ready', flush=True)
for n, c in enumerate(clients):
    c.settimeout(1.5)
    got = b''
    try:
        while True:
            chunk = c.recv(4096)
            if not chunk:
                break
            got += chunk
    except socket.timeout:
        pass
    print(n, repr(got), flush=True)
)");
    QProcess client;
    client.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, QString::number(server->ListeningPort())});
    ASSERT_TRUE(client.waitForStarted());
    ASSERT_EQ(ReadProcessLine(client), "ready");
    for (int attempt = 0; attempt < 300 && fRecorder->MessagesOf(MSG_JSONSERVER_CLIENTCONNECT).size() < 3; ++attempt)
        QThread::msleep(10);
    QList<quint32> ids;
    for (const TMessageRec& message : fRecorder->MessagesOf(MSG_JSONSERVER_CLIENTCONNECT))
        ids.append(message.Data.value(1).toUInt());
    ASSERT_EQ(ids.size(), 3);
    std::sort(ids.begin(), ids.end());

    const TRef<IPersistentObject> hello = CreatePersistentObject();
    hello->SetString(QStringLiteral("t"), QStringLiteral("\u00DC"));
    server->Broadcast(hello.Get());
    const TRef<IPersistentObject> others = CreatePersistentObject();
    others->SetNumber(QStringLiteral("n"), 2);
    server->BroadcastExcept(ids[0], others.Get());
    server->SendTo(ids[2], CreatePersistentNumber(3).Get());
    server->SendTo(999999, CreatePersistentNumber(4).Get());

    ASSERT_TRUE(client.waitForFinished(10000));
    const QStringList lines = QString::fromUtf8(client.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{R"(0 b'{"t":"\\u00DC"}\x00')",
                                  R"(1 b'{"t":"\\u00DC"}\x00{"n":2.0}\x00')",
                                  R"(2 b'{"t":"\\u00DC"}\x00{"n":2.0}\x003.0\x00')"}));
}

TEST_F(JSONRemotesTest, TheClientSendsAndReceivesNULEndedMessages)
{
    const QString script = QStringLiteral(R"(
import socket
srv = socket.socket()
srv.bind(('127.0.0.1', 0))
srv.listen(1)
print(srv.getsockname()[1], flush=True)
c, _ = srv.accept()
c.sendall(b'{"x":1}\0garbage\0[true]\0')
c.settimeout(3)
got = b''
while not got.endswith(b'\0'):
    got += c.recv(100)
print(repr(got), flush=True)
c.close()
)");
    QProcess server;
    server.start(QStringLiteral("python3"), {QStringLiteral("-c"), script});
    const int port = ReadProcessLine(server).toInt();
    const TRef<TJSONClientRemote> client = Make<TJSONClientRemote>();
    EXPECT_EQ(client->GetPort(), 9303);
    client->SetHost(QStringLiteral("127.0.0.1"));
    client->SetPort(port);
    client->SetActive(true);
    for (int attempt = 0; attempt < 300 && fRecorder->MessagesOf(MSG_JSONCLIENT_DATA).size() < 2; ++attempt)
        QThread::msleep(10);
    QStringList received;
    for (const TMessageRec& message : fRecorder->MessagesOf(MSG_JSONCLIENT_DATA))
        received.append(Query<IPersistentStorage>(message.Data.value(1).value<TRef<IInterface>>().Get())
                            ->AsJSon(false, false));
    EXPECT_EQ(received, (QStringList{R"({"x":1.0})", "[true]"}));
    EXPECT_EQ(fRecorder->MessagesOf(MSG_JSONCLIENT_CONNECT).size(), 1);

    const TRef<IPersistentObject> reply = CreatePersistentObject();
    reply->SetString(QStringLiteral("s"), QStringLiteral("\u00E9"));
    client->Send(reply.Get());
    ASSERT_TRUE(server.waitForFinished(5000));
    EXPECT_EQ(server.readAllStandardOutput().trimmed(), R"(b'{"s":"\\u00E9"}\x00')");
    client->SetActive(false);
    EXPECT_GE(fRecorder->MessagesOf(MSG_JSONCLIENT_DISCONNECT).size(), 1);
}

} // namespace
