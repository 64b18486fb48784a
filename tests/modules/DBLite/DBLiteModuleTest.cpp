// The library database's modules and script functions: the "db" run mode,
// the database window's pre-listening node, the ODBC driver setting, and
// scripts that read the database types, reach the configured libraries on
// SQLite and clone one into a new SQLite file.

#include "modules/DBLite/DBLiteModule.h"
#include "modules/DBLite/DBLiteScriptPlugin.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Fakes/FakeDatabases.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Objects/ModuleRegistry.h"
#include "DB/Auth/DBSimpleAuthManager.h"
#include "DB/BaseDBConnection.h"
#include "DB/DBExceptions.h"
#include "DB/DatabaseEnumerationTables.h"
#include "DB/GUI/Forms/BaseConfigurableSQLDatabaseConfigForm.h"
#include "DB/GUI/Forms/BaseDBMainWindow.h"
#include "DB/SQL/SQLDatabase.h"
#include "DB/SQL/SQLConnection.h"
#include "DB/SQL/SQLConnectionString.h"
#include "DB/SQL/SQLDBConnection.h"
#include "DB/Support/TestLibraryDatabase.h"
#include "Foundation/FileTools.h"
#include "Classes/Lists/StandardAttributes.h"
#include "GUI/GUIEnumerationTables.h"
#include "DB/GUI/Window/DBMainForm.h"
#include "GUI/MainWindow/DatabaseWindows.h"
#include "ProgramInstance.h"
#include "Playout/PlayoutMainWindow.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"
#include "modules/BassAudio/RecordingPlaybackRouting.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "scripting/Engine/ScriptCompiler.h"
#include "scripting/KestrovaScript.h"
#include "scripting/bindings/DBTypesBinding.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A script with the database plug-in and a request that meets an existing
// file, as an upload under the overwrite policy "skip" does.
class TTestScript final : public TKestrovaScript
{
public:
    explicit TTestScript(IInstanceData* iInstance)
        : TKestrovaScript(iInstance, nullptr)
        , fPlugin(MakeInstanceObject<TDBLiteScriptPlugin>(iInstance))
    {
        fPlugin->OnCreate(this);
    }

protected:
    // The plug-in goes first, then the test's own UploadExisting is added, and the base class's
    // hook comes last. The script text can use the names from all three steps.
    void OnCompileHook(TScriptCompiler& iCompiler) override
    {
        fPlugin->OnCompile(this);
        // A C++ exception thrown inside a native procedure has to reach the script as one of the
        // same class name, so that "on E: EFileExists" catches it.
        iCompiler.AddDelphiFunction(QStringLiteral("procedure UploadExisting;"), [](TPSCallArgs&) -> TPSValue {
            throw EFileExists(QStringLiteral("File exists: a.mp3"));
        });
        TKestrovaScript::OnCompileHook(iCompiler);
    }

private:
    TRef<TDBLiteScriptPlugin> fPlugin;
};

// What one script run gave. Error stays empty when the script compiled and ran to its end; Output
// holds what was written up to that point, even if an error followed.
struct TRun
{
    QString Output;
    QString Error;
};

class DBLiteModuleTest : public ::testing::Test
{
protected:
    // Every test has its own temporary directory, which holds the configuration and serves as the
    // instance's temporary folder, so settings written by one test do not reach the next.
    void SetUp() override
    {
        RegisterDatabaseEnumerationTables();
        ASSERT_TRUE(fDir.isValid());
        QDir().mkpath(fDir.filePath(QStringLiteral("config")));
        fConfig = MakeRef<TIniFileConfiguration>(fDir.filePath(QStringLiteral("config")));
        fInstance.SetConfig(fConfig.Get());
        fInstance.SetTempFolder(fDir.path());
    }

    // The instance lets go of the database list before the connection is closed, and of the
    // configuration after that. The ODBC driver is set for the whole process, so a test that
    // changed it must not pass its value on to others.
    void TearDown() override
    {
        fInstance.SetDatabases(nullptr);
        if (fConnection)
            fConnection->SetActive(false);
        fConnection = nullptr;
        fInstance.SetConfig(nullptr);
        SetMSSQLODBCDriver(cDefaultMSSQLODBCDriver);
    }

    // Database 0: a library on SQLite with two stations; database 1: a
    // database of another kind.
    void AddDatabases()
    {
        fLibrary = std::make_unique<TTestLibraryDatabase>(seSQLite);
        // The hash goes into the library, while the connection below is given the plain password,
        // so both have to come from cPassword.
        fLibrary->SetConfigValue(DB_ADMIN_PASSWORD_CONFIGKEY, TDBSimpleAuthManager::HashAdminPassword(cPassword));
        fLibrary->Execute(QStringLiteral("DELETE FROM stations"));
        fLibrary->Execute(QStringLiteral("INSERT INTO stations (idx, name) VALUES (1, 'Morning'), (2, 'Night')"));
        const TRef<TLocalSQLDBConnection> local = MakeInstanceObject<TLocalSQLDBConnection>(&fInstance);
        local->SetFilename(ParseSQLConnectionString(fLibrary->ConnectionString()).Database);
        local->SetAuthPassword(cPassword);
        local->SetDatabaseID(fLibrary->ConfigValue(QStringLiteral("dbid")));
        local->SetActiveSync();
        ASSERT_EQ(local->GetState(), dsConnected);
        fConnection = local;
        fDatabases.Add(local);
        fDatabases.Add(MakeInstanceObject<TFakeDatabase>(&fInstance, QStringLiteral("songs")));
        fInstance.SetDatabases(&fDatabases);
    }

    // Compiles and executes in one try block, so a syntax error and a runtime error both end up in
    // Error. Each call builds a new script, so no variables carry over from an earlier run. Only
    // exceptions derived from Exception are caught; another kind would leave the function and fail
    // the test.
    TRun Run(const QString& iText)
    {
        TTestScript script(&fInstance);
        script.SetText(iText);
        TRun run;
        script.SetOutput([&](const QString& iOutput) { run.Output += iOutput; });
        try {
            script.Compile();
            script.Execute();
        } catch (const Exception& e) {
            run.Error = e.Message();
        }
        return run;
    }

    static inline const QString cPassword = QStringLiteral("library-admin");
    QTemporaryDir fDir;
    TFakeInstanceData fInstance;
    TRef<TIniFileConfiguration> fConfig;
    std::unique_ptr<TTestLibraryDatabase> fLibrary;
    TRef<TBaseSQLDBConnection> fConnection;
    TFakeDatabaseList fDatabases;
};

} // namespace

TEST_F(DBLiteModuleTest, ScriptsReadTheConstantsAsTheProgramHasThemAndCatchTheDatabaseErrors)
{
    const TRun run = Run(QStringLiteral(
        "begin\n"
        "  WriteLn(DB_MAX_SUBPLAYLIST, ' ', DBSchemaVersion, ' ', MinDBSchemaVersion, ' ', DBDefaultWeekRef, ' ', ccDB);\n"
        "  WriteLn(NetworkSQLServerTypes, ' ', FTSSQLServerTypes, ' ', DefaultDBOptions, ' ', DefaultDBSchedulerOptions, ' ',\n"
        "          AllDBGeneralPermissions, ' ', AllDBCacheConfigParts);\n"
        "  WriteLn(Ord(stSQLite), ' ', Ord(dbulAdmin), ' ', Ord(tacSpecial), ' ', Ord(ccpFolderConfig));\n"
        "  try\n"
        "    UploadExisting;\n"
        "  except\n"
        "    on E: EFileExists do WriteLn('exists: ', E.Message);\n"
        "  end;\n"
        "end."));
    ASSERT_EQ(run.Error, QString());
    // Each set constant is its set's mask: bit n for member n.
    const qint64 network = (1 << stPG) | (1 << stOldPG) | (1 << stMSSQL) | (1 << stMySQL) | (1 << stOldMySQL);
    EXPECT_EQ(run.Output, QStringLiteral("64 25 24 42737 KestrovaDB\n"
                                         "%1 %2 %3 0 3 1023\n"
                                         "5 6 36 9\n"
                                         "exists: File exists: a.mp3\n")
                              .arg(network)
                              .arg(1 << stPG)
                              .arg(cDefaultDBOptions.Mask()));
}

// Every enumeration of the database types has the program's members in the
// program's order, so a value keeps its meaning between script and program.
TEST(DBTypesBindingTest, EnumerationsEqualTheProgramsOwn)
{
    QHash<QString, QStringList> declared;
    for (const auto& d : TPSImport_DBTypes::Declarations()) {
        const QString text = QString::fromLatin1(d.Value);
        // A declaration that begins with a bracket is taken as an enumeration, and others are
        // passed over. For "(a, b)", six characters long, mid(1, 4) gives "a, b" and the split
        // gives the names a and b in order.
        if (text.startsWith(QLatin1Char('(')))
            declared.insert(QString::fromLatin1(d.Name), text.mid(1, text.size() - 2).split(QStringLiteral(", ")));
    }
    const std::pair<const char*, QStringList> program[] = {
        {"TDBCapability", EnumTypeInfo<TDBCapability>().Names},
        {"TDBPlaylistImporterCapability", EnumTypeInfo<TDBPlaylistImporterCapability>().Names},
        {"TDBUserLevel", EnumTypeInfo<TDBUserLevel>().Names},
        {"TDBSQLServerType", EnumTypeInfo<TDBSQLServerType>().Names},
        {"TDBAuthenticationMethod", EnumTypeInfo<TDBAuthenticationMethod>().Names},
        {"TDBOption", EnumTypeInfo<TDBOption>().Names},
        {"TDBFTSMode", EnumTypeInfo<TDBFTSMode>().Names},
        {"TDBSchedulerOption", EnumTypeInfo<TDBSchedulerOption>().Names},
        {"TDBTemplateOption", EnumTypeInfo<TDBTemplateOption>().Names},
        {"TDBTemplateItemDurationType", EnumTypeInfo<TDBTemplateItemDurationType>().Names},
        {"TDBTemplateItemStatusFlag", EnumTypeInfo<TDBTemplateItemStatusFlag>().Names},
        {"TDBTemplateItemCapability", EnumTypeInfo<TDBTemplateItemCapability>().Names},
        {"TDBTemplateItemOption", EnumTypeInfo<TDBTemplateItemOption>().Names},
        {"TDBMusicSource", EnumTypeInfo<TDBMusicSource>().Names},
        {"TDBMusicBlockMode", EnumTypeInfo<TDBMusicBlockMode>().Names},
        {"TDBBlockType", EnumTypeInfo<TDBBlockType>().Names},
        {"TDBMusicBlockConfigItemMode", EnumTypeInfo<TDBMusicBlockConfigItemMode>().Names},
        {"TDBSelectionMode", EnumTypeInfo<TDBSelectionMode>().Names},
        {"TDBAdvancedRotationSortOrder", EnumTypeInfo<TDBAdvancedRotationSortOrder>().Names},
        {"TDBOverwritePolicy", EnumTypeInfo<TDBOverwritePolicy>().Names},
        {"TDBGeneralPermission", EnumTypeInfo<TDBGeneralPermission>().Names},
        {"TDBLibraryPermission", EnumTypeInfo<TDBLibraryPermission>().Names},
        {"TDBTemplateAssignmentCondition", EnumTypeInfo<TDBTemplateAssignmentCondition>().Names},
        {"TDBTemplateAssignmentConditionGroup", EnumTypeInfo<TDBTemplateAssignmentConditionGroup>().Names},
        {"TDBTemplateKind", EnumTypeInfo<TDBTemplateKind>().Names},
        {"TDBAccessCachedConfigPart", EnumTypeInfo<TDBAccessCachedConfigPart>().Names},
    };
    // The count finds an enumeration that scripts have and this table lacks. The loop finds the
    // rest: lists compare by position, so a swapped pair fails, and a name that scripts do not
    // declare gives an empty list.
    EXPECT_EQ(declared.size(), qsizetype(std::size(program)));
    for (const auto& [name, names] : program)
        EXPECT_EQ(declared.value(QString::fromLatin1(name)), names) << name;
}

TEST_F(DBLiteModuleTest, ScriptsReachTheLibraryOnSQLiteAndGetNilForAnotherKindOfDatabase)
{
    AddDatabases();
    const TRun run = Run(QStringLiteral(
        "var s: TDBStationInfoArray; i: integer;\n"
        "begin\n"
        "  WriteLn(DB(0) <> nil, ' ', DB(1) = nil, ' ', DB(7) = nil);\n"
        "  s := DBAccess(0).GetStations;\n"
        "  for i := 0 to Length(s) - 1 do WriteLn(s[i].ID, '=', s[i].Name);\n"
        "  WriteLn(dbcEditStations in DBAccess(0).GetCapabilities, ' ', dboPersistentSQLConnection in DBAccess(0).GetOptions);\n"
        "end."));
    ASSERT_EQ(run.Error, QString());
    EXPECT_EQ(run.Output, QStringLiteral("TRUE TRUE TRUE\n1=Morning\n2=Night\nTRUE TRUE\n"));

    // Where DB(1) gives nil, DBAccess(1) raises an error, so a script cannot go on with an access
    // that is not there.
    const TRun other = Run(QStringLiteral("begin DBAccess(1).GetStations; end."));
    EXPECT_NE(other.Error.indexOf(QStringLiteral("no library database")), -1) << other.Error.toStdString();
}

TEST_F(DBLiteModuleTest, ACloneFromAScriptGivesALibraryThatSqliteLists)
{
    AddDatabases();
    const QString target = fDir.filePath(QStringLiteral("copy.kvdb"));
    // The clone has to be complete when the call returns: the script writes "done" after it, and
    // the file is read right away below.
    const TRun run = Run(QStringLiteral(
        "begin\n"
        "  CloneDatabase(DBAccess(0), stSQLite, '', '', '%1', '', '', '', True, True, 0, True, 0, '', nil);\n"
        "  WriteLn('done');\n"
        "end.").arg(target));
    ASSERT_EQ(run.Error, QString());
    EXPECT_EQ(run.Output, QStringLiteral("done\n"));
    // The copy is read with the sqlite3 program, not the library's own SQL layer, so the check
    // does not depend on the code that wrote it. The program must be installed on the test
    // machine.
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {target, QStringLiteral("SELECT name FROM stations ORDER BY idx;")});
    ASSERT_TRUE(sqlite.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()), QStringLiteral("Morning\nNight\n"));
    EXPECT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();

    // An engine number outside the enumeration never reaches the clone.
    const TRun bad = Run(QStringLiteral(
        "begin CloneDatabase(DBAccess(0), TDBSQLServerType(9), '', '', '%1', '', '', '', True, True, 0, True, 0, '', nil); end.")
                             .arg(fDir.filePath(QStringLiteral("bad.kvdb"))));
    // stSQLite is 5, as the constants test prints, and 9 is no member. Whether compiling or
    // executing refuses it is left open, since Run reports both; what counts is that no target
    // file was made.
    EXPECT_NE(bad.Error, QString());
    EXPECT_FALSE(QFile::exists(fDir.filePath(QStringLiteral("bad.kvdb"))));
}

TEST_F(DBLiteModuleTest, TheDatabaseWindowListensWhereThePreListeningDoes)
{
    TRecordingRouting routing;
    AddDBLiteRoutingNodes(routing);
    ASSERT_EQ(routing.Added.size(), 1);
    const TRecordingRouting::TAdded& node = routing.Added.first();
    EXPECT_EQ(node.ID, QStringLiteral("KestrovaDB"));
    // An empty default device together with this default ID makes the node follow the
    // pre-listening output.
    EXPECT_EQ(node.DefaultID, QStringLiteral("DefaultPFL"));
    EXPECT_EQ(node.DefaultDevice, QString());
    EXPECT_EQ(node.Path, QStringLiteral("PFL\\Database Window"));
    EXPECT_EQ(node.Priority, 4);
    EXPECT_EQ(node.Class, ncPFL);
    EXPECT_TRUE(node.Blocked.isEmpty());
}

TEST_F(DBLiteModuleTest, InsideThePlayoutEachLibraryHasItsDatabaseWindowOnAnAccessOfItsOwn)
{
    AddDatabases();
    // Tables, attributes and module are set up before a window is made. The attribute list is
    // handed to the instance by pointer and taken back at the end, while the local reference still
    // holds it.
    RegisterGUIEnumerationTables();
    const TRef<TStandardAttributeList> attributes = MakeInstanceObject<TStandardAttributeList>(&fInstance, true);
    fInstance.SetStandardAttributes(attributes.Get());
    const TRef<TDBLiteModule> module = MakeInstanceObject<TDBLiteModule>(&fInstance);
    module->Initialize();
    // Initialize has registered the provider. This is a copy, so it does not show the change that
    // Finalize makes; the check after Finalize asks for the provider again.
    const TDatabaseWindowProvider provider = DatabaseWindowProvider();
    ASSERT_TRUE(provider.OffersWindow && provider.CreateWindow);
    EXPECT_TRUE(provider.OffersWindow(fDatabases.GetItem(0).Get()));
    EXPECT_FALSE(provider.OffersWindow(fDatabases.GetItem(1).Get())) << "not a library";
    int inserted = 0;
    std::unique_ptr<QWidget> window(
        provider.CreateWindow(fDatabases.GetItem(0).Get(), &fInstance, [&](IPlaylist*) { ++inserted; }));
    auto* form = dynamic_cast<TDBMainForm*>(window.get());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->IsSubWindow());
    EXPECT_EQ(form->DatabaseID(), fLibrary->ConfigValue(QStringLiteral("dbid")));
    ASSERT_TRUE(form->OnInsertItems);
    // Fires the window's event by hand. The null playlist is enough, because the callback given to
    // CreateWindow only counts and does not look at it.
    form->OnInsertItems(form, nullptr);
    EXPECT_EQ(inserted, 1) << "the window's inserts reach the playout";
    // The window goes before the module is finalized, and the module before the attributes are
    // taken from the instance.
    window.reset();
    module->Finalize();
    EXPECT_FALSE(DatabaseWindowProvider().CreateWindow);
    fInstance.SetStandardAttributes(nullptr);
}

TEST_F(DBLiteModuleTest, TheODBCDriverSettingReachesTheSQLServerConnectionString)
{
    TSQLConnectionSettings settings;
    settings.DriverID = QStringLiteral("MSSQL");
    settings.Server = QStringLiteral("db.example");
    settings.Database = QStringLiteral("library");
    // The order matters: the first case sets a named driver, so the second shows that an empty
    // setting goes back to the default and does not keep the driver set before.
    const struct
    {
        const char* Setting;
        QString Driver;
    } cases[] = {{"ODBC Driver 18 for SQL Server", QStringLiteral("ODBC Driver 18 for SQL Server")},
                 {"", cDefaultMSSQLODBCDriver}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Setting);
        fConfig->WriteString(QStringLiteral("Kestrova"), QStringLiteral("MSSQL"), QStringLiteral("ODBCDriver"),
                             QString::fromLatin1(c.Setting));
        MakeInstanceObject<TDBProModule>(&fInstance)->Initialize();
        EXPECT_EQ(GetMSSQLODBCDriver(), c.Driver);
        EXPECT_NE(MSSQLODBCConnectionString(settings, GetMSSQLODBCDriver()).indexOf(ODBCValue(c.Driver)), -1);
    }
}

TEST(DBLiteRunModeTest, TheLocalModuleProvidesTheDatabaseWindowMode)
{
    RegisterProgramModules();
    EXPECT_EQ(SelectMainWindowClass(QStringLiteral("db")), ClassOf<TDBMainWindow>());
    EXPECT_EQ(SelectMainWindowClass(QString()), ClassOf<TPlayoutMainWindow>()) << "the playout stays the default";
    // Counts over all registered module classes, since a second provider of "db" would make the
    // choice of the main window ambiguous.
    int providers = 0;
    for (const TClass moduleClass : ModuleRegistry().Classes())
        for (const ProvidesMainWindowAttribute* provided : moduleClass->Attributes<ProvidesMainWindowAttribute>())
            providers += provided->ID() == QLatin1String("db") ? 1 : 0;
    EXPECT_EQ(providers, 1);
}

namespace {

// Opens up the connection fields it inherits from the base class, so the test can compare them
// with what the dialog shows and saves.
class TConfigurableSource final : public TBaseConfigurableSQLDatabase
{
    KV_CLASS(TConfigurableSource, TBaseConfigurableSQLDatabase)

public:
    using TBaseConfigurableSQLDatabase::TBaseConfigurableSQLDatabase;
    QString Host() const { return fHost; }
    QString Protocol() const { return fProtocol; }
    QString Password() const { return fPassword; }
    void SetHost(const QString& iValue) { fHost = iValue; }

protected:
    // Protected, because the objects are reference counted: they are held by TRef and go with the
    // last reference, not by a delete from outside or at the end of a scope.
    ~TConfigurableSource() override = default;
};

} // namespace

KV_DEFINE_CLASS(TConfigurableSource, [](TClassInfoBuilder<TConfigurableSource>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TestSQLSource")));
})

// The settings dialog offers every driver of the SQL layer and writes the
// five settings back into the source.
TEST_F(DBLiteModuleTest, TheSQLSourceDialogEditsTheConnectionSettings)
{
    const TRef<TConfigurableSource> source = MakeInstanceObject<TConfigurableSource>(&fInstance);
    source->SetHost(QStringLiteral("dbhost"));
    TBaseConfigurableSQLDatabaseConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(static_cast<IDatabase*>(source.Get()));
    EXPECT_EQ(form.Pages()->tabText(0), QStringLiteral("Database Connection"));
    QStringList drivers;
    for (int i = 0; i < form.ProtocolBox()->count(); ++i)
        drivers << form.ProtocolBox()->itemText(i);
    // Compared as a list, so the box has to offer the drivers in the same order as the SQL layer,
    // with none missing or added.
    EXPECT_EQ(drivers, ListSQLDrivers());
    EXPECT_EQ(form.HostEdit()->text(), QStringLiteral("dbhost"));
    EXPECT_EQ(form.PasswordEdit()->echoMode(), QLineEdit::Password);
    // setEditText writes into the box's edit field without choosing an item, so Save has to read
    // the text and not the current index.
    form.ProtocolBox()->setEditText(QStringLiteral("MySQL"));
    form.HostEdit()->setText(QStringLiteral("samhost"));
    // A quote and a semicolon are special in connection strings; the source has to hold them
    // exactly as typed.
    form.PasswordEdit()->setText(QStringLiteral("se\"cret;"));
    form.Save(static_cast<IDatabase*>(source.Get()));
    EXPECT_EQ(source->Protocol(), QStringLiteral("MySQL"));
    EXPECT_EQ(source->Host(), QStringLiteral("samhost"));
    EXPECT_EQ(source->Password(), QStringLiteral("se\"cret;"));
    // Built from the class ID and the host just saved, so the unique ID follows an edit of the
    // host. The part after the second colon is empty here.
    EXPECT_EQ(source->GetUniqueID(), QStringLiteral("TestSQLSource:samhost:"));
}
