// The slot's fills and what one run remembers, over libraries with real
// folder picks: the one-hour fill between the markers, fills before a
// fixed time, the fill limit, recursive includes as error items, two slots
// of one run, the daylight-saving hour in the decision log, and the
// property checks over random templates (restrictions hold, one seed gives
// one playlist on every engine).

#include "DB/Generator/GeneratorPassesFixture.h"

#include "Foundation/Exceptions.h"
#include "Foundation/ValueFormats.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

namespace {

// In seconds. It is the slot length in each GenerateSinglePlaylist call here and the unit from
// which the fixed times of day are built.
constexpr double cHour = 3600.0;

// Adds up the effective playback durations, so the result is the time the items play, in seconds.
// An empty playlist gives 0.
double TotalDuration(IPlaylist* iPlaylist)
{
    double total = 0;
    for (int index = 0; index < iPlaylist->GetCount(); ++index)
        total += iPlaylist->GetItem(index)->GetEffectivePlaybackDuration();
    return total;
}

// The reference returned by GetItem lives until the condition has been evaluated. iMatches may use
// the pointer during the call but must not keep it.
int CountOf(IPlaylist* iPlaylist, const std::function<bool(IPlaylistItem*)>& iMatches)
{
    int count = 0;
    for (int index = 0; index < iPlaylist->GetCount(); ++index)
        if (iMatches(iPlaylist->GetItem(index).Get()))
            ++count;
    return count;
}

// Asks for the interface, so the items made by HardEntry count as dummies as well. Checks for
// leftover markers have to allow for them.
bool IsDummy(IPlaylistItem* iItem)
{
    return Supports<IDummyPlaylistItem>(iItem);
}

bool IsErrorItem(IPlaylistItem* iItem)
{
    return Supports<IErrorPlaylistItem>(iItem);
}

class GeneratorPassesFillTest : public ::testing::Test
{
protected:
    GeneratorPassesFillTest()
    {
        // The best candidate is always the one picked.
        fFixture.Library().Database().SetConfigValue(QStringLiteral("Variance"), QStringLiteral("0"));
    }

    // A folder of iCount songs of iDuration seconds, by different artists.
    qint32 SongFolder(const QString& iName, int iCount, double iDuration)
    {
        // Each song gets its own artist and title from its index, for example "Pop artist 0" and
        // "Pop song 0". All of them share one duration, so the number of picks in a fill can be
        // worked out from its length.
        const qint32 folder = fFixture.Library().AddFolder(iName);
        for (int song = 0; song < iCount; ++song)
            fFixture.AddSong(QStringLiteral("%1 artist %2").arg(iName).arg(song),
                             QStringLiteral("%1 song %2").arg(iName).arg(song), iDuration, folder);
        return folder;
    }
    // An entry of one item with its own hard fixed time.
    TRef<IDBTemplateItem> HardEntry(const QString& iTitle, TDateTime iFixTime, double iDuration)
    {
        // The timing belongs to the item inside the external entry's playlist, not to the entry.
        // iFixTime is a time of day without a date. The item is declared before the update scope
        // and so outlives it, and the scope still covers the Add call.
        return fFixture.External([&](IPlaylist* ioItems) {
            const TRef<IPlaylistItem> item = fFixture.Library().NewItem("Dummy");
            const TUpdateScope update(*item);
            item->SetTitle(iTitle);
            item->SetItemType(pitNews);
            item->SetDuration(iDuration);
            item->SetTiming(timHard);
            item->SetFixTime(iFixTime);
            ioItems->Add(item.Get());
        });
    }
    // Without iGenerator each call gets a new generator with seed 7, so nothing from an earlier
    // call is remembered, while the opened access is reused. Pass a generator to carry its memory
    // from slot to slot or to choose the seed. In that case the seed and reference slot are the
    // caller's business and are left alone here.
    TRef<IPlaylist> Generate(const QString& iTemplateID, TDateTime iSlot, TDBPlaylistGenerator* iGenerator = nullptr)
    {
        if (iGenerator)
            return iGenerator->GenerateSinglePlaylist(iTemplateID, QString(), QString(), iSlot, cHour, nullptr);
        if (!fAccess)
            fAccess = fFixture.NewAccess();
        const TRef<TDBPlaylistGenerator> generator = fFixture.NewGenerator(fAccess.Get(), iSlot);
        generator->SetRandomSeed(7);
        return generator->GenerateSinglePlaylist(iTemplateID, QString(), QString(), iSlot, cHour, nullptr);
    }

    // Declared before fAccess so that it is destroyed after it: the access is released while the
    // library it was opened on still exists.
    TGeneratorPassesFixture fFixture{seSQLite};
    TRef<TGeneratorPassesAccess> fAccess;
};

// Each case has one fill whose length in seconds is known beforehand. The generated songs must
// reach that length, and must fall short of it if one song is taken away. For a plain hour of 3600
// seconds that means 22 songs of 170 seconds, 3740 in all, since 21 songs give 3570.
TEST_F(GeneratorPassesFillTest, FillsTakeTheTimeUpToTheNextFixedTimeOrTheTopOfTheNextHour)
{
    // The longest fill, 4200 seconds, needs 25 songs, so a folder of 40 does not run out of songs
    // not yet played.
    const qint32 songs = SongFolder(QStringLiteral("Pop"), 40, 170);
    const TDateTime slot = TGeneratorPassesFixture::Slot(2026, 5, 4, 10);
    const auto at = [](int iHour, int iMinute) { return SecondsToDateTime(iHour * cHour + iMinute * 60.0); };
    // The extra time is added to the hour the fill has to cover: 600 seconds move its target from
    // 3600 to 4200.
    const auto extra = [&](double iSeconds) {
        const TRef<IDBTemplateItem> fill = fFixture.RandomFill(songs);
        fill->SetExtraDuration(iSeconds);
        return fill;
    };
    struct TCase
    {
        const char* Name;
        QList<TRef<IDBTemplateItem>> Entries;
        // The fill's target and the fixed item around it (none: -1).
        double Target;
        int FixedIndex; // 0: first, 1: last
    };
    // The targets follow from the clock. News at 10:20 lasting 60 seconds leaves 10:21 to 11:00,
    // which is 39 minutes or 2340 seconds. Late news at 10:30 leaves the 1800 seconds before it,
    // and its own length does not count. The finite fill keeps its 900 seconds although the hour
    // is longer.
    const TCase cases[] = {
        {"one fill, no extra", {fFixture.RandomFill(songs)}, cHour, -1},
        {"one fill, ten minutes extra", {extra(600)}, cHour + 600, -1},
        // A hard first entry anchors the hour itself: 10:21 to 11:00.
        {"hard first entry", {HardEntry(QStringLiteral("News"), at(10, 20), 60), fFixture.RandomFill(songs)}, 39 * 60.0, 0},
        // A fill before a fixed time ends at it: 10:00 to 10:30.
        {"fill before a fixed time", {fFixture.RandomFill(songs), HardEntry(QStringLiteral("Late news"), at(10, 30), 60)}, 30 * 60.0, 1},
        // A fill of fixed length ignores the gap.
        {"finite fill", {fFixture.RandomFill(songs, false, 900)}, 900, -1},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        const QString id = fFixture.Store(QString::fromLatin1(test.Name), test.Entries);
        const TRef<IPlaylist> result = Generate(id, slot);
        // An assertion, not an expectation, because the lines below index the first and last item.
        ASSERT_GT(result->GetCount(), 1);
        // The last index is known only after generation, as it depends on how many songs were
        // picked. A case without a fixed item keeps -1, which also skips the timing check.
        const int fixed = test.FixedIndex < 0 ? -1 : test.FixedIndex == 0 ? 0 : result->GetCount() - 1;
        // The fixed item is itself a dummy, so one dummy is right when there is a fixed item and
        // none otherwise. Any more would be markers that were not taken out.
        EXPECT_EQ(CountOf(result.Get(), IsDummy), fixed < 0 ? 0 : 1) << "a marker stayed";
        EXPECT_EQ(CountOf(result.Get(), IsErrorItem), 0);
        double fill = TotalDuration(result.Get());
        if (fixed >= 0) {
            EXPECT_EQ(result->GetItem(fixed)->GetTiming(), timHard);
            // Takes the fixed item's time off again, leaving the songs alone to be compared with
            // the target.
            fill -= result->GetItem(fixed)->GetEffectivePlaybackDuration();
        }
        // The hundredth of a second allows for rounding in the summed floating-point durations.
        EXPECT_GE(fill, test.Target - 0.01);
        EXPECT_LT(fill - 170, test.Target) << "one pick more than needed";
    }
}

// No pick can succeed in an empty folder, so the fill never gains any time and only the limit ends
// it. The result is 240 failed picks at indexes 0 to 239, followed by the closing message at index
// 240, which is an error item too.
TEST_F(GeneratorPassesFillTest, AFillWhosePicksFailStopsAtTheFillLimit)
{
    const qint32 empty = fFixture.Library().AddFolder(QStringLiteral("Empty"));
    const QString id = fFixture.Store(QStringLiteral("Hopeless"), {fFixture.RandomFill(empty)});
    const TRef<IPlaylist> result = Generate(id, TGeneratorPassesFixture::Slot(2026, 5, 4, 10));
    ASSERT_EQ(result->GetCount(), 241);
    EXPECT_EQ(CountOf(result.Get(), IsErrorItem), 241);
    EXPECT_EQ(result->GetItem(240)->GetTitle(), QStringLiteral("Fill limit reached, giving up"));
}

TEST_F(GeneratorPassesFillTest, RecursiveIncludesBecomeErrorItemsAndTheRestIsGenerated)
{
    // A template's ID exists only once it has been stored. It is therefore stored empty first and
    // then updated with an include of its own ID.
    const QString selfID = fFixture.Store(fFixture.NewTemplate(QStringLiteral("Self"), {}).Get());
    fFixture.Update(selfID, fFixture.NewTemplate(QStringLiteral("Self"), {fFixture.Dummy(QStringLiteral("before")),
                                                                          fFixture.Include(selfID),
                                                                          fFixture.Dummy(QStringLiteral("after"))})
                                .Get());
    // Closes a circle of two in the same way: First is stored empty, Second includes it, and then
    // First is updated to include Second. Starting from Second, the items are "second", then
    // "first" from the include, then the error where First leads back to Second, and then "end"
    // from the outer template. That puts the error at index 2.
    const QString firstID = fFixture.Store(fFixture.NewTemplate(QStringLiteral("First"), {}).Get());
    const QString secondID = fFixture.Store(
        QStringLiteral("Second"), {fFixture.Dummy(QStringLiteral("second")), fFixture.Include(firstID),
                                   fFixture.Dummy(QStringLiteral("end"))});
    fFixture.Update(firstID, fFixture.NewTemplate(QStringLiteral("First"), {fFixture.Dummy(QStringLiteral("first")),
                                                                            fFixture.Include(secondID)})
                                 .Get());
    const QString recursion = QStringLiteral("Recursion detected during include");
    struct TCase
    {
        QString ID;
        QStringList Titles;
        int ErrorIndex;
    };
    const TCase cases[] = {{selfID, {"before", recursion, "after"}, 1},
                           {secondID, {"second", "first", recursion, "end"}, 2}};
    // In debug mode every entry failure also leaves a bug report.
    QTemporaryDir root;
    TFakeInstanceData& instance = fFixture.Instance();
    instance.SetRootFolder(root.path() + u'/');
    instance.SetOptions(TGlobalOptions{goDebugMode});
    const TRef<TGeneratorPassesAccess> access = fFixture.NewAccess();
    // Both cases run on this one generator, so the second also shows that a detected recursion
    // does not disturb the next playlist.
    const TRef<TDBPlaylistGenerator> generator = fFixture.NewGenerator(access.Get());
    for (const TCase& test : cases) {
        const TRef<IPlaylist> result = Generate(test.ID, TGeneratorPassesFixture::Slot(2026, 5, 4, 10), generator.Get());
        EXPECT_EQ(TGeneratorPassesFixture::Titles(result.Get()), test.Titles);
        EXPECT_EQ(CountOf(result.Get(), IsErrorItem), 1);
        EXPECT_TRUE(TGeneratorPassesFixture::IsError(result.Get(), test.ErrorIndex));
    }
    // One failed include in each of the two cases, and so one report for each.
    EXPECT_EQ(QDir(root.filePath(QStringLiteral("Log"))).entryList({QStringLiteral("BugReport-*.txt")}).size(), 2);
    instance.SetOptions(TGlobalOptions{});
}

// The folder holds two songs and each slot takes one. The second slot must therefore take the song
// the first one left, which it can do only if the generator remembers its earlier pick.
TEST_F(GeneratorPassesFillTest, TheSecondSlotOfARunSeesTheSongOfTheFirst)
{
    const qint32 folder = SongFolder(QStringLiteral("Two"), 2, 200);
    const QString id = fFixture.Store(QStringLiteral("One song"), {fFixture.Random(folder)});
    const TRef<TGeneratorPassesAccess> access = fFixture.NewAccess();
    for (quint32 seed = 1; seed <= 6; ++seed) {
        const TDateTime first = TGeneratorPassesFixture::Slot(2026, 5, 4, 10);
        // A new generator for each seed, so the memory covers just the two slots below and not
        // those of the previous seed.
        const TRef<TDBPlaylistGenerator> generator = fFixture.NewGenerator(access.Get(), first);
        generator->SetRandomSeed(seed);
        const TRef<IPlaylist> one = Generate(id, first, generator.Get());
        // TDateTime counts in days, so a twenty-fourth is one hour: the second slot starts at
        // 11:00.
        const TRef<IPlaylist> two = Generate(id, first + 1.0 / 24, generator.Get());
        ASSERT_EQ(one->GetCount(), 1);
        ASSERT_EQ(two->GetCount(), 1);
        EXPECT_NE(one->GetItem(0)->GetDatabaseID(), two->GetItem(0)->GetDatabaseID()) << "seed " << seed;
        // An error item would also differ from the first song's ID, so the comparison above is not
        // enough to show that a song was picked.
        EXPECT_FALSE(IsErrorItem(two->GetItem(0).Get()));
    }
}

// On 25 October 2026 the clocks in Berlin go back from 3:00 to 2:00, so the hour from 2:00 occurs
// twice. The slots at 1:00 and 3:00 are its ordinary neighbours and must not be logged as special.
TEST_F(GeneratorPassesFillTest, TheRepeatedDaylightSavingHourIsLogged)
{
    // The process's zone for this test only.
    const QByteArray before = qgetenv("TZ");
    // qgetenv gives an empty array both for an unset and for an empty variable. This flag tells
    // whether the old value is put back or the variable removed.
    const bool had = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Europe/Berlin");
    // The C library takes over a changed TZ when tzset is called, hence the call here and again
    // after the variable is restored.
    tzset();
    QTemporaryDir folder;
    const QString id = fFixture.Store(QStringLiteral("Night"), {fFixture.Dummy(QStringLiteral("night"))});
    const TRef<TGeneratorPassesAccess> access = fFixture.NewAccess();
    struct TCase
    {
        int Hour;
        bool Special;
    };
    for (const TCase test : {TCase{2, true}, TCase{3, false}, TCase{1, false}}) {
        const QString log = folder.filePath(QStringLiteral("log%1.txt").arg(test.Hour));
        {
            // Lives in a block of its own, so the generator is released before its log is opened
            // for reading. Each hour writes to its own file, so one case's special line cannot
            // show up in another's text.
            const TRef<TDBPlaylistGenerator> generator =
                fFixture.NewGenerator(access.Get(), TGeneratorPassesFixture::Slot(2026, 10, 25, 0), log);
            Generate(id, TGeneratorPassesFixture::Slot(2026, 10, 25, test.Hour), generator.Get());
        }
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The leading zero is part of the pattern, so the cases must use hours of one digit: 2
        // gives "02:00".
        EXPECT_TRUE(text.contains(QStringLiteral("Generating playlist for 2026-10-25 0%1:00, template Night").arg(test.Hour)));
        EXPECT_EQ(text.contains(QStringLiteral("Special DST hour handling enabled")), test.Special) << test.Hour;
    }
    if (had)
        qputenv("TZ", before);
    else
        qunsetenv("TZ");
    tzset();
}

// ---- property checks ----

// A library and random hour templates over it, the same on every engine:
// rows are added in one order, so their IDs agree.
class TRandomTemplateWorld
{
public:
    explicit TRandomTemplateWorld(TSQLEngine iEngine)
        : fFixture(iEngine)
    {
        // The seed is fixed, so the artists and durations are the same for each engine's library.
        // The twelve songs of a folder share seven artist names, so artists repeat, and durations
        // run from 120 to 299 seconds.
        std::mt19937 random(2024);
        for (int folder = 0; folder < 3; ++folder) {
            const qint32 id = fFixture.Library().AddFolder(QStringLiteral("Folder %1").arg(folder));
            fFolders.append(id);
            for (int song = 0; song < 12; ++song)
                fFixture.AddSong(QStringLiteral("Artist %1").arg(random() % 7),
                                 QStringLiteral("Song %1-%2").arg(folder).arg(song), 120 + random() % 180, id);
        }
        fAccess = fFixture.NewAccess();
    }

    // What one generated hour looked like. Allowed and Restricted hold the marker titles expected
    // to be present and absent, worked out from the grids without asking the generator. Lines,
    // Songs and Errors come from the playlist.
    struct TRun
    {
        QStringList Lines; // database ID or title, and start time, per item
        QStringList Allowed;
        QStringList Restricted;
        int Songs = 0;
        int Errors = 0;
    };

    // The template of iSeed generated for the slot of iSeed with that seed.
    TRun Run(quint32 iSeed)
    {
        // All choices for the template come from this one sequence, so a second call with the same
        // seed builds the same entries. The order of the draws matters: one draw more or less
        // changes everything after it.
        std::mt19937 random(iSeed);
        // 4 May 2026 is a Monday, so the seven possible days cover each weekday once.
        const TDateTime slot = TGeneratorPassesFixture::Slot(2026, 5, 4 + int(random() % 7), int(random() % 24));
        const QDate date = slot.ToQDate();
        // Qt numbers the days from 1 for Monday to 7 for Sunday, while the grid is indexed from 0.
        // Sunday 10 May becomes row 6.
        const int weekday = date.dayOfWeek() - 1;
        const int hour = slot.ToQTime().hour();
        TRun run;
        QList<TRef<IDBTemplateItem>> entries;
        const int count = 2 + int(random() % 6);
        // Allows one open-ended fill for each template. Further draws of that kind become single
        // random picks.
        bool infinite = false;
        for (int index = 0; index < count; ++index) {
            const qint32 folder = fFolders.at(int(random() % fFolders.size()));
            TRef<IDBTemplateItem> entry;
            const QString title = QStringLiteral("Marker %1").arg(index);
            switch (random() % 4) {
            case 0:
                entry = fFixture.Dummy(title, 30 + random() % 90);
                break;
            case 1:
                entry = fFixture.Random(folder);
                break;
            case 2:
                entry = fFixture.RandomFill(folder, false, 300 + random() % 600);
                break;
            default:
                entry = infinite ? fFixture.Random(folder) : fFixture.RandomFill(folder);
                infinite = true;
                break;
            }
            // Each cell is open with a chance of two in three, so both open and closed hours turn
            // up often over many seeds.
            THourGrid grid;
            for (auto& day : grid)
                for (bool& cell : day)
                    cell = random() % 3 != 0;
            entry->SetHourRestrictions(HourGridToString(grid, true));
            // Every entry gets a marker entry of the same restrictions
            // beside it, so what the restrictions let through is visible.
            const TRef<IDBTemplateItem> marker = fFixture.Dummy(title, 10);
            marker->SetHourRestrictions(entry->GetHourRestrictions());
            (grid[size_t(weekday)][size_t(hour)] ? run.Allowed : run.Restricted).append(title);
            entries.append(entry);
            // A dummy entry already carries the title and shows up by itself. The other kinds
            // yield songs whose titles depend on the pick, so they need the marker to be
            // recognised.
            if (!Supports<IBaseDummyDBTemplateItem>(entry.Get()))
                entries.append(marker);
        }
        const QString id = fFixture.Store(QStringLiteral("Random %1").arg(iSeed), entries);
        const TRef<TDBPlaylistGenerator> generator = fFixture.NewGenerator(fAccess.Get(), slot);
        // The generator is new in each call, so no earlier hour is remembered and the seed alone
        // decides between equal runs.
        generator->SetRandomSeed(iSeed);
        const TRef<IPlaylist> result =
            generator->GenerateSinglePlaylist(id, QString(), QString(), slot, cHour, nullptr);
        for (int index = 0; index < result->GetCount(); ++index) {
            const TRef<IPlaylistItem> item = result->GetItem(index);
            // Songs are listed by ID and items without an ID by title. That is how the marker
            // titles get into Lines, where ListsTitle looks for them.
            const QString name = item->GetDatabaseID().isEmpty() ? item->GetTitle() : item->GetDatabaseID();
            run.Songs += item->GetItemType() == pitMusic ? 1 : 0;
            run.Errors += IsErrorItem(item.Get()) ? 1 : 0;
            // The start time is part of the line, so two playlists with the same items at
            // different times do not compare equal.
            run.Lines.append(name + u' ' + DateTimeToISO(result->GetStartTime(index, sttCalculated), false, true));
        }
        return run;
    }

    TGeneratorPassesFixture& Fixture() { return fFixture; }

private:
    TGeneratorPassesFixture fFixture;
    QList<qint32> fFolders;
    TRef<TGeneratorPassesAccess> fAccess;
};

bool ListsTitle(const QStringList& iLines, const QString& iTitle)
{
    // The space after the title ends the match at the whole name: "Marker 1" must not be found in
    // a line for "Marker 10".
    for (const QString& line : iLines)
        if (line.startsWith(iTitle + u' '))
            return true;
    return false;
}

// A marker must be in the playlist exactly when its grid is open at the slot's weekday and hour.
// The songs of all seeds are counted as well, and more than 600 in 200 hours means over three an
// hour on average.
TEST(GeneratorPassesPropertyTest, RestrictionsHoldAndOneSeedGivesOnePlaylist)
{
    TRandomTemplateWorld world(seSQLite);
    int songs = 0;
    for (quint32 seed = 0; seed < 200; ++seed) {
        SCOPED_TRACE(seed);
        const TRandomTemplateWorld::TRun first = world.Run(seed);
        for (const QString& title : first.Allowed)
            EXPECT_TRUE(ListsTitle(first.Lines, title)) << title.toStdString();
        for (const QString& title : first.Restricted)
            EXPECT_FALSE(ListsTitle(first.Lines, title)) << title.toStdString();
        EXPECT_EQ(first.Errors, 0);
        songs += first.Songs;
        // Repeats every fifth seed, 40 in all, on the same library and access. The lines must
        // agree even though the template is posted again and other hours were generated before.
        if (seed % 5 == 0)
            EXPECT_EQ(world.Run(seed).Lines, first.Lines);
    }
    // The checks saw real hours, not empty ones.
    EXPECT_GT(songs, 200 * 3);
}

TEST(GeneratorPassesPropertyTest, OneSeedGivesOnePlaylistOnEveryEngine)
{
    constexpr quint32 cSeeds = 8;
    // One test environment at a time: each owns the process's shared
    // message dispatchers while it lives.
    const auto runAll = [](TSQLEngine iEngine) {
        // Local to the lambda, so one engine's world is gone before the next is built. Only the
        // text lines are returned, and they hold no reference to it.
        TRandomTemplateWorld world(iEngine);
        std::vector<QStringList> lines;
        for (quint32 seed = 0; seed < cSeeds; ++seed)
            lines.push_back(world.Run(seed).Lines);
        return lines;
    };
    const std::vector<QStringList> expected = runAll(seSQLite);
    const std::vector<QStringList> postgres = runAll(sePostgreSQL);
    const std::vector<QStringList> maria = runAll(seMySQL);
    // Three empty playlists would also be equal, so the SQLite run must have more than 24 items
    // over the eight seeds.
    qsizetype lines = 0;
    for (quint32 seed = 0; seed < cSeeds; ++seed) {
        SCOPED_TRACE(seed);
        lines += expected[seed].size();
        EXPECT_EQ(postgres[seed], expected[seed]);
        EXPECT_EQ(maria[seed], expected[seed]);
    }
    EXPECT_GT(lines, 8 * 3);
}

} // namespace
