/*
 * Plays a Stream Deck plug-in against a live TStreamDeckRemote and checks both ends of the
 * conversation. The fixture gives the instance a logic engine whose parameters differ in access,
 * type and whether they have a value. The Python script connects to the remote's port, asserts
 * each message it gets or must not get, and prints "ok" only at its end. The test then compares
 * the engine's values and the log with what the script did. Two smaller tests check the listening
 * address and the JSON text of a state message, the latter without a socket.
 */
#include "Remotes/REST/StreamDeckRemote.h"

#include "Classes/Instance/LogicEngine.h"
#include "Remotes/RemoteTestSupport.h"

#include <QFile>

namespace {

// A plug-in as the Stream Deck software runs it: plain WebSocket frames
// over a socket, no Origin header.
const QString cPlugin = QStringLiteral(R"(
import base64, json, os, socket, struct, sys
port = int(sys.argv[1])

def connect(path=b'/ws'):
    s = socket.create_connection(('127.0.0.1', port))
    key = base64.b64encode(os.urandom(16))
    s.sendall(b'GET ' + path + b' HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n'
              b'Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: ' + key + b'\r\n\r\n')
    head = b''
    while b'\r\n\r\n' not in head:
        chunk = s.recv(1)
        if not chunk:
            break
        head += chunk
    return s, head

def recv_exact(s, n):
    data = b''
    while len(data) < n:
        chunk = s.recv(n - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data

def send(s, text):
    payload = text.encode()
    mask = os.urandom(4)
    n = len(payload)
    head = bytes([0x81]) + (bytes([0x80 | n]) if n < 126 else bytes([0x80 | 126]) + struct.pack('!H', n))
    s.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

def recv(s, timeout=3.0):
    s.settimeout(timeout)
    try:
        b1, b2 = recv_exact(s, 2)
    except socket.timeout:
        return None
    n = b2 & 0x7f
    if n == 126:
        n = struct.unpack('!H', recv_exact(s, 2))[0]
    data = recv_exact(s, n)
    return data.decode() if b1 & 0x0f == 1 else ('close' if b1 & 0x0f == 8 else data)

def expect(s, text):
    got = recv(s)
    assert got == text, (got, text)

def quiet(s):
    got = recv(s, 0.3)
    assert got is None, got

s, head = connect()
assert head.startswith(b'HTTP/1.1 101'), head
# Every parameter with a value, in declaration order, before anything else.
expect(s, '{"msg":"state","p":"A","v":false}')
expect(s, '{"msg":"state","p":"B","v":5.0}')
expect(s, '{"msg":"state","p":"D","v":"caf\\u00E9"}')
quiet(s)
s2, head = connect()
for _ in range(3):
    assert recv(s2) is not None

send(s, json.dumps({'msg': 'req', 'p': 'B'}))
expect(s, '{"msg":"state","p":"B","v":5.0}')
send(s, json.dumps({'msg': 'req', 'p': 'Nobody'}))
send(s, json.dumps({'msg': 'req', 'p': 'C'}))
send(s, 'not json')
send(s, '[1]')
send(s, json.dumps({'msg': 'other', 'p': 'A'}))
quiet(s)

send(s, json.dumps({'msg': 'set', 'p': 'A', 'v': True}))
expect(s, '{"msg":"state","p":"A","v":true}')
expect(s2, '{"msg":"state","p":"A","v":true}')
send(s, json.dumps({'msg': 'set', 'p': 'A', 'v': True}))
# Read-only parameters and "Execute" are not written.
send(s, json.dumps({'msg': 'set', 'p': 'B', 'v': 7}))
send(s, json.dumps({'msg': 'set', 'p': 'Execute', 'v': 'PLAYLIST 1 NEXT'}))
quiet(s)
quiet(s2)

send(s2, json.dumps({'msg': 'set', 'p': 'A', 'v': None}))
# An unusable value ends that connection.
try:
    got = recv(s2)
except (EOFError, ConnectionResetError):
    got = 'close'
assert got == 'close', got
send(s, json.dumps({'msg': 'req', 'p': 'A'}))
expect(s, '{"msg":"state","p":"A","v":true}')

s3, head = connect(b'/')
assert not head.startswith(b'HTTP/1.1 101'), head
print('ok')
)");

// The local address a listening TCP socket of this machine is bound to on
// iPort, in /proc/net/tcp's form ("0100007F" is 127.0.0.1); empty when none.
QString ListeningAddress(quint16 iPort)
{
    // Reads the kernel's table of IPv4 sockets, so a socket listening only on IPv6 is not found.
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    // The table writes ports as four upper-case hex digits, so 8080 is looked up as ":1F90". The
    // colon keeps the match to a whole port.
    const QString port = QStringLiteral(":%1").arg(iPort, 4, 16, QLatin1Char('0')).toUpper();
    for (const QByteArray& line : table.readAll().split('\n')) {
        // simplified() folds the padding between columns, which makes field 1 the local address
        // with port and field 3 the state. Lines with fewer fields, such as the empty one after
        // the last newline, are skipped. From "0100007F:1F90" the five characters of the port are
        // cut, leaving "0100007F".
        const QStringList fields = QString::fromLatin1(line).simplified().split(u' ');
        // st 0A: listening
        if (fields.size() > 3 && fields[1].endsWith(port) && fields[3] == QLatin1String("0A"))
            return fields[1].left(fields[1].size() - port.size());
    }
    return {};
}

// Supplies the engine that the remote reads from and writes to. The parameters and their order are
// part of what the script expects.
class StreamDeckRemoteTest : public TRemoteTest
{
protected:
    StreamDeckRemoteTest()
    {
        // Attached before a test creates its remote, so the remote finds the parameters when it
        // becomes active.
        fInstance.SetLogicEngine(fEngine.get());
        const auto declare = [this](const char* iID, TParameterValueDefinition iDefinition, TParameterAccess iAccess) {
            return TParameterInfo::Create(QString::fromLatin1(iID), QString::fromLatin1(iID), QString(), iDefinition, iAccess);
        };
        // The only parameter the script manages to change. Setting it to true twice must bring one
        // state message, as the second write changes nothing.
        fEngine->DeclareParameterWithValue(declare("A", TParameterValueDefinition::NewBoolean(), paReadWrite), false);
        // Read-only, so the script's attempt to write 7 must leave the 5. The script expects this
        // integer as 5.0 in the message.
        fEngine->DeclareParameterWithValue(declare("B", TParameterValueDefinition::NewInteger(), paRead), 5);
        // Has no value, so it is left out of the states sent on connecting and a request for it
        // stays unanswered.
        fEngine->DeclareParameter(declare("C", TParameterValueDefinition::NewString(), paReadWrite));
        fEngine->DeclareParameterWithValue(declare("D", TParameterValueDefinition::NewString(), paRead),
                                           QStringLiteral("caf\u00E9"));
        // Writable by its access, yet the remote must refuse it, so this covers a rule that access
        // alone does not express.
        fEngine->DeclareParameter(declare("Execute", TParameterValueDefinition::NewString(), paWrite));
    }
    // Runs before the members are destroyed, so the instance never points at a deleted engine.
    ~StreamDeckRemoteTest() override { fInstance.SetLogicEngine(nullptr); }

    TOwnedInstanceObject<TLogicEngine> fEngine = MakeOwnedInstanceObject<TLogicEngine>(&fInstance);
};

} // namespace

TEST_F(StreamDeckRemoteTest, ThePluginGetsStatesAsksAndSetsOnlyWritableParameters)
{
    const TRef<TStreamDeckRemote> remote = Make<TStreamDeckRemote>();
    remote->SetField(QStringLiteral("Port"), 0);
    remote->SetActive(true);
    ASSERT_TRUE(remote->GetActive()) << LogTexts().join(u'\n').toStdString();
    ASSERT_NE(remote->ListeningPort(), 0);

    // A failed assertion in the script ends it with a non-zero exit code and a traceback in
    // Errors. A second connection stays open alongside the first to show that a change reaches
    // both, and that an unusable value ends only the connection that sent it.
    const TProcessResult plugin = RunPython(cPlugin, {QString::number(remote->ListeningPort())}, 30000);
    EXPECT_EQ(plugin.ExitCode, 0) << plugin.Errors.toStdString();
    EXPECT_EQ(plugin.Output.trimmed(), "ok");

    TParameterValue value;
    // Execute started without a value, so finding one here would mean that the refused write got
    // through.
    EXPECT_FALSE(fEngine->TryGetParameterValue(QStringLiteral("Execute"), value));
    ASSERT_TRUE(fEngine->TryGetParameterValue(QStringLiteral("B"), value));
    EXPECT_EQ(value.IntegerValue, 5);
    // The text sent to Execute must not have been run as a command either.
    EXPECT_TRUE(Commands().isEmpty());
    remote->SetActive(false);
    EXPECT_EQ(remote->ListeningPort(), 0);
    const QStringList log = LogTexts();
    // Two connections are upgraded, the one the script keeps and the one it breaks with a null
    // value. The counts are minimums.
    EXPECT_GE(log.count(QStringLiteral("Elgato Stream Deck: Connect from 127.0.0.1")), 2) << log.join(u'\n').toStdString();
    EXPECT_GE(log.count(QStringLiteral("Elgato Stream Deck: Disconnect from 127.0.0.1")), 1);
    // Comes from the null sent for A, the only unusable value in the script.
    EXPECT_EQ(log.filter(QStringLiteral("Invalid data type")).size(), 1) << log.join(u'\n').toStdString();
    // The refused writes are logged.
    for (const char* parameter : {"B", "Execute"})
        EXPECT_EQ(log.count(QStringLiteral("Elgato Stream Deck: Refused to set the parameter \"%1\" from 127.0.0.1")
                                .arg(QLatin1String(parameter))),
                  1)
            << parameter;
}

// Sets only the port and leaves the other fields at their defaults, so it checks what a newly made
// remote exposes.
TEST_F(StreamDeckRemoteTest, WithoutNetworkAccessOnlyLoopbackIsListenedOn)
{
    const TRef<TStreamDeckRemote> remote = Make<TStreamDeckRemote>();
    remote->SetField(QStringLiteral("Port"), 0);
    remote->SetActive(true);
    ASSERT_TRUE(remote->GetActive()) << LogTexts().join(u'\n').toStdString();
    // A socket open to all interfaces would show as "00000000".
    EXPECT_EQ(ListeningAddress(remote->ListeningPort()), QStringLiteral("0100007F"));
    remote->SetActive(false);
}

TEST(StreamDeckStateMessageTest, ValuesKeepTheirJSONKind)
{
    // A number has to stay without quotes, or a plug-in would receive it as text.
    EXPECT_EQ(TStreamDeckRemote::StateMessage(QStringLiteral("x"), TParameterValue(2.5)),
              QStringLiteral("{\"msg\":\"state\",\"p\":\"x\",\"v\":2.5}"));
    // Name and value both need escaping: the quote in the name becomes \" and the line break in
    // the value becomes the two characters \n.
    EXPECT_EQ(TStreamDeckRemote::StateMessage(QStringLiteral("q\""), TParameterValue(QStringLiteral("a\nb"))),
              QStringLiteral("{\"msg\":\"state\",\"p\":\"q\\\"\",\"v\":\"a\\nb\"}"));
}
