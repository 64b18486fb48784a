/*
 * Drives the REST client classes against a live TRESTRemote that listens on a loopback port of the
 * same process, so requests cross a real HTTP connection. SetUp builds the user database, the
 * users, the remote and a bearer token in that order, since each step needs the one before. The
 * tests then point an action, a client, an RPC command or a log output at that port. What arrived
 * shows up in two places: executed commands in Commands(), and requests under /rec and /log/ in
 * the recording plugin. The URL composition test needs no server and stands outside the fixture.
 */
#include "Remotes/REST/RESTClient.h"

#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/FileAccess/HTTPURLTools.h"
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/StringsAdapter.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/Forms/RESTLogInterfaceConfigForm.h"
#include "Remotes/REST/RESTActions.h"
#include "Remotes/REST/RESTLogInterface.h"
#include "Remotes/REST/RESTModule.h"
#include "Remotes/REST/RESTRemote.h"
#include "Remotes/RESTTestSupport.h"
#include "Remotes/RemoteTestSupport.h"

#include "Classes/Config/ConfigStringList.h"
#include "Actions/ActionEnumerationTables.h"

#include <QDir>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>

#include <mutex>

namespace {

// What reached the "second instance" through its authenticated stage.
struct TRecordedRequest
{
    QString Method;
    QString Document;
    // Decoded names and values in the order sent; a name without "=" has an empty value.
    TRESTParameters Parameters;
    QString Upload; // compact JSON, empty without a body
    // False for a request that was signed in with Basic credentials.
    bool Bearer = false;
};

// Copies each authenticated request under /rec or /log/ and answers it with its own method name.
// The mutex is there because the remote may append while the test thread reads the list.
class TRecordingRESTPlugin final : public TBaseRESTPlugin
{
public:
    // This ID doubles as the permission name: alice is granted "Recorder" and gets through, bob is
    // not and receives a 404.
    QString GetObjectClassID() const override { return QStringLiteral("Recorder"); }
    void HandleRequest(const TRESTRequest& iRequest, TRef<IPersistentStorage>& oResponse) override
    {
        // Returning with oResponse untouched leaves the request unanswered by this plugin, which
        // is how /nothing ends as a 404.
        if (!iRequest.Document.startsWith(QLatin1String("/rec")) && !iRequest.Document.startsWith(QLatin1String("/log/")))
            return;
        std::lock_guard lock(fLock);
        fRequests.append({iRequest.Method, iRequest.Document, iRequest.Parameters,
                          iRequest.UploadDocument ? iRequest.UploadDocument->AsJSon(false, true) : QString(),
                          iRequest.BearerAuthenticated});
        // An object rather than plain text, so that the client has JSON to parse: a GET yields
        // {"got":"GET"}.
        oResponse = CreatePersistentObject()->SetString(QStringLiteral("got"), iRequest.Method);
    }
    void HandleRequestRaw(const TRawRESTRequest& iRequest, TRawRESTResponse& oResponse) override
    {
        // The one reply that is not JSON; the client is expected to turn it into a null value
        // instead of failing.
        if (iRequest.Document == QLatin1String("/text"))
            SetRawResponse(oResponse, "plain", QStringLiteral("text/plain"));
    }
    QList<TRecordedRequest> Requests() const
    {
        // The list is copied while the lock is held, so the caller can go through it without
        // locking.
        std::lock_guard lock(fLock);
        return fRequests;
    }

private:
    mutable std::mutex fLock;
    QList<TRecordedRequest> fRequests;
};

// Makes DoLog public so that a test can hand over events directly, and inherits the constructors
// so that MakeInstanceObject can build the class.
template <class T>
class TExposedLog : public T
{
public:
    using T::T;
    using T::DoLog;
};

// A REST remote of "another instance" on a free loopback port, with users
// alice (commands and the recorder) and bob (commands only).
class RESTClientTest : public TRemoteTest
{
protected:
    // The remote must be active before the token is requested, because the token comes from the
    // remote itself over HTTP.
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        fInstance.SetRootFolder(fDir.path() + u'/');
        // The directory has to exist before the database file is created in it.
        QDir(fDir.path()).mkpath(QStringLiteral("config"));
        fAuthDB = TSimpleAuthManager::CreateLocalAuthDB(fDir.filePath(QStringLiteral("config/auth.db")));
        {
            // Constructed only for its side effect, which is to create the "RESTRemote" scope the
            // users are granted rights in. It must come before AddUser.
            const TSimpleAuthManager scope(fAuthDB, MakeRef<TRESTPermissions>(), QStringLiteral("RESTRemote"));
        }
        AddUser(QStringLiteral("alice"), QStringLiteral("ExecuteCommand,Recorder"));
        AddUser(QStringLiteral("bob"), QStringLiteral("ExecuteCommand"));
        fRemote = Make<TRESTRemote>();
        fRemote->AddPlugin(fRecorder);
        // Port 0 lets the system choose a free port, so parallel runs do not collide. The real
        // number is known only once the remote is active.
        fRemote->SetField(QStringLiteral("Port"), 0);
        fRemote->SetField(QStringLiteral("BindIP"), QStringLiteral("127.0.0.1"));
        fRemote->SetActive(true);
        // A failed start is seen in GetActive, so the collected log is printed as the reason.
        ASSERT_TRUE(fRemote->GetActive()) << LogTexts().join(u'\n').toStdString();
        fPort = fRemote->ListeningPort();
        fBase = QStringLiteral("http://127.0.0.1:%1").arg(fPort);
        fToken = RequestRESTToken(&fInstance, fBase + QStringLiteral("/auth/token"), QStringLiteral("alice"),
                                  QStringLiteral("pw-alice"));
        // A failed sign-in stops here instead of surfacing as unrelated 401 errors in the tests.
        ASSERT_EQ(fToken.size(), 22);
    }

    // Runs before the fixture's members are destroyed, so the remote stops while its recorder and
    // database still exist.
    void TearDown() override { fRemote->SetActive(false); }

    // The tests sign in with "pw-" plus the name as password, for example pw-alice.
    void AddUser(const QString& iName, const QString& iPermissions) { AddRESTUser(*fAuthDB, iName, iPermissions); }

    // Polls for up to 300 times 10 ms, about three seconds. On a timeout it returns what is there,
    // so the caller's comparison fails and shows the list.
    QStringList WaitForCommands(qsizetype iCount)
    {
        for (int attempt = 0; attempt < 300 && Commands().size() < iCount; ++attempt)
            QThread::msleep(10);
        // A short extra wait, so that a surplus command can still arrive and be noticed.
        QThread::msleep(50);
        return Commands();
    }

    // Points any class with these five fields at the running remote; the action and the log output
    // both go through here. Fields are set by name, so a misspelled one is not caught by the
    // compiler.
    template <class T>
    TRef<T> MakeTarget(const QString& iUser, const QString& iPassword, const QString& iToken)
    {
        TRef<T> target = MakeInstanceObject<T>(&fInstance);
        target->SetField(QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
        target->SetField(QStringLiteral("Port"), int(fPort));
        target->SetField(QStringLiteral("User"), iUser);
        target->SetField(QStringLiteral("Password"), iPassword);
        target->SetField(QStringLiteral("Token"), iToken);
        return target;
    }

    // Turns the outcome of a client call into a number that can be compared. 200 only means that
    // nothing was thrown; exceptions other than the HTTP one pass through and fail the test.
    static int HTTPStatusOf(const std::function<void()>& iCall)
    {
        try {
            iCall();
        } catch (const EIdHTTPProtocolException& e) {
            return e.ErrorCode();
        }
        return 200;
    }

    // Declared first and therefore destroyed last, after the fixture has dropped its references to
    // the database and the remote that work inside this directory.
    QTemporaryDir fDir;
    TRef<ISQLConnection> fAuthDB;
    // Hides the member of the same name inherited from TRemoteTest, which records messages, not
    // requests.
    TRef<TRecordingRESTPlugin> fRecorder = MakeRef<TRecordingRESTPlugin>();
    TRef<TRESTRemote> fRemote;
    quint16 fPort = 0;
    QString fBase;
    QString fToken;
};

TEST_F(RESTClientTest, TheActionPostsItsExpandedCommandWithTheTokenInPlaceOfUserAndPassword)
{
    // bob's password is wrong here, so the command can arrive only if alice's token is used in
    // place of the user and password.
    const TRef<TRESTExecuteCommandAction> action =
        MakeTarget<TRESTExecuteCommandAction>(QStringLiteral("bob"), QStringLiteral("wrong"), fToken);
    action->SetField(QStringLiteral("Command"), QStringLiteral("PLAYLIST 1 NEXT"));
    action->Execute(0, 0);
    EXPECT_EQ(WaitForCommands(1), QStringList{QStringLiteral("PLAYLIST 1 NEXT")});
    EXPECT_EQ(action->GetBaseURL(), fBase);

    // Basic credentials are sent, but executing wants a bearer token; a
    // wrong token or none is refused; an empty command is the client's fault.
    struct TCase
    {
        const char* Name;
        QString User, Password, Token, Command;
        int Status;
    } cases[] = {
        {"basic", QStringLiteral("alice"), QStringLiteral("pw-alice"), QString(), QStringLiteral("X"), 403},
        {"wrong token", QString(), QString(), QStringLiteral("made-up"), QStringLiteral("X"), 401},
        {"nothing", QString(), QString(), QString(), QStringLiteral("X"), 401},
        {"empty command", QString(), QString(), fToken, QString(), 400},
    };
    // Each case builds a fresh action, so no credentials carry over from the one before.
    for (const TCase& test : cases) {
        const TRef<TRESTExecuteCommandAction> refused =
            MakeTarget<TRESTExecuteCommandAction>(test.User, test.Password, test.Token);
        refused->SetField(QStringLiteral("Command"), test.Command);
        EXPECT_EQ(HTTPStatusOf([&] { refused->Execute(0, 0); }), test.Status) << test.Name;
    }
    // Still the single command from the start: none of the four refused calls ran anything.
    EXPECT_EQ(Commands().size(), 1);
}

TEST(RESTBaseURLTest, HostPortSchemeAndPathMakeTheBaseAndCredentialsStayEncoded)
{
    EXPECT_EQ(RESTBaseURL(QStringLiteral("10.0.0.2"), 9300, false, QString()), QStringLiteral("http://10.0.0.2:9300"));
    EXPECT_EQ(RESTBaseURL(QStringLiteral("studio"), 9301, true, QStringLiteral("/api")),
              QStringLiteral("https://studio:9301/api"));
    // Left as they are, the "@", ":" and "/" in these credentials would move the borders of user,
    // password, host and path. Encoded, a@b becomes a%40b and x:y/z becomes x%3Ay%2Fz.
    const QString basic = URLWithRESTCredentials(QStringLiteral("http://h:1/p"), QStringLiteral("a@b"),
                                                 QStringLiteral("x:y/z"));
    EXPECT_EQ(basic, QStringLiteral("http://a%40b:x%3Ay%2Fz@h:1/p"));
    // Parsing decodes them again, so the round trip gives back the original values.
    const TURLParts parts = ParseURL(basic);
    EXPECT_EQ(parts.Host, QStringLiteral("h"));
    EXPECT_EQ(parts.User, QStringLiteral("a@b"));
    EXPECT_EQ(parts.Password, QStringLiteral("x:y/z"));
    // A token displaces the user and password given beside it. It travels as the password of the
    // fixed user cHTTPBearerUser, in Base64.
    const TURLParts bearer = ParseURL(URLWithRESTCredentials(QStringLiteral("http://h:1"), QStringLiteral("a"),
                                                             QStringLiteral("b"), QStringLiteral("tok+/=")));
    EXPECT_EQ(bearer.User, cHTTPBearerUser);
    EXPECT_EQ(QByteArray::fromBase64(bearer.Password.toLatin1()), "tok+/=");
    // Without a user and a token the password is dropped and the URL stays as it was.
    EXPECT_EQ(URLWithRESTCredentials(QStringLiteral("http://h:1"), QString(), QStringLiteral("ignored")),
              QStringLiteral("http://h:1"));
}

TEST_F(RESTClientTest, TheClientSendsEachMethodAndParsesOnlyJSONReplies)
{
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
    parameters->Add(QStringLiteral("a=1"));
    parameters->Add(QStringLiteral("x=a b"));
    parameters->Add(QStringLiteral("raw"));
    // The space in "a b" becomes "+", and "raw", which has no "=", stays a bare name.
    EXPECT_EQ(TRESTClient::ParameterText(parameters.Get()), "a=1&x=a+b&raw");
    // A null list is valid and gives an empty text.
    EXPECT_EQ(TRESTClient::ParameterText(nullptr), "");

    const TRef<IRESTClient> client = CreateRESTClientWithToken(&fInstance, fBase, fToken);
    const TRef<IPersistentObject> upload = CreatePersistentObject()->SetString(QStringLiteral("k"), QStringLiteral("\u00E9"));
    EXPECT_EQ(client->Get(QStringLiteral("/rec"), parameters.Get())->AsJSon(false, false), QStringLiteral("{\"got\":\"GET\"}"));
    client->Delete(QStringLiteral("/rec"), parameters.Get());
    client->Post(QStringLiteral("/rec"), parameters.Get());
    client->Put(QStringLiteral("/rec"), nullptr);
    client->PostJSON(QStringLiteral("/rec"), upload.Get());
    client->PutJSON(QStringLiteral("/rec"), upload.Get());
    // What the server should see after decoding: "a+b" is "a b" again and "raw" has an empty
    // value.
    const TRESTParameters sent{{QStringLiteral("a"), QStringLiteral("1")},
                               {QStringLiteral("x"), QStringLiteral("a b")},
                               {QStringLiteral("raw"), QString()}};
    const QList<TRecordedRequest> requests = fRecorder->Requests();
    // The list must hold exactly the six calls above, in order; the loop below relies on these
    // positions.
    ASSERT_EQ(requests.size(), 6);
    const char* methods[] = {"GET", "DELETE", "POST", "PUT", "POST", "PUT"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i].Method, QLatin1String(methods[i]));
        EXPECT_TRUE(requests[i].Bearer);
        // Only the first three calls pass parameters; the plain Put gets a null list.
        EXPECT_EQ(requests[i].Parameters, i < 3 ? sent : TRESTParameters());
        // Only the last two calls, at index 4 and 5, carry a JSON body.
        EXPECT_EQ(requests[i].Upload, i < 4 ? QString() : QStringLiteral("{\"k\":\"\\u00E9\"}"));
    }

    EXPECT_EQ(client->Get(QStringLiteral("/text"), nullptr)->GetType(), ptNull);
    EXPECT_EQ(HTTPStatusOf([&] { client->Get(QStringLiteral("/nothing"), nullptr); }), 404);
    const TRef<TRESTClient> basic = MakeInstanceObject<TRESTClient>(&fInstance, fBase, QStringLiteral("alice"),
                                                                   QStringLiteral("pw-alice"));
    basic->Get(QStringLiteral("/rec"), nullptr);
    // Basic credentials suffice for this plugin, unlike for executing a command, so the request
    // arrives with the flag cleared.
    EXPECT_FALSE(fRecorder->Requests().last().Bearer);
    try {
        basic->PerformRequest(QStringLiteral("PATCH"), QStringLiteral("/rec"), nullptr, nullptr);
        FAIL() << "PATCH was sent";
    } catch (const Exception& e) {
        // Comparing the text ties the exception to the method check, as an HTTP error status would
        // also throw.
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid method"));
    }
}

TEST_F(RESTClientTest, TheRPCCommandPostsToTheOtherInstanceAndLogsFailuresWithoutCredentials)
{
    const TRef<TRemoteController> controller = MakeInstanceObject<TRemoteController>(&fInstance);
    // The controller is set before the module initializes and removed after it is finalized, so it
    // is present for the module's whole active time.
    fInstance.SetRemoteController(controller.Get());
    const TRef<TRESTModule> module = MakeInstanceObject<TRESTModule>(&fInstance);
    module->Initialize();
    const QString authenticated = URLWithRESTCredentials(fBase, QString(), QString(), fToken);
    controller->ExecuteCommand(QStringLiteral("RPC %1 PLAYLIST 1 NEXT").arg(authenticated));
    controller->ExecuteCommand(QStringLiteral("RPC %1").arg(authenticated)); // no command: not ours
    // The command word is case-sensitive: PLAYLIST 2 is missing from the commands expected below.
    controller->ExecuteCommand(QStringLiteral("rpc %1 PLAYLIST 2 NEXT").arg(authenticated));
    EXPECT_EQ(WaitForCommands(1), QStringList{QStringLiteral("PLAYLIST 1 NEXT")});

    // The host and port are right and the token is not, so the call reaches the remote and is
    // refused there.
    const QString refused = URLWithRESTCredentials(QStringLiteral("http://127.0.0.1:%1").arg(fPort), QString(),
                                                   QString(), QStringLiteral("secret-token"));
    controller->ExecuteCommand(QStringLiteral("RPC %1 PLAYLIST 3 NEXT").arg(refused));
    QThread::msleep(100);
    // The calls run in the background; the log may be examined only after they have ended, or the
    // error line could still be missing.
    module->WaitForCalls();
    const QStringList log = LogTexts();
    const QStringList errors = log.filter(QStringLiteral("Error executing REST command to "));
    ASSERT_EQ(errors.size(), 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("127.0.0.1:%1").arg(fPort))) << errors[0].toStdString();
    // In the URL the token stands in Base64, so that form is searched for. Its 12 characters
    // encode without "=" padding, so percent-encoding would not have disguised it either.
    EXPECT_FALSE(errors[0].contains(QString::fromLatin1(QByteArray("secret-token").toBase64())))
        << errors[0].toStdString();
    EXPECT_EQ(Commands().size(), 1);
    module->Finalize();
    fInstance.SetRemoteController(nullptr);
}

TEST_F(RESTClientTest, TheLogOutputPostsStartsAndStopsAsJSONWithItsToken)
{
    const TRef<TExposedLog<TRESTLogInterface>> output =
        MakeTarget<TExposedLog<TRESTLogInterface>>(QString(), QString(), fToken);
    const TRef<TFakeFilePlaylistItem> item = MakeInstanceObject<TFakeFilePlaylistItem>(&fInstance);
    item->SetTitle(QStringLiteral("Song"));
    // Scope and region keep their defaults; the first DoLog must then post to /log/start with
    // region 0.
    TInternalLoggingEvent event;
    event.Event.Item = item;
    event.Event.UniqueID = QStringLiteral("play-1");
    output->DoLog(event);
    // The same event is reused, so the stop carries the item and ID of the start.
    event.Event.Scope = lsoOnStop;
    event.Event.Region = 3;
    event.Event.ActualDuration = 12.5;
    output->DoLog(event);
    // This scope sends nothing, which is why only two requests are expected after three calls.
    event.Event.Scope = lsoCurrentTitle;
    output->DoLog(event);

    const QList<TRecordedRequest> requests = fRecorder->Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].Document, QStringLiteral("/log/start"));
    EXPECT_EQ(requests[1].Document, QStringLiteral("/log/stop"));
    EXPECT_TRUE(requests[0].Bearer);
    const TRef<IPersistentObject> start = JSONToPersistentStorage(requests[0].Upload)->AsObject();
    EXPECT_EQ(start->GetNamesArray(), (QStringList{"item", "region", "id"}));
    // The fallback of -1 tells a missing region from one that is really 0.
    EXPECT_EQ(start->FindNumber(QStringLiteral("region"), -1), 0);
    EXPECT_EQ(start->FindString(QStringLiteral("id"), QString()), QStringLiteral("play-1"));
    EXPECT_EQ(start->FindObjectOrEmpty(QStringLiteral("item"))->AsJSon(false, false), item->Save(0)->AsJSon(false, false));
    const TRef<IPersistentObject> stop = JSONToPersistentStorage(requests[1].Upload)->AsObject();
    // Only the stop has a duration, taken from ActualDuration.
    EXPECT_EQ(stop->GetNamesArray(), (QStringList{"item", "region", "id", "duration"}));
    EXPECT_EQ(stop->FindNumber(QStringLiteral("duration"), 0), 12.5);
    EXPECT_EQ(stop->FindNumber(QStringLiteral("region"), 0), 3);

    // bob lacks the permission: the other side answers 404 and the call raises.
    const QString bobToken = RequestRESTToken(&fInstance, fBase + QStringLiteral("/auth/token"), QStringLiteral("bob"),
                                              QStringLiteral("pw-bob"));
    const TRef<TExposedLog<TRESTLogInterface>> refused =
        MakeTarget<TExposedLog<TRESTLogInterface>>(QString(), QString(), bobToken);
    // The event still has the scope that sends nothing; without this reset no request would go out
    // and the helper would report 200.
    event.Event.Scope = lsoOnStart;
    EXPECT_EQ(HTTPStatusOf([&] { refused->DoLog(event); }), 404);
}

TEST_F(RESTClientTest, TheLogOutputDialogEditsTheServerAndSignInSettings)
{
    RegisterActionEnumerationTables();
    const TRef<TRESTLogInterface> output = MakeInstanceObject<TRESTLogInterface>(&fInstance);
    output->SetConfig(MakeRef<TConfigStringList>(QStringList{"Host=studio2", "Port=9301", "UseSSL=on", "Token=abc"}).Get());
    // This test does not initialize the module, so no form class is found and the form is
    // constructed directly below.
    EXPECT_EQ(TBaseConfigForm::FindFormClass(output.Get()), nullptr) << "registered only by the module";

    TRESTLogInterfaceConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(output.Get());
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(form.HostEdit()->text(), QStringLiteral("studio2"));
    EXPECT_EQ(form.PortEdit()->text(), QStringLiteral("9301"));
    EXPECT_TRUE(form.UseSSLCheck()->isChecked());
    EXPECT_EQ(form.TokenEdit()->text(), QStringLiteral("abc"));
    EXPECT_EQ(form.PasswordEdit()->echoMode(), QLineEdit::Password);
    form.PortEdit()->clear();
    // Simulated key presses pass through the field's input check one by one, while setText would
    // bypass a validator. "12x3" loses its "x" and leaves 123.
    QTest::keyClicks(form.PortEdit(), QStringLiteral("12x3"));
    EXPECT_EQ(form.PortEdit()->text(), QStringLiteral("123")) << "digits only";
    form.UseSSLCheck()->setChecked(false);
    form.PathEdit()->setText(QStringLiteral("/api"));
    form.Save(output.Get());
    // Shows three edits at once: SSL off gives http, the typed port is 123 and the path is
    // appended.
    EXPECT_EQ(output->GetBaseURL(), QStringLiteral("http://studio2:123/api"));
    // A field the user did not touch must survive loading and saving.
    EXPECT_EQ(output->GetField(QStringLiteral("Token")).toString(), QStringLiteral("abc"));

    // The port is passed as text, as it stands in the edit field, and /auth/token follows the
    // optional path.
    EXPECT_EQ(TRESTLogInterfaceConfigForm::TokenURL(QStringLiteral("h"), QStringLiteral("9301"), true, QString()),
              QStringLiteral("https://h:9301/auth/token"));
    EXPECT_EQ(TRESTLogInterfaceConfigForm::TokenURL(QStringLiteral("h"), QStringLiteral("1"), false, QStringLiteral("/p")),
              QStringLiteral("http://h:1/p/auth/token"));
}

} // namespace
