/*
 * Drives the scripting module through a fixture that builds a small instance in a temporary
 * folder: configuration, factory, module list and shared message dispatchers. A test first writes
 * the settings it needs, then starts the module, and either posts commands to its message handle
 * or calls it directly. Commands run on other threads, so their outcome is read from the
 * instance's system log after waiting for a number of entries. The remaining tests cover the
 * configuration forms, the remote command policy, the script budget, and background scripts that
 * answer REST requests, both through the plugin directly and over HTTP from curl and a Python
 * client.
 */
#include "modules/Scripting/ScriptingModule.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/FileTools.h"
#include "Foundation/PersistentStorage.h"
#include "Remotes/Core/CommandPolicy.h"
#include "Remotes/REST/RESTRemote.h"
#include "Remotes/RESTTestSupport.h"
#include "Support/ExternalProcess.h"
#include "Support/SocketClientScript.h"
#include "modules/Scripting/NotificationScriptConfig.h"
#include "modules/Scripting/NotificationScriptIntf.h"
#include "modules/Scripting/NotificationScriptsConfigPage.h"
#include "scripting/KestrovaScript.h"
#include "scripting/NotificationScript.h"
#include "modules/Scripting/RunScriptAction.h"
#include "modules/Scripting/ScriptDatabaseConfigForm.h"
#include "scripting/ScriptDatabase.h"
#include "modules/Scripting/ScriptingRESTPlugin.h"
#include "modules/Scripting/ScriptingEnumerationTables.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QAbstractItemModel>
#include <QTreeView>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// The module isn't started in SetUp, because several tests must write configuration or create
// files before it initializes, and a few need only the instance and its settings.
class ScriptingModuleTest : public ::testing::Test
{
protected:
    // The order counts: the folders exist before the configuration is opened on one of them, and
    // the instance has its configuration before the factory and the module list are attached.
    void SetUp() override
    {
        RegisterScriptingEnumerationTables();
        InitializeSharedMessageDispatchers();
        QDir().mkpath(Path(QStringLiteral("config")));
        QDir().mkpath(Path(QStringLiteral("scripts")));
        fConfig = MakeRef<TIniFileConfiguration>(Path(QStringLiteral("config")));
        fInstance.SetConfig(fConfig.Get());
        // Points the run-script folder at the temporary "scripts" folder, so a bare name such as
        // "hello.kvs" resolves to scripts/hello.kvs there.
        fConfig->WriteString(QStringLiteral("defaultdirectories"), QStringLiteral("DefaultDirectories"),
                             QStringLiteral("RunScript"), Path(QStringLiteral("scripts")));
        fFactory = std::make_unique<TFactory>(&fInstance, TFactoryConstructors{});
        fInstance.SetFactory(fFactory.get());
        fModules = MakeRef<TModuleList>();
        fInstance.SetModules(fModules.Get());
    }
    void TearDown() override
    {
        // Stays null in tests that never call StartModule. Otherwise the module is finalized while
        // the configuration, factory and module list are still attached to the instance.
        if (fModule)
            fModule->Finalize();
        fModule = nullptr;
        // The instance was handed plain pointers, so each one is taken back before the member that
        // owns the object lets go of it.
        fInstance.SetModules(nullptr);
        fModules = nullptr;
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        fInstance.SetConfig(nullptr);
        // Comes last, as the counterpart of InitializeSharedMessageDispatchers in SetUp, when the
        // module has already been finalized and released.
        FinalizeSharedMessageDispatchers();
    }

    QString Path(const QString& iName) const { return fDir.filePath(iName); }
    // Settings the module reads while initializing have to be written before this call. The module
    // joins the instance's list before it initializes, and TearDown finalizes it.
    void StartModule()
    {
        fModule = MakeInstanceObject<TScriptingModule>(&fInstance);
        fModules->Add(fModule.Get());
        fModule->InitializeClasses();
        fModule->Initialize();
    }
    // Posts the text as a MSG_EXECUTE message to the module itself. Nothing comes back here, so a
    // test follows it with WaitForMessages or polls RunningScriptCount to see the effect.
    void Command(const QString& iText)
    {
        fInstance.Dispatcher().PostMessage(fModule->GetMessageHandle(), 0, MSG_EXECUTE, TVariantArray{iText}, {});
    }
    // Copies the log texts at this moment, in log order. Entries added later by a script thread
    // don't show up in a list taken earlier.
    QStringList Messages() const
    {
        QStringList messages;
        for (const auto& entry : fInstance.SystemLog().Entries())
            messages << entry.Message;
        return messages;
    }
    // iCount is the total since the test began, not the number of new entries: a test that waited
    // for 1 waits for 2 next. Gives up after 15 seconds, so callers assert the result before they
    // index into Messages().
    bool WaitForMessages(qsizetype iCount) const { return fInstance.SystemLog().WaitForEntries(iCount, std::chrono::seconds(15)); }

    // Declared first and so destroyed last: the folder is removed only after the members that may
    // still use files in it are gone.
    QTemporaryDir fDir;
    TFakeInstanceData fInstance;
    TRef<TIniFileConfiguration> fConfig;
    std::unique_ptr<TFactory> fFactory;
    TRef<TModuleList> fModules;
    TRef<TScriptingModule> fModule;
};

} // namespace

TEST_F(ScriptingModuleTest, RunScriptCommandsNameTheirFile)
{
    struct TCase
    {
        const char* Command;
        const char* File;
    };
    // An empty File means that the text names no script: the argument is missing, the word merely
    // begins with RUNSCRIPT, or it is another command.
    const TCase cases[] = {
        {"RUNSCRIPT a.kvs", "a.kvs"},
        // Two blanks leave no blank in the name.
        {"RUNSCRIPT  a.kvs ", "a.kvs"},
        {"RUNSCRIPT", ""},
        {"RUNSCRIPTX a.kvs", ""},
        {"PLAYER 1-1 START", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TScriptingModule::RunScriptCommandFile(QString::fromLatin1(c.Command)), QString::fromLatin1(c.File)) << c.Command;
}

TEST_F(ScriptingModuleTest, ARunScriptCommandRunsTheFileFromTheRunScriptFolder)
{
    StartModule();
    // Kept for the comparison at the end: running a script from another folder must leave the
    // process's current folder as it was.
    const QString workingFolder = QDir::currentPath();
    WriteFileBytes(Path(QStringLiteral("scripts/hello.kvs")), "begin SystemLog('hello 1'); end.");
    Command(QStringLiteral("RUNSCRIPT  hello.kvs"));
    // The first run must have logged before the file is overwritten. Otherwise its thread could
    // load the new text and log "hello 2" twice.
    ASSERT_TRUE(WaitForMessages(1));
    // Loaded and compiled afresh each time.
    WriteFileBytes(Path(QStringLiteral("scripts/hello.kvs")), "begin SystemLog('hello 2'); end.");
    Command(QStringLiteral("RUNSCRIPT hello.kvs"));
    ASSERT_TRUE(WaitForMessages(2));
    // The order is fixed here only because the second command was sent after the first script's
    // entry had arrived.
    EXPECT_EQ(Messages(), (QStringList{QStringLiteral("hello 1"), QStringLiteral("hello 2")}));
    EXPECT_EQ(QDir::currentPath(), workingFolder);
}

TEST_F(ScriptingModuleTest, ACompileErrorGivesOneEntry)
{
    StartModule();
    // The assignment has no expression, so the script fails to compile and never runs.
    WriteFileBytes(Path(QStringLiteral("scripts/bad.kvs")), "begin x := ; end.");
    Command(QStringLiteral("RUNSCRIPT bad.kvs"));
    WriteFileBytes(Path(QStringLiteral("scripts/good.kvs")), "begin SystemLog('after'); end.");
    Command(QStringLiteral("RUNSCRIPT good.kvs"));
    ASSERT_TRUE(WaitForMessages(2));
    // Each runs on a thread of its own: in either order.
    const QStringList messages = Messages();
    ASSERT_EQ(messages.size(), 2);
    // The pattern is anchored at the start and must match one entry. With two entries in all and
    // the other one being "after", the compile error accounts for a single line.
    EXPECT_EQ(messages.filter(QRegularExpression(QStringLiteral("^Error running script bad.kvs: \\[Error\\]"))).size(), 1)
        << messages.join(u'\n').toStdString();
    EXPECT_EQ(messages.filter(QStringLiteral("after")).size(), 1);
}

TEST_F(ScriptingModuleTest, DirectCallsAndTheActionRaiseTheScriptsErrors)
{
    StartModule();
    WriteFileBytes(Path(QStringLiteral("scripts/raise.kvs")), "begin raise Exception.Create('from the script'); end.");
    // A direct call hands the script's exception to its caller, whereas a RUNSCRIPT command turns
    // it into a log entry. A file that doesn't exist raises in the same way.
    EXPECT_THROW(fModule->RunScript(QStringLiteral("raise.kvs"), {}, nullptr), Exception);
    EXPECT_THROW(fModule->RunScript(QStringLiteral("missing.kvs"), {}, nullptr), Exception);
    WriteFileBytes(Path(QStringLiteral("scripts/action.kvs")), "begin SystemLog('by the action'); end.");
    const TRef<TRunScriptAction> action = MakeInstanceObject<TRunScriptAction>(&fInstance);
    // The action is given the full path here, unlike the bare names used with RUNSCRIPT and
    // RunScript above.
    action->SetFilename(Path(QStringLiteral("scripts/action.kvs")));
    action->Execute(-1, 0);
    // Checked without waiting: the script has finished by the time Execute returns.
    EXPECT_TRUE(Messages().contains(QStringLiteral("by the action")));
}

TEST_F(ScriptingModuleTest, TheBackgroundScriptsComeFromTheConfiguration)
{
    const QString category = QStringLiteral("scripting");
    // Each background script has a section named by its index, so the first is
    // NotificationScript0. The entries are written before StartModule, which builds the list from
    // them.
    fConfig->WriteString(category, QStringLiteral("NotificationScript0"), QStringLiteral("Type"), QStringLiteral("NotificationScript"));
    fConfig->WriteString(category, QStringLiteral("NotificationScript0"), QStringLiteral("Filename"), Path(QStringLiteral("bg.kvs")));
    // The dash stands for an empty set of options. It has to be written out because a new script
    // has automatic reload switched on, as the form test below shows.
    fConfig->WriteString(category, QStringLiteral("NotificationScript0"), QStringLiteral("Options"), QStringLiteral("-"));
    StartModule();
    const TRef<INotificationScriptList> scripts = fModule->GetNotificationScripts();
    ASSERT_TRUE(scripts);
    ASSERT_EQ(scripts->GetCount(), 1);
    const TRef<INotificationScript> script = Query<INotificationScript>(scripts->GetListItem(0).Get());
    ASSERT_TRUE(script);
    EXPECT_EQ(script->GetFilename(), Path(QStringLiteral("bg.kvs")));
    EXPECT_FALSE(script->GetOptions().Contains(nsoAutoReload));
    // Written back in the same form.
    EXPECT_EQ(script->GetConfig()->ReadString(QStringLiteral("Options"), QString()), QStringLiteral("-"));
    // bg.kvs is never created in this test: taking a script over from the configuration must not
    // load its file.
    EXPECT_FALSE(script->IsLoaded());
}

TEST_F(ScriptingModuleTest, TheFormAndThePageEditTheBackgroundScripts)
{
    StartModule();
    const TRef<INotificationScriptList> scripts = fModule->GetNotificationScripts();
    const TRef<TNotificationScript> script = MakeInstanceObject<TNotificationScript>(&fInstance);
    script->SetFilename(Path(QStringLiteral("one.kvs")));
    // The cast settles through which interface the object is passed on, and the list takes it as a
    // plain IInterface.
    scripts->Add(TRef<IInterface>(static_cast<INotificationScript*>(script.Get())).Get());

    TNotificationScriptConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(static_cast<INotificationScript*>(script.Get()));
    EXPECT_EQ(form.FilenameEdit()->text(), Path(QStringLiteral("one.kvs")));
    ASSERT_EQ(form.OptionsList()->count(), 1);
    EXPECT_EQ(form.OptionsList()->item(0)->text(), QStringLiteral("Automatically reload when changed on disk"));
    // No options were set on the script, so the tick shows the default of a new one.
    EXPECT_EQ(form.OptionsList()->item(0)->checkState(), Qt::Checked);
    form.FilenameEdit()->setText(Path(QStringLiteral("two.kvs")));
    form.OptionsList()->item(0)->setCheckState(Qt::Unchecked);
    // Carries both edits from the widgets to the script; the checks after it read the script and
    // not the form.
    form.Save(static_cast<INotificationScript*>(script.Get()));
    EXPECT_EQ(script->GetFilename(), Path(QStringLiteral("two.kvs")));
    EXPECT_TRUE(script->GetOptions().IsEmpty());

    // The page is given no scripts: it finds the module's list through the instance and shows the
    // one script added above, already with the values saved by the form.
    TNotificationScriptsConfigPageForm page(nullptr, &fInstance);
    EXPECT_EQ(page.Tree()->model()->rowCount(), 1);
    page.SaveConfig();
    EXPECT_EQ(fConfig->ReadString(QStringLiteral("scripting"), QStringLiteral("NotificationScript0"), QStringLiteral("Filename"), QString()),
              Path(QStringLiteral("two.kvs")));
    // Clearing the only option must reach the configuration as a dash, the same form that the
    // module reads at its start.
    EXPECT_EQ(fConfig->ReadString(QStringLiteral("scripting"), QStringLiteral("NotificationScript0"), QStringLiteral("Options"), QString()),
              QStringLiteral("-"));
}

// The module's form is the one chosen for a script database; it edits the
// script file on "Settings" and the base's custom caption on "Advanced".
TEST_F(ScriptingModuleTest, TheScriptDatabaseFormEditsTheFileAndTheCaption)
{
    StartModule();
    const TRef<TScriptDatabase> database = MakeInstanceObject<TScriptDatabase>(&fInstance);
    database->SetFilename(Path(QStringLiteral("db.kvs")));
    database->SetCustomCaption(QStringLiteral("Jingles"));
    // The form class is looked up from the object's interface, so code that opens a configuration
    // form needn't know this class.
    EXPECT_EQ(TBaseConfigForm::FindFormClass(static_cast<IScriptDatabase*>(database.Get())),
              ClassOf<TScriptDatabaseConfigForm>());

    TScriptDatabaseConfigForm form(nullptr, nullptr, &fInstance);
    // Asserted, since the tab texts are read by index right after.
    ASSERT_EQ(form.Pages()->count(), 2);
    EXPECT_EQ(form.Pages()->tabText(0), QStringLiteral("Settings"));
    EXPECT_EQ(form.Pages()->tabText(1), QStringLiteral("Advanced"));
    form.Load(static_cast<IScriptDatabase*>(database.Get()));
    EXPECT_EQ(form.FilenameEdit()->text(), Path(QStringLiteral("db.kvs")));
    EXPECT_EQ(form.CustomCaptionEdit()->text(), QStringLiteral("Jingles"));

    // The file dialog starts at the current name; cancelling keeps it.
    QStringList asked;
    QString answer = Path(QStringLiteral("other.kvs"));
    // Stands in for the file dialog: it records what it was asked and returns the current value of
    // answer, which is captured by reference so that the test can change it between calls.
    const auto dialog = [&](QWidget*, const QString& iCaption, const QString& iName, const QString& iFilter) {
        asked << iCaption << iName << iFilter;
        return answer;
    };
    form.SelectFile(dialog);
    // One call adds three strings: caption, starting name and filter. The starting name is still
    // db.kvs because the answer is applied only afterwards.
    EXPECT_EQ(asked, QStringList({QStringLiteral("Select File"), Path(QStringLiteral("db.kvs")),
                                  QStringLiteral("Kestrova Scripts (*.kvs);;All Files (*)")}));
    // An empty answer is how the dialog reports cancelling, so the edit must keep other.kvs from
    // the call before.
    answer.clear();
    form.SelectFile(dialog);
    EXPECT_EQ(form.FilenameEdit()->text(), Path(QStringLiteral("other.kvs")));

    form.CustomCaptionEdit()->setText(QStringLiteral("Beds"));
    form.Save(static_cast<IScriptDatabase*>(database.Get()));
    EXPECT_EQ(database->GetFilename(), Path(QStringLiteral("other.kvs")));
    EXPECT_EQ(database->GetCustomCaption(), QStringLiteral("Beds"));
}

TEST_F(ScriptingModuleTest, TheRemotePolicyChecksTheFileThatRunScriptOpens)
{
    // The root folder holds the run-script folder; a file of the same name
    // below the root itself is not what RUNSCRIPT opens.
    fInstance.SetRootFolder(fDir.path() + u'/');
    WriteFileBytes(Path(QStringLiteral("scripts/inside.kvs")), "begin end.");
    WriteFileBytes(Path(QStringLiteral("rootonly.kvs")), "begin end.");
    const TCommandPolicy policy{true, QStringLiteral("test")};
    // An empty string allows the command and any other text refuses it. No module is started in
    // this test, so the check has to work from the instance and its configuration alone.
    EXPECT_EQ(CheckCommandPolicy(&fInstance, policy, QStringLiteral("RUNSCRIPT inside.kvs")), QString());
    EXPECT_FALSE(CheckCommandPolicy(&fInstance, policy, QStringLiteral("RUNSCRIPT rootonly.kvs")).isEmpty());
    // Climbing out of the run-script folder with ".." is refused too.
    EXPECT_FALSE(CheckCommandPolicy(&fInstance, policy, QStringLiteral("RUNSCRIPT ../../etc/passwd")).isEmpty());
    // The same file that was accepted above is refused once the policy's first member is false.
    EXPECT_FALSE(CheckCommandPolicy(&fInstance, TCommandPolicy{false, QStringLiteral("test")},
                                    QStringLiteral("RUNSCRIPT inside.kvs"))
                     .isEmpty());
    // A run-script folder outside the allowed folders refuses its scripts.
    fInstance.SetRootFolder(Path(QStringLiteral("config/")));
    // With the root moved to the config folder, the scripts folder lies beside it and no longer
    // below it, so the script accepted at the top of this test is now refused.
    EXPECT_FALSE(CheckCommandPolicy(&fInstance, policy, QStringLiteral("RUNSCRIPT inside.kvs")).isEmpty());
}

// The first background script whose procedure answers a request wins; one
// that is off, or leaves the response empty, lets the next one answer.
TEST_F(ScriptingModuleTest, RequestsGoToTheFirstBackgroundScriptThatAnswers)
{
    StartModule();
    // Writes a script into the temporary folder and returns its full path, ready for SetFilename.
    const auto write = [&](const QString& iName, const QString& iText) {
        WriteFileBytes(Path(iName), iText.toUtf8());
        return Path(iName);
    };
    // Answers JSON requests for "/first" only. Its raw procedure fills in a number and data but
    // leaves Handled unset, so the raw request must go on to the next script.
    const QString first = write(QStringLiteral("first.kvs"), QStringLiteral(
        "procedure OnRESTRequest(const iRequest: TRESTRequest; var oResponse: IPersistentStorage);\n"
        "begin if iRequest.Document = '/first' then oResponse := CreatePersistentObject.SetString('from', 'first'); end;\n"
        "procedure OnRESTRequestRaw(const iRequest: TRawRESTRequest; var oResponse: TRawRESTResponse);\n"
        "begin oResponse.ResponseNo := 201; oResponse.Data := 'first'; end;\n"));
    // Answers every JSON request and includes the parameter x in its reply. Its raw procedure
    // appends to the data it receives, which shows whether the first script's partial response was
    // passed along.
    const QString second = write(QStringLiteral("second.kvs"), QStringLiteral(
        "procedure OnRESTRequest(const iRequest: TRESTRequest; var oResponse: IPersistentStorage);\n"
        "begin oResponse := CreatePersistentObject.SetString('from', 'second ' + iRequest.Parameters.GetValue('x')); end;\n"
        "procedure OnRESTRequestRaw(const iRequest: TRawRESTRequest; var oResponse: TRawRESTResponse);\n"
        "begin oResponse.Data := oResponse.Data + ' second'; oResponse.ContentType := 'text/plain'; oResponse.Handled := true; end;\n"));
    // Would answer every JSON request. As it comes first in the list, any call to it would show up
    // as "off" in the checks below.
    const QString off = write(QStringLiteral("off.kvs"), QStringLiteral(
        "procedure OnRESTRequest(const iRequest: TRESTRequest; var oResponse: IPersistentStorage);\n"
        "begin oResponse := CreatePersistentString('off'); end;\n"));
    const TRef<INotificationScriptList> scripts = fModule->GetNotificationScripts();
    std::vector<TRef<TNotificationScript>> made;
    // The order of this list is the order in which the scripts are asked, so it is part of the
    // test.
    for (const QString& file : {off, first, second}) {
        const TRef<TNotificationScript> script = MakeInstanceObject<TNotificationScript>(&fInstance);
        script->SetFilename(file);
        scripts->Add(TRef<IInterface>(static_cast<INotificationScript*>(script.Get())).Get());
        // Switching a script on is what loads it; the asserts below rely on that for made[1] and
        // made[2], while made[0] stays off.
        if (file != off)
            script->SetActive(true);
        made.push_back(script);
    }
    ASSERT_TRUE(made[1]->IsLoaded()) << Messages().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(made[2]->IsLoaded()) << Messages().join(QLatin1Char('\n')).toStdString();
    const TRef<TScriptingRESTPlugin> plugin = MakeInstanceObject<TScriptingRESTPlugin>(&fInstance);

    TRESTRequest request;
    request.Method = QStringLiteral("GET");
    request.Document = QStringLiteral("/first");
    TRef<IPersistentStorage> response;
    plugin->HandleRequest(request, response);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->AsJSon(false, false).toStdString(), "{\"from\":\"first\"}");

    // The first script leaves the response empty for this document, so the second one answers, and
    // x = 7 gives "second 7".
    request.Document = QStringLiteral("/other");
    request.Parameters = {{QStringLiteral("x"), QStringLiteral("7")}};
    // Cleared before the next call, so that the answer left from the previous request can't pass
    // for a new one.
    response = nullptr;
    plugin->HandleRequest(request, response);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->AsJSon(false, false).toStdString(), "{\"from\":\"second 7\"}");

    // Nobody declares the unauthenticated form: the response stays empty.
    response = nullptr;
    plugin->HandleRequestUnauthenticated(request, response);
    EXPECT_FALSE(response);

    // A raw handler that does not set Handled lets the next one go on.
    TRawRESTRequest raw;
    raw.Method = QStringLiteral("GET");
    raw.Document = QStringLiteral("/raw");
    TRawRESTResponse rawResponse;
    plugin->HandleRequestRaw(raw, rawResponse);
    EXPECT_TRUE(rawResponse.Handled);
    // The number comes from the first script, as the second never touches it. The data shows both
    // at work: "first" from one and " second" appended by the other, which also set the content
    // type and Handled.
    EXPECT_EQ(rawResponse.ResponseNo, 201);
    EXPECT_EQ(rawResponse.Data, QByteArray("first second"));
    EXPECT_EQ(rawResponse.ContentType, QStringLiteral("text/plain"));
    // The scripts are switched off while the module is still running; TearDown finalizes it
    // afterwards.
    for (const TRef<TNotificationScript>& script : made)
        script->SetActive(false);
}

// A REST remote hands its requests to the background scripts: curl gets a
// script's JSON answer and a raw answer.
TEST_F(ScriptingModuleTest, CurlGetsTheAnswersOfABackgroundScript)
{
    StartModule();
    // Both procedures are the unauthenticated forms, because curl below sends no credentials.
    WriteFileBytes(Path(QStringLiteral("rest.kvs")), QByteArray(
        "procedure OnRESTRequestUnauthenticated(const iRequest: TRESTRequest; var oResponse: IPersistentStorage);\n"
        "begin if iRequest.Document = '/hello' then oResponse := CreatePersistentObject.SetString('hello', 'world'); end;\n"
        "procedure OnRESTRequestRawUnauthenticated(const iRequest: TRawRESTRequest; var oResponse: TRawRESTResponse);\n"
        "begin if iRequest.Document = '/raw' then begin oResponse.ResponseNo := 200; oResponse.ContentType := 'text/plain';\n"
        "  oResponse.Data := 'raw answer'; oResponse.Handled := true; end; end;\n"));
    const TRef<TNotificationScript> script = MakeInstanceObject<TNotificationScript>(&fInstance);
    script->SetFilename(Path(QStringLiteral("rest.kvs")));
    fModule->GetNotificationScripts()->Add(TRef<IInterface>(static_cast<INotificationScript*>(script.Get())).Get());
    script->SetActive(true);
    ASSERT_TRUE(script->IsLoaded()) << Messages().join(QLatin1Char('\n')).toStdString();

    const TRef<TRESTRemote> remote = MakeInstanceObject<TRESTRemote>(&fInstance);
    remote->SetField(QStringLiteral("ServerMode"), QStringLiteral("HTTP"));
    // Port 0 lets the system pick a free port, so test runs don't collide. ListeningPort tells
    // which one it became, and that is valid only once the remote is active.
    remote->SetField(QStringLiteral("Port"), 0);
    remote->SetField(QStringLiteral("SSLPort"), 0);
    remote->SetField(QStringLiteral("BindIP"), QStringLiteral("127.0.0.1"));
    remote->SetActive(true);
    ASSERT_TRUE(remote->GetActive()) << Messages().join(QLatin1Char('\n')).toStdString();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(remote->ListeningPort());
    const TProcessResult json = RunExternal(QStringLiteral("curl"), {QStringLiteral("-s"), base + QStringLiteral("/hello")});
    // Parsed instead of compared as text, so the spacing of the JSON doesn't matter. The raw
    // answer below must match exactly.
    EXPECT_EQ(QJsonDocument::fromJson(json.Output).object().value(QStringLiteral("hello")).toString(), QStringLiteral("world"))
        << json.Output.toStdString();
    const TProcessResult raw = RunExternal(QStringLiteral("curl"), {QStringLiteral("-s"), base + QStringLiteral("/raw")});
    EXPECT_EQ(raw.Output.toStdString(), "raw answer");
    // The remote goes first, so no request can arrive for a script that is being switched off.
    remote->SetActive(false);
    script->SetActive(false);
}

// A background script whose REST procedure loops takes none of the REST
// server's threads: logins and commands are answered meanwhile, script
// requests beyond the queue's room get 503 at once, the call the time limit
// ends is logged, and turning the remote off ends the running call instead
// of waiting for the queue.
TEST_F(ScriptingModuleTest, AScriptRequestThatLoopsHoldsUpNeitherTheServerNorItsStop)
{
    fInstance.SetRootFolder(fDir.path() + u'/');
    // Written before the module starts, and short enough for the loop to be ended within the
    // waiting time further down.
    fConfig->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("Options"), QStringLiteral("BackgroundScriptTimeLimit"),
                          1000);
    {
        // The block ends the use of the user database by this test before the module and the
        // remote start.
        const TRef<ISQLConnection> authDB =
            TSimpleAuthManager::CreateLocalAuthDB(Path(QStringLiteral("config/auth.db")));
        const TSimpleAuthManager scope(authDB, MakeRef<TRESTPermissions>(), QStringLiteral("RESTRemote"));
        // The user gets both rights because the client sends a command as well as requests that
        // end up in a script.
        AddRESTUser(*authDB, QStringLiteral("alice"), QStringLiteral("ExecuteCommand,Scripting"));
    }
    StartModule();
    const QString path = Path(QStringLiteral("loop.kvs"));
    WriteFileBytes(path, QByteArray(
        "procedure OnRESTRequest(const iRequest: TRESTRequest; var oResponse: IPersistentStorage);\n"
        "begin if iRequest.Document = '/loop' then while true do ; end;\n"));
    const TRef<TNotificationScript> script = MakeInstanceObject<TNotificationScript>(&fInstance);
    script->SetFilename(path);
    fModule->GetNotificationScripts()->Add(TRef<IInterface>(static_cast<INotificationScript*>(script.Get())).Get());
    script->SetActive(true);
    ASSERT_TRUE(script->IsLoaded()) << Messages().join(QLatin1Char('\n')).toStdString();
    const TRef<TRESTRemote> remote = MakeInstanceObject<TRESTRemote>(&fInstance);
    remote->SetField(QStringLiteral("ServerMode"), QStringLiteral("HTTP"));
    remote->SetField(QStringLiteral("Port"), 0);
    remote->SetField(QStringLiteral("SSLPort"), 0);
    remote->SetField(QStringLiteral("BindIP"), QStringLiteral("127.0.0.1"));
    remote->SetActive(true);
    ASSERT_TRUE(remote->GetActive()) << Messages().join(QLatin1Char('\n')).toStdString();

    // The client opens cMaxWaitingRequests + 4 looping requests: one runs, cMaxWaitingRequests
    // wait, and the 3 left over are refused. The arg call belongs to the literal alone and not to
    // the joined text, so it fills in the count and leaves cSocketClientScript untouched. The port
    // is passed as an argument of the script.
    const TProcessResult client = RunPython(cSocketClientScript + QStringLiteral(R"(
import json
def ask(data):
    s = connect()
    s.sendall(data)
    s.settimeout(5)
    reply = b''
    try:
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            reply += chunk
            head, _, body = reply.partition(b'\r\n\r\n')
            if b'\r\n\r\n' in reply and b'Content-Length: %d' % len(body) in head:
                break
    except socket.timeout:
        pass
    s.close()
    head, _, body = reply.partition(b'\r\n\r\n')
    return head.split(b'\r\n')[0].decode() or 'none', body
def form(path, text, bearer=None):
    auth = b'Authorization: Bearer ' + bearer.encode() + b'\r\n' if bearer else b''
    return (b'POST ' + path + b' HTTP/1.1\r\nHost: x\r\nConnection: close\r\n' + auth +
            b'Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n' % len(text) + text)
login = form(b'/auth/token', b'grant_type=password&username=alice&password=pw-alice')
token = json.loads(ask(login)[1])['access_token']
loops = []
for n in range(%1 + 4):
    s = connect()
    s.sendall(b'GET /loop HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer ' + token.encode() + b'\r\n\r\n')
    loops.append(s)
started = time.monotonic()
print('login', ask(login)[0])
print('execute', ask(form(b'/execute', b'command=HELLO', token)))
print('quick', time.monotonic() - started < 3)
import select
# The requests over the queue's room are refused as they arrive; on a busy
# machine that can take a while, so wait for three answers (or 10 s).
refused = 0
pending = list(loops)
deadline = time.monotonic() + 10
while refused < 3 and pending and time.monotonic() < deadline:
    answered, _, _ = select.select(pending, [], [], 0.2)
    for s in answered:
        pending.remove(s)
        refused += s.recv(4096).startswith(b'HTTP/1.1 503 Service Unavailable')
# None besides them is answered while the script loops.
answered, _, _ = select.select(pending, [], [], 0.3)
refused += sum(s.recv(4096).startswith(b'HTTP/1.1 503 Service Unavailable') for s in answered)
print('refused', refused)
)")
                                                .arg(TScriptingRESTPlugin::cMaxWaitingRequests),
                                            {QString::number(remote->ListeningPort())}, 30000);
    // The second line is Python's printed form of a tuple, so the body "ok" appears with its JSON
    // quotes inside a bytes literal. If a line differs, the client's error output is shown.
    EXPECT_EQ(QString::fromUtf8(client.Output).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"login HTTP/1.1 200 OK", "execute ('HTTP/1.1 200 OK', b'\"ok\"')", "quick True", "refused 3"}))
        << client.Errors.toStdString();
    const QString ended = QStringLiteral("Background script %1: OnRESTRequest ended (line 2, column").arg(path);
    // Counts the entries that have both the script's position and the time limit as the reason, so
    // a call ended for another cause, such as the remote stopping, isn't counted.
    const auto endedCount = [&] {
        return int(Messages().filter(ended).filter(QStringLiteral("Script time limit reached")).size());
    };
    QElapsedTimer waited;
    waited.start();
    // The client may be done before the entry is written, so the log is polled for up to 10
    // seconds.
    while (endedCount() == 0 && waited.elapsed() < 10000)
        QThread::msleep(10);
    // At least one, not exactly one: the waiting requests loop as well, and more of them may have
    // reached the limit by now.
    EXPECT_GE(endedCount(), 1) << Messages().join(QLatin1Char('\n')).toStdString();
    QElapsedTimer stopping;
    stopping.start();
    remote->SetActive(false);
    // Working through the queue would cost up to a whole time limit for each waiting request.
    // Stopping has to end the running call and drop the rest.
    EXPECT_LT(stopping.elapsed(), 3000);
    script->SetActive(false);
}

// A run-once script started by a command runs on a thread of its own: one
// that loops holds up no later command, and "STOPSCRIPTS" ends it.
TEST_F(ScriptingModuleTest, ALoopingRunScriptHoldsUpNoOtherAndStopScriptsEndsIt)
{
    StartModule();
    // Logs before it loops, so the first entry proves that the script is running when the next
    // command is sent.
    WriteFileBytes(Path(QStringLiteral("scripts/loop.kvs")), "begin SystemLog('looping'); while true do Sleep(10); end.");
    WriteFileBytes(Path(QStringLiteral("scripts/hello.kvs")), "begin SystemLog('hello'); end.");
    Command(QStringLiteral("RUNSCRIPT loop.kvs"));
    ASSERT_TRUE(WaitForMessages(1));
    Command(QStringLiteral("RUNSCRIPT hello.kvs"));
    ASSERT_TRUE(WaitForMessages(2));
    EXPECT_EQ(Messages(), (QStringList{QStringLiteral("looping"), QStringLiteral("hello")}));
    QElapsedTimer waited;
    waited.start();
    // The hello script may still be counted for a moment after its entry appears, so this waits
    // for the count to drop from 2 to 1.
    while (fModule->RunningScriptCount() != 1 && waited.elapsed() < 10000)
        QThread::msleep(5);
    EXPECT_EQ(fModule->RunningScriptCount(), 1);
    // The command must also be listed by the module; an index of 0 or more means that it was
    // found.
    EXPECT_GE(fModule->GetCommandList()->IndexOf(QStringLiteral("STOPSCRIPTS")), 0);
    Command(QStringLiteral("STOPSCRIPTS"));
    // The total of four is made up of the two greetings, the line that announces the stop and the
    // error that ends the looping script.
    ASSERT_TRUE(WaitForMessages(4)) << Messages().join(QLatin1Char('\n')).toStdString();
    const QStringList messages = Messages();
    EXPECT_EQ(messages[2], QStringLiteral("Stopping script %1").arg(Path(QStringLiteral("scripts/loop.kvs"))));
    EXPECT_TRUE(messages[3].startsWith(QStringLiteral("Error running script loop.kvs: Runtime error: (1,")))
        << messages[3].toStdString();
    EXPECT_TRUE(messages[3].endsWith(QStringLiteral("Script stopped"))) << messages[3].toStdString();
    waited.restart();
    // The error is logged before the script's thread is counted out, so the count is polled here
    // as well.
    while (fModule->RunningScriptCount() != 0 && waited.elapsed() < 10000)
        QThread::msleep(5);
    EXPECT_EQ(fModule->RunningScriptCount(), 0);
}

// Every run-once script has a time limit ("RunScriptTimeLimit"); one that
// runs past it is stopped with a log line, however it was started.
TEST_F(ScriptingModuleTest, ARunOnceScriptIsStoppedAtItsTimeLimitWithALogLine)
{
    // Set before the module starts. The value is in milliseconds, as the expected log line below
    // spells out.
    fConfig->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("Options"), QStringLiteral("RunScriptTimeLimit"), 300);
    StartModule();
    const QString path = Path(QStringLiteral("scripts/loop.kvs"));
    // The loop body is empty and never sleeps, so the limit has to take hold inside a busy script.
    WriteFileBytes(path, "begin while true do ; end.");
    const QString limit = QStringLiteral("Script %1 ran longer than its time limit of 300 ms and was stopped").arg(path);
    Command(QStringLiteral("RUNSCRIPT loop.kvs"));
    // A command gives two entries: first the line naming the limit, then the error that ended the
    // script.
    ASSERT_TRUE(WaitForMessages(2));
    EXPECT_EQ(Messages()[0], limit);
    EXPECT_TRUE(Messages()[1].endsWith(QStringLiteral("Script time limit reached"))) << Messages()[1].toStdString();
    // Called directly, the script raises its error to the caller and logs no error entry, but the
    // line about the limit is still written. That makes two such lines, one for each run.
    // RunScript takes the full path here.
    EXPECT_THROW(fModule->RunScript(path, {}, nullptr), EScriptRuntimeError);
    EXPECT_EQ(Messages().filter(limit).size(), 2);
}

TEST_F(ScriptingModuleTest, TheBudgetOfRunOnceScriptsComesFromTheSettings)
{
    struct TCase
    {
        const char* Name;
        // No value means that the key is absent from the configuration, which differs from a 0
        // that is written there.
        std::optional<int> TimeLimit, MemoryLimit;
        qint64 Milliseconds, Bytes;
    };
    // The memory setting counts in units of 2^20 bytes: 64 becomes 64 << 20 = 67108864, and the
    // default is 512 of them. A 0 switches a limit off, and negative values come out as 0 too.
    const TCase cases[] = {
        {"defaults", std::nullopt, std::nullopt, TScriptingModule::cDefaultRunScriptTimeLimit, 512LL << 20},
        {"set", 2000, 64, 2000, 64LL << 20},
        {"off", 0, 0, 0, 0},
        {"negative is off", -5, -1, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const auto& [key, value] : {std::pair{"RunScriptTimeLimit", c.TimeLimit}, std::pair{"ScriptMemoryLimit", c.MemoryLimit}}) {
            // The configuration lives on through all cases, so a key without a value is deleted;
            // otherwise a setting from an earlier case could remain.
            if (value)
                fConfig->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("Options"), QString::fromLatin1(key), *value);
            else
                fConfig->DeleteKey(QStringLiteral("Kestrova"), QStringLiteral("Options"), QString::fromLatin1(key));
        }
        // Asked anew for every case, so the budget must follow the settings as they stand at the
        // time of the call. No module needs to run for it.
        const TScriptBudget budget = InstanceScriptBudget(&fInstance, QStringLiteral("RunScriptTimeLimit"),
                                                          TScriptingModule::cDefaultRunScriptTimeLimit);
        EXPECT_EQ(budget.MaxMilliseconds, c.Milliseconds);
        EXPECT_EQ(budget.MaxLiveBytes, c.Bytes);
    }
}
