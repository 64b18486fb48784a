/*
 * Drives the settings pages that edit lists (remotes, action commands, standard actions,
 * databases) and checks what they leave behind. The tests put a controller or list on the
 * fixture's instance, open a page on it, change the list and then save, apply or test a
 * connection. Results are read back by another route than the page, such as ReadBack, an XML
 * parser or a fresh load. What a test registers with the instance must be there before the page is
 * built and is withdrawn when the test ends. The database tests also need a running PostgreSQL
 * server.
 */
#include "ConfigPagesTestSupport.h"

#include "Actions/ActionCommand.h"
#include "Actions/ActionCommandController.h"
#include "Actions/ExecuteCommandAction.h"
#include "Classes/Config/DatabaseList.h"
#include "DB/SQL/SQLConnectionString.h"
#include "DB/SQL/SQLDBConnection.h"
#include "DB/Support/TestLibraryDatabase.h"
#include "GUI/Config/Pages/ActionCommandsConfigPage.h"
#include "GUI/Config/Pages/DatabasesConfigPage.h"
#include "GUI/Config/Pages/RemotesConfigPage.h"
#include "GUI/Config/Pages/StandardActionsConfigPage.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/Network/TCPClientRemote.h"

#include <QComboBox>
#include <QFileInfo>

namespace {

class ListPagesTest : public ConfigPagesTest
{
protected:
    // Callers pass Get() of the returned temporary straight to Add. The temporary reference lasts
    // until the end of that statement, so the action is alive while Add runs.
    TRef<IAction> CommandAction(const QString& iCommand)
    {
        const TRef<TExecuteCommandAction> action = MakeInstanceObject<TExecuteCommandAction>(&Instance());
        action->SetCommand(iCommand);
        return action;
    }
    // The query result is dereferenced unchecked, so the index must be in range and the item must
    // be an execute-command action. The callers assert GetCount() first for that reason.
    static QString Command(IActionList* iList, int iIndex)
    {
        return Query<IExecuteCommandAction>(iList->GetListItem(iIndex))->GetCommand();
    }
};

TEST_F(ListPagesTest, TheSavedRemoteSectionHoldsTheRemoteThatWasAdded)
{
    const TRef<TRemoteController> controller = MakeInstanceObject<TRemoteController>(&Instance());
    Instance().SetRemoteController(controller.Get());
    ProvideClass(fFactory.get(), ClassOf<TTCPClientRemote>(), 0);
    {
        // The inner scope destroys the page before the section is read back and before the
        // controller is withdrawn from the instance.
        TRemotesConfigPageForm page(nullptr, &Instance());
        // Pointer equality matters here: the page edits the controller's list in place, not a
        // copy, so a remote added through the controller is one the page can save.
        ASSERT_EQ(page.List(), static_cast<IConfigObjectList*>(controller.Get())) << "the controller's own list";
        ASSERT_FALSE(page.AddableClasses().isEmpty());
        const TRef<TTCPClientRemote> remote = MakeInstanceObject<TTCPClientRemote>(&Instance());
        remote->SetHost(QStringLiteral("studio-desk.local"));
        remote->SetPort(4321);
        // The remote goes in through the controller and not through the page, hence the Refresh
        // before saving.
        controller->Add(static_cast<IRemote*>(remote.Get()));
        page.Refresh();
        page.SaveConfig();
    }
    // Sections are numbered from 0, so the only remote is in Remote0. The port was set as the
    // number 4321 and comes back as text.
    EXPECT_EQ(ReadBack(QStringLiteral("remote"), QStringLiteral("Remote0"),
                       {QStringLiteral("Type"), QStringLiteral("Host"), QStringLiteral("Port")}),
              (QStringList{QStringLiteral("TCPClient"), QStringLiteral("studio-desk.local"), QStringLiteral("4321")}));
    // One remote fills index 0 only; ReadBack answers "<missing>" for a value that is not there,
    // so no second section was written.
    EXPECT_EQ(ReadBack(QStringLiteral("remote"), QStringLiteral("Remote1"), QStringLiteral("Type")),
              QStringLiteral("<missing>"));
    Instance().SetRemoteController(nullptr);
}

TEST_F(ListPagesTest, ApplyWritesTheActionCommandsWhereTheInstanceReadsThem)
{
    const TRef<TAtionCommandController> controller = MakeInstanceObject<TAtionCommandController>(&Instance());
    Instance().SetActionCommandController(controller.Get());
    {
        TActionCommandsConfigPageForm page(nullptr, &Instance());
        ASSERT_EQ(page.List(), static_cast<IConfigObjectList*>(controller->GetCommands().Get()));
        const TRef<TActionCommand> command = MakeInstanceObject<TActionCommand>(&Instance());
        command->SetCommand(QStringLiteral("JINGLE NOW"));
        // The command carries an action of its own, so the checks on the file cover both levels:
        // the command's text and the text of the action nested in it.
        command->GetActions()->Add(CommandAction(QStringLiteral("PLAYER 1 START")).Get());
        controller->GetCommands()->Add(static_cast<IActionCommand*>(command.Get()));
        page.ApplyConfig();
    }
    const QString file = ConfigFolder() + QStringLiteral("ActionCommands.json");
    // The file is an XML document despite its name, as the instance has
    // always read it; another program's XML parser finds what was added.
    const TProcessResult result = RunPython(
        QStringLiteral("import sys, xml.etree.ElementTree as ET\n"
                       "root = ET.parse(sys.argv[1]).getroot()\n"
                       "print('\\n'.join(t.strip() for e in root.iter() for t in [e.text or ''] + list(e.attrib.values()) if t.strip()))\n"),
        {file}, 60000);
    // ET.parse raises on malformed XML and the script then exits with a nonzero code, so this also
    // proves the file well-formed. The script prints element texts and attribute values alike, so
    // the checks do not depend on which of the two holds a value.
    ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
    EXPECT_TRUE(result.Output.contains("JINGLE NOW")) << result.Output.toStdString();
    EXPECT_TRUE(result.Output.contains("PLAYER 1 START")) << result.Output.toStdString();
    // Read back as the instance does at start-up.
    const TRef<TAtionCommandController> reread = MakeInstanceObject<TAtionCommandController>(&Instance());
    // This controller was never given the command, so a count of 1 can only come from the file.
    reread->GetCommands()->LoadFromFile(file);
    ASSERT_EQ(reread->GetCommands()->GetCount(), 1);
    EXPECT_EQ(reread->GetCommands()->GetItem(0)->GetCommand(), QStringLiteral("JINGLE NOW"));
    Instance().SetActionCommandController(nullptr);
}

TEST_F(ListPagesTest, StandardListsKeepTheirEditsAcrossSwitchingAndApplyWritesTheTenFiles)
{
    TStandardActionsConfigPageForm page(nullptr, &Instance());
    // The position in the combo box equals the enum value, which is why int(salOnAir) can serve as
    // an index below.
    ASSERT_EQ(page.ActionListBox()->count(), 10);
    EXPECT_EQ(page.ActionListBox()->itemText(0), QStringLiteral("Action Menu"));
    EXPECT_EQ(page.ActionListBox()->itemText(9), QStringLiteral("When non-player PFL output is stopped"));
    EXPECT_EQ(page.ActionList(), page.List(salMenu));
    page.ActionList()->Add(CommandAction(QStringLiteral("MENU ONE")).Get());
    page.ActionListBox()->setCurrentIndex(int(salOnAir));
    EXPECT_EQ(page.ActionList(), page.List(salOnAir));
    page.ActionList()->Add(CommandAction(QStringLiteral("LIGHT ON")).Get());
    page.ActionListBox()->setCurrentIndex(int(salMenu));
    // One entry, not two and not none: the edit made to the other list neither ended up here nor
    // pushed this one out.
    ASSERT_EQ(page.ActionList()->GetCount(), 1);
    EXPECT_EQ(Command(page.ActionList(), 0), QStringLiteral("MENU ONE"));
    EXPECT_EQ(page.Tree()->topLevelItemCount(), 1);
    page.ActionListBox()->setCurrentIndex(int(salOnAir));
    ASSERT_EQ(page.ActionList()->GetCount(), 1);
    EXPECT_EQ(Command(page.ActionList(), 0), QStringLiteral("LIGHT ON"));
    EXPECT_FALSE(QFileInfo::exists(GetStandardActionListFileName(&Instance(), salOnAir))) << "only Apply writes";

    page.ApplyConfig();
    // Two lists were edited, yet all ten files must exist, so the eight untouched lists are
    // written as well.
    for (int kind = 0; kind < 10; ++kind)
        EXPECT_TRUE(QFileInfo::exists(GetStandardActionListFileName(&Instance(), TStandardActionList(kind))))
            << TEnum<TStandardActionList>::ToKey(TStandardActionList(kind)).toStdString();
    const TRef<IActionList> onAir = LoadStandardActionList(&Instance(), salOnAir);
    ASSERT_EQ(onAir->GetCount(), 1);
    EXPECT_EQ(Command(onAir.Get(), 0), QStringLiteral("LIGHT ON"));
    // The loop above takes its names from GetStandardActionListFileName and would not notice a
    // changed name, so one file name is spelled out.
    EXPECT_TRUE(QFileInfo::exists(ConfigFolder() + QStringLiteral("ExtPFLOffActions.kva")));
}

TEST_F(ListPagesTest, AnUnreadableStandardListKeepsItsFileUntilItIsEdited)
{
    const QString shutdownFile = GetStandardActionListFileName(&Instance(), salShutdown);
    // The second tag is never closed, so this cannot be parsed as XML.
    const QByteArray broken("<actions><this is not a list");
    WriteFileBytes(shutdownFile, broken);
    // Counted before the page is built, because the lists are loaded, and the failure logged,
    // during construction.
    const qsizetype logged = Instance().SystemLog().Entries().size();
    {
        TStandardActionsConfigPageForm page(nullptr, &Instance());
        EXPECT_TRUE(page.LoadFailed(salShutdown));
        EXPECT_EQ(page.List(salShutdown)->GetCount(), 0);
        EXPECT_GT(Instance().SystemLog().Entries().size(), logged) << "the failure is logged";
        // The shutdown list is empty in memory and unedited. Apply must pass over it, or the
        // user's damaged but perhaps repairable file would be lost, while the other lists, such as
        // the startup one, are still written.
        page.ApplyConfig();
        EXPECT_EQ(ReadFileBytes(shutdownFile, 1 << 20), broken) << "not replaced by an empty list";
        EXPECT_TRUE(QFileInfo::exists(GetStandardActionListFileName(&Instance(), salStartup)));

        page.ActionListBox()->setCurrentIndex(int(salShutdown));
        // This edit ends the protection: the next Apply replaces the broken bytes with a list of
        // one action.
        page.ActionList()->Add(CommandAction(QStringLiteral("GOODBYE")).Get());
        page.ApplyConfig();
    }
    const TRef<IActionList> shutdown = LoadStandardActionList(&Instance(), salShutdown);
    ASSERT_EQ(shutdown->GetCount(), 1) << "an edited list is written";
    EXPECT_EQ(Command(shutdown.Get(), 0), QStringLiteral("GOODBYE"));
}

// The databases page against a library on the test PostgreSQL server.
class DatabasesPageTest : public ListPagesTest
{
protected:
    // The library comes first, since AddConnection takes its connection data from it. The list is
    // registered here so that it is in place before OpenPage builds a page.
    void SetUp() override
    {
        ListPagesTest::SetUp();
        fLibrary = std::make_unique<TTestLibraryDatabase>(sePostgreSQL);
        // The library receives only the hash, while AddConnection gives the connection the plain
        // cPassword that matches it.
        fLibrary->SetConfigValue(DB_ADMIN_PASSWORD_CONFIGKEY, TDBSimpleAuthManager::HashAdminPassword(cPassword));
        fDatabases = MakeInstanceObject<TDatabaseList>(&Instance(), false);
        Instance().SetDatabases(fDatabases.Get());
    }
    // Undoes SetUp in reverse: the databases are switched off and released before the library they
    // connect to is destroyed.
    void TearDown() override
    {
        Instance().SetDatabases(nullptr);
        // GoogleTest runs TearDown even when SetUp failed, so the list may not exist yet.
        if (fDatabases)
            fDatabases->SetActive(false);
        fDatabases = nullptr;
        fLibrary.reset();
        ListPagesTest::TearDown();
    }

    // An empty iServerPassword means the library's real one. Any other value replaces the server
    // password alone; the admin password and database id stay right, so a wrong one fails at the
    // server's login.
    TRef<TNetworkSQLDBConnection> AddConnection(const QString& iServerPassword)
    {
        const TSQLConnectionSettings settings = ParseSQLConnectionString(fLibrary->ConnectionString());
        const TRef<TNetworkSQLDBConnection> connection = MakeInstanceObject<TNetworkSQLDBConnection>(&Instance());
        connection->SetServerType(fLibrary->ServerType());
        connection->SetHost(settings.Server);
        connection->SetPort(QString::number(settings.Port));
        connection->SetDatabase(settings.Database);
        connection->SetUser(settings.UserName);
        connection->SetPassword(iServerPassword.isEmpty() ? settings.Password : iServerPassword);
        connection->SetAuthPassword(cPassword);
        connection->SetDatabaseID(fLibrary->ConfigValue(QStringLiteral("dbid")));
        fDatabases->Add(static_cast<IDatabase*>(connection.Get()));
        return connection;
    }
    // The message hooks are replaced by recorders, so no dialog waits for a click. They capture
    // the fixture, so the page must not outlive it. Row 0 is selected because the test button
    // works on the focused database.
    std::unique_ptr<TDatabasesConfigPageForm> OpenPage()
    {
        auto page = std::make_unique<TDatabasesConfigPageForm>(nullptr, &Instance());
        page->ShowInformation = [this](const QString& iText) { fShown.append(iText); };
        page->ShowError = [this](const QString& iText) { fErrors.append(iText); };
        page->SetCurrentIndex(0);
        return page;
    }

    static inline const QString cPassword = QStringLiteral("library-admin");
    std::unique_ptr<TTestLibraryDatabase> fLibrary;
    TRef<TDatabaseList> fDatabases;
    QStringList fShown;
    QStringList fErrors;
};

TEST_F(DatabasesPageTest, TestConnectsReportsAndLeavesAnInactiveDatabaseOff)
{
    const TRef<TNetworkSQLDBConnection> connection = AddConnection({});
    const auto page = OpenPage();
    ASSERT_TRUE(page->TestButton()->isEnabled());
    page->TestButton()->click();
    EXPECT_EQ(fShown, QStringList{QStringLiteral("Database connection OK!")});
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join(u'\n').toStdString();
    EXPECT_FALSE(connection->GetActive()) << "switched off again";
    EXPECT_EQ(connection->GetState(), dsDisconnected);
}

TEST_F(DatabasesPageTest, AWrongPasswordShowsTheServersErrorWithoutTheSecretAndKeepsTheState)
{
    const QString wrong = QStringLiteral("not-the-Pa55word");
    const TRef<TNetworkSQLDBConnection> connection = AddConnection(wrong);
    const auto page = OpenPage();
    EXPECT_FALSE(page->TestSelected());
    EXPECT_TRUE(fShown.isEmpty());
    ASSERT_EQ(fErrors.size(), 1);
    // This wording is PostgreSQL's own, which shows that the server's reason reaches the user; it
    // relies on a server that answers in English.
    EXPECT_TRUE(fErrors.first().contains(QStringLiteral("password authentication failed")))
        << fErrors.first().toStdString();
    EXPECT_FALSE(fErrors.first().contains(wrong));
    EXPECT_FALSE(connection->GetActive());
    // The password must stay out of the system log as well as out of the message shown.
    for (const TFakeLogEntry& entry : Instance().SystemLog().Entries())
        EXPECT_FALSE(entry.Message.contains(wrong)) << entry.Message.toStdString();
}

TEST_F(DatabasesPageTest, ADatabaseThatWasOnStaysOnAfterTheTestAndTheListIsSaved)
{
    const TRef<TNetworkSQLDBConnection> connection = AddConnection({});
    // Connected before the page opens, so the connection test meets a database already in use and
    // has to leave it connected.
    connection->SetActiveSync();
    ASSERT_EQ(connection->GetState(), dsConnected);
    const auto page = OpenPage();
    EXPECT_TRUE(page->TestSelected());
    EXPECT_TRUE(connection->GetActive());
    EXPECT_EQ(connection->GetState(), dsConnected) << "the running playout keeps its library";
    page->SaveConfig();
    const QStringList saved = ReadBack(QStringLiteral("database"), QStringLiteral("Database0"),
                                       {QStringLiteral("Type"), QStringLiteral("Database")});
    // The values come in the order of the keys asked for, Type then Database; the size check
    // guards the two at() calls.
    ASSERT_EQ(saved.size(), 2);
    EXPECT_FALSE(saved.at(0).isEmpty());
    EXPECT_EQ(saved.at(1), ParseSQLConnectionString(fLibrary->ConnectionString()).Database);
}

TEST_F(DatabasesPageTest, TestIsOffWithoutAFocusedDatabase)
{
    // No connection was added, so selecting row 0 in OpenPage finds nothing. TestSelected must
    // then return false without showing either kind of message.
    const auto page = OpenPage();
    EXPECT_FALSE(page->TestButton()->isEnabled());
    EXPECT_FALSE(page->TestSelected());
    EXPECT_TRUE(fShown.isEmpty());
    EXPECT_TRUE(fErrors.isEmpty());
}

} // namespace
