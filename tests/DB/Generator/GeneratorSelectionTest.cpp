// The playlist generator's folder picks over a real SQLite library: the
// scheduler settings, the folder loads, the four selection modes, the
// smart pick's filters, penalties and retries, opener and closer, the
// run's statistics with their write-back, and the decision log.

#include "DB/Generator/GeneratorSelectionFixture.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Objects/Module.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QRegularExpression>

namespace {

// Refuses writes on demand.
class TRefusingAccess final : public TBaseSQLDBAccess
{
    // Belongs to the KV_DEFINE_CLASS at the end of the file; the two must name the same class.
    KV_CLASS(TRefusingAccess, TBaseSQLDBAccess)

public:
    using TBaseSQLDBAccess::TBaseSQLDBAccess;
    using TDBAccess::Open;

    // Throws before the base class sees the request, so a refused request changes nothing in the
    // database. RefusePath is compared with the whole URL, which lets a test fail one folder's
    // settings while other requests go through.
    TRef<IPersistentStorage> ProcessRequestForStation(const QString& iMethod, const QString& iURL,
                                                      const QString& iStation, IStrings* iParameters,
                                                      IPersistentStorage* iUploadDocument,
                                                      IProgressIndicator* iProgressIndicator) override
    {
        if ((RefusePut && iMethod == QLatin1String("PUT")) || (!RefusePath.isEmpty() && iURL == RefusePath))
            throw EMessage(QStringLiteral("refused"));
        return TBaseSQLDBAccess::ProcessRequestForStation(iMethod, iURL, iStation, iParameters, iUploadDocument,
                                                          iProgressIndicator);
    }

    // Both switches are read on each request, so a test can turn the refusal on and off while a
    // generator holds the access.
    bool RefusePut = false;
    QString RefusePath;

protected:
    ~TRefusingAccess() override = default;
};

// The advertising module's side as the generator reaches it.
class TFakeAdBlockScheduler final : public TRefCounted, public IAdBlockScheduler
{
public:
    // The tests check just that the scheduler was created and can log, so a request for a block
    // counts as an error.
    TRef<IPlaylist> GetAdBlock(int, TDateTime) override { throw EMessage(QStringLiteral("no blocks")); }

protected:
    ~TFakeAdBlockScheduler() override = default;
};

class TFakeAdSchedulerModule final : public TModule, public virtual IAdBlockSchedulerFactory
{
public:
    using TModule::TModule;

    // Keeps the station and the log callback, so the test can play the module's part later and
    // write through the callback as real block planning would.
    TRef<IAdBlockScheduler> CreateAdBlockScheduler(IDBAccess*, const QString& iStation, TAdBlockLogEvent iOnLog) override
    {
        Station = iStation;
        OnLog = std::move(iOnLog);
        return MakeRef<TFakeAdBlockScheduler>();
    }
    QString Station;
    TAdBlockLogEvent OnLog;

protected:
    ~TFakeAdSchedulerModule() override = default;
};

// Joins gtest's life cycle with the fixture: each test gets its own SQLite library, temporary
// folder and access.
class GeneratorSelectionTest : public ::testing::Test, public TGeneratorSelectionFixture
{
protected:
    GeneratorSelectionTest()
        : TGeneratorSelectionFixture(seSQLite)
    {
    }

    // Nothing in the tests creates the "logs" folder, so the generator has to make it before it
    // can open the file. The path is the same for all generators of one test; one that should
    // start with an empty log needs the old file removed.
    QString LogFile() { return fDir.filePath(QStringLiteral("logs/decisions.log")); }
    // Opens its own connection to the same library and does not replace the fixture's shared
    // access. The returned type keeps the refusal switches within reach of the test.
    TRef<TRefusingAccess> RefusingAccess()
    {
        TDBAccessConfig config;
        config.DefaultStation = QStringLiteral("1");
        TSQLDBBackendSettings settings;
        settings.ServerType = fLibrary.ServerType();
        settings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, QStringLiteral("secret"));
        const TRef<TRefusingAccess> access = MakeInstanceObject<TRefusingAccess>(
            Instance(), true, settings, fLibrary.Database().ConnectionString(), config);
        access->Open();
        return access;
    }
    QStringList Log() { return LogTexts(LogFile()); }
    static bool Contains(const QStringList& iLines, const QString& iText) { return iLines.contains(iText); }
    static int IndexOf(const QStringList& iLines, const QString& iText) { return static_cast<int>(iLines.indexOf(iText)); }

    QTemporaryDir fDir;
};

// A bad value costs just its own key. The rows with "Advanced Rotation" and "Last Use" use the
// texts shown to people instead of the stored keys, and fall back to the default like any unknown
// word.
TEST(SchedulerSettingsTest, LoadReadsEachKeyAndFallsBackPerKey)
{
    // Called before settings are loaded or saved, since these tests open no database and the mode
    // and sort order are stored as key texts.
    RegisterDatabaseEnumerationTables();
    struct TCase
    {
        QStringList Lines;
        std::function<bool(const TDBSchedulerSettings&)> Check;
        const char* What;
    };
    const TDBSchedulerSettings defaults;
    const TCase cases[] = {
        {{}, [&](const TDBSchedulerSettings& s) { return s == defaults; }, "empty list gives the defaults"},
        {{"SelectionMode=AdvancedRotation"}, [](auto& s) { return s.SelectionMode == smAdvancedRotation; }, "mode key"},
        {{"SelectionMode=Advanced Rotation"}, [](auto& s) { return s.SelectionMode == smSmart; }, "caption is no key"},
        {{"SelectionMode=Shuffle"}, [](auto& s) { return s.SelectionMode == smSmart; }, "unknown key"},
        {{"TrackSeparation=abc"}, [](auto& s) { return s.TrackSeparation == 3; }, "not a number"},
        {{"TrackSeparation=7"}, [](auto& s) { return s.TrackSeparation == 7 && s.TrackSeparationPenalty == 2; }, "one number"},
        {{"ArtistSeparation=5", "ArtistSeparationPenalty=4"},
         [](auto& s) { return s.ArtistSeparation == 5 && s.ArtistSeparationPenalty == 4; }, "artist"},
        {{"TitleSeparation=6", "TitleSeparationPenalty=9", "MaxPenalty=12", "Variance=80"},
         [](auto& s) { return s.TitleSeparation == 6 && s.TitleSeparationPenalty == 9 && s.MaxPenalty == 12 && s.Variance == 80; },
         "title, maximum, variance"},
        {{"AdvancedRotationSortOrder=FilenameWithoutPath", "AdvancedRotationSortOrderAttribute=BPM"},
         [](auto& s) { return s.AdvancedRotationSortOrder == soFilenameWithoutPath && s.AdvancedRotationSortOrderAttribute == "BPM"; },
         "sort order"},
        {{"AdvancedRotationSortOrder=Last Use"}, [](auto& s) { return s.AdvancedRotationSortOrder == soID; }, "sort caption"},
    };
    // Each case loads into new settings, so a value of one row cannot carry over to the next.
    for (const TCase& c : cases) {
        const TRef<IStrings> values = MakeRef<TStringsAdapter>(c.Lines);
        EXPECT_TRUE(c.Check(TDBSchedulerSettings::Load(values.Get()))) << c.What;
    }
}

// The whole list is compared, so a renamed, missing or moved key fails the test. Values that equal
// the defaults are written too, and the empty sort attribute keeps its line.
TEST(SchedulerSettingsTest, SaveWritesEveryKeyInOrderAndReadsBack)
{
    RegisterDatabaseEnumerationTables();
    const TRef<IStrings> values = MakeRef<TStringsAdapter>();
    TDBSchedulerSettings().Save(values.Get());
    EXPECT_EQ(values->ToStringArray(),
              (QStringList{"SelectionMode=Smart", "TrackSeparation=3", "TrackSeparationPenalty=2", "ArtistSeparation=2",
                           "ArtistSeparationPenalty=1", "TitleSeparation=3", "TitleSeparationPenalty=1", "MaxPenalty=0",
                           "Variance=50", "AdvancedRotationSortOrder=ID", "AdvancedRotationSortOrderAttribute="}));

    TDBSchedulerSettings changed;
    changed.SelectionMode = smAdvancedRotation;
    changed.Variance = 0;
    changed.AdvancedRotationSortOrder = soAttribute;
    changed.AdvancedRotationSortOrderAttribute = QStringLiteral("BPM");
    // Saved into the list that is already full: the count stays at 11, so existing keys are
    // replaced and not added a second time. The variance of 0 shows that a zero is read back as a
    // value and not taken for missing.
    changed.Save(values.Get());
    EXPECT_EQ(values->GetCount(), 11);
    EXPECT_EQ(TDBSchedulerSettings::Load(values.Get()), changed);
}

// The modifiers combine: "^" compares the beginning, "~" searches a regular expression anywhere in
// the text, "i" ignores case and "!" turns the result round. For regular expressions "i" has no
// effect, as "r.ck" with "~i" does not match "Rock". An invalid expression such as "(" matches
// nothing, not even the same text.
TEST(SoftAttributeFilterTest, ModifiersTable)
{
    struct TCase
    {
        const char* Value;
        const char* Modifier;
        const char* Actual;
        bool Matches;
    };
    const TCase cases[] = {
        {"Rock", "", "Rock", true},          {"Rock", "", "rock", false},       {"Rock", "i", "rOCK", true},
        {"Ro", "^", "Rock", true},           {"Ro", "^", "Pop Rock", false},    {"ro", "^i", "Rock", true},
        {"Ro", "!^", "Pop", true},           {"Ro", "!^", "Rock", false},       {"Ro", "!^", "", true},
        {"R.ck", "~", "Hard Rock", true},    {"r.ck", "~i", "Rock", false},     {"R.ck", "~i", "ROCK", false},
        {"R.ck", "~i", "Rock", true},        {"^$", "~", "", true},             {"Rock", "!", "Rock", false},
        {"(", "~", "(", false},
    };
    for (const TCase& c : cases) {
        TSoftAttributeFilterInfo info;
        info.Value.Value = QString::fromUtf8(c.Value);
        info.Value.Modifier = QString::fromUtf8(c.Modifier);
        EXPECT_EQ(info.Matches(QString::fromUtf8(c.Actual)), c.Matches)
            << c.Value << " " << c.Modifier << " against " << c.Actual;
    }
}

// With a maximum count of 2 the value is still allowed after one draw and skipped after the
// second. Drawing a different value ends the row, which is why "Rock" is free again at the end.
TEST(SoftAttributeFilterTest, HistorySkipsAValueDrawnMaxCountTimesInARow)
{
    TSoftAttributeFilterHistoryInfo history;
    const TSoftAttributeFilterValue rock{QStringLiteral("Rock"), QString(), 2, 100};
    // The same text with another modifier, and a maximum count of 0, which stands for no limit.
    const TSoftAttributeFilterValue unlimited{QStringLiteral("Rock"), QStringLiteral("i"), 0, 100};
    EXPECT_FALSE(history.MustSkip(rock));
    history.Update(rock);
    EXPECT_FALSE(history.MustSkip(rock));
    history.Update(rock);
    EXPECT_TRUE(history.MustSkip(rock));
    // Another modifier is another value; no limit never skips.
    EXPECT_FALSE(history.MustSkip(unlimited));
    history.Update(unlimited);
    history.Update(unlimited);
    history.Update(unlimited);
    EXPECT_FALSE(history.MustSkip(unlimited));
    EXPECT_FALSE(history.MustSkip(rock));
}

// A bracketed part goes only when a space stands before it, so "Song[Edit]" keeps its brackets. It
// may stand in the middle: "Song [Edit] Reprise" gives "SONG REPRISE".
TEST(GeneratorVocabularyTest, TitleKeysAndAlternatives)
{
    const struct
    {
        const char* Title;
        const char* Key;
    } titles[] = {
        {"Song", "SONG"},
        {"Song [Radio Edit]", "SONG"},
        {"song   [Live] [2001]", "SONG"},
        {"SONG", "SONG"},
        {"Song[Edit]", "SONG[EDIT]"},
        {"Song [Edit] Reprise", "SONG REPRISE"},
        {"", ""},
    };
    for (const auto& t : titles)
        EXPECT_EQ(NormalizeTitle(QString::fromUtf8(t.Title)), QString::fromUtf8(t.Key)) << t.Title;

    // Both semicolons and line breaks separate. The parts are trimmed and the empty ones dropped,
    // so the ";;" and the line with a lone semicolon add nothing.
    EXPECT_EQ(SplitAlternatives(QStringLiteral(" One ;Two\r\nThree;;\n ; Four ")),
              (QStringList{"One", "Two", "Three", "Four"}));
    EXPECT_EQ(SplitAlternatives(QString()), QStringList());
}

// Configured separators come on top of the six built-in ones, in upper case, and the entry made of
// spaces is left out. The station has its own opener attribute but no closer attribute, so the
// closer comes from the database-wide setting.
TEST_F(GeneratorSelectionTest, ConstructionReadsSeparatorsAttributesAndGroups)
{
    Config(QStringLiteral("ArtistSeparators"), QStringLiteral("[\" vs. \", \"  \", \" / \"]"));
    Config(QStringLiteral("OpenerAttribute"), QStringLiteral("DBOpener"));
    Config(QStringLiteral("CloserAttribute"), QStringLiteral("DBCloser"));
    StationConfig(QStringLiteral("OpenerAttribute"), QStringLiteral("StationOpener"));
    Config(QStringLiteral("ArtistGroups"),
           QStringLiteral("[[\"Alpha\", \"Beta & Gamma\"], [\"Delta\", \"gamma\"], [\"Eps\"]]"));
    const TRef<TDBPlaylistGenerator> generator = Generator(1, LogFile());
    EXPECT_EQ(TGenAccess::Separators(*generator),
              (QStringList{" & ", " FEAT. ", " AND ", ", ", " X ", ";", " VS. ", " / "}));
    EXPECT_EQ(TGenAccess::Opener(*generator), QStringLiteral("StationOpener"));
    EXPECT_EQ(TGenAccess::Closer(*generator), QStringLiteral("DBCloser"));

    // A separator counts with its spaces: "Trailing &" has none after the sign and "Xavier" none
    // around the X, so both stay whole. Empty parts, as between the two semicolons, are dropped.
    const struct
    {
        const char* Text;
        QStringList Names;
    } splits[] = {
        {"Alpha feat. Beta", {"ALPHA", "BETA"}},
        {" Kim vs. Lee / Max ", {"KIM", "LEE", "MAX"}},
        {"Simon And Garfunkel, Friends", {"SIMON", "GARFUNKEL", "FRIENDS"}},
        {"A;; B &  C ", {"A", "B", "C"}},
        {"Trailing &", {"TRAILING &"}},
        {"Xavier", {"XAVIER"}},
        {"   ", {}},
    };
    for (const auto& s : splits)
        EXPECT_EQ(TGenAccess::Split(*generator, QString::fromUtf8(s.Text)), s.Names) << s.Text;

    // Gamma is in two groups: it keeps its first group, which gains the
    // second group's names; Delta maps to the second group.
    EXPECT_EQ(TGenAccess::Expand(*generator, {"GAMMA"}), (QStringList{"ALPHA", "BETA", "GAMMA", "DELTA", "GAMMA"}));
    // A name without a group stays as it is, and an empty name disappears.
    EXPECT_EQ(TGenAccess::Expand(*generator, {"DELTA", "NOBODY", ""}), (QStringList{"DELTA", "GAMMA", "NOBODY"}));
    // Closed before reading, so the whole log is in the file.
    generator->CloseLogFile();
    const QStringList log = Log();
    EXPECT_EQ(log.at(0), QStringLiteral("Scheduler initializing"));
    EXPECT_TRUE(log.at(1).startsWith(QStringLiteral("Date/time: ")));
    EXPECT_EQ(log.at(2), QStringLiteral("Reference slot: 2026-03-02 10:00"));
    EXPECT_TRUE(Contains(log, QStringLiteral("Warning: Artist GAMMA appears in multiple artist groups")));
    // The groups have to be known before artists are fetched, because a stored use of one artist
    // is entered for the whole group.
    EXPECT_LT(IndexOf(log, QStringLiteral("Calculating artist groups")), IndexOf(log, QStringLiteral("Fetching artists")));
    EXPECT_LT(IndexOf(log, QStringLiteral("Fetching artists")), IndexOf(log, QStringLiteral("Fetching titles")));
}

// Goes through three states: no module list, a list without a fitting module, and a list with one.
// Just the last gives a scheduler, and the missing module is no error.
TEST_F(GeneratorSelectionTest, TheAdvertisingSchedulerComesFromTheModuleAndLogsIntoTheDecisionLog)
{
    EXPECT_EQ(TGenAccess::AdScheduler(*Generator()), nullptr) << "no module list";
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    Library().Environment().Instance().SetModules(modules.Get());
    EXPECT_EQ(TGenAccess::AdScheduler(*Generator()), nullptr) << "no advertising module";
    const TRef<TFakeAdSchedulerModule> module = MakeInstanceObject<TFakeAdSchedulerModule>(Instance());
    modules->Add(module.Get());
    {
        const TRef<TDBPlaylistGenerator> generator = Generator(1, LogFile());
        EXPECT_NE(TGenAccess::AdScheduler(*generator), nullptr);
        EXPECT_EQ(module->Station, QStringLiteral("1"));
        ASSERT_TRUE(module->OnLog);
        // Stands in for the module writing during its planning. The generator must still be alive
        // and its log open at this point.
        module->OnLog(QStringLiteral("Block 1: 3 spots"));
        generator->CloseLogFile();
        EXPECT_TRUE(Contains(Log(), QStringLiteral("Block 1: 3 spots")));
    }
    // Takes the module list out of the instance again before the local references to it end.
    Library().Environment().Instance().SetModules(nullptr);
}

// One setting is broken JSON and the other is valid JSON of the wrong kind, a text instead of a
// list. Neither stops the construction, and a group setting that cannot be used leaves names
// unexpanded.
TEST_F(GeneratorSelectionTest, InvalidSeparatorsAndGroupsLeaveTheBuiltInOnes)
{
    Config(QStringLiteral("ArtistSeparators"), QStringLiteral("{not json"));
    Config(QStringLiteral("ArtistGroups"), QStringLiteral("\"text\""));
    const TRef<TDBPlaylistGenerator> generator = Generator();
    EXPECT_EQ(TGenAccess::Separators(*generator).size(), 6);
    EXPECT_EQ(TGenAccess::Expand(*generator, {"ALPHA"}), QStringList{"ALPHA"});
    EXPECT_EQ(TGenAccess::Opener(*generator), QStringLiteral("$OPENER"));
    EXPECT_EQ(TGenAccess::Closer(*generator), QStringLiteral("$CLOSER"));
}

// The number is padded to six digits but never cut: 1500 becomes "001500", while 12345678 keeps
// its eight digits.
TEST_F(GeneratorSelectionTest, LogLinesCarryTheElapsedMillisecondsAndUTF8)
{
    EXPECT_EQ(TGenAccess::Prefix(1500), QByteArray("001500  "));
    EXPECT_EQ(TGenAccess::Prefix(0), QByteArray("000000  "));
    EXPECT_EQ(TGenAccess::Prefix(12345678), QByteArray("12345678  "));

    const TRef<TDBPlaylistGenerator> generator = Generator(1, LogFile());
    generator->WriteLogLine(QStringLiteral("Ünïcödé ♫"));
    generator->WriteLogLine(QString());
    generator->CloseLogFile();
    // A second close must do no harm, and a line written after closing must vanish without an
    // error.
    generator->CloseLogFile();
    generator->WriteLogLine(QStringLiteral("after closing"));
    const QStringList lines = ReadLines(LogFile());
    const QRegularExpression prefix(QStringLiteral("^\\d{6,}  "));
    // Leaves out the last element, which is the empty rest after the final newline and has no
    // prefix.
    for (const QString& line : lines.mid(0, lines.size() - 1))
        EXPECT_TRUE(prefix.match(line).hasMatch()) << line.toStdString();
    ASSERT_GE(lines.size(), 3);
    // Counted from the end: the last element is the empty rest, the one before it the empty log
    // line with its eight prefix characters, and the third the accented text. The line written
    // after closing would shift all three.
    EXPECT_EQ(lines.at(lines.size() - 3).mid(8), QStringLiteral("Ünïcödé ♫"));
    EXPECT_EQ(lines.at(lines.size() - 2).size(), 8);
    EXPECT_TRUE(lines.last().isEmpty());
}

// A plain file stands where the log's folder would have to be, so the folder cannot be created.
// The exception leaves the constructor, and no generator without its requested log comes into
// being.
TEST_F(GeneratorSelectionTest, ALogFileThatCannotBeCreatedFailsConstruction)
{
    QFile blocker(fDir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(Generator(1, fDir.filePath(QStringLiteral("file/log.txt"))), EInOutError);
}

// An overriding folder does not inherit from the database: its track separation is the built-in 3
// and not the configured 9. The switch must read exactly "on"; with "On" the folder keeps the
// database settings and its stored variance of 80 is ignored.
TEST_F(GeneratorSelectionTest, FolderOverrideUsesItsOwnKeysAndBuiltInDefaults)
{
    Config(QStringLiteral("TrackSeparation"), QStringLiteral("9"));
    Config(QStringLiteral("Variance"), QStringLiteral("10"));
    const qint32 plain = Folder(QStringLiteral("Plain"));
    const qint32 own = Folder(QStringLiteral("Own"));
    const qint32 off = Folder(QStringLiteral("Off"));
    FolderConfig(own, QStringLiteral("SchedulerSettingsOverride"), QStringLiteral("on"));
    FolderConfig(own, QStringLiteral("Variance"), QStringLiteral("80"));
    FolderConfig(off, QStringLiteral("SchedulerSettingsOverride"), QStringLiteral("On"));
    FolderConfig(off, QStringLiteral("Variance"), QStringLiteral("80"));
    const TRef<TDBPlaylistGenerator> generator = Generator();

    const TDBSchedulerSettings& database = TGenAccess::Defaults(*generator);
    EXPECT_EQ(database.TrackSeparation, 9);
    EXPECT_EQ(TGenAccess::Load(*generator, QString::number(plain))->SchedulerSettings, database);
    TDBSchedulerSettings expected;
    expected.Variance = 80;
    EXPECT_EQ(TGenAccess::Load(*generator, QString::number(own))->SchedulerSettings, expected);
    EXPECT_EQ(TGenAccess::Load(*generator, QString::number(off))->SchedulerSettings, database);
}

// Follows one load from the database into the caches. Songs never used come first, then the others
// from the oldest to the newest use: 30, 5 and 2 hours back. The later schedule of "Recent" must
// neither count as its last use nor change its place.
TEST_F(GeneratorSelectionTest, AFolderLoadsOnceWithStatisticsRestrictionsAndLeastRecentlyUsedFirst)
{
    const qint32 folder = Folder(QStringLiteral("Songs"));
    const qint32 old = Song(QStringLiteral("A"), QStringLiteral("Old"), folder);
    const qint32 recent = Song(QStringLiteral("B"), QStringLiteral("Recent"), folder);
    const qint32 never1 = Song(QStringLiteral("C"), QStringLiteral("Never one"), folder);
    const qint32 never2 = Song(QStringLiteral("D"), QStringLiteral("Never two"), folder);
    const qint32 restricted = Song(QStringLiteral("E"), QStringLiteral("Restricted"), folder);
    Scheduled(old, Slot(-30));
    Scheduled(recent, Slot(-2));
    Scheduled(restricted, Slot(-5));
    Scheduled(recent, Slot(+5)); // after the reference slot: not a last use
    Restrict(restricted, AllHoursBut(1, 10), Slot(-100), Slot(100));
    // Sets one creation time for all songs and then a later one for a single song, so the newest
    // item does not depend on how fast the test inserts.
    fLibrary.Database().Execute(QStringLiteral("UPDATE items SET created='2026-01-01 10:00:00'"));
    fLibrary.Database().Execute(
        QStringLiteral("UPDATE items SET created='2026-02-01 10:00:00' WHERE idx=%1").arg(restricted));
    const TRef<TDBPlaylistGenerator> generator = Generator(7, LogFile());

    TFolderCacheEntry* entry = TGenAccess::Load(*generator, QString::number(folder));
    // The same pointer shows that the second call was served from the cache.
    EXPECT_EQ(TGenAccess::Load(*generator, QString::number(folder)), entry);
    ASSERT_EQ(entry->Items.size(), 5);
    QStringList order;
    for (const TItemCacheEntry* item : std::as_const(entry->Items))
        order.append(item->GetItem()->GetTitle());
    // The two unused songs are shuffled among themselves, so they are compared as a set and the
    // rest as a list.
    EXPECT_EQ(QSet<QString>(order.begin(), order.begin() + 2), (QSet<QString>{"Never one", "Never two"}));
    EXPECT_EQ(order.mid(2), (QStringList{"Old", "Restricted", "Recent"}));

    const TItemCacheEntry* item = TGenAccess::Entry(*generator, QString::number(restricted));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(DateTimeToISO(item->LastUse), DateTimeToISO(Slot(-5)));
    EXPECT_EQ(item->Folders, QStringList{QString::number(folder)});
    // The first index is the day with Monday as 0, the second the hour: the cleared character 10
    // of the stored text is Monday 10:00, and the hour after it stays open.
    EXPECT_FALSE(item->RestrictionHours[0][10]);
    EXPECT_TRUE(item->RestrictionHours[0][11]);
    EXPECT_EQ(DateTimeToISO(item->RestrictionNotBefore), DateTimeToISO(Slot(-100)));
    EXPECT_EQ(DateTimeToISO(item->RestrictionNotAfter), DateTimeToISO(Slot(100)));
    const TItemCacheEntry* open = TGenAccess::Entry(*generator, QString::number(never1));
    // A song without restrictions gets the largest date as its end limit, so the comparison with a
    // slot needs no special case.
    EXPECT_EQ(open->RestrictionNotAfter, MaxRestrictionDateTime());
    EXPECT_EQ(open->InFolders, QList<TFolderCacheEntry*>{entry});
    EXPECT_EQ(DateTimeToISO(TGenAccess::Entry(*generator, QString::number(recent))->LastUse), DateTimeToISO(Slot(-2)));
    // The newest by creation time.
    ASSERT_NE(entry->MostRecentItem, nullptr);
    EXPECT_EQ(entry->MostRecentItem->GetItem()->GetDatabaseID(), QString::number(restricted));
    Q_UNUSED(never2);

    generator->CloseLogFile();
    const QStringList log = Log();
    EXPECT_TRUE(Contains(log, QStringLiteral("Loading folder \"Songs\" (%1), recursive=False").arg(folder)));
    const int table = IndexOf(log, QStringLiteral("Items in this folder:"));
    ASSERT_GE(table, 0);
    // Thirty hours before Monday 10:00 is Sunday 04:00. The columns are padded to 10 and 40
    // characters.
    EXPECT_EQ(log.at(table + 4), QString::number(old).leftJustified(10) + QStringLiteral("  ")
                                     + QStringLiteral("Old").leftJustified(40)
                                     + QStringLiteral("  Last use: 2026-03-01 04:00"));
    // The folder was asked for twice but listed once, since the second call loaded nothing.
    EXPECT_EQ(log.count(QStringLiteral("Items in this folder:")), 1);
}

// The one song is linked to the subfolder alone. The plain entry of the top folder is therefore
// empty and the recursive one is not, and mixing up the two cache entries would show at once.
TEST_F(GeneratorSelectionTest, RecursiveAndPlainLoadsAreSeparateEntries)
{
    const qint32 top = Folder(QStringLiteral("Top"));
    const qint32 sub = Folder(QStringLiteral("Sub"), top);
    const qint32 nested = Song(QStringLiteral("A"), QStringLiteral("Nested"), sub);
    const TRef<TDBPlaylistGenerator> generator = Generator(1, LogFile());
    TPickRequest plain;
    const TPickResult empty = Pick(*generator, top, plain);
    EXPECT_FALSE(empty.Ok);
    EXPECT_EQ(empty.Title(), QStringLiteral("Folder \"Top\" (%1) is empty.").arg(top));
    TPickRequest recursive;
    recursive.Recursive = true;
    EXPECT_EQ(Pick(*generator, top, recursive).ID(), QString::number(nested));
    TFolderCacheEntry* flat = TGenAccess::Load(*generator, QString::number(top), false);
    TFolderCacheEntry* deep = TGenAccess::Load(*generator, QString::number(top), true);
    EXPECT_NE(flat, deep);
    EXPECT_TRUE(flat->Items.isEmpty());
    ASSERT_EQ(deep->Items.size(), 1);
    // Containment means the direct link: a song found through recursion does not count as
    // contained in the top folder. The choice of opener and closer depends on this difference.
    EXPECT_FALSE(deep->Items.first()->IsContainedInFolder(QString::number(top)));
    EXPECT_TRUE(deep->Items.first()->IsContainedInFolder(QString::number(sub)));
    generator->CloseLogFile();
    const QStringList log = Log();
    EXPECT_TRUE(Contains(log, QStringLiteral("Loading folder \"Top\" (%1), recursive=True").arg(top)));
    // Four requests, two picks and two direct loads, cause just two loads from the database.
    EXPECT_EQ(log.filter(QStringLiteral("Loading folder")).size(), 2);
}

// None of the twelve songs was ever used, so their order comes from the shuffle alone.
TEST_F(GeneratorSelectionTest, OneSeedShufflesAFolderAlikeAndOtherSeedsDiffer)
{
    const qint32 folder = Folder(QStringLiteral("Songs"));
    for (int i = 0; i < 12; ++i)
        Song(QStringLiteral("Artist %1").arg(i), QStringLiteral("Song %1").arg(i), folder);
    // A new generator for each call, because a cached folder would return its first order again
    // whatever the seed.
    const auto order = [&](quint32 iSeed) {
        const TRef<TDBPlaylistGenerator> generator = Generator(iSeed);
        QStringList ids;
        for (const TItemCacheEntry* item : std::as_const(TGenAccess::Load(*generator, QString::number(folder))->Items))
            ids.append(item->GetItem()->GetDatabaseID());
        return ids;
    };
    const QStringList first = order(11);
    EXPECT_EQ(order(11), first);
    QSet<QStringList> seen;
    for (quint32 seed = 1; seed <= 5; ++seed)
        seen.insert(order(seed));
    // At least four different orders out of five are asked for, which leaves room for one
    // coincidence.
    EXPECT_GT(seen.size(), 3);
}

// The positional modes by the folder's settings.
TEST_F(GeneratorSelectionTest, RandomRotationAndAdvancedRotationModes)
{
    // The songs share one artist and are added as 10, 2, 1, so neither the order of adding nor a
    // plain text comparison gives the title order expected below.
    const qint32 random = Folder(QStringLiteral("Random"));
    const qint32 rotation = Folder(QStringLiteral("Rotation"));
    const qint32 advanced = Folder(QStringLiteral("Advanced"));
    for (const qint32 folder : {random, rotation, advanced}) {
        FolderConfig(folder, QStringLiteral("SchedulerSettingsOverride"), QStringLiteral("on"));
        Song(QStringLiteral("Same"), QStringLiteral("Track 10"), folder);
        Song(QStringLiteral("Same"), QStringLiteral("Track 2"), folder);
        Song(QStringLiteral("Same"), QStringLiteral("Track 1"), folder);
    }
    FolderConfig(random, QStringLiteral("SelectionMode"), QStringLiteral("Random"));
    FolderConfig(rotation, QStringLiteral("SelectionMode"), QStringLiteral("Rotation"));
    FolderConfig(advanced, QStringLiteral("SelectionMode"), QStringLiteral("AdvancedRotation"));
    FolderConfig(advanced, QStringLiteral("AdvancedRotationSortOrder"), QStringLiteral("Title"));
    FolderConfig(advanced, QStringLiteral("AdvancedRotationNextIndex"), QStringLiteral("5"));
    const TRef<TDBPlaylistGenerator> generator = Generator(3, LogFile());

    // Rotation takes the least recently used: each pick moves to the end,
    // and no separation applies (one artist throughout).
    QStringList rotated;
    // The counting drives the rotation: it moves the picked song to the end, so index 0 is another
    // song next time. After three picks the first song is in front again.
    for (int i = 0; i < 4; ++i)
        rotated.append(PickAndCount(*generator, rotation, Slot(i)).Title());
    EXPECT_EQ(rotated.mid(3), rotated.mid(0, 1));
    EXPECT_EQ(QSet<QString>(rotated.begin(), rotated.begin() + 3).size(), 3);

    // Advanced rotation: stored index 5 over three items is clamped to 2,
    // the third in natural title order, then round again.
    QStringList advancedPicks;
    // In natural order the titles are Track 1, Track 2, Track 10. Starting at index 2 gives Track
    // 10, then 0, 1 and 2 again, which leaves the next index at 0.
    for (int i = 0; i < 4; ++i)
        advancedPicks.append(PickAndCount(*generator, advanced, Slot(i)).Title());
    EXPECT_EQ(advancedPicks, (QStringList{"Track 10", "Track 1", "Track 2", "Track 10"}));
    const TFolderCacheEntry* entry = TGenAccess::Load(*generator, QString::number(advanced));
    // The value as it was stored, not the clamped one. Flushing compares the two to decide whether
    // there is something to write.
    EXPECT_EQ(entry->OriginalAdvancedRotationNextIndex, 5);
    EXPECT_EQ(entry->AdvancedRotationNextIndex, 0);

    QSet<QString> randomPicks;
    // Thirty draws over three songs miss one of them with a chance of about 1 in 60000, and the
    // fixed seed makes the result repeat in any case.
    for (int i = 0; i < 30; ++i) {
        const TPickResult pick = Pick(*generator, random);
        ASSERT_TRUE(pick.Ok);
        randomPicks.insert(pick.Title());
    }
    EXPECT_EQ(randomPicks.size(), 3);

    generator->CloseLogFile();
    const QStringList log = Log();
    EXPECT_TRUE(Contains(log, QStringLiteral("Pick item from folder \"Rotation\" (%1), item count: 3, rotation mode, pick idx: 0")
                                  .arg(rotation)));
    EXPECT_TRUE(Contains(
        log, QStringLiteral("Pick item from folder \"Advanced\" (%1), item count: 3, advanced rotation mode, pick idx: 2")
                 .arg(advanced)));
    EXPECT_TRUE(log.filter(QRegularExpression(QStringLiteral("random mode, pick idx: [0-2]$"))).size() == 30);
}

// The attribute order shows both properties of the comparison: item1, Item9, item10 needs numbers
// compared by value and case ignored. The dummy has no file and no use, so it leads the file name
// and last use orders.
TEST_F(GeneratorSelectionTest, AdvancedRotationSortOrdersTable)
{
    struct TCase
    {
        const char* Order;
        QStringList Titles; // expected order
    };
    const qint32 folder = Folder(QStringLiteral("Sorted"));
    FolderConfig(folder, QStringLiteral("SchedulerSettingsOverride"), QStringLiteral("on"));
    FolderConfig(folder, QStringLiteral("SelectionMode"), QStringLiteral("AdvancedRotation"));
    FolderConfig(folder, QStringLiteral("AdvancedRotationSortOrderAttribute"), QStringLiteral("Key"));
    const qint32 b = Song(QStringLiteral("X"), QStringLiteral("b"), folder, {"Key=item10"});
    const qint32 a = Song(QStringLiteral("X"), QStringLiteral("A"), folder, {"Key=Item9"});
    // A dummy instead of a song, so that one item has a title and an attribute but no file.
    const TRef<IPlaylistItem> dummy = Library().NewItem("Dummy");
    dummy->SetTitle(QStringLiteral("c"));
    dummy->GetAttributes()->Add(QStringLiteral("Key=item1"));
    const qint32 c = Library().Add(dummy.Get());
    Library().Link(c, folder);
    Scheduled(a, Slot(-10));
    Scheduled(b, Slot(-20));
    const TCase cases[] = {
        {"ID", {"b", "A", "c"}},
        {"Title", {"A", "b", "c"}},
        {"Filename", {"c", "A", "b"}},
        {"FilenameWithoutPath", {"c", "A", "b"}},
        {"LastUse", {"c", "b", "A"}},
        {"Attribute", {"c", "A", "b"}},
    };
    for (const TCase& order : cases) {
        // The setting's row is deleted first because FolderConfig only inserts.
        fLibrary.Database().Execute(
            QStringLiteral("DELETE FROM folder_config WHERE name='AdvancedRotationSortOrder'"));
        FolderConfig(folder, QStringLiteral("AdvancedRotationSortOrder"), QString::fromUtf8(order.Order));
        // Sorting happens when the folder is loaded, so each order needs a new generator.
        const TRef<TDBPlaylistGenerator> generator = Generator();
        QStringList titles;
        for (const TItemCacheEntry* item : std::as_const(TGenAccess::Load(*generator, QString::number(folder))->SortedItems))
            titles.append(item->GetItem()->GetTitle());
        EXPECT_EQ(titles, order.Titles) << order.Order;
    }
}

// Both folders start at index 1 with five songs. Three picks move the first to 4, while five picks
// bring the second round to 1 again, where it began.
TEST_F(GeneratorSelectionTest, FlushWritesChangedAdvancedRotationPositionsOnce)
{
    const qint32 moved = Folder(QStringLiteral("Moved"));
    const qint32 round = Folder(QStringLiteral("Round"));
    for (const qint32 folder : {moved, round}) {
        FolderConfig(folder, QStringLiteral("SchedulerSettingsOverride"), QStringLiteral("on"));
        FolderConfig(folder, QStringLiteral("SelectionMode"), QStringLiteral("AdvancedRotation"));
        FolderConfig(folder, QStringLiteral("AdvancedRotationNextIndex"), QStringLiteral("1"));
        // Stores an empty opener as a further row of the folder's settings.
        FolderConfig(folder, QStringLiteral("Opener"), QString());
        for (int i = 0; i < 5; ++i)
            Song(QStringLiteral("Artist"), QStringLiteral("Song %1").arg(i), folder);
    }
    {
        const TRef<TDBPlaylistGenerator> generator = Generator();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(Pick(*generator, moved).Ok);
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(Pick(*generator, round).Ok);
        generator->FlushStatistics();
        EXPECT_TRUE(TGenAccess::Flushed(*generator));
        EXPECT_EQ(StoredFolderConfig(moved, QStringLiteral("AdvancedRotationNextIndex")), QStringLiteral("4"));
        // The flush replaces the position and leaves the folder's other settings as they were.
        EXPECT_EQ(StoredFolderConfig(moved, QStringLiteral("SelectionMode")), QStringLiteral("AdvancedRotation"));
        EXPECT_EQ(StoredFolderConfig(round, QStringLiteral("AdvancedRotationNextIndex")), QStringLiteral("1"));

        // Later flushes do nothing, also when positions moved since.
        ASSERT_TRUE(Pick(*generator, moved).Ok);
        // The position has moved on in memory, but the flag set by the first flush keeps this one
        // from writing.
        generator->FlushStatistics();
        EXPECT_EQ(StoredFolderConfig(moved, QStringLiteral("AdvancedRotationNextIndex")), QStringLiteral("4"));
    }
    // The next run goes on from there.
    const TRef<TDBPlaylistGenerator> next = Generator();
    // The stored index 4 is the fifth song by ID, and the titles count from 0.
    EXPECT_EQ(Pick(*next, moved).Title(), QStringLiteral("Song 4"));
}

// The flag may be set only after the write has succeeded, otherwise a failed write could never be
// repeated and the position would be lost.
TEST_F(GeneratorSelectionTest, AFailedFlushPropagatesAndLeavesTheFlagUnset)
{
    const qint32 folder = Folder(QStringLiteral("Moved"));
    FolderConfig(folder, QStringLiteral("SchedulerSettingsOverride"), QStringLiteral("on"));
    FolderConfig(folder, QStringLiteral("SelectionMode"), QStringLiteral("AdvancedRotation"));
    Song(QStringLiteral("Artist"), QStringLiteral("One"), folder);
    Song(QStringLiteral("Artist"), QStringLiteral("Two"), folder);
    const TRef<TRefusingAccess> access = RefusingAccess();
    // Built by hand because Generator() would use the fixture's shared access, which refuses
    // nothing.
    const TRef<TDBPlaylistGenerator> generator = MakeRef<TDBPlaylistGenerator>(
        Instance(), access.Get(), QStringLiteral("1"), Slot(), TDBSeasonConfigArray{}, QString());
    ASSERT_TRUE(Pick(*generator, folder).Ok);
    access->RefusePut = true;
    EXPECT_THROW(generator->FlushStatistics(), Exception);
    EXPECT_FALSE(TGenAccess::Flushed(*generator));
    // The folder had no stored position before, so a missing row shows that the refused write left
    // nothing behind.
    EXPECT_EQ(StoredFolderConfig(folder, QStringLiteral("AdvancedRotationNextIndex")), QStringLiteral("<none>"));
    // A later flush tries again.
    access->RefusePut = false;
    generator->FlushStatistics();
    EXPECT_TRUE(TGenAccess::Flushed(*generator));
    // One pick from index 0 leaves the next index at 1.
    EXPECT_EQ(StoredFolderConfig(folder, QStringLiteral("AdvancedRotationNextIndex")), QStringLiteral("1"));
}

// The shared song is already cached through the first folder when the second one fails. Its list
// of folders must not keep a pointer to the entry that was given up, because counting the song
// goes through that list.
TEST_F(GeneratorSelectionTest, AFolderThatFailsToLoadLeavesNoTraceAndIsTriedAgain)
{
    const qint32 good = Folder(QStringLiteral("Good"));
    const qint32 bad = Folder(QStringLiteral("Bad"));
    const qint32 shared = Song(QStringLiteral("A"), QStringLiteral("Shared"), good);
    Library().Link(shared, bad);
    const TRef<TRefusingAccess> access = RefusingAccess();
    const TRef<TDBPlaylistGenerator> generator = MakeRef<TDBPlaylistGenerator>(
        Instance(), access.Get(), QStringLiteral("1"), Slot(), TDBSeasonConfigArray{}, QString());
    ASSERT_TRUE(Pick(*generator, good).Ok);
    // Refuses just the second folder's settings request.
    access->RefusePath = QStringLiteral("/folders/%1/config").arg(bad);
    const TPickResult failed = Pick(*generator, bad);
    EXPECT_FALSE(failed.Ok);
    // An exception during the load does not leave the pick: its text becomes the title of the
    // error item.
    EXPECT_EQ(failed.Title(), QStringLiteral("refused"));
    TItemCacheEntry* entry = TGenAccess::Entry(*generator, QString::number(shared));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->InFolders.size(), 1);
    // Counting the item touches only the loaded folder.
    TGenAccess::Count(*generator, entry->GetItem());
    access->RefusePath.clear();
    // The failure was not cached, so the same generator loads the folder now and the song belongs
    // to two entries.
    EXPECT_TRUE(Pick(*generator, bad).Ok);
    EXPECT_EQ(entry->InFolders.size(), 2);
}

// The variance limits how far down the list a pick may reach. With 0 it is the first song for any
// seed; with 100 the index stays at 31 or below over forty songs, but must also go beyond 20, so
// that a range that is too narrow fails as well.
TEST_F(GeneratorSelectionTest, SmartPickVarianceBoundsThePickIndex)
{
    const qint32 folder = Folder(QStringLiteral("Many"));
    const qint32 few = Folder(QStringLiteral("Few"));
    for (const qint32 f : {folder, few})
        FolderConfig(f, QStringLiteral("SchedulerSettingsOverride"), QStringLiteral("on"));
    for (int i = 0; i < 40; ++i)
        Song(QStringLiteral("Artist %1").arg(i), QStringLiteral("Song %1").arg(i), folder);
    for (int i = 0; i < 3; ++i)
        Song(QStringLiteral("Other %1").arg(i), QStringLiteral("Few %1").arg(i), few);
    const QRegularExpression index(QStringLiteral("smart mode, pick idx: (\\d+)$"));
    const auto indexes = [&](const QString& iVariance, qint32 iFolder) {
        // Removes the variance of both folders, since FolderConfig adds a row without replacing
        // one.
        fLibrary.Database().Execute(QStringLiteral("DELETE FROM folder_config WHERE name='Variance'"));
        FolderConfig(iFolder, QStringLiteral("Variance"), iVariance);
        QList<int> result;
        for (quint32 seed = 1; seed <= 20; ++seed) {
            // The log is deleted before each run, so the one index line found belongs to this
            // seed.
            QFile::remove(LogFile());
            const TRef<TDBPlaylistGenerator> generator = Generator(seed, LogFile());
            // Noted before the pick, as the song that index 0 stands for.
            const TItemCacheEntry* first = TGenAccess::Load(*generator, QString::number(iFolder))->Items.first();
            const TPickResult pick = Pick(*generator, iFolder);
            EXPECT_TRUE(pick.Ok);
            generator->CloseLogFile();
            for (const QString& line : Log())
                if (const auto match = index.match(line); match.hasMatch())
                    result.append(match.captured(1).toInt());
            if (iVariance == QLatin1String("0")) {
                EXPECT_EQ(pick.ID(), first->GetItem()->GetDatabaseID());
            }
        }
        return result;
    };
    EXPECT_EQ(indexes(QStringLiteral("0"), folder), QList<int>(20, 0));
    const QList<int> high = indexes(QStringLiteral("100"), folder);
    ASSERT_EQ(high.size(), 20);
    EXPECT_LE(*std::max_element(high.begin(), high.end()), 31);
    EXPECT_GT(*std::max_element(high.begin(), high.end()), 20);
    // With three songs and the full variance, all twenty seeds end at index 2, the last song, and
    // never past the list.
    EXPECT_EQ(indexes(QStringLiteral("100"), few), QList<int>(20, 2));
}

// Variance 0 makes the pick index 0. The first song has no penalty and fills the list of best
// songs up to that index, so nothing later can be better and the search ends at i=1 of 3.
TEST_F(GeneratorSelectionTest, ThreeNeverUsedItemsStopAsSoonAsThePickIndexIsReached)
{
    const qint32 folder = Folder(QStringLiteral("Three"));
    FolderConfig(folder, QStringLiteral("SchedulerSettingsOverride"), QStringLiteral("on"));
    FolderConfig(folder, QStringLiteral("Variance"), QStringLiteral("0"));
    for (int i = 0; i < 3; ++i)
        Song(QStringLiteral("Artist %1").arg(i), QStringLiteral("Song %1").arg(i), folder);
    const TRef<TDBPlaylistGenerator> generator = Generator(5, LogFile());
    const TPickResult pick = Pick(*generator, folder);
    ASSERT_TRUE(pick.Ok);
    generator->CloseLogFile();
    const QStringList log = Log();
    EXPECT_TRUE(Contains(log, QStringLiteral("Overall penalty is 0")));
    EXPECT_TRUE(Contains(log, QStringLiteral("Pick index reached")));
    EXPECT_TRUE(Contains(log, QStringLiteral("End of search, i=1, Count=3, minPenalty=0, minPenaltyListCount=1")));
    EXPECT_FALSE(Contains(log, QStringLiteral("2/3: ID %1, artist \"Artist 1\", title \"Song 1\"").arg(pick.ID())));
    EXPECT_TRUE(Contains(log, QStringLiteral("Picked: ID %1, artist \"%2\", title \"%3\"")
                                  .arg(pick.ID(), pick.Item->GetArtist(), pick.Title())));
}

// Retries drop soft filters. With hard filters alone there is nothing to drop, so the pick fails
// after one pass without a line about retrying.
TEST_F(GeneratorSelectionTest, HardFiltersOnlyFailWithoutRetry)
{
    const qint32 folder = Folder(QStringLiteral("Voices"));
    Song(QStringLiteral("A"), QStringLiteral("One"), folder, {"Mood=calm"}, pitVoice);
    Song(QStringLiteral("B"), QStringLiteral("Two"), folder, {"Mood=wild"}, pitMusic);
    struct TCase
    {
        TPickRequest Request;
        const char* Reason;
    };
    TCase cases[4];
    // Neither song is news; the logged reason names the wanted type first and then the song's own.
    cases[0].Request.ItemType = pitNews;
    cases[0].Reason = "Item type does not match: News vs. Voice Track";
    cases[1].Request.Attributes = {"Mood=sad"};
    cases[1].Reason = "Attributes do not match";
    // Each condition alone would leave a song: the voice item fails on its mood and the wild one
    // on its type.
    cases[2].Request.ItemType = pitVoice;
    cases[2].Request.Attributes = {"Mood=!calm"};
    cases[2].Reason = "Attributes do not match";
    // Lower case on purpose, because a forced artist is compared with case.
    cases[3].Request.Artist = QStringLiteral("a");
    cases[3].Request.ForceArtist = true;
    cases[3].Reason = "Artist does not match: a vs. A";
    for (const TCase& c : cases) {
        // Without a fresh log a reason written by an earlier case could satisfy this one.
        QFile::remove(LogFile());
        const TRef<TDBPlaylistGenerator> generator = Generator(1, LogFile());
        const TPickResult pick = Pick(*generator, folder, c.Request);
        EXPECT_FALSE(pick.Ok) << c.Reason;
        ASSERT_TRUE(pick.Item);
        EXPECT_TRUE(Query<IErrorPlaylistItem>(pick.Item.Get()));
        EXPECT_EQ(pick.Title(), QStringLiteral("Did not find any item that matches all filters."));
        EXPECT_FALSE(pick.Opener || pick.Closer);
        generator->CloseLogFile();
        const QStringList log = Log();
        EXPECT_TRUE(Contains(log, QString::fromUtf8(c.Reason))) << c.Reason;
        EXPECT_TRUE(log.filter(QStringLiteral("retrying")).isEmpty());
        EXPECT_TRUE(Contains(log, QStringLiteral("Error: Did not find any item that matches all filters.")));
    }
}

// The value may start with "!" for not and "~" for a regular expression, also together. Several
// conditions must all hold: calm and 2003 each fit one song, but no song has both.
TEST_F(GeneratorSelectionTest, AttributeConditionsAndDurationsTable)
{
    const qint32 folder = Folder(QStringLiteral("Mixed"));
    const qint32 shortSong = Song(QStringLiteral("A"), QStringLiteral("Short"), folder, {"Mood=calm", "Year=1999"},
                                  pitMusic, 100);
    const qint32 longSong = Song(QStringLiteral("B"), QStringLiteral("Long"), folder, {"Mood=wild", "Year=2003"},
                                 pitMusic, 400);
    struct TCase
    {
        QStringList Attributes;
        double Min;
        double Max;
        // Besides an ID and 0 the value -1 is used: some pick must succeed, whichever song it is.
        qint32 Expected; // 0: none
    };
    const TCase cases[] = {
        {{"Mood=calm"}, 0, 0, shortSong},
        {{"Mood=!calm"}, 0, 0, longSong},
        {{"Year=~^20"}, 0, 0, longSong},
        {{"Year=!~^20"}, 0, 0, shortSong},
        {{"Mood=Calm"}, 0, 0, 0},
        {{"Mood=~"}, 0, 0, -1}, // matches both
        {{"Mood=calm", "Year=2003"}, 0, 0, 0},
        {{}, 200, 0, longSong},
        {{}, 0, 200, shortSong},
        {{}, 150, 350, 0},
    };
    for (const TCase& c : cases) {
        const TRef<TDBPlaylistGenerator> generator = Generator();
        TPickRequest request;
        request.Attributes = c.Attributes;
        request.MinDuration = c.Min;
        // The songs last 100 and 400, so a minimum of 200 leaves the long one, a maximum of 200
        // the short one, and 150 to 350 neither.
        request.MaxDuration = c.Max;
        const TPickResult pick = Pick(*generator, folder, request);
        if (c.Expected == 0)
            EXPECT_FALSE(pick.Ok) << c.Attributes.join(u',').toStdString() << c.Min << c.Max;
        else if (c.Expected > 0)
            EXPECT_EQ(pick.ID(), QString::number(c.Expected)) << c.Attributes.join(u',').toStdString() << c.Min << c.Max;
        else
            EXPECT_TRUE(pick.Ok);
    }
}

// No song has a tempo, so the first pass finds nothing. Tempo has priority 1 against 10 for the
// mood and is dropped first; the second pass still demands calm and finds the single calm song.
TEST_F(GeneratorSelectionTest, SoftFilterRetryDropsTheLowestPriorityFilter)
{
    const qint32 folder = Folder(QStringLiteral("Soft"));
    FolderConfig(folder, QStringLiteral("SchedulerSettingsOverride"), QStringLiteral("on"));
    FolderConfig(folder, QStringLiteral("Variance"), QStringLiteral("0"));
    Song(QStringLiteral("A"), QStringLiteral("Wild one"), folder, {"Mood=wild"});
    const qint32 calm = Song(QStringLiteral("B"), QStringLiteral("Calm one"), folder, {"Mood=calm"});
    Song(QStringLiteral("C"), QStringLiteral("Wild two"), folder, {"Mood=wild"});
    TPickRequest request;
    request.SoftFilters = {SoftFilter(QStringLiteral("Tempo"), 1, 0, {{QStringLiteral("fast"), QString(), 0, 10}}),
                           SoftFilter(QStringLiteral("Mood"), 10, 0, {{QStringLiteral("calm"), QString(), 0, 10}})};
    // Several seeds, so that the calm song does not win just because the shuffle put it in front.
    for (quint32 seed = 1; seed <= 5; ++seed) {
        QFile::remove(LogFile());
        const TRef<TDBPlaylistGenerator> generator = Generator(seed, LogFile());
        const TPickResult pick = Pick(*generator, folder, request);
        ASSERT_TRUE(pick.Ok);
        EXPECT_EQ(pick.ID(), QString::number(calm));
        generator->CloseLogFile();
        const QStringList log = Log();
        EXPECT_TRUE(Contains(log, QStringLiteral("No matching items found, retrying without soft attribute filter Tempo")));
        EXPECT_TRUE(log.filter(QStringLiteral("retrying without soft attribute filter Mood")).isEmpty());
        EXPECT_TRUE(Contains(log, QStringLiteral("Soft attribute filter for Mood: calm")));
        EXPECT_TRUE(Contains(log, QStringLiteral("Soft attribute filter for Tempo does not match")));
    }
}

// While the calm song is there it wins with penalty 0 against 5. Without it the wild one is still
// taken, where a filter with penalty 0 would have rejected it first.
TEST_F(GeneratorSelectionTest, ASoftFilterWithAPenaltyRanksInsteadOfRejecting)
{
    const qint32 folder = Folder(QStringLiteral("Soft"));
    FolderConfig(folder, QStringLiteral("SchedulerSettingsOverride"), QStringLiteral("on"));
    FolderConfig(folder, QStringLiteral("Variance"), QStringLiteral("0"));
    Song(QStringLiteral("A"), QStringLiteral("Wild"), folder, {"Mood=wild"});
    const qint32 calm = Song(QStringLiteral("B"), QStringLiteral("Calm"), folder, {"Mood=calm"});
    TPickRequest request;
    request.SoftFilters = {SoftFilter(QStringLiteral("Mood"), 1, 5, {{QStringLiteral("calm"), QString(), 0, 1}})};
    const TRef<TDBPlaylistGenerator> generator = Generator(1, LogFile());
    EXPECT_EQ(Pick(*generator, folder, request).ID(), QString::number(calm));
    // Only wild songs left: the filter costs its penalty, still a pick.
    fLibrary.Database().Execute(QStringLiteral("DELETE FROM item_folders WHERE item=%1").arg(calm));
    // The first generator has the folder cached with the calm song, so the deleted link is visible
    // only to a new one.
    const TRef<TDBPlaylistGenerator> second = Generator(1, LogFile());
    const TPickResult pick = Pick(*second, folder, request);
    EXPECT_EQ(pick.Title(), QStringLiteral("Wild"));
    second->CloseLogFile();
    const QStringList log = Log();
    EXPECT_TRUE(Contains(log, QStringLiteral("Soft attribute filter for Mood does not match, penalty 5")));
    EXPECT_TRUE(Contains(log, QStringLiteral("Soft attribute filter penalty is 5")));
    // Nothing was ever scheduled, so the filter's 5 is the whole penalty.
    EXPECT_TRUE(Contains(log, QStringLiteral("Overall penalty is 5")));
}

// The row of drawn values lives in the generator, so all six picks must use the same one. Pick()
// does not count the song, which keeps separations out of the way when "Calm" repeats.
TEST_F(GeneratorSelectionTest, MaxCountLeavesAValueOutAfterTwoPicksInARow)
{
    const qint32 folder = Folder(QStringLiteral("Soft"));
    FolderConfig(folder, QStringLiteral("SchedulerSettingsOverride"), QStringLiteral("on"));
    Song(QStringLiteral("A"), QStringLiteral("Calm"), folder, {"Mood=calm"});
    Song(QStringLiteral("B"), QStringLiteral("Wild"), folder, {"Mood=wild"});
    const TRef<TDBPlaylistGenerator> generator = Generator(1, LogFile());
    TPickRequest only;
    only.SoftFilters = {SoftFilter(QStringLiteral("Mood"), 1, 0, {{QStringLiteral("calm"), QString(), 2, 10}})};
    // Copied before any pick and extended by a second value, so calm still has its limit of two
    // while there is something else to draw.
    TPickRequest two = only;
    two.SoftFilters[0].Values.append({QStringLiteral("wild"), QString(), 0, 10});
    EXPECT_EQ(Pick(*generator, folder, only).Title(), QStringLiteral("Calm"));
    EXPECT_EQ(Pick(*generator, folder, only).Title(), QStringLiteral("Calm"));
    // Third time: calm is left out of the draw, wild is drawn.
    EXPECT_EQ(Pick(*generator, folder, two).Title(), QStringLiteral("Wild"));
    // Wild broke the row: calm may come again; twice more, then skipped
    // with no weight left.
    EXPECT_EQ(Pick(*generator, folder, only).Title(), QStringLiteral("Calm"));
    EXPECT_EQ(Pick(*generator, folder, only).Title(), QStringLiteral("Calm"));
    // Calm is skipped and was the only value, so the filter drops out for this pick. Either song
    // may come, hence no title is checked.
    EXPECT_TRUE(Pick(*generator, folder, only).Ok);
    generator->CloseLogFile();
    const QStringList log = Log();
    // Once in the third pick and once in the sixth. Only in the sixth was no other value left.
    EXPECT_EQ(log.count(QStringLiteral("Ignoring soft attribute filter value calm for Mood - used too often in a row")), 2);
    EXPECT_EQ(log.count(QStringLiteral("Skipping soft attribute filter for Mood - total weight is 0")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Soft attribute filter for Mood: wild")), 1);
}

// Half hours go to the even neighbour: 0.5 becomes 0 and costs (3-0)*2 = 6, 1.5 and 2.5 both
// become 2 and cost 2, and 3.5 becomes 4 and costs nothing. A use two hours ahead counts as
// distance 0.
TEST_F(GeneratorSelectionTest, DistancesAreWholeHoursRoundedHalfToEven)
{
    const qint32 folder = Folder(QStringLiteral("F"));
    struct TCase
    {
        double HoursAgo;
        int TrackPenalty; // separation 3, penalty 2 per hour
    };
    const TCase cases[] = {{0.5, 6}, {1.0, 4}, {1.5, 2}, {2.5, 2}, {3.0, 0}, {3.5, 0}, {-2.0, 6}};
    QList<qint32> ids;
    for (const TCase& c : cases) {
        const qint32 id = Song(QStringLiteral("Artist %1").arg(ids.size()), QStringLiteral("Title %1").arg(ids.size()), folder);
        // Stored an hour apart so they stand before the reference slot.
        ids.append(id);
        Q_UNUSED(c);
    }
    const TRef<TDBPlaylistGenerator> generator = Generator();
    TGenAccess::Load(*generator, QString::number(folder));
    for (int i = 0; i < ids.size(); ++i) {
        TItemCacheEntry* entry = TGenAccess::Entry(*generator, QString::number(ids[i]));
        // Written straight into the cached entry, because the helper for stored schedules works
        // with whole hours. A day is 1.0, so hours are divided by 24.
        entry->LastUse = Slot() - cases[i].HoursAgo / 24.0;
        // Just the track share is compared, as only the entry's last use was changed.
        EXPECT_EQ(TGenAccess::Penalty(*generator, QString::number(ids[i]), Slot()).first, cases[i].TrackPenalty)
            << cases[i].HoursAgo;
    }
}

// With both values at the largest 32-bit number, one hour of distance gives 2147483646 times
// 2147483647, far beyond that range. A wrapped result could turn negative and make the used song
// look best, so the penalties must stay positive and the total at least as large as its track
// share.
TEST_F(GeneratorSelectionTest, ExtremeSettingsStillPickTheLeastPenalised)
{
    const qint32 folder = Folder(QStringLiteral("F"));
    FolderConfig(folder, QStringLiteral("SchedulerSettingsOverride"), QStringLiteral("on"));
    for (const char* key : {"TrackSeparation", "TrackSeparationPenalty", "ArtistSeparation", "ArtistSeparationPenalty",
                            "TitleSeparation", "TitleSeparationPenalty"})
        FolderConfig(folder, QString::fromLatin1(key), QStringLiteral("2147483647"));
    // A negative variance must still lead to a valid pick index.
    FolderConfig(folder, QStringLiteral("Variance"), QStringLiteral("-5"));
    const qint32 used = Song(QStringLiteral("A"), QStringLiteral("Used"), folder);
    const qint32 fresh = Song(QStringLiteral("B"), QStringLiteral("Fresh"), folder);
    Scheduled(used, Slot(-1));
    const TRef<TDBPlaylistGenerator> generator = Generator();
    EXPECT_EQ(Pick(*generator, folder).ID(), QString::number(fresh));
    const auto [track, total] = TGenAccess::Penalty(*generator, QString::number(used), Slot(),
                                                    TGenAccess::Load(*generator, QString::number(folder))->SchedulerSettings);
    EXPECT_GT(track, 0);
    EXPECT_GE(total, track);
}

// The counted duet is entered under its single names and the whole group of B, never under the
// joint text. A later song by any of them meets the separation, although it was never played
// itself.
TEST_F(GeneratorSelectionTest, ArtistsOfTwoSlotsAndGroups)
{
    Config(QStringLiteral("ArtistGroups"), QStringLiteral("[[\"B\", \"B Solo\"]]"));
    const qint32 folder = Folder(QStringLiteral("F"));
    const qint32 duo = Song(QStringLiteral("A & B"), QStringLiteral("Duet"), folder);
    const qint32 solo = Song(QStringLiteral("B Solo"), QStringLiteral("Alone"), folder);
    const qint32 other = Song(QStringLiteral("C"), QStringLiteral("Other"), folder);
    const TRef<TDBPlaylistGenerator> generator = Generator();
    TGenAccess::Load(*generator, QString::number(folder));

    // Slot 1 schedules the duet; slot 2 sees A, B and B's group an hour ago.
    TGenAccess::SetSlot(*generator, Slot());
    // Counts the cached item without picking it, so the test does not depend on which song a pick
    // would choose.
    TGenAccess::Count(*generator, TGenAccess::Entry(*generator, QString::number(duo))->GetItem());
    const auto& artists = TGenAccess::Artists(*generator);
    for (const char* name : {"A", "B", "B SOLO"})
        EXPECT_EQ(artists.value(QString::fromLatin1(name)), Slot()) << name;
    EXPECT_FALSE(artists.contains(QStringLiteral("A & B")));
    EXPECT_EQ(TGenAccess::Titles(*generator).value(QStringLiteral("DUET")), Slot());
    EXPECT_EQ(TGenAccess::Entry(*generator, QString::number(duo))->LastUse, Slot());

    // Artist separation 2, penalty 1: distance 1 costs 1.
    EXPECT_EQ(TGenAccess::Penalty(*generator, QString::number(solo), Slot(1)), std::make_pair(0, 1));
    EXPECT_EQ(TGenAccess::Penalty(*generator, QString::number(other), Slot(1)), std::make_pair(0, 0));
    // The duet itself: track (3-1)*2, artist 1, title (3-1)*1.
    EXPECT_EQ(TGenAccess::Penalty(*generator, QString::number(duo), Slot(1)), std::make_pair(4, 7));

    // A smart pick in slot 2 avoids both, and the statistics moved the duet
    // behind the others.
    const TFolderCacheEntry* entry = TGenAccess::Load(*generator, QString::number(folder));
    EXPECT_EQ(entry->Items.last()->GetItem()->GetTitle(), QStringLiteral("Duet"));
    // At this slot "Alone" costs 1 and "Duet" 7, which leaves "Other" as the only song without a
    // penalty.
    EXPECT_EQ(PickAndCount(*generator, folder, Slot(1)).Title(), QStringLiteral("Other"));
}

// Counting goes down into containers. An item updates its cached entry only when it belongs to
// this library, but its artist and title count in either case.
TEST_F(GeneratorSelectionTest, NestedItemsCountAndOnlyThisLibrarysItemsMove)
{
    const qint32 folder = Folder(QStringLiteral("F"));
    const qint32 first = Song(QStringLiteral("A"), QStringLiteral("First"), folder);
    const qint32 second = Song(QStringLiteral("B"), QStringLiteral("Second"), folder);
    const qint32 third = Song(QStringLiteral("C"), QStringLiteral("Third"), folder);
    const TRef<TDBPlaylistGenerator> generator = Generator();
    TFolderCacheEntry* entry = TGenAccess::Load(*generator, QString::number(folder));
    // The index changes with the counting, so it is looked up anew by ID; -1 means not in the
    // folder.
    const auto position = [&](qint32 iID) {
        for (int i = 0; i < entry->Items.size(); ++i)
            if (entry->Items[i]->GetItem()->GetDatabaseID() == QString::number(iID))
                return i;
        return -1;
    };
    // A copy of the list, taken before anything is counted, to compare with at the end.
    const QList<TItemCacheEntry*> sorted = entry->SortedItems;

    // A container holding a copy of one library item and a dummy with an artist.
    const TRef<IPlaylistItem> container = Library().NewItem("Container");
    // A clone is a different object with the same ID and database, so the entry must be found by
    // these and not by the pointer.
    const TRef<IPlaylistItem> inner =
        QueryForced<IPlaylistItem>(TGenAccess::Entry(*generator, QString::number(first))->GetItem()->Clone().Get());
    const TRef<IPlaylistItem> dummy = Library().NewItem("Dummy");
    dummy->SetArtist(QStringLiteral("Nested Artist"));
    Query<IContainerPlaylistItem>(container.Get())->GetPlaylist()->Add(inner.Get());
    Query<IContainerPlaylistItem>(container.Get())->GetPlaylist()->Add(dummy.Get());
    // The same ID from another library does not count as this one's item.
    const TRef<IPlaylistItem> foreign =
        QueryForced<IPlaylistItem>(TGenAccess::Entry(*generator, QString::number(second))->GetItem()->Clone().Get());
    foreign->SetDatabase(QStringLiteral("another library"));

    TGenAccess::SetSlot(*generator, Slot(1));
    TGenAccess::Count(*generator, container.Get());
    TGenAccess::Count(*generator, foreign.Get());
    // The counted song went from its place to the end of three.
    EXPECT_EQ(position(first), 2);
    EXPECT_EQ(TGenAccess::Entry(*generator, QString::number(first))->LastUse, Slot(1));
    // An empty TDateTime means never used: the copy from the other library left this entry alone.
    EXPECT_EQ(TGenAccess::Entry(*generator, QString::number(second))->LastUse, TDateTime());
    EXPECT_EQ(TGenAccess::Artists(*generator).value(QStringLiteral("NESTED ARTIST")), Slot(1));
    // The foreign copy still names its artist and title.
    EXPECT_EQ(TGenAccess::Artists(*generator).value(QStringLiteral("B")), Slot(1));
    // The advanced rotation order does not change.
    EXPECT_EQ(entry->SortedItems, sorted);
    Q_UNUSED(third);
}

// Writes what a progress window would show, one line per call, nested
// indicators indented.
class TRecordingProgress final : public TRefCounted, public IProgressIndicator, public IProgressIndicatorAccess
{
public:
    // Holds the caller's list by reference, so the list must outlive the indicator and those
    // created from it.
    TRecordingProgress(QStringList& ioLines, QString iIndent) : fLines(ioLines), fIndent(std::move(iIndent)) {}

    TRef<IProgressIndicatorAccess> StartProgress() override { return Record(QStringLiteral("start")); }
    TRef<IProgressIndicatorAccess> StartProgressWithCount(qint64 iCount, TProgressRateMode) override
    {
        return Record(QStringLiteral("count %1").arg(iCount));
    }
    TRef<IProgressIndicatorAccess> StartProgressWithItems(IStrings*) override { return Record(QStringLiteral("items")); }
    // Gives an empty reference and records nothing; the expected lines of the test contain no
    // simple progress.
    TRef<ISimpleProgressIndicatorAccess> StartSimpleProgress(qint64, TProgressRateMode) override { return {}; }
    void SetError(const QString& iValue) override { fLines.append(fIndent + QStringLiteral("error ") + iValue); }
    TAbortRetryIgnore QueryAbortRetryIgnore(const QString&) override { return ariAbort; }
    void SetResult(const QString&) override {}
    void SetCurrentItem(const QString& iValue) override { fLines.append(fIndent + QStringLiteral("item ") + iValue); }
    // A nested indicator writes into the same list two spaces further in, so the lines show both
    // the order and the depth of the calls.
    TRef<IProgressIndicator> CreateProgressIndicator(const QString&, bool, TAutoClose) override
    {
        return MakeRef<TRecordingProgress>(fLines, fIndent + QStringLiteral("  "));
    }

private:
    // Returns the object itself as the access, so items set on it later are recorded with the same
    // indent.
    TRef<IProgressIndicatorAccess> Record(const QString& iLine)
    {
        fLines.append(fIndent + iLine);
        return TRef<IProgressIndicatorAccess>(this);
    }

    QStringList& fLines;
    const QString fIndent;
};

// The outer indicator starts twice, once for loading and once for preparing. The preparation opens
// a nested one that announces two steps and then names the songs in the order they were added.
TEST_F(GeneratorSelectionTest, LoadingAFolderReportsLoadingThenOneStepPerItem)
{
    const qint32 folder = Folder(QStringLiteral("F"));
    Song(QStringLiteral("A"), QStringLiteral("First"), folder);
    Song(QStringLiteral("B"), QStringLiteral("Second"), folder);
    const TRef<TDBPlaylistGenerator> generator = Generator();
    QStringList lines;
    const TRef<TRecordingProgress> progress = MakeRef<TRecordingProgress>(lines, QString());
    TGenAccess::Load(*generator, QString::number(folder), false, progress.Get());
    EXPECT_EQ(lines, (QStringList{"start", "item Load items", "start", "item Prepare items", "  count 2", "  item First",
                                  "  item Second"}));
}

// For each name the latest use before the reference slot counts: 3 hours back wins over 5, and the
// one two hours ahead is ignored. It is entered for the split names, the rest of the group and the
// alternative artist, and for the title without its suffix.
TEST_F(GeneratorSelectionTest, StoredLastUseSeedsTheArtistAndTitleTables)
{
    // The settings are written before the generator is made, since these tables are filled during
    // construction.
    Config(QStringLiteral("ArtistGroups"), QStringLiteral("[[\"B\", \"Bee\"]]"));
    const qint32 folder = Folder(QStringLiteral("F"));
    const qint32 duo = Song(QStringLiteral("A & B"), QStringLiteral("Duet [Radio Edit]"), folder, {"AlsoBy=Duo Alias"});
    Scheduled(duo, Slot(-5));
    Scheduled(duo, Slot(-3));
    Scheduled(duo, Slot(+2)); // later than the reference slot
    // Names never scheduled before the reference slot are not fetched: a
    // missing name reads as "never", and a large library would otherwise
    // send all of its names.
    Config(QStringLiteral("AlternativeArtistsAttribute"), QStringLiteral("AlsoBy"));
    const qint32 later = Song(QStringLiteral("Later"), QStringLiteral("Next Week"), folder, {"AlsoBy=Later Alias"});
    Scheduled(later, Slot(+2));
    Song(QStringLiteral("Unplayed"), QStringLiteral("Shelf"), folder);
    const TRef<TDBPlaylistGenerator> generator = Generator(1, LogFile());
    const auto& artists = TGenAccess::Artists(*generator);
    EXPECT_EQ(artists.value(QStringLiteral("A")), Slot(-3));
    EXPECT_EQ(artists.value(QStringLiteral("BEE")), Slot(-3));
    EXPECT_EQ(artists.value(QStringLiteral("DUO ALIAS")), Slot(-3));
    EXPECT_EQ(TGenAccess::Titles(*generator).value(QStringLiteral("DUET")), Slot(-3));
    // A name from an alternative artist attribute is left out just like a main one when its only
    // schedule lies ahead.
    for (const char* name : {"LATER", "LATER ALIAS", "UNPLAYED"})
        EXPECT_FALSE(artists.contains(QString::fromLatin1(name))) << name;
    for (const char* name : {"NEXT WEEK", "SHELF"})
        EXPECT_FALSE(TGenAccess::Titles(*generator).contains(QString::fromLatin1(name))) << name;
    generator->CloseLogFile();
    const QStringList log = Log();
    // Three hours before the reference slot of 10:00.
    EXPECT_TRUE(Contains(log, QStringLiteral("BEE").leftJustified(40) + QStringLiteral("  2026-03-02 07:00")));
    EXPECT_TRUE(Contains(log, QStringLiteral("DUET").leftJustified(40) + QStringLiteral("  2026-03-02 07:00")));
    EXPECT_FALSE(Contains(log, QStringLiteral("SHELF").leftJustified(40) + QStringLiteral("  never")));
}

// "Song [Radio Edit]" and "song" have the same key, so a use of one blocks the other although the
// artists differ. Alternative titles and artists work both ways: they are checked for a penalty
// and marked when their song is counted.
TEST_F(GeneratorSelectionTest, TitleKeysAndAlternativeTitlesShareTheSeparation)
{
    Config(QStringLiteral("AlternativeTitlesAttribute"), QStringLiteral("AKA"));
    Config(QStringLiteral("AlternativeArtistsAttribute"), QStringLiteral("AlsoBy"));
    const qint32 folder = Folder(QStringLiteral("F"));
    const qint32 edit = Song(QStringLiteral("X"), QStringLiteral("Song [Radio Edit]"), folder);
    const qint32 plain = Song(QStringLiteral("Y"), QStringLiteral("song"), folder);
    const qint32 aliased = Song(QStringLiteral("Z"), QStringLiteral("Fresh"), folder, {"AKA=Old Name; Other", "AlsoBy=W"});
    const qint32 byW = Song(QStringLiteral("W"), QStringLiteral("Unrelated"), folder);
    Scheduled(edit, Slot(-1));
    const TRef<TDBPlaylistGenerator> generator = Generator();
    TGenAccess::Load(*generator, QString::number(folder));
    // Title separation 3, penalty 1: distance 1 costs 2.
    EXPECT_EQ(TGenAccess::Penalty(*generator, QString::number(plain), Slot()), std::make_pair(0, 2));

    // An alternative title scheduled an hour ago counts, the main title never was.
    TGenAccess::SetSlot(*generator, Slot(-1));
    // A dummy without an artist, so its count reaches the title table alone. Its suffix is
    // dropped, which makes it meet the alternative "Old Name".
    const TRef<IPlaylistItem> old = Library().NewItem("Dummy");
    old->SetTitle(QStringLiteral("Old Name [Live]"));
    TGenAccess::Count(*generator, old.Get());
    EXPECT_EQ(TGenAccess::Penalty(*generator, QString::number(aliased), Slot()), std::make_pair(0, 2));
    // The entry keeps the alternatives as written, split and trimmed; upper case is used just for
    // the keys of the tables.
    EXPECT_EQ(TGenAccess::Entry(*generator, QString::number(aliased))->AlternativeTitles,
              (QStringList{"Old Name", "Other"}));

    // Counting the aliased song marks its alternatives: artist W and title OTHER.
    TGenAccess::SetSlot(*generator, Slot());
    TGenAccess::Count(*generator, TGenAccess::Entry(*generator, QString::number(aliased))->GetItem());
    EXPECT_EQ(TGenAccess::Artists(*generator).value(QStringLiteral("W")), Slot());
    EXPECT_EQ(TGenAccess::Titles(*generator).value(QStringLiteral("OTHER")), Slot());
    // The song by W was never used, but W was marked as the alternative artist an hour before:
    // artist separation 2 minus distance 1.
    EXPECT_EQ(TGenAccess::Penalty(*generator, QString::number(byW), Slot(1)), std::make_pair(0, 1));
}

// At ten all four songs are closed: one by its hour, one because it starts at eleven, one because
// it ended at nine, and one because an end limit of ten already shuts out ten o'clock itself.
TEST_F(GeneratorSelectionTest, SlotZeroDisablesRestrictions)
{
    const qint32 folder = Folder(QStringLiteral("F"));
    const qint32 hours = Song(QStringLiteral("A"), QStringLiteral("Not at ten"), folder);
    const qint32 early = Song(QStringLiteral("B"), QStringLiteral("Not yet"), folder);
    const qint32 late = Song(QStringLiteral("C"), QStringLiteral("Expired"), folder);
    const qint32 edge = Song(QStringLiteral("D"), QStringLiteral("Ends at ten"), folder);
    Restrict(hours, AllHoursBut(1, 10));
    Restrict(early, QString(), Slot(1));
    Restrict(late, QString(), {}, Slot(-1));
    Restrict(edge, QString(), {}, Slot());
    const TRef<TDBPlaylistGenerator> generator = Generator(1, LogFile());
    TPickRequest atTen;
    EXPECT_FALSE(Pick(*generator, folder, atTen).Ok);
    TPickRequest atEleven;
    atEleven.Slot = Slot(1);
    EXPECT_EQ(Pick(*generator, folder, atEleven).ID(), QString::number(hours));
    TPickRequest noSlot;
    // An explicit empty time, which is not the same as leaving the slot out.
    noSlot.Slot = TDateTime();
    QSet<QString> picked;
    for (quint32 seed = 1; seed <= 30; ++seed) {
        // Reseeding the same generator varies the picks without loading the folder again. More
        // than one song must turn up, which shows that the restrictions really are off.
        generator->SetRandomSeed(seed);
        const TPickResult pick = Pick(*generator, folder, noSlot);
        ASSERT_TRUE(pick.Ok);
        picked.insert(pick.ID());
    }
    EXPECT_GT(picked.size(), 1);
    generator->CloseLogFile();
    const QStringList log = Log();
    EXPECT_TRUE(Contains(log, QStringLiteral("Hour restrictions are not satisifed")));
    EXPECT_TRUE(Contains(log, QStringLiteral("Before/after restrictions are not satisifed")));
}

// The first folder tests the maximum: a penalty of 7 is skipped, while 3 equals the limit of 3 and
// is still allowed. The second tests the early end of a pass.
TEST_F(GeneratorSelectionTest, MaxPenaltySkipsAndTrackPenaltyStopsThePass)
{
    const qint32 folder = Folder(QStringLiteral("F"));
    FolderConfig(folder, QStringLiteral("SchedulerSettingsOverride"), QStringLiteral("on"));
    FolderConfig(folder, QStringLiteral("MaxPenalty"), QStringLiteral("3"));
    const qint32 a = Song(QStringLiteral("A"), QStringLiteral("A1"), folder);
    const qint32 b = Song(QStringLiteral("B"), QStringLiteral("B1"), folder);
    Scheduled(a, Slot(-1)); // track 4, artist 1, title 2
    Scheduled(b, Slot(-2)); // track 2 + title 1
    const TRef<TDBPlaylistGenerator> generator = Generator(1, LogFile());
    EXPECT_EQ(Pick(*generator, folder).ID(), QString::number(b));
    generator->CloseLogFile();
    const QStringList log = Log();
    EXPECT_TRUE(Contains(log, QStringLiteral("Overall penalty is 7")));
    EXPECT_TRUE(Contains(log, QStringLiteral("Maximum penalty of 3 exceeded, skipping")));
    // The song used longer ago is looked at first, so the skipped one is the second and last of
    // the list.
    EXPECT_TRUE(Contains(log, QStringLiteral("End of search, i=2, Count=2, minPenalty=3, minPenaltyListCount=1")));

    const qint32 stop = Folder(QStringLiteral("Stop"));
    const qint32 c = Song(QStringLiteral("C"), QStringLiteral("C1"), stop);
    const qint32 d = Song(QStringLiteral("D"), QStringLiteral("D1"), stop);
    const qint32 e = Song(QStringLiteral("E"), QStringLiteral("E1"), stop);
    Scheduled(c, Slot(-2)); // penalty 2+1 first
    // The songs are ordered by last use, so the track penalty can only stay or grow further down.
    // Once it alone exceeds the best total, no later song can win, and the third one is never
    // looked at.
    Scheduled(d, Slot(-1)); // track penalty 4 > 3: the pass ends here
    Scheduled(e, Slot(-1));
    QFile::remove(LogFile());
    // This folder has no settings of its own, so it uses the default settings without a maximum.
    const TRef<TDBPlaylistGenerator> second = Generator(1, LogFile());
    EXPECT_EQ(Pick(*second, stop).ID(), QString::number(c));
    second->CloseLogFile();
    const QStringList stopLog = Log();
    EXPECT_TRUE(Contains(stopLog, QStringLiteral("Track separation penalty (4) is greater than minPenalty (3), we can stop here.")));
    EXPECT_TRUE(Contains(stopLog, QStringLiteral("End of search, i=2, Count=3, minPenalty=3, minPenaltyListCount=1")));
}

// For a recursive pick with the option on, the folder that holds the song decides and not the
// folder that was asked for. An opener or closer named by the song itself comes before the
// folder's, separately for each of the two.
TEST_F(GeneratorSelectionTest, OpenerAndCloserFromItemFolderAndSubfolder)
{
    Config(QStringLiteral("RecursiveOpenerCloser"), QStringLiteral("on"));
    const qint32 top = Folder(QStringLiteral("Top"));
    const qint32 sub = Folder(QStringLiteral("Sub"), top);
    // The jingles lie in a folder of their own, so the picks from the other two can never choose
    // them as the main item.
    const qint32 extras = Folder(QStringLiteral("Extras"));
    const qint32 topOpener = Song(QStringLiteral("J"), QStringLiteral("Top opener"), extras, {}, pitJingle);
    const qint32 topCloser = Song(QStringLiteral("J"), QStringLiteral("Top closer"), extras, {}, pitJingle);
    const qint32 subOpener = Song(QStringLiteral("J"), QStringLiteral("Sub opener"), extras, {}, pitJingle);
    const qint32 itemCloser = Song(QStringLiteral("J"), QStringLiteral("Item closer"), extras, {}, pitJingle);
    FolderConfig(top, QStringLiteral("Opener"), QString::number(topOpener));
    FolderConfig(top, QStringLiteral("Closer"), QString::number(topCloser));
    FolderConfig(sub, QStringLiteral("Opener"), QString::number(subOpener));
    const qint32 direct = Song(QStringLiteral("A"), QStringLiteral("Direct"), top,
                               {QStringLiteral("$CLOSER=%1").arg(itemCloser)});
    const qint32 nested = Song(QStringLiteral("B"), QStringLiteral("Nested"), sub);
    const qint32 broken = Song(QStringLiteral("C"), QStringLiteral("Broken"), sub, {"$OPENER=999999"});

    // Tries seeds until the wanted song comes up, at most 60, and reports a failure if it never
    // does. None of the songs has an attribute named Wanted, and the condition with an empty value
    // accepts them. The generator is new on each call, so it sees a changed option.
    const auto pickOf = [&](qint32 iFolder, bool iRecursive, qint32 iWanted) {
        const TRef<TDBPlaylistGenerator> generator = Generator();
        TPickRequest request;
        request.Recursive = iRecursive;
        request.Attributes = {QStringLiteral("Wanted=")};
        TPickResult pick;
        for (quint32 seed = 1; seed <= 60 && pick.ID() != QString::number(iWanted); ++seed) {
            generator->SetRandomSeed(seed);
            pick = Pick(*generator, iFolder, request);
        }
        EXPECT_EQ(pick.ID(), QString::number(iWanted));
        return pick;
    };
    // A dash stands for no item, which gives the comparison a readable text.
    const auto title = [](const TRef<IPlaylistItem>& iItem) { return iItem ? iItem->GetTitle() : QStringLiteral("-"); };
    // Directly in the folder: the item's own closer wins, the folder's opener fills in.
    TPickResult pick = pickOf(top, true, direct);
    EXPECT_EQ(title(pick.Opener), QStringLiteral("Top opener"));
    EXPECT_EQ(title(pick.Closer), QStringLiteral("Item closer"));
    // From the subfolder: the subfolder's opener, no closer (the top's is not used).
    pick = pickOf(top, true, nested);
    // The folder above has both, but only the subfolder is asked, and that one has no closer.
    EXPECT_EQ(title(pick.Opener), QStringLiteral("Sub opener"));
    EXPECT_EQ(title(pick.Closer), QStringLiteral("-"));
    // Picked from the subfolder itself (not recursive): its own opener.
    pick = pickOf(sub, false, nested);
    EXPECT_EQ(title(pick.Opener), QStringLiteral("Sub opener"));
    // An opener ID the library does not know: an error item, the pick stands.
    pick = pickOf(sub, false, broken);
    EXPECT_TRUE(pick.Ok);
    ASSERT_TRUE(pick.Opener);
    EXPECT_TRUE(Query<IErrorPlaylistItem>(pick.Opener.Get()));

    // Without the option a recursive pick uses the picked folder's pair.
    Config(QStringLiteral("RecursiveOpenerCloser"), QStringLiteral("off"));
    pick = pickOf(top, true, nested);
    EXPECT_EQ(title(pick.Opener), QStringLiteral("Top opener"));
    EXPECT_EQ(title(pick.Closer), QStringLiteral("Top closer"));
}

// The choice goes by creation time: the song without a date is never the newest, even though it
// was added last. The opener comes along as with a normal pick.
TEST_F(GeneratorSelectionTest, MostRecentPickAndEmptyFolders)
{
    const qint32 folder = Folder(QStringLiteral("News"));
    const qint32 empty = Folder(QStringLiteral("Nothing"));
    // In no folder, since it would otherwise be a candidate itself.
    const qint32 opener = Song(QStringLiteral("J"), QStringLiteral("Opener"), 0, {}, pitJingle);
    FolderConfig(folder, QStringLiteral("Opener"), QString::number(opener));
    const qint32 older = Song(QStringLiteral("A"), QStringLiteral("Older"), folder, {}, pitNews);
    const qint32 newest = Song(QStringLiteral("A"), QStringLiteral("Newest"), folder, {}, pitNews);
    const qint32 unknown = Song(QStringLiteral("A"), QStringLiteral("Undated"), folder, {}, pitNews);
    fLibrary.Database().Execute(QStringLiteral("UPDATE items SET created='2026-01-01 10:00:00' WHERE idx=%1").arg(older));
    fLibrary.Database().Execute(QStringLiteral("UPDATE items SET created='2026-02-01 10:00:00' WHERE idx=%1").arg(newest));
    fLibrary.Database().Execute(QStringLiteral("UPDATE items SET created=NULL WHERE idx=%1").arg(unknown));
    const TRef<TDBPlaylistGenerator> generator = Generator(1, LogFile());
    TPickResult pick;
    EXPECT_TRUE(generator->PickMostRecentFromFolder(QString::number(folder), false, Slot(), pick.Item, pick.Opener,
                                                    pick.Closer, nullptr));
    EXPECT_EQ(pick.Title(), QStringLiteral("Newest"));
    EXPECT_EQ(pick.Opener ? pick.Opener->GetTitle() : QString(), QStringLiteral("Opener"));
    // The pick is a copy.
    EXPECT_NE(pick.Item.Get(), TGenAccess::Entry(*generator, QString::number(newest))->GetItem());

    const QString message = QStringLiteral("Folder \"Nothing\" (%1) is empty.").arg(empty);
    // Uses the variables of the successful pick again: the error item must replace the song, and
    // the old opener must be cleared.
    EXPECT_FALSE(generator->PickMostRecentFromFolder(QString::number(empty), false, Slot(), pick.Item, pick.Opener,
                                                     pick.Closer, nullptr));
    EXPECT_EQ(pick.Title(), message);
    EXPECT_FALSE(pick.Opener);
    pick = Pick(*generator, empty);
    EXPECT_FALSE(pick.Ok);
    EXPECT_EQ(pick.Title(), message);
    // An empty folder ID is a mistake of the caller and throws, unlike an empty folder, which
    // gives an error item.
    EXPECT_THROW(generator->PickFromFolder(QString(), false, pitUnknown, nullptr, {}, QString(), false, 0, 0, Slot(),
                                           pick.Item, pick.Opener, pick.Closer, nullptr),
                 Exception);
    generator->CloseLogFile();
    // One line from the most recent pick and one from the normal pick.
    EXPECT_EQ(Log().count(QStringLiteral("Error: ") + message), 2);
}

// The detail goes into the item's comment and, after a dash, into the log line. Without a detail
// the log line ends after the message.
TEST_F(GeneratorSelectionTest, ErrorItemsCarryMessageAndDetail)
{
    const TRef<TDBPlaylistGenerator> generator = Generator(1, LogFile());
    const TRef<IPlaylistItem> plain = TGenAccess::ErrorItem(*generator, QStringLiteral("Broken"), QString());
    const TRef<IPlaylistItem> detailed = TGenAccess::ErrorItem(*generator, QStringLiteral("Broken"), QStringLiteral("why"));
    EXPECT_TRUE(Query<IErrorPlaylistItem>(plain.Get()));
    EXPECT_EQ(plain->GetTitle(), QStringLiteral("Broken"));
    EXPECT_EQ(detailed->GetComment(), QStringLiteral("why"));
    generator->CloseLogFile();
    const QStringList log = Log();
    EXPECT_TRUE(Contains(log, QStringLiteral("Error: Broken")));
    EXPECT_TRUE(Contains(log, QStringLiteral("Error: Broken - why")));
}

} // namespace

// Stands outside the unnamed namespace, whose members are still visible here. The builder function
// is empty, so the class adds nothing to its class information.
KV_DEFINE_CLASS(TRefusingAccess, [](TClassInfoBuilder<TRefusingAccess>&) {})
