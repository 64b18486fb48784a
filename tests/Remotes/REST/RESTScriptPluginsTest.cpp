/*
 * Runs the REST script plugins against real REST remotes on the loopback address, with a fake
 * script standing between them and the test. The fixture builds a root folder with a user database
 * and a controller, and the tests add remotes to that controller. The plugins fill the fake
 * script's function table or bind to its procedures, and the tests then call those functions
 * directly or let network traffic trigger the procedures. A remote must be active before its port
 * can be asked for or a client can connect.
 */
#include "Remotes/REST/RESTScriptPlugins.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Remotes/REST/RESTRemote.h"
#include "Remotes/RESTTestSupport.h"
#include "Remotes/FakeScript.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"
#include "Remotes/REST/StreamDeckRemote.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>

#include <mutex>

namespace {

// Lets /ws become a WebSocket connection and tells, on GET /who, whether
// the caller signed in with a bearer token.
class TScriptSideRESTPlugin final : public TBaseRESTPlugin
{
public:
    TScriptSideRESTPlugin()
    {
        AddEndpoint(QStringLiteral("GET"), QStringLiteral("/who"), QString(),
                    [](const TRESTRequest& iRequest, const QStringList&, TRef<IPersistentStorage>& oResponse) {
                        // The boolean reaches the client as the JSON text true or false, which the
                        // sign-in test compares.
                        oResponse = CreatePersistentBoolean(iRequest.BearerAuthenticated);
                    });
    }
    QString GetObjectClassID() const override { return QStringLiteral("Who"); }
    // Setting Upgrade is all the plugin does for /ws; other paths leave the response as it came.
    void HandleRequestRawUnauthenticated(const TRawRESTRequest& iRequest, TRawRESTResponse& oResponse) override
    {
        if (iRequest.Document == QLatin1String("/ws"))
            oResponse.Upgrade = true;
    }
};

class RESTScriptPluginsTest : public TRemoteTest
{
protected:
    // The root folder is set and config created before the database file is placed in it. The user
    // is added after the manager's block has ended, over the same connection.
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        fInstance.SetRootFolder(fDir.path() + u'/');
        QDir(fDir.path()).mkpath(QStringLiteral("config"));
        const TRef<ISQLConnection> authDB = TSimpleAuthManager::CreateLocalAuthDB(fDir.filePath(QStringLiteral("config/auth.db")));
        {
            const TSimpleAuthManager scope(authDB, MakeRef<TRESTPermissions>(), QStringLiteral("RESTRemote"));
        }
        AddRESTUser(*authDB, QStringLiteral("alice"), QStringLiteral("Who"));
        fController = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fController.Get());
    }
    // The remotes stop while the controller is still attached to the instance; only then is the
    // instance's pointer to it cleared, before fController lets go of it.
    void TearDown() override
    {
        for (const TRef<TRESTRemote>& remote : fRemotes)
            remote->SetActive(false);
        fInstance.SetRemoteController(nullptr);
    }

    // Port 0 lets the system pick a free port, so tests do not collide; ListeningPort tells which
    // one once the remote is active. The remote is returned inactive, and fRemotes keeps it for
    // TearDown.
    TRef<TRESTRemote> AddRESTRemote()
    {
        const TRef<TRESTRemote> remote = Make<TRESTRemote>();
        remote->SetField(QStringLiteral("Port"), 0);
        remote->SetField(QStringLiteral("BindIP"), QStringLiteral("127.0.0.1"));
        fController->Add(remote.Get());
        fRemotes.append(remote);
        return remote;
    }

    // A variant that holds no such reference gives an empty one, so callers assert on the result
    // of Query before using it where that matters.
    static TRef<IInterface> InterfaceOf(const QVariant& iValue) { return iValue.value<TRef<IInterface>>(); }

    // Members are destroyed in reverse order, so the folder outlives the controller and the
    // remotes that may have files in it.
    QTemporaryDir fDir;
    TRef<TRemoteController> fController;
    QList<TRef<TRESTRemote>> fRemotes;
};

TEST_F(RESTScriptPluginsTest, TheScriptPluginDeclaresItsFunctionsAndFindsRESTRemotesInListOrder)
{
    // A remote of another kind goes first in the controller's list. Index 0 must still find the
    // first REST remote, which shows that the index counts REST remotes and not list entries.
    const TRef<TStreamDeckRemote> other = Make<TStreamDeckRemote>();
    fController->Add(other.Get());
    const TRef<TRESTRemote> first = AddRESTRemote();
    const TRef<TRESTRemote> second = AddRESTRemote();

    const TRef<TRESTScriptPlugin> plugin = MakeInstanceObject<TRESTScriptPlugin>(&fInstance);
    const TRef<TFakeScript> script = MakeRef<TFakeScript>();
    plugin->OnCreate(script.Get());
    plugin->OnCompile(script.Get());
    EXPECT_EQ(script->Plugins, (QStringList{"RESTTypes", "RESTInterfaces"}));
    EXPECT_EQ(script->Headers,
              (QStringList{"function RESTRemote(iIndex: integer): IRESTRemote;",
                           "procedure RESTExecuteCommand(iURL, iCommand: string);",
                           "procedure _RESTError(iCode: integer; iErrorMessage, iContent: string);",
                           "function CreateRESTClientWithCredentials(iURL, iUser, iPassword: string): IRESTClient;",
                           "function CreateRESTClientWithToken(iURL, iToken: string): IRESTClient;"}));

    const TScriptRoutine find = script->Functions.value(QStringLiteral("RESTRemote"));
    ASSERT_TRUE(find);
    EXPECT_EQ(Query<IRESTRemote>(InterfaceOf(find({0}))).Get(), static_cast<IRESTRemote*>(first.Get()));
    EXPECT_EQ(Query<IRESTRemote>(InterfaceOf(find({1}))).Get(), static_cast<IRESTRemote*>(second.Get()));
    // With three remotes in the list but two of the REST kind, 0 and 1 are the valid indexes. 2
    // would be accepted if the other remote were counted, and -1 checks the lower end.
    for (int index : {2, -1}) {
        try {
            find({index});
            ADD_FAILURE() << "found remote " << index;
        } catch (const EMessage& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Unable to locate remote: No such item"));
        }
    }

    // The script function reports by throwing, so reaching the line after the call is a failure.
    // Code, message and content must arrive unmixed in the exception.
    try {
        script->Functions.value(QStringLiteral("_RESTError"))({418, QStringLiteral("Teapot"), QStringLiteral("short and stout")});
        ADD_FAILURE() << "_RESTError returned";
    } catch (const ERESTException& e) {
        EXPECT_EQ(e.Code(), 418);
        EXPECT_EQ(e.Message(), QStringLiteral("Teapot"));
        EXPECT_EQ(e.Content(), QStringLiteral("short and stout"));
    }
}

TEST_F(RESTScriptPluginsTest, ScriptClientsSignInWithCredentialsOrWithAToken)
{
    const TRef<TRESTRemote> remote = AddRESTRemote();
    remote->AddPlugin(MakeRef<TScriptSideRESTPlugin>());
    remote->SetActive(true);
    ASSERT_TRUE(remote->GetActive()) << LogTexts().join(u'\n').toStdString();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(remote->ListeningPort());
    // The token comes from the remote's own /auth/token, so the remote has to be active by now.
    const QString token =
        RequestRESTToken(&fInstance, base + QStringLiteral("/auth/token"), QStringLiteral("alice"), QStringLiteral("pw-alice"));

    const TRef<TRESTScriptPlugin> plugin = MakeInstanceObject<TRESTScriptPlugin>(&fInstance);
    const TRef<TFakeScript> script = MakeRef<TFakeScript>();
    // OnCompile alone fills the function table; the calls below need no OnCreate.
    plugin->OnCompile(script.Get());
    const TRef<IRESTClient> basic = Query<IRESTClient>(InterfaceOf(script->Functions.value(
        QStringLiteral("CreateRESTClientWithCredentials"))({base, QStringLiteral("alice"), QStringLiteral("pw-alice")})));
    const TRef<IRESTClient> bearer = Query<IRESTClient>(
        InterfaceOf(script->Functions.value(QStringLiteral("CreateRESTClientWithToken"))({base, token})));
    ASSERT_TRUE(basic);
    ASSERT_TRUE(bearer);
    // Both clients get an answer, so both signed in. The value tells them apart: credentials give
    // false, the token gives true.
    EXPECT_EQ(basic->Get(QStringLiteral("/who"), nullptr)->AsJSon(false, false), QStringLiteral("false"));
    EXPECT_EQ(bearer->Get(QStringLiteral("/who"), nullptr)->AsJSon(false, false), QStringLiteral("true"));
}

TEST_F(RESTScriptPluginsTest, AScriptGetsEachWebSocketEventAndAnswersOnTheSameConnection)
{
    const TRef<TRESTRemote> remote = AddRESTRemote();
    remote->AddPlugin(MakeRef<TScriptSideRESTPlugin>());
    remote->SetActive(true);
    ASSERT_TRUE(remote->GetActive()) << LogTexts().join(u'\n').toStdString();

    std::mutex lock;
    QStringList events;
    // Builds one script procedure. The name and the answer flag are captured by value because they
    // are gone when the procedure runs; lock and events are captured by reference and must outlive
    // the binding.
    const auto recorder = [&](const char* iName, bool iAnswer) {
        return [&, iName, iAnswer](const QVariantList& iArguments) {
            const QVariantMap record = iArguments.value(0).toMap();
            const QVariantMap connection = record.value(QStringLiteral("ConnectionInfo")).toMap();
            {
                const std::lock_guard guard(lock);
                events.append(QStringLiteral("%1 %2 %3 %4")
                                  .arg(QLatin1String(iName), record.value(QStringLiteral("Document")).toString(),
                                       connection.value(QStringLiteral("IP")).toString(),
                                       record.value(QStringLiteral("Data")).toString()));
            }
            if (iAnswer) {
                // The answer goes out after the guard's block, so the mutex is not held during the
                // send. Document and connection ID together name the connection to answer on.
                const TRef<IRESTRemote> answerer = Query<IRESTRemote>(InterfaceOf(record.value(QStringLiteral("Remote"))));
                answerer->WSSendText(record.value(QStringLiteral("Document")).toString(),
                                     connection.value(QStringLiteral("ID")).toUInt(),
                                     QStringLiteral("re: ") + record.value(QStringLiteral("Data")).toString());
            }
            return QVariant();
        };
    };
    const TRef<TFakeScript> script = MakeRef<TFakeScript>();
    // The procedures have to be there before AfterCompile is called with the script.
    script->Procedures.insert(QStringLiteral("OnWebSocketServerNewConnection"), recorder("open", false));
    script->Procedures.insert(QStringLiteral("OnWebSocketServerTextData"), recorder("text", true));
    script->Procedures.insert(QStringLiteral("OnWebSocketServerConnectionClosed"), recorder("closed", false));
    const TRef<TRESTNotificationScriptPlugin> plugin = MakeInstanceObject<TRESTNotificationScriptPlugin>(&fInstance);
    plugin->AfterCompile(script.Get());

    // The client speaks WebSocket by hand. It reads the reply head byte by byte, so that no frame
    // bytes are swallowed with it. Client frames must be masked, and the one-byte length used here
    // holds payloads of up to 125 bytes. The answer "re: hi" arrives as a text frame of length 6,
    // and opcode 8 then starts the close.
    const TProcessResult python = RunPython(QStringLiteral(R"(
import base64, os, socket, struct, sys
port = int(sys.argv[1])
s = socket.create_connection(('127.0.0.1', port))
s.settimeout(10)
key = base64.b64encode(os.urandom(16))
s.sendall(b'GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n'
          b'Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: ' + key + b'\r\n\r\n')
head = b''
while b'\r\n\r\n' not in head:
    head += s.recv(1)
assert head.startswith(b'HTTP/1.1 101'), head

def recv_exact(n):
    data = b''
    while len(data) < n:
        chunk = s.recv(n - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data

def send(opcode, payload):
    mask = os.urandom(4)
    s.sendall(bytes([0x80 | opcode, 0x80 | len(payload)]) + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

send(1, b'hi')
b1, b2 = recv_exact(2)
assert (b1 & 0x0f, recv_exact(b2 & 0x7f)) == (1, b're: hi')
send(8, b'')
print('ok')
)"),
                                            {QString::number(remote->ListeningPort())}, 60000);
    EXPECT_EQ(python.ExitCode, 0) << python.Errors.toStdString();
    EXPECT_EQ(python.Output.trimmed(), "ok");

    // The closing event may come after the client has exited, so the test polls for up to 500
    // times 10 ms, about five seconds. If it runs out, the comparison below shows which events did
    // arrive.
    for (int attempt = 0; attempt < 500; ++attempt) {
        {
            const std::lock_guard guard(lock);
            if (events.size() >= 3)
                break;
        }
        QThread::msleep(10);
    }
    {
        const std::lock_guard guard(lock);
        EXPECT_EQ(events, (QStringList{"open /ws 127.0.0.1 ", "text /ws 127.0.0.1 hi", "closed /ws 127.0.0.1 "}));
    }

    // Unbound, nothing more is called.
    plugin->Finalize();
    // Stopped here and not left to TearDown, which runs after lock and events are gone.
    remote->SetActive(false);
}

} // namespace
