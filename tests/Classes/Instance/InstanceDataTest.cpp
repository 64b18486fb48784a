/*
 * Creates instances on a temporary root folder and checks what they read from their configuration,
 * how they load modules and what they release. Values are written to the ini files first, since an
 * instance reads them while it is created; Initialize then loads the registered modules, and
 * Finalize ends them and drops the members. Two journalling modules record each step in a shared
 * list, and one of them can be told to fail at a chosen step. The system log is a fake that lives
 * as long as the program, so its entries carry over from test to test.
 */
#include "Classes/Instance/InstanceData.h"

#include "Classes/Instance/BaseMainWindow.h"
#include "Classes/Config/EnumerationTables.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/FileAccess/FileManagerIntf.h"
#include "Classes/Fakes/FakeSystemLog.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Module.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Objects/ModuleRegistry.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Fakes/JournalModule.h"
#include "Foundation/ProgramIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <utility>

namespace {

// What the modules of the program registry did, in order.
QStringList gJournal;
// Where the second module raises.
enum class EFailPoint
{
    None,
    Initialize,
    Finalize,
};
// Set by a test before the step that should fail. SetUp and TearDown both reset it, so a failure
// does not reach the next test.
EFailPoint gFailPoint = EFailPoint::None;

// Never fails. Its entries show whether the other module's failure stops the work on its
// neighbours.
class TFirstModule : public TJournalModule
{
    KV_CLASS(TFirstModule, TJournalModule)

public:
    explicit TFirstModule(IInstanceData* iInstance) : TJournalModule(iInstance, QStringLiteral("First"), gJournal) {}
};
KV_DEFINE_CLASS(TFirstModule, [](TClassInfoBuilder<TFirstModule>& b) {
    // The ID appears in the log line written while the module is loaded.
    b.Attribute(ClassIDAttribute(QStringLiteral("FirstModule")));
})

class TSecondModule : public TJournalModule
{
    KV_CLASS(TSecondModule, TJournalModule)

public:
    explicit TSecondModule(IInstanceData* iInstance) : TJournalModule(iInstance, QStringLiteral("Second"), gJournal) {}

    void Initialize() override
    {
        // Records the step before failing, so the journal shows that it was reached even when it
        // raises.
        TJournalModule::Initialize();
        FailAt(EFailPoint::Initialize);
    }
    void Finalize() override
    {
        // As in Initialize, the entry is written before the exception leaves.
        TJournalModule::Finalize();
        FailAt(EFailPoint::Finalize);
    }

private:
    static void FailAt(EFailPoint iPoint)
    {
        if (gFailPoint == iPoint)
            throw EMessage(QStringLiteral("Second module failed"));
    }
};
KV_DEFINE_CLASS(TSecondModule, [](TClassInfoBuilder<TSecondModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("SecondModule")));
})

void RegisterTestModules()
{
    // The module registry is shared by the whole program, while SetUp runs for every test;
    // registering once keeps each module from being loaded twice. First is registered before
    // Second, and the order checks rely on that.
    static std::once_flag once;
    std::call_once(once, [] {
        ModuleRegistry().RegisterModule(ClassOf<TFirstModule>());
        ModuleRegistry().RegisterModule(ClassOf<TSecondModule>());
    });
}

// Owned by the test: the instance only borrows it.
TFakeSystemLog gSystemLog;

class InstanceDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeSharedMessageDispatchers();
        BuildEnumerationTables();
        RegisterInstanceEnumerations();
        RegisterTestModules();
        // The journal is global and still holds the steps of the previous test.
        gJournal.clear();
        gFailPoint = EFailPoint::None;
        ASSERT_TRUE(fRoot.isValid());
        ASSERT_TRUE(QDir(fRoot.path()).mkdir(QStringLiteral("config")));
        // The instance obtains its log through this function, so its messages end up in
        // gSystemLog, where the tests can read them.
        fServices.SystemLog = [](IInstanceData*, const TSystemLogConfig&) { return TRef<ISystemLog>(&gSystemLog); };
    }
    void TearDown() override
    {
        gFailPoint = EFailPoint::None;
        // Closes the pair opened in SetUp. Instances held in local variables of a test are already
        // gone, as the test body ends before TearDown runs.
        FinalizeSharedMessageDispatchers();
    }

    // Written to the main configuration file before the instance reads it.
    void Configure(const QString& iSection, const QString& iKey, const QString& iValue)
    {
        // Uses a configuration object of its own on the same folder; Flush writes the value to
        // disk, where an instance created afterwards finds it.
        const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(fRoot.path() + "/config");
        config->WriteString(QStringLiteral("Kestrova"), iSection, iKey, iValue);
        config->Flush();
    }

    // Creates the instance but does not call Initialize, so no modules are loaded yet. Services
    // and files have to be prepared before this call.
    TRef<TInstanceData> CreateInstance()
    {
        TInstanceSettings settings;
        settings.RootFolder = fRoot.path();
        return MakeRef<TInstanceData>(settings, fServices);
    }

    // Returns the messages of all tests so far, because nothing here empties the log. Callers look
    // at the last message or skip the earlier ones.
    QStringList LoggedMessages() const
    {
        QStringList messages;
        for (const TFakeLogEntry& entry : gSystemLog.Entries())
            messages.append(entry.Message);
        return messages;
    }

    QTemporaryDir fRoot;
    TInstanceServices fServices;
};

TEST_F(InstanceDataTest, CreationBuildsTheMembersOnTheRootFolder)
{
    const TRef<TInstanceData> instance = CreateInstance();

    // The root folder ends with a slash, the config folder does not.
    EXPECT_EQ(instance->GetRootFolder(), fRoot.path() + u'/');
    EXPECT_EQ(instance->GetConfigFolder(), fRoot.path() + QStringLiteral("/config"));
    EXPECT_NE(instance->GetConfig(), nullptr);
    EXPECT_NE(instance->GetMessageDispatcher(), nullptr);
    EXPECT_NE(instance->GetFactory(), nullptr);
    EXPECT_NE(instance->GetLogicEngine(), nullptr);
    EXPECT_NE(instance->GetModules(), nullptr);
    EXPECT_NE(instance->GetDatabases(), nullptr);
    EXPECT_EQ(instance->GetSystemLog(), &gSystemLog);
    // Nothing has been configured, so this and the next checks show the built-in defaults: 48000
    // Hz, a fade of 2 seconds and the four options that are on from the start.
    EXPECT_EQ(instance->GetSystemSampleRate(), 48000);
    EXPECT_DOUBLE_EQ(instance->GetDefaultFadeDuration(), 2.0);
    EXPECT_EQ(instance->GetOptions(),
              (TGlobalOptions{goFadeOutEffectiveEnd, goOutroEOFWarning, goStartOnAir, goControlPanelAutoSave}));
    EXPECT_EQ(instance->GetAllRegionConfig()[0].Code, QStringLiteral("COMMON"));

    const QList<TParameterInfo> parameters = instance->GetLogicEngine()->GetParameters();
    QStringList ids;
    for (const TParameterInfo& parameter : parameters)
        ids.append(parameter.ID);
    // Order matters here, because the lists are compared element by element.
    EXPECT_EQ(ids, (QStringList{"State/On Air", "State/PFL", "State/ExtPFL", "Execute"}));
    ASSERT_FALSE(LoggedMessages().isEmpty());
    EXPECT_TRUE(LoggedMessages().last().startsWith(QStringLiteral("Kestrova Version ")));
    EXPECT_TRUE(LoggedMessages().last().endsWith(QStringLiteral(" is starting...")));

    instance->Finalize();
}

TEST_F(InstanceDataTest, TheFileManagerAndTemporaryNamesComeFromTheInstance)
{
    // A folder separate from the root, so a name in it proves that TempDir was read.
    QTemporaryDir temp;
    Configure(QStringLiteral("Options"), QStringLiteral("TempDir"), temp.path());
    Configure(QStringLiteral("FileManagement"), QStringLiteral("MemoryFileLimit"), QStringLiteral("2048"));
    const TRef<TInstanceData> instance = CreateInstance();
    ASSERT_NE(instance->GetFileManager(), nullptr);
    EXPECT_EQ(instance->GetFileManager()->GetMemoryFileLimit(), 2048);

    const QString name = instance->GetTempFilename(QStringLiteral(".mp3"));
    // The path is escaped because it may hold characters with a meaning in a regular expression.
    // The name contains a GUID in braces, with upper-case digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1/Kestrova-\\{[0-9A-F-]{36}\\}\\.mp3$")
                                       .arg(QRegularExpression::escape(temp.path())))
                    .match(name)
                    .hasMatch())
        << name.toStdString();
    EXPECT_NE(instance->GetTempFilename(QStringLiteral(".mp3")), name);
    // A name is handed out without creating the file; that is left to the caller.
    EXPECT_FALSE(QFile::exists(name));

    instance->Finalize();
    EXPECT_EQ(instance->GetFileManager(), nullptr);
}

TEST_F(InstanceDataTest, ModulesLoadInRegistrationOrderAndFinalizeInReverse)
{
    const TRef<TInstanceData> instance = CreateInstance();
    // Remembers how many entries exist, so that just the lines written by Initialize are compared.
    const qsizetype logged = gSystemLog.Entries().size();
    instance->Initialize();

    // Each phase finishes for both modules before the next one begins. A module can therefore
    // count on the others having been created and having set up their classes when its own
    // Initialize runs.
    EXPECT_EQ(gJournal, (QStringList{"Create First", "Create Second", "InitializeClasses First",
                                     "InitializeClasses Second", "Initialize First", "Initialize Second"}));
    EXPECT_EQ(LoggedMessages().mid(logged),
              (QStringList{"Loading module FirstModule...", "Loading module SecondModule..."}));
    EXPECT_EQ(instance->GetModules()->GetCount(), 2);

    // Drops the loading steps so that the list below contains finalising alone.
    gJournal.clear();
    instance->Finalize();
    // Modules end in the reverse of their loading order, so a later module can still use an
    // earlier one while it finishes.
    EXPECT_EQ(gJournal, (QStringList{"Finalize Second", "Finalize First"}));
    EXPECT_EQ(instance->GetConfig(), nullptr);
    EXPECT_EQ(instance->GetFactory(), nullptr);
    EXPECT_EQ(instance->GetLogicEngine(), nullptr);
    EXPECT_EQ(instance->GetModules(), nullptr);
    EXPECT_EQ(instance->GetDatabases(), nullptr);
    EXPECT_EQ(instance->GetSystemLog(), nullptr);
}

TEST_F(InstanceDataTest, FailingModuleFinalizeStillReleasesEveryMember)
{
    const TRef<TInstanceData> instance = CreateInstance();
    instance->Initialize();
    gJournal.clear();
    gFailPoint = EFailPoint::Finalize;

    // Second is finalised first and raises. First is finalised all the same, the members are
    // released, and the error reaches the caller only after that.
    EXPECT_THROW(instance->Finalize(), EMessage);
    EXPECT_EQ(gJournal, (QStringList{"Finalize Second", "Finalize First"}));
    EXPECT_EQ(instance->GetConfig(), nullptr);
    EXPECT_EQ(instance->GetModules(), nullptr);
}

// A window without attributes, used to create an instance through the main window. Run stays empty
// because the test never calls it.
class TJournalMainWindow : public TBaseMainWindow
{
    KV_CLASS(TJournalMainWindow, TBaseMainWindow)

public:
    using TBaseMainWindow::TBaseMainWindow;

    void Run(const IStrings*) override {}
};
KV_DEFINE_CLASS(TJournalMainWindow, [](TClassInfoBuilder<TJournalMainWindow>&) {})

TEST_F(InstanceDataTest, MainWindowPassesAModuleFailureOnAfterFinalizingTheLoadedModules)
{
    // Set before Create, as creating the window also initialises its modules. Finalising is not
    // the chosen step, so the clean-up itself runs without an error.
    gFailPoint = EFailPoint::Initialize;

    EXPECT_THROW(TBaseMainWindow::Create(ClassOf<TJournalMainWindow>(), fRoot.path(), {}, {}, {}), EMessage);
    // Both modules are finalised in reverse order, including Second, whose Initialize raised. A
    // module's Finalize must therefore cope with an Initialize that did not complete.
    EXPECT_EQ(gJournal, (QStringList{"Create First", "Create Second", "InitializeClasses First",
                                     "InitializeClasses Second", "Initialize First", "Initialize Second",
                                     "Finalize Second", "Finalize First"}));
}

TEST_F(InstanceDataTest, PlayoutCountsAreClamped)
{
    Configure("General", "PlaylistCount", "40");
    Configure("Playlist0", "PlayerCount", "0");
    Configure("Playlist1", "PlayerCount", "12");
    Configure("Cartwall", "PlayerCountX", "4");
    Configure("Cartwall", "PlayerCountY", "40");
    const TRef<TInstanceData> instance = CreateInstance();

    const TPlayoutConfig playout = instance->GetPlayoutConfig();
    // 40 playlists are cut to 32. The player count of a playlist is kept between 1 and 8, so 0
    // becomes 1 and 12 becomes 8, while the third playlist has no setting and gets the default of
    // 2.
    EXPECT_EQ(playout.PlaybackControlCount, 32);
    EXPECT_EQ(playout.PlayerCount[0], 1);
    EXPECT_EQ(playout.PlayerCount[1], 8);
    EXPECT_EQ(playout.PlayerCount[2], 2);
    // The rows of the cartwall are limited to 32 before multiplying: 4 times 40 counts as 4 times
    // 32, which is 128.
    EXPECT_EQ(playout.CartPlayerCount, 4 * 32);
    instance->Finalize();
}

TEST_F(InstanceDataTest, ExtraFileExtensionsBecomeAudioFiles)
{
    // The list is separated by blanks, surplus blanks are ignored and the leading dot is optional.
    Configure("Options", "ExtraFileExtensions", " xyz  .abc ");
    const TRef<TInstanceData> instance = CreateInstance();

    EXPECT_TRUE(instance->GetFactory()->IsAudioFile(QStringLiteral("/music/a.xyz")));
    EXPECT_TRUE(instance->GetFactory()->IsAudioFile(QStringLiteral("/music/a.abc")));
    EXPECT_FALSE(instance->GetFactory()->IsAudioFile(QStringLiteral("/music/a.qqq")));
    instance->Finalize();
}

TEST_F(InstanceDataTest, DisabledCartwallHasNoPlayers)
{
    Configure("Cartwall", "Enabled", "off");
    // A width is set as well, so the zero below comes from the switch and not from missing values.
    Configure("Cartwall", "PlayerCountX", "4");
    const TRef<TInstanceData> instance = CreateInstance();

    EXPECT_EQ(instance->GetPlayoutConfig().CartPlayerCount, 0);
    instance->Finalize();
}

TEST_F(InstanceDataTest, EndMonitoringDurationIsSecondsOrWholeSecondsOfMilliseconds)
{
    // The number is taken as seconds when small and as milliseconds when large: 999 stays 999
    // seconds, while 1500 is divided by 1000 without a fraction and gives 1.
    const struct
    {
        const char* Value;
        double Seconds;
    } cases[] = {{"5", 5}, {"5000", 5}, {"1500", 1}, {"999", 999}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Value);
        Configure("Options", "EndMonDuration", row.Value);
        // The value is read at creation, so every row needs a new instance after its Configure
        // call.
        const TRef<TInstanceData> instance = CreateInstance();
        EXPECT_DOUBLE_EQ(instance->GetEndMonDuration(), row.Seconds);
        instance->Finalize();
    }
}

TEST_F(InstanceDataTest, TimeOffsetBecomesTheTimeCorrectionInDays)
{
    Configure("Options", "TimeOffset", "3600");
    const TRef<TInstanceData> instance = CreateInstance();

    // The offset is given in seconds and kept in days: 3600 divided by 86400 is one twenty-fourth.
    EXPECT_DOUBLE_EQ(instance->GetTimeCorrection(), 1.0 / 24);
    const double ahead = instance->FakeNow().Value() - TDateTime::Now().Value();
    // The two clock readings happen one after the other, so a difference of up to one second is
    // allowed.
    EXPECT_NEAR(ahead, 1.0 / 24, 1.0 / 86400);
    instance->Finalize();
}

TEST_F(InstanceDataTest, RegionNamesFillGapsWithNumberedNames)
{
    Configure("Regions", "Item3", "North");
    Configure("Regions", "ActiveCount", "2");
    const TRef<TInstanceData> instance = CreateInstance();

    // The list reaches up to the highest region that has a name, here 3, and the unnamed ones
    // before it get a numbered name. The active count of 2 does not shorten it.
    EXPECT_EQ(instance->GetDefinedRegionNames()->ToStringArray(), (QStringList{"Region 1", "Region 2", "North"}));
    // The argument chooses between the active regions, 2 as configured, and the full range of 255.
    EXPECT_EQ(instance->GetEffectiveRegionNames(false)->GetCount(), 2);
    EXPECT_EQ(instance->GetEffectiveRegionNames(true)->GetCount(), 255);
    EXPECT_EQ(instance->GetAllRegionConfig()[3].Name, QStringLiteral("North"));
    instance->Finalize();
}

TEST_F(InstanceDataTest, TheInterfaceCarriesTheRunModesPartsIconsAndRegionNames)
{
    Configure("Options", "IconFolder", "/srv/icons");
    Configure("Instance", "IconText", "B");
    Configure("Regions", "Item2", "South");
    TInstanceSettings settings;
    settings.RootFolder = fRoot.path();
    // Narrower than the default parts, so the check below shows that the settings were passed
    // through.
    settings.Config.ConfigParts = {icpAudio};
    const TRef<TInstanceData> created = MakeRef<TInstanceData>(settings, fServices);
    // What plug-ins and scripts see.
    const IInstanceData& instance = *created;
    EXPECT_EQ(instance.GetConfigParts(), TInstanceConfigParts{icpAudio});
    EXPECT_EQ(instance.GetIconFolder(), QStringLiteral("/srv/icons"));
    EXPECT_EQ(instance.GetIconText(), QStringLiteral("B"));
    EXPECT_EQ(instance.GetDefinedRegionNames()->ToStringArray(), (QStringList{"Region 1", "South"}));
    EXPECT_EQ(instance.GetEffectiveRegionNames(true)->GetCount(), 255);
    // Goes through the owning reference, because the interface above is const.
    created->Finalize();
}

TEST_F(InstanceDataTest, NoNamedRegionGivesNoDefinedNames)
{
    const TRef<TInstanceData> instance = CreateInstance();
    // With no name at all the list stays empty; numbered names fill gaps below a named region and
    // are not made up on their own.
    EXPECT_EQ(instance->GetDefinedRegionNames()->GetCount(), 0);
    instance->Finalize();
}

TEST_F(InstanceDataTest, SettingsNameComesFromConfigurationOnlyWhenEmpty)
{
    // Two separate names: this one fills the settings, while InstanceName in the General section
    // is what GetInstanceName returns.
    Configure("Instance", "Name", "Studio B");
    Configure("Instance", "IconText", "B");
    Configure("General", "InstanceName", "Main studio");
    {
        const TRef<TInstanceData> instance = CreateInstance();
        EXPECT_EQ(instance->GetSettings().InstanceName, QStringLiteral("Studio B"));
        EXPECT_EQ(instance->GetIconText(), QStringLiteral("B"));
        EXPECT_EQ(instance->GetInstanceName(), QStringLiteral("Main studio"));
        instance->Finalize();
    }
    TInstanceSettings settings;
    settings.RootFolder = fRoot.path();
    // A name already present in the settings wins over the configured Studio B.
    settings.InstanceName = QStringLiteral("Command line");
    const TRef<TInstanceData> instance = MakeRef<TInstanceData>(settings, fServices);
    EXPECT_EQ(instance->GetSettings().InstanceName, QStringLiteral("Command line"));
    instance->Finalize();
}

TEST_F(InstanceDataTest, RuntimeDataStartsWithTheInitSection)
{
    // Opened directly because Configure always writes to the main category, and runtime data has a
    // category of its own.
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(fRoot.path() + "/config");
    config->WriteString(QStringLiteral("runtimedata"), QStringLiteral("Init"), QStringLiteral("Show"), "Morning");
    config->Flush();
    const TRef<TInstanceData> instance = CreateInstance();

    EXPECT_EQ(instance->GetRuntimeData(QStringLiteral("Show")), QStringLiteral("Morning"));
    EXPECT_EQ(instance->GetRuntimeData(QStringLiteral("Absent")), QString());
    instance->Finalize();
}

TEST_F(InstanceDataTest, InitializeBuildsStandardAttributesFromTheOlderGuiSection)
{
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(fRoot.path() + "/config");
    // The text before the colon selects the kind and the part after it lists the values, separated
    // by semicolons. An empty definition gives a single-line text.
    config->WriteString(QStringLiteral("gui"), QStringLiteral("Attributes"), QStringLiteral("Genre"), "select:Pop;Rock");
    config->WriteString(QStringLiteral("gui"), QStringLiteral("Attributes"), QStringLiteral("Mood"), "");
    config->WriteString(QStringLiteral("gui"), QStringLiteral("Attributes"), QStringLiteral("Live"), "check:");
    config->Flush();
    const TRef<TInstanceData> instance = CreateInstance();
    // The attribute list is checked after this step, so creation alone is not enough for this
    // test.
    instance->Initialize();

    IStandardAttributeList* attributes = instance->GetStandardAttributes();
    // Stops the test here, because the pointer is used right below.
    ASSERT_NE(attributes, nullptr);
    const TRef<IStandardAttribute> genre = attributes->FindByName(QStringLiteral("Genre"));
    const TRef<IStandardAttribute> mood = attributes->FindByName(QStringLiteral("Mood"));
    const TRef<IStandardAttribute> live = attributes->FindByName(QStringLiteral("Live"));
    ASSERT_TRUE(genre && mood && live);
    EXPECT_EQ(genre->GetKind(), akDropDownList);
    EXPECT_EQ(genre->GetValues()->ToStringArray(), (QStringList{"Pop", "Rock"}));
    EXPECT_EQ(mood->GetKind(), akSingleLine);
    EXPECT_EQ(live->GetKind(), akCheck);

    instance->Finalize();
    EXPECT_EQ(instance->GetStandardAttributes(), nullptr);
}

TEST_F(InstanceDataTest, NegativeDispatchThreadPriorityFailsCreation)
{
    Configure("Options", "DispatchThreadPriority", "-1");
    // The exception leaves the constructor, so there is no instance to finalise.
    EXPECT_THROW(CreateInstance(), EArgumentOutOfRangeException);
}

} // namespace

TEST_F(InstanceDataTest, SettersOnlyStoreAndTheVersionIsTheProgramsOwn)
{
    Configure("Regions", "Mapping", "3,2");
    const TRef<TInstanceData> instance = CreateInstance();
    instance->SetOptions({goDebugMode});
    instance->SetDefaultFadeDuration(3.5);
    instance->SetEndMonDuration(7);
    EXPECT_EQ(instance->GetOptions(), TGlobalOptions{goDebugMode});
    EXPECT_DOUBLE_EQ(instance->GetDefaultFadeDuration(), 3.5);
    EXPECT_DOUBLE_EQ(instance->GetEndMonDuration(), 7);
    // The fallback text comes back, which shows that setting the fade duration did not write it to
    // the configuration.
    EXPECT_EQ(instance->GetConfig()->ReadString(QStringLiteral("Kestrova"), QStringLiteral("Options"),
                                                QStringLiteral("FadeOutDuration"), QStringLiteral("unset")),
              QStringLiteral("unset"));
    // The list is assigned from region 1 onwards: 1 maps to 3 and 2 maps to 2. Regions after the
    // end of the list have 0.
    EXPECT_EQ(instance->GetRegionMapping()[1], 3);
    EXPECT_EQ(instance->GetRegionMapping()[2], 2);
    EXPECT_EQ(instance->GetRegionMapping()[3], 0);

    // Start values that differ from a usual version, so an output parameter left untouched stands
    // out.
    qint32 major = -1, minor = -1, release = -1, build = -1;
    QString beta = QStringLiteral("x");
    instance->GetProductVersion(major, minor, release, build, beta);
    const TProgramVersion version = GetProgramVersion();
    EXPECT_EQ((std::array{major, minor, release, build}),
              (std::array{version.Major, version.Minor, version.Patch, version.Build}));
    EXPECT_EQ(beta, version.BetaName);
    instance->Finalize();
}

TEST_F(InstanceDataTest, TempFilenamesAreNewNamesInTheTempFolder)
{
    Configure("Options", "TempDir", fRoot.path() + QStringLiteral("/temp"));
    const TRef<TInstanceData> instance = CreateInstance();
    const QString first = instance->GetTempFilename(QStringLiteral(".wav"));
    const QString second = instance->GetTempFilename(QStringLiteral(".wav"));
    static const QRegularExpression cForm(QStringLiteral("^Kestrova-\\{[0-9A-F-]{36}\\}\\.wav$"));
    // Folder and file name are checked separately, so the path needs no escaping in the pattern.
    EXPECT_TRUE(first.startsWith(fRoot.path() + QStringLiteral("/temp/"))) << first.toStdString();
    EXPECT_TRUE(cForm.match(QFileInfo(first).fileName()).hasMatch()) << first.toStdString();
    EXPECT_NE(first, second);
    EXPECT_FALSE(QFileInfo::exists(first));
    instance->Finalize();
}

// Each call makes a new item of the configured file.
TEST_F(InstanceDataTest, RepositoryItemsComeFromTheConfiguredFiles)
{
    // The instance receives the services when it is created, so the constructors for fake items
    // have to be in place before CreateInstance.
    fServices.FactoryConstructors = FakeItemConstructors();
    Configure("Repository", "HookOpener", QStringLiteral("/srv/hooks/Opener.mp3"));
    const TRef<TInstanceData> instance = CreateInstance();
    // Limits the default import tasks to the database lookup.
    instance->GetFactory()->SetDefaultImportTasks({fitDatabaseLookup});

    const TRef<IPlaylistItem> opener = instance->GetRepositoryItem(riHookOpener);
    ASSERT_TRUE(opener);
    // The title is the file name without folder and extension.
    EXPECT_EQ(opener->GetTitle(), QStringLiteral("Opener"));
    EXPECT_EQ(QueryForced<IFilePlaylistItem>(opener.Get())->GetFilename(), QStringLiteral("/srv/hooks/Opener.mp3"));
    // The first item is still held by opener, so its address cannot be reused and a different
    // pointer proves that a new object was made.
    EXPECT_NE(instance->GetRepositoryItem(riHookOpener).Get(), opener.Get());
    // Kinds without a configured file give an empty reference instead of an error, so callers have
    // to check the result.
    EXPECT_FALSE(instance->GetRepositoryItem(riHookSweeper));
    EXPECT_FALSE(instance->GetRepositoryItem(riHookCloser));
    instance->Finalize();
}
