// Property checks of the smart pick over random libraries: whatever the
// library, restrictions and hard filters always hold, and when the folder
// holds an item that passes them without penalty the pick has none (track,
// artist and title separations with artist groups and alternatives); one
// seed picks the same items on every engine.

#include "DB/Generator/GeneratorSelectionFixture.h"

#include <QMap>

#include <optional>
#include <random>

namespace {

// The expected names are written out by hand and not taken from the generator's own splitting, so
// a mistake there cannot hide in both sides of the comparison.
struct TArtistCase
{
    const char* Text;
    QStringList Names; // split and expanded by the group GAMMA/EPSILON
};
// Rows share names on purpose, so that different songs collide: "Alpha & Beta" meets both "Alpha"
// and "Beta", and "Gamma feat. Delta" meets "Epsilon" through the group. The names must agree with
// the group set in ConfigureLibrary.
const TArtistCase cArtists[] = {
    {"Alpha", {"ALPHA"}},
    {"Alpha & Beta", {"ALPHA", "BETA"}},
    {"Gamma feat. Delta", {"GAMMA", "EPSILON", "DELTA"}},
    {"Beta", {"BETA"}},
    {"Delta", {"DELTA"}},
    {"Epsilon", {"GAMMA", "EPSILON"}},
    {"Zeta", {"ZETA"}},
    {"Eta", {"ETA"}},
};
// Key is the normalized title that the separation compares: upper case and without a bracketed
// suffix.
struct TTitleCase
{
    const char* Text;
    const char* Key;
};
// Ten titles give eight keys, since the A and B rows differ just in case or suffix. Equal keys
// make title collisions between different songs likely in a small folder.
const TTitleCase cTitles[] = {
    {"Song A", "SONG A"}, {"Song A [Live]", "SONG A"}, {"song b", "SONG B"}, {"Song B", "SONG B"}, {"Song C", "SONG C"},
    {"Song D", "SONG D"}, {"Song E", "SONG E"},        {"Song F", "SONG F"}, {"Song G", "SONG G"}, {"Song H", "SONG H"},
};

// Hours are counted from the reference slot.
struct TSong
{
    qint32 ID = 0;
    int Artist = 0;
    int Title = 0;
    // An index into cTitles. It may name the song's own title again, which is harmless because a
    // repeated key does not change the smallest distance.
    std::optional<int> AltTitle;
    bool AltArtist = false; // "Zeta"
    TPlaylistItemType Type = pitMusic;
    QString Mood;
    std::optional<int> OffHour;   // Monday at this hour is not allowed
    // The first allowed hour: a value of 1 refuses slot 0 and allows slot 1.
    std::optional<int> NotBefore; // hour offset
    // The first hour that is refused again: a value of 1 allows slot 0 and refuses slot 1.
    std::optional<int> NotAfter;
    // The latest of the stored schedules, always negative, and empty for a song that was never
    // scheduled.
    std::optional<int> LastUse;
};

// What BuildSeed wrote to the database, kept in memory so the oracle can judge the picks without
// reading it back.
struct TSeedCase
{
    quint32 Seed = 0;
    qint32 Folder = 0;
    int Variance = 50;
    QList<TSong> Songs;
    // Per pick.
    QList<TPlaylistItemType> Types;
    // Runs parallel to Types, with one element per pick. An empty string stands for no condition.
    QList<QString> Conditions;
};

// The run's view of when things were last scheduled, in hours.
struct TOracle
{
    // A missing key means never scheduled. Tracks are kept by item ID, artists and titles by
    // normalized name, so songs that share a name share its last use.
    QMap<qint32, int> Track;
    QMap<QString, int> Artists;
    QMap<QString, int> Titles;

    // Keeps the later hour. This is needed while the stored schedules are collected, because
    // several songs may name the same artist in no particular order of time.
    static void Later(QMap<QString, int>& ioMap, const QString& iKey, int iHour)
    {
        const auto found = ioMap.find(iKey);
        if (found == ioMap.end() || *found < iHour)
            ioMap.insert(iKey, iHour);
    }
    // Whole hours back from iSlot; 0 when in the future.
    static int Distance(int iSlot, int iUse) { return std::max(0, iSlot - iUse); }

    // A name may come twice, for example for "Zeta" with the alternative artist; the callers take
    // a minimum or overwrite, so this does no harm.
    static QStringList ArtistNames(const TSong& iSong)
    {
        QStringList names = cArtists[iSong.Artist].Names;
        if (iSong.AltArtist)
            names.append(QStringLiteral("ZETA"));
        return names;
    }
    static QStringList TitleKeys(const TSong& iSong)
    {
        QStringList keys{QString::fromUtf8(cTitles[iSong.Title].Key)};
        if (iSong.AltTitle)
            keys.append(QString::fromUtf8(cTitles[*iSong.AltTitle].Key));
        return keys;
    }

    // Recomputes the generator's penalty with the built-in settings, which apply because the seed
    // folders override the settings and store nothing but the variance: track separation 3 at 2
    // per hour, artist 2 at 1, title 3 at 1. A song used one hour ago costs (3-1)*2 + (2-1) +
    // (3-1) = 7; a use three hours back costs nothing.
    int Penalty(const TSong& iSong, int iSlot) const
    {
        int penalty = 0;
        if (Track.contains(iSong.ID)) {
            const int d = Distance(iSlot, Track.value(iSong.ID));
            if (d <= 3)
                penalty += (3 - d) * 2;
        }
        // Starts one above the separation of 2, so a song whose artists were never scheduled fails
        // the test below and costs nothing. Of several names the most recent one counts, and they
        // are not added up.
        int artist = 3;
        for (const QString& name : ArtistNames(iSong))
            if (Artists.contains(name))
                artist = std::min(artist, Distance(iSlot, Artists.value(name)));
        if (artist <= 2)
            penalty += 2 - artist;
        // The same scheme with a start one above the title separation of 3.
        int title = 4;
        for (const QString& key : TitleKeys(iSong))
            if (Titles.contains(key))
                title = std::min(title, Distance(iSlot, Titles.value(key)));
        if (title <= 3)
            penalty += 3 - title;
        return penalty;
    }

    // Overwriting without comparing is right here: the picks go through slots 0, 1 and 2 in order,
    // and the stored schedules all lie before slot 0.
    void Scheduled(const TSong& iSong, int iSlot)
    {
        Track.insert(iSong.ID, iSlot);
        for (const QString& name : ArtistNames(iSong))
            Artists.insert(name, iSlot);
        for (const QString& key : TitleKeys(iSong))
            Titles.insert(key, iSlot);
    }
};

// Knows just the two conditions that BuildSeed draws. Another condition text would pass here
// unchecked, so a new one needs its own branch.
bool PassesHardFilters(const TSong& iSong, TPlaylistItemType iType, const QString& iCondition, int iSlot)
{
    if (iType != pitUnknown && iSong.Type != iType)
        return false;
    if (iCondition == QLatin1String("Mood=calm") && iSong.Mood != QLatin1String("calm"))
        return false;
    if (iCondition == QLatin1String("Mood=!calm") && iSong.Mood == QLatin1String("calm"))
        return false;
    // Slot 0 is Monday 10:00, so pick p runs at hour 10 + p. An off hour of 11 refuses the second
    // pick alone.
    if (iSong.OffHour && *iSong.OffHour == 10 + iSlot)
        return false;
    // The limits differ at the edge: a song is allowed in the very hour its start limit names, but
    // no longer in the hour its end limit names.
    if (iSong.NotBefore && *iSong.NotBefore > iSlot)
        return false;
    if (iSong.NotAfter && iSlot >= *iSong.NotAfter)
        return false;
    return true;
}

// Also bounds the drawn restrictions below, so that they fall into or right beside the hours that
// are picked.
constexpr int cPicksPerSeed = 3;

// Builds the seed's folder and songs into the library; the same seed
// builds the same rows on every engine.
TSeedCase BuildSeed(TGeneratorSelectionFixture& ioFixture, quint32 iSeed)
{
    // All random data comes from this one sequence, so an added, removed or moved draw changes
    // everything after it for the same seed. The engine's numbers are fixed by the C++ standard
    // but those of the distribution are not, so another standard library may build other songs.
    std::mt19937 random(iSeed);
    const auto draw = [&](int iCount) { return std::uniform_int_distribution<int>(0, iCount - 1)(random); };
    TSeedCase seed;
    seed.Seed = iSeed;
    seed.Folder = ioFixture.Folder(QStringLiteral("Folder %1").arg(iSeed));
    seed.Variance = draw(100);
    // Without the override the folder would use the database's settings. With it, the keys not
    // stored take the built-in defaults, which the oracle's numbers assume.
    ioFixture.FolderConfig(seed.Folder, QStringLiteral("SchedulerSettingsOverride"), QStringLiteral("on"));
    ioFixture.FolderConfig(seed.Folder, QStringLiteral("Variance"), QString::number(seed.Variance));
    // Three to ten songs: small enough that filters often leave nothing and that a pick without
    // penalty is not always possible.
    const int count = 3 + draw(8);
    for (int i = 0; i < count; ++i) {
        TSong song;
        song.Artist = draw(std::size(cArtists));
        song.Title = draw(std::size(cTitles));
        if (draw(5) == 0)
            song.AltTitle = draw(std::size(cTitles));
        song.AltArtist = draw(6) == 0;
        song.Type = draw(5) == 0 ? pitVoice : pitMusic;
        song.Mood = draw(2) == 0 ? QStringLiteral("calm") : QStringLiteral("wild");
        // At most one kind of restriction per song; five of the eight outcomes leave it
        // unrestricted.
        switch (draw(8)) {
        case 0:
            song.OffHour = 10 + draw(cPicksPerSeed);
            break;
        case 1:
            // From 0 to 3: with 0 the song is open for all three picks, with 3 it is closed for
            // all of them. The end limit below is the reverse.
            song.NotBefore = draw(cPicksPerSeed + 1);
            break;
        case 2:
            song.NotAfter = draw(cPicksPerSeed + 1);
            break;
        default:
            break;
        }
        QStringList attributes{QStringLiteral("Mood=") + song.Mood};
        if (song.AltTitle)
            attributes.append(QStringLiteral("AltTitle=") + QString::fromUtf8(cTitles[*song.AltTitle].Text));
        if (song.AltArtist)
            attributes.append(QStringLiteral("AltArtist=Zeta"));
        song.ID = ioFixture.Song(QString::fromUtf8(cArtists[song.Artist].Text), QString::fromUtf8(cTitles[song.Title].Text),
                                 seed.Folder, attributes, song.Type);
        // Tests whether a limit is present and not its value, since an offset of 0 is a real limit
        // at the reference slot.
        if (song.OffHour || song.NotBefore || song.NotAfter)
            ioFixture.Restrict(song.ID,
                               song.OffHour ? TGeneratorSelectionFixture::AllHoursBut(1, *song.OffHour) : QString(),
                               song.NotBefore ? std::optional(TGeneratorSelectionFixture::Slot(*song.NotBefore))
                                              : std::nullopt,
                               song.NotAfter ? std::optional(TGeneratorSelectionFixture::Slot(*song.NotAfter))
                                             : std::nullopt);
        const int uses = draw(3);
        for (int u = 0; u < uses; ++u) {
            // One to six hours before the reference slot, so the uses fall inside and outside the
            // separations. Both uses of a song may hit the same hour.
            const int hour = -1 - draw(6);
            ioFixture.Scheduled(song.ID, TGeneratorSelectionFixture::Slot(hour));
            // Offsets are negative, so the larger one is the more recent use. The first use
            // compares with itself.
            song.LastUse = std::max(song.LastUse.value_or(hour), hour);
        }
        seed.Songs.append(song);
    }
    // One pick in three asks for music. A quarter of the picks want calm, a quarter anything but
    // calm, and half set no condition.
    for (int p = 0; p < cPicksPerSeed; ++p) {
        seed.Types.append(draw(3) == 0 ? pitMusic : pitUnknown);
        const int condition = draw(4);
        seed.Conditions.append(condition == 0   ? QStringLiteral("Mood=calm")
                               : condition == 1 ? QStringLiteral("Mood=!calm")
                                                : QString());
    }
    return seed;
}

// Must run before a generator is constructed, which reads these settings. The attribute names are
// the ones BuildSeed writes to its songs.
void ConfigureLibrary(TGeneratorSelectionFixture& ioFixture)
{
    ioFixture.Config(QStringLiteral("ArtistGroups"), QStringLiteral("[[\"Gamma\", \"Epsilon\"]]"));
    ioFixture.Config(QStringLiteral("AlternativeTitlesAttribute"), QStringLiteral("AltTitle"));
    ioFixture.Config(QStringLiteral("AlternativeArtistsAttribute"), QStringLiteral("AltArtist"));
}

// The stored schedules of every song of the library, as the run starts.
TOracle InitialOracle(const QList<TSeedCase>& iSeeds)
{
    // Goes over all seeds of the library and not just the one to be run: a song in another folder
    // still blocks its artist and title names here.
    TOracle oracle;
    for (const TSeedCase& seed : iSeeds)
        for (const TSong& song : seed.Songs) {
            if (!song.LastUse)
                continue;
            // The IDs are unique, so a plain insert is enough for tracks, while names are shared
            // between songs and must go through Later.
            oracle.Track.insert(song.ID, *song.LastUse);
            // The stored lists name the alternatives as well.
            for (const QString& name : TOracle::ArtistNames(song))
                TOracle::Later(oracle.Artists, name, *song.LastUse);
            for (const QString& key : TOracle::TitleKeys(song))
                TOracle::Later(oracle.Titles, key, *song.LastUse);
        }
    return oracle;
}

// The picks of one seed as "ID title" (or the error text).
QStringList RunSeed(TGeneratorSelectionFixture& ioFixture, const TSeedCase& iSeed, TOracle iOracle, bool iCheck)
{
    // The oracle comes by value, so the picks recorded below stay within this seed and the next
    // one starts from the stored schedules again. The new generator does the same on its side.
    const TRef<TDBPlaylistGenerator> generator = ioFixture.Generator(iSeed.Seed);
    QStringList picks;
    for (int p = 0; p < cPicksPerSeed; ++p) {
        TPickRequest request;
        request.ItemType = iSeed.Types[p];
        if (!iSeed.Conditions[p].isEmpty())
            request.Attributes = {iSeed.Conditions[p]};
        // The counting matters: the second and third pick must see the earlier ones as just
        // scheduled, the same as the oracle does at the end of the loop.
        const TPickResult pick =
            TGeneratorSelectionFixture::PickAndCount(*generator, iSeed.Folder, TGeneratorSelectionFixture::Slot(p), request);
        picks.append(pick.ID() + u' ' + pick.Title());
        if (!iCheck)
            continue;

        const QString where = QStringLiteral("seed %1, pick %2").arg(iSeed.Seed).arg(p);
        // The smallest penalty among the songs that pass the filters. It stays empty when none
        // passes, which is not the same as a best penalty of 0.
        std::optional<int> best;
        for (const TSong& song : iSeed.Songs)
            if (PassesHardFilters(song, request.ItemType, iSeed.Conditions[p], p)) {
                const int penalty = iOracle.Penalty(song, p);
                best = std::min(best.value_or(penalty), penalty);
            }
        if (!best) {
            EXPECT_FALSE(pick.Ok) << where.toStdString();
            EXPECT_EQ(pick.Title(), QStringLiteral("Did not find any item that matches all filters."))
                << where.toStdString();
            continue;
        }
        EXPECT_TRUE(pick.Ok) << where.toStdString() << " " << pick.Title().toStdString();
        // Found by ID, because titles repeat within a folder.
        const auto picked = std::find_if(iSeed.Songs.begin(), iSeed.Songs.end(),
                                         [&](const TSong& iSong) { return QString::number(iSong.ID) == pick.ID(); });
        // An item that is not one of this seed's songs, or an error item, cannot be judged
        // further, so the remaining checks are left out.
        if (picked == iSeed.Songs.end()) {
            ADD_FAILURE() << where.toStdString() << ": picked " << pick.Title().toStdString();
            continue;
        }
        EXPECT_TRUE(PassesHardFilters(*picked, request.ItemType, iSeed.Conditions[p], p)) << where.toStdString();
        const int penalty = iOracle.Penalty(*picked, p);
        if (*best == 0) {
            EXPECT_EQ(penalty, 0) << where.toStdString();
        }
        // The lowest penalty of the folder, whatever it is.
        EXPECT_EQ(penalty, *best) << where.toStdString();
        // Recorded after the checks; earlier, the song would count as used in its own slot and get
        // a penalty of 6 for the track alone.
        iOracle.Scheduled(*picked, p);
    }
    return picks;
}

// Twenty folders share a library, so artist and title uses reach across folders while each seed
// still picks from its own. The seeds run from 1 to 200 without a gap: library 0 takes 1 to 20,
// library 1 starts at 21.
TEST(GeneratorSelectionPropertyTest, PicksHoldFiltersAndAvoidPenaltiesOver200Seeds)
{
    constexpr int cLibraries = 10;
    constexpr int cSeedsPerLibrary = 20;
    for (int library = 0; library < cLibraries; ++library) {
        TGeneratorSelectionFixture fixture(seSQLite);
        ConfigureLibrary(fixture);
        QList<TSeedCase> seeds;
        for (int s = 0; s < cSeedsPerLibrary; ++s)
            seeds.append(BuildSeed(fixture, static_cast<quint32>(1 + library * cSeedsPerLibrary + s)));
        const TOracle oracle = InitialOracle(seeds);
        for (const TSeedCase& seed : std::as_const(seeds))
            RunSeed(fixture, seed, oracle, true);
        // One broken rule tends to fail many seeds, so the run ends after the first library with a
        // failure.
        if (::testing::Test::HasFailure())
            return;
    }
}

class GeneratorSelectionEngineTest : public ::testing::TestWithParam<TTestEngine>
{
};

// Each run fills a fresh library in the same order. The compared texts contain database IDs, so
// the engines must hand out the same IDs as well as lead to the same picks.
TEST_P(GeneratorSelectionEngineTest, OneSeedPicksTheSameItemsAsOnSQLite)
{
    // The oracle checks stay on, so a difference between engines comes with the pick and the rule
    // it broke and not just with two unequal lists.
    const auto run = [](TSQLEngine iEngine) {
        TGeneratorSelectionFixture fixture(iEngine);
        ConfigureLibrary(fixture);
        QList<TSeedCase> seeds;
        for (quint32 seed = 1; seed <= 8; ++seed)
            seeds.append(BuildSeed(fixture, seed * 7919));
        const TOracle oracle = InitialOracle(seeds);
        QStringList picks;
        for (const TSeedCase& seed : std::as_const(seeds))
            picks.append(RunSeed(fixture, seed, oracle, true));
        return picks;
    };
    const QStringList reference = run(seSQLite);
    // Eight seeds with three picks give 24 entries. Checked first, so that two equally short lists
    // cannot pass as equal.
    ASSERT_EQ(reference.size(), 8 * cPicksPerSeed);
    EXPECT_EQ(run(GetParam().Engine), reference);
}

// SQLite is missing here because it provides the reference within the test itself.
INSTANTIATE_TEST_SUITE_P(Engines, GeneratorSelectionEngineTest, ::testing::Values(cTestPostgreSQL, cTestMariaDB),
                         TTestEngineName());

} // namespace
