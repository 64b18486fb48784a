// The local file and SQL server settings dialogs offscreen: every action
// on the edited values (before anything is saved), the file chosen or
// created, the connection test, the login, the database ID, stations,
// tokens, storage redirection and the save check.

#include "DB/GUI/Forms/LocalSQLDBConnectionConfigForm.h"
#include "DB/GUI/Forms/NetworkSQLDBConnectionConfigForm.h"
#include "GUI/BaseConfigForm.h"

#include "DB/GUI/ConfigPages/DBConnectionPagesTestSupport.h"
#include "DB/DBSchemaVersion.h"
#include "DB/GUI/Forms/DBFormsModule.h"
#include "DB/SQL/SQLConnectionString.h"
#include "DB/SQL/SQLDBConnection.h"
#include "Foundation/StringsAdapter.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The one error expected from each action that needs a file while the file field is empty.
const QString cNoFile = QStringLiteral("Please select a database file first.");

// The local page on an SQLite library that the test host sets up. The form and the library share
// one program, and the form is loaded from the library's own connection, so what it retrieves can
// be compared with the library's known values.
class LocalPageTest : public ::testing::Test
{
protected:
    LocalPageTest()
        : fServed(fProgram, seSQLite)
        , fForm(nullptr, nullptr, fProgram.Instance())
    {
        fAnswers.Attach(fForm);
        // Stands in for the check of the file's location. The flag is read at each call, so a test
        // can switch it on after the form was built.
        fForm.IsOnNetworkShare = [this](const QString&) { return fOnShare; };
    }

    // The cast to a reference throws if the library has another kind of connection; it holds
    // because the fixture asks for SQLite.
    TLocalSQLDBConnection& Connection() { return dynamic_cast<TLocalSQLDBConnection&>(fServed.Connection()); }

    // The program comes first because both the library and the form are built on it, and it has to
    // be destroyed after them.
    TTestProgram fProgram;
    TServedLibrary fServed;
    TLocalSQLDBConnectionConfigForm fForm;
    TPageAnswers fAnswers;
    bool fOnShare = false;
};

TEST_F(LocalPageTest, WithoutAFileOKIsOffAndEveryActionAsksForOne)
{
    // The name is emptied before Load, which fills the fields from the connection.
    Connection().SetFilename(QString());
    fForm.Load(&Connection());
    ASSERT_NE(fForm.DialogOKButton(), nullptr);
    EXPECT_FALSE(fForm.DialogOKButton()->isEnabled());
    // Each action is called directly, without its button, so the check for a file has to be in the
    // action itself. The name only labels a failure.
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"Check now", [&] { fForm.CheckSchema(); }},
        {"Upgrade", [&] { fForm.UpgradeSchema(); }},
        {"Check Indices", [&] { fForm.CheckIndices(); }},
        {"Set up FTS Tables", [&] { fForm.SetupFullText(); }},
        {"Delete old playlists", [&] { fForm.DeleteOldPlaylists(); }},
        {"Clean up playback history", [&] { fForm.CleanUpHistory(); }},
        {"Delete playlist item icons", [&] { fForm.DeletePlaylistItemIcons(); }},
        {"Change Administrator Password", [&] { fForm.ChangeAdminPassword(); }},
        {"VACUUM", [&] { fForm.CompactDatabase(); }},
        {"Test Login", [&] { fForm.TestLogin(); }},
        {"Database ID", [&] { fForm.RefreshDatabaseID(); }},
        {"Select station", [&] { fForm.SelectStation(); }},
        {"Retrieve storage names", [&] { fForm.RetrieveStorages(); }},
        {"Sign In", [&] { fForm.SignIn(); }},
    };
    for (const auto& [name, action] : actions) {
        SCOPED_TRACE(name);
        // Cleared for each action, so the comparison shows exactly one error per call.
        fAnswers.Errors.clear();
        action();
        EXPECT_EQ(fAnswers.Errors, QStringList{cNoFile});
        // The questions are not cleared in between: the list stays empty only if the file is
        // checked before any confirmation is asked.
        EXPECT_TRUE(fAnswers.Questions.isEmpty());
    }
    // Changing the text alone switches OK back on, without another Load.
    fForm.FilenameEdit()->setText(QStringLiteral("/some/file.kvdb"));
    EXPECT_TRUE(fForm.DialogOKButton()->isEnabled());
}

TEST_F(LocalPageTest, CreatingANewDatabaseOverAFileSetsUpALibraryWithANewID)
{
    fForm.Load(&Connection());
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("new.kvdb"));
    // SQLite keeps its write-ahead log beside the database under the same name with "-wal" added.
    // Both files are filled with text here, so creation only succeeds if neither leftover gets in
    // the way of the new database.
    for (const char* name : {"new.kvdb", "new.kvdb-wal"}) {
        QFile old(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("not a database");
    }
    fAnswers.PickedFile = file;
    fOnShare = true;
    fForm.CreateNewDatabase();
    EXPECT_TRUE(fAnswers.Errors.isEmpty()) << fAnswers.Errors.join(u'\n').toStdString();
    EXPECT_EQ(fForm.FilenameEdit()->text(), file);
    // Checked before first() is called, which needs a list that is not empty. The share warning
    // has to come ahead of the message about the finished setup.
    ASSERT_FALSE(fAnswers.Messages.isEmpty());
    EXPECT_TRUE(fAnswers.Messages.first().startsWith(QStringLiteral("The database file appears to be located on a network share.")));
    EXPECT_TRUE(fAnswers.Messages.contains(QStringLiteral("Setup completed successfully.")));
    // A connection of the test's own reads the file, so the schema version and the ID are checked
    // as stored and not as the form shows them.
    const TRef<ISQLConnection> created = TLocalSQLDBConnection::CreateConnection(file, QStringLiteral("FULL"), QString());
    EXPECT_EQ(GetSchemaVersion(*created), DBSchemaVersion);
    const TRef<ISQLResultSet> id =
        created->PrepareStatement(QStringLiteral("SELECT value FROM config WHERE name='dbid'"))->ExecuteQueryPrepared();
    // The result set has to be moved to its first row before a value is read; columns count from
    // 1.
    ASSERT_TRUE(id->First());
    EXPECT_EQ(fForm.DatabaseIDEdit()->text(), id->GetString(1));
    // The form was loaded from the served library, so an ID left over from it would show up here.
    EXPECT_NE(id->GetString(1), fServed.DatabaseID());
}

TEST_F(LocalPageTest, OpeningAFileThatIsNoLibraryKeepsTheFields)
{
    fForm.Load(&Connection());
    QTemporaryDir folder;
    const QString text = folder.filePath(QStringLiteral("text.kvdb"));
    {
        // The inner block ends the file's life, which closes it and writes out its 4096 bytes
        // before the form opens it.
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    // Not an empty file but a valid database with a config table that has no rows. Opening it
    // therefore works and the failure comes later, when the ID is looked up.
    const QString empty = folder.filePath(QStringLiteral("empty.kvdb"));
    TLocalSQLDBConnection::CreateConnection(empty, QStringLiteral("FULL"), QString())
        ->PrepareStatement(QStringLiteral("CREATE TABLE config (name VARCHAR PRIMARY KEY, value VARCHAR)"))
        ->ExecuteUpdatePrepared();
    // Noted before the failed attempts, to compare with afterwards; the name also serves for the
    // successful opening at the end.
    const QString filename = fForm.FilenameEdit()->text();
    const QString id = fForm.DatabaseIDEdit()->text();
    for (const QString& file : {text, empty}) {
        SCOPED_TRACE(file.toStdString());
        fAnswers.Errors.clear();
        fAnswers.PickedFile = file;
        fForm.OpenExistingDatabase();
        ASSERT_EQ(fAnswers.Errors.size(), 1);
        // Only this case has an exact text to compare; for the file of plain text one error of any
        // wording is enough.
        if (file == empty) {
            EXPECT_EQ(fAnswers.Errors.first(), QStringLiteral("Database ID not found in config table."));
        }
        EXPECT_EQ(fForm.FilenameEdit()->text(), filename);
        EXPECT_EQ(fForm.DatabaseIDEdit()->text(), id);
    }

    // The library itself: its ID and name, and the share warning when it lies on one.
    fForm.FilenameEdit()->clear();
    fForm.DatabaseIDEdit()->clear();
    fAnswers.Errors.clear();
    fAnswers.PickedFile = filename;
    fOnShare = true;
    fForm.OpenExistingDatabase();
    EXPECT_TRUE(fAnswers.Errors.isEmpty()) << fAnswers.Errors.join(u'\n').toStdString();
    EXPECT_EQ(fForm.FilenameEdit()->text(), filename);
    EXPECT_EQ(fForm.DatabaseIDEdit()->text(), fServed.DatabaseID());
    EXPECT_TRUE(fForm.DialogOKButton()->isEnabled());
    // Messages was not cleared in this test, so a count of one also shows that the two failed
    // openings reported no success or warning.
    ASSERT_EQ(fAnswers.Messages.size(), 1);
    EXPECT_TRUE(fAnswers.Messages.first().contains(QStringLiteral("network share")));
}

TEST_F(LocalPageTest, LoginIDStationsAndTokenComeFromTheEditedFile)
{
    fForm.Load(&Connection());
    fForm.TestLogin();
    EXPECT_EQ(fAnswers.Messages, QStringList{QStringLiteral("Database login OK.")});
    // Without emptying the field, the ID filled in by Load would already satisfy the comparison.
    fForm.DatabaseIDEdit()->clear();
    fForm.RefreshDatabaseID();
    EXPECT_EQ(fForm.DatabaseIDEdit()->text(), fServed.DatabaseID());

    // A library without stations offers "Default" and then lists it.
    fServed.Library().Execute(QStringLiteral("DELETE FROM stations"));
    fForm.StationEdit()->setText(QStringLiteral("1"));
    fForm.SelectStation();
    EXPECT_TRUE(fAnswers.Errors.isEmpty()) << fAnswers.Errors.join(u'\n').toStdString();
    EXPECT_EQ(fAnswers.Questions,
              QStringList{QStringLiteral("There are currently no stations defined. Do you want to create one?")});
    ASSERT_EQ(fAnswers.StationLines.size(), 1);
    EXPECT_TRUE(fAnswers.StationLines.first().endsWith(QStringLiteral("=Default")));
    // The number of the new station is not assumed: if it were 2, the field would hold "2" and the
    // line would be "2=Default".
    EXPECT_EQ(fForm.StationEdit()->text() + QStringLiteral("=Default"), fAnswers.StationLines.first());

    // "Sign In..." puts a token into the token field.
    fAnswers.SignInUser = TServedLibrary::cManager.Name;
    fAnswers.SignInPassword = TServedLibrary::cManager.Password;
    // Set first, so that the token method found below was switched on by the sign-in itself.
    fForm.CredentialsRadio()->setChecked(true);
    fForm.SignIn();
    EXPECT_TRUE(fAnswers.Errors.isEmpty()) << fAnswers.Errors.join(u'\n').toStdString();
    EXPECT_FALSE(fForm.AuthTokenEdit()->text().isEmpty());
    EXPECT_TRUE(fForm.TokenRadio()->isChecked());
    EXPECT_EQ(fForm.AuthTokenEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(fForm.AuthPasswordEdit()->echoMode(), QLineEdit::Password);
    // The token logs in.
    fAnswers.Messages.clear();
    fForm.TestLogin();
    EXPECT_EQ(fAnswers.Messages, QStringList{QStringLiteral("Database login OK.")});
}

TEST_F(LocalPageTest, StorageRedirectionBeforeAndAfterRetrieval)
{
    // An entry maps a storage number to a path. The library has storage 1, "Music", but no storage
    // 9, so the second entry belongs to nothing that can be retrieved.
    const TRef<IStrings> overrides = MakeRef<TStringsAdapter>();
    overrides->Add(QStringLiteral("1=/mirror/music"));
    overrides->Add(QStringLiteral("9=/mirror/other"));
    Connection().SetOverrideLocations(overrides.Get());
    fForm.Load(&Connection());
    QTreeWidget* list = fForm.StorageList();
    // Before a retrieval the names are unknown, so the rows come from the entries and show their
    // numbers.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("1"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("/mirror/music"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("9"));

    fForm.RetrieveStorages();
    EXPECT_TRUE(fAnswers.Errors.isEmpty()) << fAnswers.Errors.join(u'\n').toStdString();
    // Added between two retrievals: the second one must read the storages again and replace the
    // rows, not append to them. The result is two rows, "Music" and "Jingles", and the entry for 9
    // has no row any more.
    fServed.Library().Execute(QStringLiteral("INSERT INTO storages (idx, name) VALUES (2, 'Jingles')"));
    fForm.RetrieveStorages();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Music"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("/mirror/music"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("Jingles"));
    EXPECT_EQ(list->topLevelItem(1)->text(1), QString());

    // Clearing "Redirect to:" removes the entry.
    fAnswers.StorageEditor = [](TDBDBStorageOverrideEditForm& ioEditor) {
        EXPECT_EQ(ioEditor.NameEdit()->text(), QStringLiteral("Music"));
        EXPECT_EQ(ioEditor.OverrideEdit()->text(), QStringLiteral("/mirror/music"));
        EXPECT_EQ(ioEditor.PickerStart(1), QStringLiteral("/mirror/music"));
        ioEditor.OverrideEdit()->clear();
        ioEditor.BackupEdit()->setText(QStringLiteral("/backup"));
        return int(QDialog::Accepted);
    };
    fForm.EditStorage(0);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QString());
    fForm.Save(&Connection());
    // Storage 9 was not in the list when saving, yet its entry has to survive; only the cleared
    // entry for 1 is gone. The text is trimmed so that a trailing line break does not matter.
    EXPECT_EQ(Connection().GetOverrideLocations()->GetText().trimmed(), QStringLiteral("9=/mirror/other"));
    // Backup paths are stored under the storage number, "1", even though the row shows the name.
    EXPECT_EQ(Connection().GetBackupLocations()->GetValue(QStringLiteral("1")), QStringLiteral("/backup"));

    // A failed retrieval falls back to the entries.
    fForm.FilenameEdit()->clear();
    fForm.RetrieveStorages();
    EXPECT_EQ(fAnswers.Errors, QStringList{cNoFile});
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("9"));
}

TEST_F(LocalPageTest, AConnectedConnectionKeepsItsStation)
{
    fForm.Load(&Connection());
    EXPECT_TRUE(fForm.StationEdit()->isEnabled());
    // The first form was loaded while the connection was closed and had its station field enabled.
    // A second form, loaded after connecting, shows the locked state.
    Connection().ConnectSync(amCredentials, QString(), QString());
    TLocalSQLDBConnectionConfigForm connected(nullptr, nullptr, fProgram.Instance());
    connected.Load(&Connection());
    EXPECT_FALSE(connected.StationEdit()->isEnabled());
    EXPECT_FALSE(connected.SelectStationButton()->isEnabled());
    // Closes the connection opened above before the fixture takes the library down.
    Connection().SetActive(false);
}

TEST_F(LocalPageTest, TheSaveCheckAsksForAMissingDatabaseID)
{
    // Closed tells whether accept() ends the dialog, Retrieved whether the ID is fetched on the
    // way. A cancel must leave both the dialog and the connection as they were.
    struct
    {
        const char* Name;
        TModalResult Answer;
        bool Closed;
        bool Retrieved;
    } const cases[] = {
        {"Yes retrieves and closes", mrYes, true, true},
        {"No closes without an ID", mrNo, true, false},
        {"Cancel stays", mrCancel, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A form and answers of its own for each case, so that one question is expected every time
        // and no result carries over.
        TLocalSQLDBConnectionConfigForm form(nullptr, nullptr, fProgram.Instance());
        TPageAnswers answers;
        answers.Attach(form);
        answers.SaveAnswer = c.Answer;
        // A recognisable old value makes the three outcomes distinct: overwritten by the real ID,
        // overwritten by nothing, or left alone.
        Connection().SetDatabaseID(QStringLiteral("before"));
        form.Load(&Connection());
        form.DatabaseIDEdit()->clear();
        // Neither Accepted nor Rejected, so a dialog that stays open keeps -1 and does not pass
        // for a closed one.
        form.setResult(-1);
        form.accept();
        EXPECT_EQ(answers.Questions,
                  QStringList{QStringLiteral("Database ID has not yet been retrieved. Do you want to retrieve it now?")});
        EXPECT_EQ(form.result() == QDialog::Accepted, c.Closed);
        // For "No", Closed is true and Retrieved false, so an empty ID is stored over "before".
        // For "Cancel" nothing is saved and "before" remains.
        const QString stored = c.Closed ? (c.Retrieved ? fServed.DatabaseID() : QString()) : QStringLiteral("before");
        EXPECT_EQ(Connection().GetDatabaseID(), stored);
    }
}

// The SQL server page on both server engines.
class NetworkPageTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    // The page's server fields from a connection string.
    void Fill(TNetworkSQLDBConnectionConfigForm& ioForm, const QString& iConnectionString, TDBSQLServerType iType)
    {
        const TSQLConnectionSettings settings = ParseSQLConnectionString(iConnectionString);
        // The type is used directly as the index, so the entries of the box have to be in the
        // order of the TDBSQLServerType values.
        ioForm.ServerTypeBox()->setCurrentIndex(iType);
        ioForm.HostEdit()->setText(settings.Server);
        ioForm.PortEdit()->setText(QString::number(settings.Port));
        ioForm.DatabaseEdit()->setText(settings.Database);
        ioForm.UserEdit()->setText(settings.UserName);
        ioForm.PasswordEdit()->setText(settings.Password);
    }

    TTestProgram fProgram;
};

TEST_P(NetworkPageTest, TheConnectionTestTellsWhatTheDatabaseLacks)
{
    // A new database without tables. The test takes it step by step through the states the
    // connection test can report: no config table, set up, and a schema version that does not
    // match.
    TTestDatabase empty(GetParam().Engine);
    const TDBSQLServerType type = DBSQLServerTypeOfEngine(GetParam().Engine);
    const TRef<TNetworkSQLDBConnection> connection = MakeInstanceObject<TNetworkSQLDBConnection>(fProgram.Instance());
    TNetworkSQLDBConnectionConfigForm form(nullptr, nullptr, fProgram.Instance());
    TPageAnswers answers;
    answers.Attach(form);
    form.Load(connection.Get());
    // Filled after Load, which would otherwise overwrite the fields with those of the blank
    // connection.
    Fill(form, empty.ConnectionString(), type);

    form.TestSQLConnection();
    ASSERT_EQ(answers.Messages.size(), 1);
    // Only the beginning is compared, because the text ends with the engine's own error message.
    EXPECT_TRUE(answers.Messages.first().startsWith(
        QStringLiteral("SQL connection is working, but config table not found or inaccessible. If you are creating a "
                       "new database, please setup tables on the Setup tab. Error message: ")))
        << answers.Messages.first().toStdString();

    // The setup works on the edited fields too, as the connection was never saved. It also fills
    // in the ID of the new library.
    ASSERT_TRUE(form.PerformInitialSetup()) << answers.Errors.join(u'\n').toStdString();
    EXPECT_FALSE(form.DatabaseIDEdit()->text().isEmpty());
    answers.Messages.clear();
    form.TestSQLConnection();
    EXPECT_EQ(answers.Messages, QStringList{QStringLiteral("SQL connection OK.")});

    // Changed through a separate connection, so the form has to read the version from the database
    // again. The value 24 stands for a library that needs an upgrade.
    empty.Open()->PrepareStatement(QStringLiteral("UPDATE config SET value='24' WHERE name='schemaversion'"))->ExecuteUpdatePrepared();
    answers.Messages.clear();
    form.TestSQLConnection();
    EXPECT_EQ(answers.Messages, QStringList{QStringLiteral("SQL connection is working, but the schema version does not "
                                                           "match. Please follow the instructions on the Upgrade tab.")});
    // Unlike the connection test, this action shows the version found and enables the upgrade.
    form.CheckSchema();
    EXPECT_EQ(form.CurrentVersionLabel()->text(), QStringLiteral("24"));
    EXPECT_TRUE(form.UpgradeButton()->isEnabled());
}

TEST_P(NetworkPageTest, LoginAndDatabaseIDOfTheServedLibrary)
{
    TServedLibrary served(fProgram, GetParam().Engine);
    TNetworkSQLDBConnectionConfigForm form(nullptr, nullptr, fProgram.Instance());
    TPageAnswers answers;
    answers.Attach(form);
    // The served library's connection already has the server and login settings, so Load alone
    // fills the page.
    form.Load(&served.Connection());
    EXPECT_EQ(form.PasswordEdit()->echoMode(), QLineEdit::Password);
    form.TestLogin();
    EXPECT_EQ(answers.Messages, QStringList{QStringLiteral("Database login OK.")})
        << answers.Errors.join(u'\n').toStdString();
    form.DatabaseIDEdit()->clear();
    form.RefreshDatabaseID();
    EXPECT_EQ(form.DatabaseIDEdit()->text(), served.DatabaseID());
    // A wrong password fails with the back end's message and changes nothing.
    form.AuthPasswordEdit()->setText(QStringLiteral("wrong"));
    form.DatabaseIDEdit()->setText(QStringLiteral("kept"));
    form.RefreshDatabaseID();
    // Only the number of errors is checked, as the wording differs between the engines.
    EXPECT_EQ(answers.Errors.size(), 1);
    EXPECT_EQ(form.DatabaseIDEdit()->text(), QStringLiteral("kept"));
}

// Runs each NetworkPageTest once per engine; the name generator tells the runs apart in the test
// names.
INSTANTIATE_TEST_SUITE_P(Engines, NetworkPageTest, ::testing::Values(cTestPostgreSQL, cTestMariaDB), TTestEngineName());

// Works on the connection string and the state of the controls, with no database behind it, so it
// is a plain test outside the engine suite.
TEST(NetworkPageTextTest, APasswordWithSeparatorsAddsNoOptionAndNativeSearchIsPostgreSQLs)
{
    TTestProgram program;
    const TRef<TNetworkSQLDBConnection> connection = MakeInstanceObject<TNetworkSQLDBConnection>(program.Instance());
    TNetworkSQLDBConnectionConfigForm form(nullptr, nullptr, program.Instance());
    TPageAnswers answers;
    answers.Attach(form);
    form.Load(connection.Get());
    form.HostEdit()->setText(QStringLiteral("db.example"));
    form.DatabaseEdit()->setText(QStringLiteral("library"));
    form.UserEdit()->setText(QStringLiteral("u"));
    // The password contains a double quote, a semicolon, a whole "Database=other" and a single
    // quote. Written without quoting, it would end early and its rest would be read as further
    // options. Parsing the string back must give the same password and still the database
    // "library".
    const QString password = QStringLiteral("p\";Database=other;x='1");
    form.PasswordEdit()->setText(password);
    const TSQLConnectionSettings settings = ParseSQLConnectionString(form.GetConnectionStringFromSettings());
    EXPECT_EQ(settings.Password, password);
    EXPECT_EQ(settings.Database, QStringLiteral("library"));

    // Only "SQL native" offers the setup; SQL Server reports it unsupported.
    EXPECT_FALSE(form.SetupFTSButton()->isEnabled());
    form.FTSModeBox()->setCurrentIndex(ftsmSQLNative);
    EXPECT_TRUE(form.SetupFTSButton()->isEnabled());
    // The server type is selected by index below, so the number of entries is checked first.
    ASSERT_EQ(form.ServerTypeBox()->count(), 5);
    form.ServerTypeBox()->setCurrentIndex(stMSSQL);
    // Called while the mode is still "SQL native", so it is the server type that rules the setup
    // out. The refusal arrives as a message, not as an error.
    form.SetupFullText();
    EXPECT_EQ(answers.Messages,
              QStringList{QStringLiteral("Native SQL full text search is not supported for this server type.")})
        << answers.Errors.join(u'\n').toStdString();
    form.FTSModeBox()->setCurrentIndex(ftsmFull);
    EXPECT_FALSE(form.SetupFTSButton()->isEnabled());

    // The forms module offers these dialogs for the connections.
    MakeInstanceObject<TDBFormsModule>(program.Instance())->InitializeClasses();
    TClass local;
    const TRef<TLocalSQLDBConnection> file = MakeInstanceObject<TLocalSQLDBConnection>(program.Instance());
    ASSERT_TRUE(TBaseConfigForm::TryGetClassForObject(file.Get(), local));
    EXPECT_EQ(local, ClassOf<TLocalSQLDBConnectionConfigForm>());
    TClass network;
    ASSERT_TRUE(TBaseConfigForm::TryGetClassForObject(connection.Get(), network));
    EXPECT_EQ(network, ClassOf<TNetworkSQLDBConnectionConfigForm>());
}

} // namespace
