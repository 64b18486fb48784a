/*
 * Checks a JSON WebSocket client against small Python servers, and the frame reader on its own
 * with handmade bytes. Each server prints its port first and then one line per step; the tests
 * read these lines to follow the server's side, while the recorder and the log show the client's
 * side. The URL has to be set before the remote is activated, because the port is known only once
 * the server listens.
 */
#include "Remotes/Network/WebSocketRemote.h"

#include "Foundation/PersistentStorage.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/TestCertificate.h"

#include <QTemporaryDir>
#include <QThread>

#include <mutex>

namespace {

// Joins the remote's hooks to the test: fURL tells it where to connect, DoAfterConnect sends a
// greeting the server can print, and DoJSONMessage records what arrives.
class TJSONJournalRemote : public TBaseJSONWebSocketRemote
{
    KV_CLASS(TJSONJournalRemote, TBaseJSONWebSocketRemote)

public:
    using TBaseJSONWebSocketRemote::TBaseJSONWebSocketRemote;

    QString fURL;
    TRecorder<QString> Messages;

protected:
    QString GetURL() const override { return fURL; }
    // Runs on a connection, before the server has sent any message. The accented letter shows the
    // encoding: it must reach the server as the two UTF-8 bytes c3 a9.
    void DoAfterConnect() override
    {
        const TRef<IPersistentObject> hello = CreatePersistentObject();
        hello->SetString(QStringLiteral("hello"), QStringLiteral("\u00E9"));
        SendJSON(hello.Get());
    }
    // Messages are kept as text written out again from the parsed data, so a number 1 in the
    // message is recorded as 1.0.
    void DoJSONMessage(IPersistentStorage* iData) override { Messages.Append(iData->AsJSon(false, false)); }
};

// The description is the prefix of this remote's log lines, which is why the tests look for
// "Journal: Connected".
KV_DEFINE_CLASS(TJSONJournalRemote, [](TClassInfoBuilder<TJSONJournalRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("JSONJournal")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Journal")));
})

// A WebSocket server in plain Python: the handshake, a fragmented text
// message, a binary one, text that is not JSON, a ping, then a close; it
// prints what the client sent and waits for the reconnection.
const QString cServer = QStringLiteral(R"(
import base64, hashlib, socket, struct, sys
srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(('127.0.0.1', 0))
srv.listen(1)
print(srv.getsockname()[1], flush=True)
srv.settimeout(15)
c, _ = srv.accept()
c.settimeout(10)
def readn(n):
    data = b''
    while len(data) < n:
        chunk = c.recv(n - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data
request = b''
while b'\r\n\r\n' not in request:
    request += c.recv(1000)
key = [l.split(b':', 1)[1].strip() for l in request.split(b'\r\n') if l.lower().startswith(b'sec-websocket-key')][0]
accept = base64.b64encode(hashlib.sha1(key + b'258EAFA5-E914-47DA-95CA-C5AB0DC85B11').digest())
c.sendall(b'HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ' + accept + b'\r\n\r\n')
def frame(op, data, fin=True):
    return bytes([(0x80 if fin else 0) | op, len(data)]) + data
def client_frame():
    b0, b1 = readn(2)
    n = b1 & 0x7F
    if n == 126:
        n = struct.unpack('>H', readn(2))[0]
    mask = readn(4)
    payload = bytes(x ^ mask[i % 4] for i, x in enumerate(readn(n)))
    return b0 & 0x0F, payload
print('hello', client_frame(), flush=True)
c.sendall(frame(1, b'{"a":', False) + frame(0, b'1,"b":', False) + frame(0, b'"x"}'))
c.sendall(frame(2, b'[1]') + frame(1, b'not json') + frame(9, b'p1') + frame(1, b'[true]'))
print('pong', client_frame(), flush=True)
c.sendall(frame(8, struct.pack('>H', 1000)))
c2, _ = srv.accept()
print('again', flush=True)
)");

// The same handshake over TLS with the certificate given on the command
// line: one text message each way, then the server waits for the close.
const QString cTLSServer = QStringLiteral(R"(
import base64, hashlib, socket, ssl, struct, sys
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(sys.argv[1], sys.argv[2])
srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(('127.0.0.1', 0))
srv.listen(1)
print(srv.getsockname()[1], flush=True)
srv.settimeout(15)
raw, _ = srv.accept()
raw.settimeout(10)
try:
    c = ctx.wrap_socket(raw, server_side=True)
except Exception as e:
    print('refused', type(e).__name__, flush=True)
    sys.exit(0)
def readn(n):
    data = b''
    while len(data) < n:
        chunk = c.recv(n - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data
request = b''
while b'\r\n\r\n' not in request:
    request += c.recv(1000)
key = [l.split(b':', 1)[1].strip() for l in request.split(b'\r\n') if l.lower().startswith(b'sec-websocket-key')][0]
accept = base64.b64encode(hashlib.sha1(key + b'258EAFA5-E914-47DA-95CA-C5AB0DC85B11').digest())
c.sendall(b'HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ' + accept + b'\r\n\r\n')
b0, b1 = readn(2)
mask = readn(4)
payload = bytes(x ^ mask[i % 4] for i, x in enumerate(readn(b1 & 0x7F)))
print('hello', payload, flush=True)
c.sendall(bytes([0x01, 8]) + b'{"tls":1')
c.sendall(bytes([0x80, 1]) + b'}')
print('sent', flush=True)
try:
    while c.recv(100):
        pass
except Exception:
    pass
)");

class WebSocketRemoteTest : public TRemoteTest
{
};

TEST_F(WebSocketRemoteTest, MessagesArriveWholeAndAClosedConnectionIsMadeAgain)
{
    QProcess server;
    server.start(QStringLiteral("python3"), {QStringLiteral("-c"), cServer});
    // The script prints the port after listen(), so the remote can connect as soon as this line is
    // read. An empty line means the script did not get that far, and its error output tells why.
    const QByteArray port = ReadProcessLine(server);
    ASSERT_FALSE(port.isEmpty()) << server.readAllStandardError().constData();
    const TRef<TJSONJournalRemote> remote = Make<TJSONJournalRemote>();
    remote->fURL = QStringLiteral("ws://127.0.0.1:%1/ws").arg(QString::fromLatin1(port));
    remote->SetActive(true);

    // The script prints opcode and unmasked payload; opcode 1 is a text frame.
    EXPECT_EQ(ReadProcessLine(server), QByteArray("hello (1, b'{\"hello\":\"\\xc3\\xa9\"}')"));
    // Opcode 10 is a pong, and it must carry the payload of the ping, p1.
    EXPECT_EQ(ReadProcessLine(server), QByteArray("pong (10, b'p1')"));
    // Four data messages were sent and two count. The three fragments join to one object, and
    // [true] follows; the binary [1] and the text that is not JSON are dropped without ending the
    // connection.
    ASSERT_TRUE(remote->Messages.WaitForCount(2));
    EXPECT_EQ(remote->Messages.Items(), (QList<QString>{R"({"a":1.0,"b":"x"})", "[true]"}));
    // Closed by the server: logged, and connected again after 5 s.
    EXPECT_EQ(ReadProcessLine(server, 12000), "again");
    remote->SetActive(false);
    const QStringList log = LogTexts();
    EXPECT_TRUE(log.contains(QStringLiteral("Journal: Connecting to ws://127.0.0.1:%1/ws").arg(QString::fromLatin1(port))))
        << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Journal: Connected")));
    // The server closed with status 1000, a normal closure, and the log gives error code 0 for it.
    EXPECT_TRUE(log.contains(QStringLiteral("WebSocket: Disconnected, error code 0")));
    // The script ends by itself after "again". Waiting for it keeps the QProcess destructor from
    // having to kill a running process.
    server.waitForFinished();
}

TEST_F(WebSocketRemoteTest, AServerThatIsNotThereIsLoggedAndSendingWithoutAConnectionRaises)
{
    const TRef<TJSONJournalRemote> remote = Make<TJSONJournalRemote>();
    // Nothing is expected to listen on port 1, so the connection fails quickly.
    remote->fURL = QStringLiteral("ws://127.0.0.1:1/");
    remote->SetActive(true);
    // Two lines are needed: the first announces the attempt, the second holds the error. The loop
    // gives up after about 3 s, and the size check below then fails before index 1 is read.
    for (int attempt = 0; attempt < 300 && LogTexts().size() < 2; ++attempt)
        QThread::msleep(10);
    remote->SetActive(false);
    ASSERT_GE(LogTexts().size(), 2);
    EXPECT_TRUE(LogTexts()[1].startsWith(QStringLiteral("Journal: Error connecting to server ws://127.0.0.1:1/: ")))
        << LogTexts()[1].toStdString();
    // The missing connection must raise even though there is no data to send.
    EXPECT_THROW(remote->SendJSON(nullptr), ESocketError);
}

TEST_F(WebSocketRemoteTest, ASecureURLSpeaksTLSToATrustedServer)
{
    const TTestCertificate certificate;
    ASSERT_TRUE(certificate.Valid());
    const QString cert = certificate.CertificateFile();
    QProcess server;
    server.start(QStringLiteral("python3"), {QStringLiteral("-c"), cTLSServer, cert, certificate.KeyFile()});
    const QByteArray port = ReadProcessLine(server);
    ASSERT_FALSE(port.isEmpty()) << server.readAllStandardError().constData();
    // Has to exist before the remote connects. As it is declared before the remote, it is also
    // destroyed after it, so the trust lasts as long as the connection can.
    const TTrustedCertificate trusted(cert);
    const TRef<TJSONJournalRemote> remote = Make<TJSONJournalRemote>();
    remote->fURL = QStringLiteral("wss://127.0.0.1:%1/ws").arg(QString::fromLatin1(port));
    remote->SetActive(true);

    // This script prints the payload alone, without the opcode, so the line differs from the one
    // in the plain test.
    EXPECT_EQ(ReadProcessLine(server), QByteArray("hello b'{\"hello\":\"\\xc3\\xa9\"}'"));
    EXPECT_EQ(ReadProcessLine(server), QByteArray("sent"));
    ASSERT_TRUE(remote->Messages.WaitForCount(1));
    // The server sent this as two fragments, 8 bytes and then the closing brace, so a single item
    // shows that joining works over TLS too.
    EXPECT_EQ(remote->Messages.Items(), (QList<QString>{R"({"tls":1.0})"}));
    // The script keeps reading until the client closes, so the remote is turned off before the
    // wait for the process.
    remote->SetActive(false);
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("Journal: Connected"))) << LogTexts().join(u'\n').toStdString();
    server.waitForFinished();
}

TEST_F(WebSocketRemoteTest, AnUntrustedCertificateRefusesTheConnection)
{
    // Stays empty: none.pem is never created in it, so the trust below names a file that does not
    // exist.
    const QTemporaryDir dir;
    const TTestCertificate certificate;
    ASSERT_TRUE(certificate.Valid());
    QProcess server;
    server.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), cTLSServer, certificate.CertificateFile(), certificate.KeyFile()});
    const QByteArray port = ReadProcessLine(server);
    ASSERT_FALSE(port.isEmpty()) << server.readAllStandardError().constData();
    // Trusts nothing the test server could show.
    const TTrustedCertificate trusted(dir.filePath(QStringLiteral("none.pem")));
    const TRef<TJSONJournalRemote> remote = Make<TJSONJournalRemote>();
    remote->fURL = QStringLiteral("wss://127.0.0.1:%1/").arg(QString::fromLatin1(port));
    remote->SetActive(true);
    // The client breaks off the handshake, which makes wrap_socket raise on the server. The
    // exception's name follows on the line, so only the start is compared.
    EXPECT_TRUE(ReadProcessLine(server).startsWith("refused"));
    // The server may print its line before the client has logged the failure, so the second log
    // line is waited for.
    for (int attempt = 0; attempt < 300 && LogTexts().size() < 2; ++attempt)
        QThread::msleep(10);
    remote->SetActive(false);
    ASSERT_GE(LogTexts().size(), 2);
    // The "TLS: " after the URL tells a failed handshake from a failed TCP connection.
    EXPECT_TRUE(LogTexts()[1].startsWith(
        QStringLiteral("Journal: Error connecting to server wss://127.0.0.1:%1/: TLS: ").arg(QString::fromLatin1(port))))
        << LogTexts()[1].toStdString();
    EXPECT_FALSE(LogTexts().contains(QStringLiteral("Journal: Connected")));
    server.waitForFinished();
}

// Feeds the reader directly, without a socket, so that the splits between frames and the broken
// headers are exact.
TEST(WebSocketFrames, TheReaderTakesFramesInPiecesAndRefusesBadOnes)
{
    TWebSocketFrameReader reader;
    // 0x81 is a final text frame of 3 bytes. 0x02 is a binary frame without the final bit, and
    // 0x7e says that a 16-bit length follows, 0x0080 = 128. The first literal is split before
    // "abc" because those letters would count as hex digits of \x03; the sizes are given because
    // of the zero byte.
    const QByteArray two = QByteArray("\x81\x03" "abc", 5) + QByteArray("\x02\x7e\x00\x80", 4) + QByteArray(128, 'z');
    QList<TWebSocketFrame> frames;
    // One byte per call cuts the stream at every possible place, also inside the headers and the
    // length; Append must return a frame only when it is whole.
    for (const char byte : two)
        frames += reader.Append(QByteArray(1, byte));
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0].Payload, "abc");
    EXPECT_FALSE(frames[1].Fin);
    EXPECT_EQ(frames[1].Payload.size(), 128);
    // A masked client frame reads back.
    TWebSocketFrameReader own;
    // 70000 does not fit into 16 bits, so this takes the 64-bit length form. The mask is not zero,
    // so the payload comes back right only if it is unmasked.
    const QList<TWebSocketFrame> back = own.Append(EncodeWebSocketFrame(wsoText, QByteArray(70000, 'q'), 0x12345678));
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].Payload, QByteArray(70000, 'q'));
    // In order: the reserved opcode 3, a reserved header bit, a declared length of 2^32 bytes, and
    // a ping without the final bit, which control frames must have. The length is refused from the
    // header alone, before any payload arrives.
    for (const QByteArray& bad : {QByteArray("\x83\x00", 2), QByteArray("\xC1\x00", 2),
                                  QByteArray("\x81\x7f\x00\x00\x00\x01\x00\x00\x00\x00", 10), QByteArray("\x09\x00", 2)}) {
        // A new reader for each case, so that one failure cannot stand in for the next.
        TWebSocketFrameReader refusing;
        EXPECT_TRUE(refusing.Append(bad).isEmpty());
        EXPECT_TRUE(refusing.Failed()) << bad.toHex().constData();
    }
    // The answer is the base64 form of a SHA-1 over the key and a fixed GUID, the same sum the
    // Python servers make in their handshake.
    EXPECT_EQ(WebSocketAcceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

} // namespace
