/*
 * Tests TRESTRemote from outside, with curl and Python scripts as clients that share no code with
 * the server. A test gets an inactive remote from MakeServer, sets further fields or plugins,
 * activates it and only then asks for the port the system assigned. SetUp provides the users alice
 * and bob in a database under a temporary root folder. Results are read from the HTTP reply, from
 * the commands that reached the controller, and from the log and the observers' messages. The
 * permission and parameter tests at either end need no running server.
 */
#include "Remotes/REST/RESTRemote.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/Factory.h"
#include "Remotes/REST/CoreRESTPlugins.h"
#include "Remotes/REST/RESTModule.h"
#include "Remotes/RESTTestSupport.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/SocketClientScript.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Answers every text message of an endpoint with the same text, and lets
// every path under /ws become a WebSocket connection.
class TEchoRESTPlugin final : public TBaseRESTPlugin
{
public:
    // Echo appears in no user's permissions; the plugin works in this test only because it takes
    // the upgrade in the unauthenticated stage.
    QString GetObjectClassID() const override { return QStringLiteral("Echo"); }
    // Accepts the upgrade before any sign-in, so the Python client can connect without
    // credentials.
    void HandleRequestRawUnauthenticated(const TRawRESTRequest& iRequest, TRawRESTResponse& oResponse) override
    {
        if (iRequest.Document.startsWith(QLatin1String("/ws")))
            oResponse.Upgrade = true;
    }
    void WSTextData(const TRESTWSEvent& iEvent) override
    {
        // Addressed by document and connection ID, so the text goes back to the connection it came
        // from and not to others on the same path.
        iEvent.Remote->WSSendText(iEvent.Document, iEvent.ConnectionInfo.ID, iEvent.Data);
    }
};

// One curl run, taken apart by Curl().
struct TCurlReply
{
    // 0 if no HTTP reply came at all, for example after a failed TLS handshake.
    int Status = 0;
    QByteArray Body;
    // The raw header block, including the status line.
    QByteArray Headers;
};

class RESTRemoteTest : public TRemoteTest
{
protected:
    // Leaves the remote to the tests, because they need different fields and plugins in place
    // before it is activated.
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        fInstance.SetRootFolder(fDir.path() + u'/');
        // The database file is created in this directory, so it has to exist first.
        QDir(fDir.path()).mkpath(QStringLiteral("config"));
        fAuthDB = TSimpleAuthManager::CreateLocalAuthDB(fDir.filePath(QStringLiteral("config/auth.db")));
        // Creates the scope row the users are granted rights in.
        {
            const TSimpleAuthManager scope(fAuthDB, MakeRef<TRESTPermissions>(), QStringLiteral("RESTRemote"));
        }
        // The names are plugin IDs. The difference between the two users is what the 404 case for
        // bob relies on.
        AddUser(QStringLiteral("alice"), QStringLiteral("ExecuteCommand,GeneralRead,ExecuteActions"));
        AddUser(QStringLiteral("bob"), QStringLiteral("ExecuteCommand"));
    }

    // The password follows from the name: Token() and the Basic credentials use "pw-" plus the
    // name.
    void AddUser(const QString& iName, const QString& iPermissions) { AddRESTUser(*fAuthDB, iName, iPermissions); }

    // Returns the remote inactive, so the caller can still set fields and add plugins. Both ports
    // are 0 for a system-chosen one; ask ListeningPort or ListeningSSLPort after activation.
    TRef<TRESTRemote> MakeServer(const QString& iMode = QStringLiteral("HTTP"))
    {
        TRef<TRESTRemote> remote = Make<TRESTRemote>();
        remote->SetField(QStringLiteral("ServerMode"), iMode);
        remote->SetField(QStringLiteral("Port"), 0);
        remote->SetField(QStringLiteral("SSLPort"), 0);
        remote->SetField(QStringLiteral("BindIP"), QStringLiteral("127.0.0.1"));
        return remote;
    }

    static TCurlReply Curl(const QString& iURL, const QStringList& iArgs = {})
    {
        // The headers are sent to standard error and the status is appended to the body after a
        // line break. With -s curl prints no progress or messages of its own, so standard error
        // holds just the headers.
        const TProcessResult result = RunExternal(
            QStringLiteral("curl"), QStringList{QStringLiteral("-s"), QStringLiteral("-D"), QStringLiteral("/dev/stderr"),
                                                QStringLiteral("-w"), QStringLiteral("\n%{http_code}")} +
                                        iArgs + QStringList{iURL});
        TCurlReply reply;
        // The last line break is the one added by -w, so a body may contain breaks of its own. The
        // output "false\n200" splits into the body "false" and the status 200.
        const qsizetype lastLine = result.Output.lastIndexOf('\n');
        // Without an HTTP reply curl writes 000, which becomes 0 here.
        reply.Status = result.Output.mid(lastLine + 1).toInt();
        reply.Body = result.Output.left(lastLine);
        reply.Headers = result.Errors;
        return reply;
    }

    // A token for the user over the given base URL.
    static QString Token(const QString& iBase, const QString& iUser, const QStringList& iArgs = {})
    {
        // The -d option makes curl send a POST with a form body. Both %1 are replaced by the user
        // name, so alice signs in with pw-alice.
        const TCurlReply reply =
            Curl(iBase + QStringLiteral("/auth/token"),
                 iArgs + QStringList{QStringLiteral("-d"), QStringLiteral("grant_type=password&username=%1&password=pw-%1").arg(iUser)});
        // Anything but a JSON object with an access_token gives an empty string; callers that
        // depend on the token assert that it is not empty.
        return QJsonDocument::fromJson(reply.Body).object().value(QStringLiteral("access_token")).toString();
    }

    // Waits at most about three seconds (300 times 10 ms) for the commands and returns what has
    // arrived by then, so a timeout shows up in the comparison.
    QStringList WaitForCommands(qsizetype iCount)
    {
        for (int attempt = 0; attempt < 300 && Commands().size() < iCount; ++attempt)
            QThread::msleep(10);
        // Gives a command that was wrongly executed twice the time to appear.
        QThread::msleep(50);
        return Commands();
    }

    QTemporaryDir fDir;
    TRef<ISQLConnection> fAuthDB;
};

TEST(RESTPermissionsTest, TheStoredTextReadsBackAndSetsCombineByPluginIDWithoutRegardToCase)
{
    const TRef<ISimpleAuthPermissions> stored = MakeRef<TRESTPermissions>();
    // Blanks around the names are trimmed and the empty entry between the two commas is dropped,
    // which leaves two IDs.
    stored->FromString(QStringLiteral(" FileServer, ,PlaylistRead "));
    const TRef<IRESTPermissions> plugins = Query<IRESTPermissions>(stored);
    ASSERT_TRUE(plugins);
    EXPECT_EQ(plugins->GetPlugins(), (QStringList{QStringLiteral("FileServer"), QStringLiteral("PlaylistRead")}));
    // The summary for people separates with a comma and a blank, the stored text with a comma
    // alone.
    EXPECT_EQ(stored->GetSummary(), QStringLiteral("FileServer, PlaylistRead"));

    plugins->SetPlugins({QStringLiteral("X"), QStringLiteral("Y")});
    EXPECT_EQ(stored->AsString(), QStringLiteral("X,Y"));
    // The lower-case "y" is deliberate: it has to count as the "Y" in the other set.
    const TRef<TRESTPermissions> other = MakeRef<TRESTPermissions>(QStringList{QStringLiteral("y"), QStringLiteral("Z")});
    // X,Y joined with y,Z gives three entries, not four, and the spelling of the left set is kept.
    EXPECT_EQ(stored->Union(*other)->AsString(), QStringLiteral("X,Y,Z"));
    EXPECT_EQ(stored->Intersect(*other)->AsString(), QStringLiteral("Y"));
}

TEST_F(RESTRemoteTest, ExecuteNeedsPostAndABearerTokenAndReachesTheController)
{
    const TRef<TRESTRemote> remote = MakeServer();
    // The port is assigned during activation, so the base URL can be built only afterwards.
    remote->SetActive(true);
    ASSERT_TRUE(remote->GetActive()) << LogTexts().join(u'\n').toStdString();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(remote->ListeningPort());

    const QString token = Token(base, QStringLiteral("alice"));
    ASSERT_FALSE(token.isEmpty());
    const QString bearer = QStringLiteral("Authorization: Bearer ") + token;

    // curl encodes the blanks of the command in the form body; the controller must receive them
    // decoded.
    TCurlReply reply = Curl(base + QStringLiteral("/execute"),
                            {QStringLiteral("-H"), bearer, QStringLiteral("--data-urlencode"), QStringLiteral("command=PLAYLIST 1 NEXT")});
    EXPECT_EQ(reply.Status, 200);
    // The reply is a JSON string, so the quotation marks belong to the body.
    EXPECT_EQ(reply.Body.trimmed(), "\"ok\"");
    EXPECT_EQ(WaitForCommands(1), QStringList{QStringLiteral("PLAYLIST 1 NEXT")});

    struct TCase
    {
        QStringList Args;
        QString Path;
        int Status;
        // Empty if the body is not to be compared.
        QByteArray Body;
    };
    // The status tells the stages apart: 401 for missing or unknown credentials, 403 for valid
    // ones of the wrong kind, 404 for an unknown path. A path the user has no permission for gives
    // the same 404 and text as an unknown one, so the reply does not reveal that it exists. On
    // /actions a body announced as JSON that cannot be parsed gives 500, while a form without a
    // document gives 400.
    const QList<TCase> cases{
        // A GET, or Basic credentials a browser may have cached, run nothing.
        {{QStringLiteral("-H"), bearer}, QStringLiteral("/execute?command=PLAYLIST%201%20NEXT"), 405, "Use POST"},
        {{QStringLiteral("-u"), QStringLiteral("alice:pw-alice"), QStringLiteral("-d"), QStringLiteral("command=X")},
         QStringLiteral("/execute"), 403, "A bearer token is required"},
        {{QStringLiteral("-H"), bearer, QStringLiteral("-d"), QStringLiteral("other=1")}, QStringLiteral("/execute"), 400,
         "Missing command"},
        {{QStringLiteral("-d"), QStringLiteral("command=X")}, QStringLiteral("/execute"), 401, ""},
        {{QStringLiteral("-H"), QStringLiteral("Authorization: Bearer made-up")}, QStringLiteral("/status/onair"), 401, ""},
        {{QStringLiteral("-u"), QStringLiteral("alice:pw-alice")}, QStringLiteral("/status/onair"), 200, "false"},
        {{QStringLiteral("-u"), QStringLiteral("alice:pw-alice")}, QStringLiteral("/runtimedata/Show"), 200, "\"Morning\""},
        {{QStringLiteral("-u"), QStringLiteral("alice:pw-alice")}, QStringLiteral("/nothing"), 404,
         "The requested resource was not found"},
        // bob may only execute.
        {{QStringLiteral("-u"), QStringLiteral("bob:pw-bob")}, QStringLiteral("/status/onair"), 404,
         "The requested resource was not found"},
        {{QStringLiteral("-H"), bearer, QStringLiteral("-H"), QStringLiteral("Content-Type: application/json"),
          QStringLiteral("-d"), QStringLiteral("{not json")},
         QStringLiteral("/actions"), 500, ""},
        {{QStringLiteral("-H"), bearer, QStringLiteral("-d"), QStringLiteral("x=1")}, QStringLiteral("/actions"), 400,
         "Missing upload document"},
    };
    // Must be set before the loop, as the /runtimedata/Show case reads it back as "Morning".
    fInstance.SetRuntimeData(QStringLiteral("Show"), QStringLiteral("Morning"));
    for (const TCase& test : cases) {
        reply = Curl(base + test.Path, test.Args);
        EXPECT_EQ(reply.Status, test.Status) << test.Path.toStdString() << " " << reply.Body.toStdString();
        if (!test.Body.isEmpty()) {
            EXPECT_EQ(reply.Body.trimmed(), test.Body) << test.Path.toStdString();
        }
    }
    // Only the first request ran a command; a refused case that executed something would raise
    // this count.
    EXPECT_EQ(Commands().size(), 1);

    // The challenge names the scope.
    reply = Curl(base + QStringLiteral("/status/onair"));
    EXPECT_EQ(reply.Status, 401);
    // The realm is the same scope name the permissions are stored under.
    EXPECT_TRUE(reply.Headers.contains("Basic realm=\"RESTRemote\"")) << reply.Headers.toStdString();
    EXPECT_TRUE(reply.Headers.contains("Server: Kestrova/1.0.0")) << reply.Headers.toStdString();

    remote->SetActive(false);
    // A stopped remote reports port 0, not the number it had.
    EXPECT_EQ(remote->ListeningPort(), 0);
}

TEST_F(RESTRemoteTest, TheModuleRegistersTheCorePluginsWhichTheRemoteMakesOnce)
{
    // The comparison includes the order in which the module registers its classes.
    EXPECT_EQ(ModuleRegistrations(ClassOf<TRESTModule>()),
              (QStringList{"class TRESTScriptPlugin", "class TRESTNotificationScriptPlugin", "class TRESTRemote",
                           "class TRESTLogInterface", "class TExecuteCommandRESTPlugin", "class TGeneralReadRESTPlugin"}));

    // Starts without constructors, so the factory offers exactly the two plugin classes provided
    // below.
    TFactory factory(&fInstance, TFactoryConstructors());
    // The factory is a local variable and the instance refers to it, so it has to be taken out
    // again before the test ends.
    fInstance.SetFactory(&factory);
    ProvideClass(&factory, ClassOf<TExecuteCommandRESTPlugin>(), 0);
    ProvideClass(&factory, ClassOf<TGeneralReadRESTPlugin>(), 0);
    QStringList descriptions;
    // Asking by interface finds the plugins without naming their classes; each entry then reads as
    // ID, blank, description.
    for (const TRef<IFactoryClass>& cls : factory.GetClasses(IRESTPlugin::InterfaceID()))
        descriptions.append(cls->GetClassID() + u' ' + cls->GetClassDescription());
    EXPECT_EQ(descriptions, (QStringList{"ExecuteCommand Command execution", "GeneralRead General status (read-only)"}));

    // No plugin is added by hand here, and the factory is already set when the remote is created
    // and activated.
    const TRef<TRESTRemote> remote = MakeServer();
    remote->SetActive(true);
    ASSERT_TRUE(remote->GetActive()) << LogTexts().join(u'\n').toStdString();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(remote->ListeningPort());
    const TCurlReply reply = Curl(base + QStringLiteral("/status/onair"), {QStringLiteral("-u"), QStringLiteral("alice:pw-alice")});
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Body.trimmed(), "false");
    const QString bearer = QStringLiteral("Authorization: Bearer ") + Token(base, QStringLiteral("alice"));
    EXPECT_EQ(Curl(base + QStringLiteral("/execute"), {QStringLiteral("-H"), bearer, QStringLiteral("-d"),
                                                       QStringLiteral("command=ON AIR")})
                  .Status,
              200);
    // Exactly one entry: if the remote held the execute plugin twice, the command could show up
    // twice.
    EXPECT_EQ(WaitForCommands(1), QStringList{QStringLiteral("ON AIR")});
    remote->SetActive(false);
    // Done after the remote has stopped, so the factory stays available for as long as the remote
    // runs.
    fInstance.SetFactory(nullptr);
}

TEST_F(RESTRemoteTest, TokenRequestsTakeTheirCredentialsFromTheBodyAndAskForALogInWhenRefused)
{
    const TRef<TRESTRemote> remote = MakeServer();
    remote->SetActive(true);
    ASSERT_TRUE(remote->GetActive()) << LogTexts().join(u'\n').toStdString();
    // Holds the address of the token endpoint, not a token.
    const QString token = QStringLiteral("http://127.0.0.1:%1/auth/token").arg(remote->ListeningPort());
    struct TCase
    {
        const char* Name;
        QString URL;
        QString Form;
        int Status;
        QByteArray Body;
        // Whether the reply must carry the header that asks for a log-in.
        bool Challenge;
    };
    // The second case has the right password, but in the query, where it must not count; it is
    // refused like a wrong one. The third is an error in the request and not in the credentials,
    // so it gets a 400 with a JSON error and no challenge.
    const TCase cases[] = {
        {"wrong password", token, QStringLiteral("grant_type=password&username=alice&password=wrong"), 401,
         "Access denied", true},
        {"password in the query", token + QStringLiteral("?password=pw-alice"),
         QStringLiteral("grant_type=password&username=alice"), 401, "Access denied", true},
        {"other grant type", token, QStringLiteral("grant_type=client_credentials"), 400,
         R"({"error":"unsupported_grant_type","error_description":"Invalid grant_type"})", false},
    };
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        const TCurlReply reply = Curl(testCase.URL, {QStringLiteral("-d"), testCase.Form});
        EXPECT_EQ(reply.Status, testCase.Status);
        EXPECT_EQ(reply.Body.trimmed(), testCase.Body);
        // Compares in both directions: the header must be there for the 401 cases and must be
        // absent for the 400.
        EXPECT_EQ(reply.Headers.contains("WWW-Authenticate: Basic realm=\"RESTRemote\""), testCase.Challenge)
            << reply.Headers.toStdString();
    }
    remote->SetActive(false);
}

// Idle connections make room for new ones; a connection is refused only
// when its address's share is all busy, and the refusal reaches the system
// log once.
TEST_F(RESTRemoteTest, ConnectionsRefusedForTheLimitsAreLoggedOnce)
{
    const TRef<TRESTRemote> remote = MakeServer();
    remote->SetActive(true);
    ASSERT_TRUE(remote->GetActive()) << LogTexts().join(u'\n').toStdString();
    bool busy = false;
    // The script opens as many connections as one address may hold and sends each a request
    // without the closing blank line. The server is then still waiting for the rest, so none of
    // them counts as idle and can be closed to make room. After the pause three more connections
    // are tried, and each must be closed by the server within the given time.
    const TProcessResult client = RunPythonWithPauses(cSocketClientScript + QStringLiteral(R"(
held = [connect() for n in range(%1)]
for s in held:
    s.sendall(b'GET /status/onair HTTP/1.1\r\nHost: x\r\n')
pause()
refused = [connect() for n in range(3)]
print(all(closed_within(s, 5) for s in refused))
)")
                                                                               .arg(cRESTMaxConnectionsPerAddress),
                                                      {QString::number(remote->ListeningPort())},
                                                      {[&] {
                                                          // Runs while the script is paused. The extra
                                                          // connections may come only when the server has
                                                          // registered all held ones as busy, or one of them
                                                          // could still be closed as idle. The result is
                                                          // assigned inside the loop condition, so busy tells
                                                          // afterwards whether the state was reached or the 20
                                                          // seconds ran out.
                                                          QElapsedTimer waited;
                                                          waited.start();
                                                          while (!(busy = remote->ConnectionCount() == cRESTMaxConnectionsPerAddress &&
                                                                          remote->IdleConnectionCount() == 0) &&
                                                                 waited.elapsed() < 20000)
                                                              QThread::msleep(10);
                                                      }});
    EXPECT_TRUE(busy);
    // A single True stands for all three extra connections.
    EXPECT_EQ(client.Output.trimmed(), "True") << client.Errors.toStdString();
    remote->SetActive(false);
    const QString refusal = QStringLiteral("Connection limit of %1 per client address reached with no idle connection "
                                           "to close, refusing connections from 127.0.0.1")
                                .arg(cRESTMaxConnectionsPerAddress);
    // Three connections were refused, but the message may appear only once.
    EXPECT_EQ(LogTexts().filter(refusal).size(), 1) << LogTexts().join(u'\n').toStdString();
}

TEST_F(RESTRemoteTest, BothModesServeHTTPAndHTTPSWithATestCertificate)
{
    const QString cert = fDir.filePath(QStringLiteral("cert.pem"));
    const QString key = fDir.filePath(QStringLiteral("key.pem"));
    const TProcessResult openssl = RunExternal(
        QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
         QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"),
         QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
         QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // Without a certificate the rest would fail for a misleading reason, so the test stops with
    // openssl's own message.
    ASSERT_EQ(openssl.ExitCode, 0) << openssl.Errors.toStdString();

    const TRef<TRESTRemote> remote = MakeServer(QStringLiteral("Both"));
    // Both files are set while the remote is off, so activation finds them.
    remote->SetField(QStringLiteral("SSLCertificateFile"), cert);
    remote->SetField(QStringLiteral("SSLKeyFile"), key);
    remote->SetActive(true);
    ASSERT_TRUE(remote->GetActive()) << LogTexts().join(u'\n').toStdString();
    const QString https = QStringLiteral("https://127.0.0.1:%1").arg(remote->ListeningSSLPort());
    const QString http = QStringLiteral("http://127.0.0.1:%1").arg(remote->ListeningPort());
    // Makes curl accept the self-signed certificate as its own authority, so verification stays
    // switched on.
    const QStringList tls{QStringLiteral("--cacert"), cert};

    const QString token = Token(https, QStringLiteral("alice"), tls);
    ASSERT_FALSE(token.isEmpty());
    // In a form body "+" stands for a blank, so the controller receives PLAYER 1-1 START.
    TCurlReply reply = Curl(https + QStringLiteral("/execute"),
                            tls + QStringList{QStringLiteral("-H"), QStringLiteral("Authorization: Bearer ") + token,
                                              QStringLiteral("-d"), QStringLiteral("command=PLAYER+1-1+START")});
    EXPECT_EQ(reply.Status, 200) << reply.Body.toStdString();
    EXPECT_EQ(WaitForCommands(1), QStringList{QStringLiteral("PLAYER 1-1 START")});
    // The plain port serves the same users at the same time.
    reply = Curl(http + QStringLiteral("/status/onair"), {QStringLiteral("-u"), QStringLiteral("alice:pw-alice")});
    EXPECT_EQ(reply.Status, 200);
    // The HTTP port speaks no TLS and the HTTPS port no plain HTTP.
    EXPECT_EQ(Curl(QStringLiteral("https://127.0.0.1:%1/status/onair").arg(remote->ListeningPort()), tls).Status, 0);
    // Only excludes success: whether the TLS port answers with an error or just hangs up is left
    // open.
    EXPECT_NE(Curl(QStringLiteral("http://127.0.0.1:%1/status/onair").arg(remote->ListeningSSLPort())).Status, 200);
    // A missing key file leaves the remote off.
    remote->SetActive(false);
    // Changed after stopping; activating again has to use the new path and fail on it.
    remote->SetField(QStringLiteral("SSLKeyFile"), fDir.filePath(QStringLiteral("none.pem")));
    remote->SetActive(true);
    EXPECT_FALSE(remote->GetActive());
}

TEST_F(RESTRemoteTest, WebSocketHandshakePingAndOneMebibyteMessage)
{
    const TRef<TRESTRemote> remote = MakeServer();
    // Added before activation, so /ws can be upgraded from the first request on.
    remote->AddPlugin(MakeRef<TEchoRESTPlugin>());
    remote->SetActive(true);
    ASSERT_TRUE(remote->GetActive()) << LogTexts().join(u'\n').toStdString();
    // The script builds its frames by hand to control masking and fragments. A ping sent between
    // "hel" and "lo" must be answered at once, and the two parts must still arrive as one "hello".
    // A message of 1024 * 1024 bytes is echoed whole; one byte more is dropped without closing the
    // connection, as the echo of "after" proves. A foreign Origin is refused with 403, while the
    // server's own address is accepted, as is a handshake without any Origin.
    const TProcessResult python = RunPython(QStringLiteral(R"(
import base64, os, socket, struct, sys
port = int(sys.argv[1])

def connect(extra=b''):
    s = socket.create_connection(('127.0.0.1', port))
    key = base64.b64encode(os.urandom(16))
    s.sendall(b'GET /ws HTTP/1.1\r\nHost: 127.0.0.1:' + str(port).encode() + b'\r\nUpgrade: websocket\r\n'
              b'Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: ' + key + b'\r\n' + extra + b'\r\n')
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

def send(s, opcode, payload, fin=True):
    mask = os.urandom(4)
    n = len(payload)
    head = bytes([(0x80 if fin else 0) | opcode])
    if n < 126:
        head += bytes([0x80 | n])
    elif n < 65536:
        head += bytes([0x80 | 126]) + struct.pack('!H', n)
    else:
        head += bytes([0x80 | 127]) + struct.pack('!Q', n)
    s.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

def recv(s):
    b1, b2 = recv_exact(s, 2)
    n = b2 & 0x7f
    if n == 126:
        n = struct.unpack('!H', recv_exact(s, 2))[0]
    elif n == 127:
        n = struct.unpack('!Q', recv_exact(s, 8))[0]
    return b1 & 0x0f, recv_exact(s, n)

s, head = connect()
assert head.startswith(b'HTTP/1.1 101'), head
send(s, 9, b'abc')
assert recv(s) == (10, b'abc')
send(s, 1, b'hel', fin=False)
send(s, 9, b'x')
assert recv(s) == (10, b'x')
send(s, 0, b'lo')
assert recv(s) == (1, b'hello')
big = b'm' * (1024 * 1024)
send(s, 1, big)
got = recv(s)
assert got == (1, big), (got[0], len(got[1]), got[1][:20])
send(s, 1, big + b'!')  # one byte too many: dropped, the connection stays
send(s, 1, b'after')
got = recv(s)
assert got == (1, b'after'), (got[0], got[1][:40])
send(s, 8, b'')
assert recv(s)[0] == 8

s2, head = connect(b'Origin: http://elsewhere.example\r\n')
assert head.startswith(b'HTTP/1.1 403'), head
s3, head = connect(b'Origin: http://127.0.0.1:' + str(port).encode() + b'\r\n')
assert head.startswith(b'HTTP/1.1 101'), head
print('ok')
)"),
                                            {QString::number(remote->ListeningPort())}, 60000);
    // Every assert in the script ends it with an error code, and its message is then found in the
    // error output.
    EXPECT_EQ(python.ExitCode, 0) << python.Errors.toStdString();
    EXPECT_EQ(python.Output.trimmed(), "ok");

    // Every text message was also announced to the remote's observers.
    ASSERT_TRUE(fRecorder->WaitForCount(1));
    // The wait above is satisfied by the first message; this gives the remaining ones time to
    // arrive.
    QThread::msleep(100);
    QStringList texts;
    // The text is at position 6 of the message data. Cutting it to ten characters keeps the
    // one-mebibyte message out of a failure report.
    for (const TMessageRec& message : fRecorder->MessagesOf(MSG_WEBSOCKETSERVER_TEXTDATA))
        texts.append(message.Data.value(6).toString().left(10));
    // Three entries, not four: the oversized message was not announced to the observers either.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("hello"), QStringLiteral("mmmmmmmmmm"), QStringLiteral("after")}));
    // A document no WebSocket was opened on is an error, in contrast to an unknown connection ID
    // on a known one below.
    EXPECT_THROW(remote->WSSendText(QStringLiteral("/none"), 1, QStringLiteral("x")), Exception);
    remote->WSSendText(QStringLiteral("/ws"), 999, QStringLiteral("nobody")); // a stale ID is skipped
    remote->SetActive(false);
}

TEST_F(RESTRemoteTest, FileServerStaysUnderItsRootThroughLinks)
{
    const QString root = fDir.filePath(QStringLiteral("www"));
    QDir().mkpath(root + QStringLiteral("/sub"));
    QFile index(root + QStringLiteral("/index.html"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("<p>home</p>");
    index.close();
    // Lies beside the www directory, so it is outside the served root but within reach of "..".
    QFile secret(fDir.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    // The link itself is inside the root and only its target is outside, so comparing the
    // requested path alone would not reveal it.
    ASSERT_TRUE(QFile::link(secret.fileName(), root + QStringLiteral("/sub/link.txt")));

    const TRef<TRESTRemote> remote = MakeServer();
    remote->SetField(QStringLiteral("FileServerEnabled"), true);
    // Lets curl fetch files without credentials, so a refusal below cannot be put down to a
    // missing sign-in for the file server itself.
    remote->SetField(QStringLiteral("FileServerUnauthenticated"), true);
    remote->SetField(QStringLiteral("FileServerPrefix"), QStringLiteral("/web"));
    remote->SetField(QStringLiteral("FileServerDocumentRoot"), root);
    remote->SetActive(true);
    ASSERT_TRUE(remote->GetActive());
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(remote->ListeningPort());

    // A request for the directory is answered with its index.html.
    TCurlReply reply = Curl(base + QStringLiteral("/web/"));
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Body, "<p>home</p>");
    EXPECT_TRUE(reply.Headers.contains("text/html")) << reply.Headers.toStdString();
    // Covers a link, a plain "..", an encoded ".." and a path without the /web prefix.
    // --path-as-is keeps curl from resolving the dots before sending. What the file server does
    // not serve goes on to the stage that wants credentials, and the request has none, hence 401.
    for (const QString& path : {QStringLiteral("/web/sub/link.txt"), QStringLiteral("/web/../secret.txt"),
                                QStringLiteral("/web/%2E%2E/secret.txt"), QStringLiteral("/secret.txt")})
        EXPECT_EQ(Curl(base + path, {QStringLiteral("--path-as-is")}).Status, 401) << path.toStdString();
    remote->SetActive(false);
}

TEST(SimpleRESTServerTest, ParametersDecodeAndTheAccessLogLineHasTheCommonLayout)
{
    // "+" becomes a blank, %41 becomes A, and "e" without "=" is kept with an empty value.
    const TRESTParameters parameters = TSimpleRESTServer::DecodeParameters("a=b+c&d=%41&e");
    EXPECT_EQ(parameters, (TRESTParameters{{QStringLiteral("a"), QStringLiteral("b c")},
                                           {QStringLiteral("d"), QStringLiteral("A")},
                                           {QStringLiteral("e"), QString()}}));
    // An encoded "=" or "&" belongs to the name or value it stands in.
    EXPECT_EQ(TSimpleRESTServer::DecodeParameters("a%3Db=c%26d%3De"),
              (TRESTParameters{{QStringLiteral("a=b"), QStringLiteral("c&d=e")}}));
    // Passes a fixed address, request, status and client name, so only the time stamp varies from
    // run to run.
    const QString line = TSimpleRESTServer::AccessLogLine(QStringLiteral("127.0.0.1"),
                                                          QStringLiteral("GET /status/onair HTTP/1.1"), 404,
                                                          QStringLiteral("curl/7"));
    // The time is checked by shape alone, for example two digits, a month such as Jan and four
    // digits for the year. The anchors at both ends make sure that nothing else stands in the
    // line.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(
                                       R"(^127\.0\.0\.1 - "-" \[\d\d/[A-Z][a-z]{2}/\d{4}:\d\d:\d\d:\d\d [+-]\d{4}\] )"
                                       R"("GET /status/onair HTTP/1.1" 404 - "-" "curl/7"$)"))
                    .match(line)
                    .hasMatch())
        << line.toStdString();
}

} // namespace
