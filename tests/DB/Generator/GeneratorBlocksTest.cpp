// The generator's music blocks (modes, exhaustion, the order of a music
// fill), sub-playlists (consumption across entries, hour offsets, region
// remapping), the decoration of an entry's content (opener and closer,
// containers, fixed times in a daylight-saving night) and the transitions
// between songs, on a real SQLite library.

#include "DB/Generator/GeneratorBlocksFixture.h"

#include "Classes/TimeZoneScope.h"
#include "Foundation/FileTools.h"
#include "Playlist/Formats/PlaylistStorageClasses.h"
#include "Playlist/Importers/PlaylistImportSettings.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QTemporaryDir>

#include <QSet>

#include <vector>

// Completes the KV_CLASS declaration in the fixture header. The callback is empty because the
// class has nothing of its own to describe.
KV_DEFINE_CLASS(TGeneratorBlocksAccess, [](TClassInfoBuilder<TGeneratorBlocksAccess>&) {})

namespace {

// The exclamation mark comes from Describe, and the template name and block number from
// StoreMusic; a change there has to be repeated here.
const QString cNoItemsLeft = QStringLiteral("!Music template \"Music\", block 1, has no items left.");

// The regions 1..3 of a region container as "1:a,b|2:|3:c".
QString RegionsOf(IPlaylistItem* iItem)
{
    // Yields null for an item without regions. The text returned then differs from any region
    // list, so a container that was turned into a plain one can be expected by name.
    const TRef<IRegionContainerPlaylistItem> regional = Query<IRegionContainerPlaylistItem>(iItem);
    if (!regional)
        return QStringLiteral("not regional");
    QStringList regions;
    // HasContent is asked first because GetContent can also be called for a region that nobody has
    // filled yet, which is how the tests fill new containers. An empty region leaves just its
    // number, as in "3:".
    for (quint8 region = 1; region <= 3; ++region)
        regions.append(QString::number(region) + u':'
                       + (regional->HasContent(region)
                              ? GeneratorBlocksTest::Titles(regional->GetContent(region).Get()).join(u',')
                              : QString()));
    return regions.join(u'|');
}

} // namespace

// Four one-song entries draw on a block of three songs, so the fourth shows what the mode does at
// the end of the block: the repeating modes go back to A, the exact one leaves an error item.
TEST_F(GeneratorBlocksTest, OneSongEntriesTakeTheBlockEntriesByMode)
{
    const QString a = AddItem(QStringLiteral("A"));
    const QString b = AddItem(QStringLiteral("B"));
    const QString c = AddItem(QStringLiteral("C"));
    // The hour is stored once and serves all rows; the rows differ in the music template alone.
    const QString hour = StoreHour({Music<TMusicOneSongDBTemplateItem>(), Music<TMusicOneSongDBTemplateItem>(),
                                    Music<TMusicOneSongDBTemplateItem>(), Music<TMusicOneSongDBTemplateItem>()});
    const struct
    {
        const char* Name;
        TDBMusicBlockMode Mode;
        QStringList Expected;
    } rows[] = {
        {"repeat starts again", mbmExactRepeat, {"A", "B", "C", "A"}},
        {"exact is used up", mbmExact, {"A", "B", "C", cNoItemsLeft}},
        {"order-random repeat takes the order", mbmOrderRandomRepeat, {"A", "B", "C", "A"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // A new generator per row starts at the first block entry again, so no row depends on the
        // one before it.
        EXPECT_EQ(Titles(Generate(hour, StoreMusic(row.Mode, {a, b, c})).Get()), row.Expected);
    }
}

// Both failures end up as an error item in the playlist, with Generate returning normally.
TEST_F(GeneratorBlocksTest, OneSongWithoutMusicTemplateOrEntriesFails)
{
    const QString a = AddItem(QStringLiteral("A"));
    // Fills block 1 only, so the second check below, which asks for block 2, meets a template that
    // exists and a block that is empty.
    const QString music = StoreMusic(mbmExactRepeat, {a});
    EXPECT_EQ(Titles(Generate(StoreHour({Music<TMusicOneSongDBTemplateItem>()})).Get()),
              QStringList{QStringLiteral("!No music template was specified")});
    // A block without entries has nothing to give, repeating or not.
    EXPECT_EQ(Titles(Generate(StoreHour({Music<TMusicOneSongDBTemplateItem>(2)}), music).Get()),
              QStringList{QStringLiteral("!Music template \"Music\", block 2, has no items left.")});
}

// A music block entry gives in one go whatever its block still holds. After a one-song entry has
// taken A, that is B and C. Once the block is used up the entry adds nothing, not even an error,
// whereas a one-song entry in a repeating mode starts over with A.
TEST_F(GeneratorBlocksTest, MusicBlockEntriesGiveTheRestOfTheBlockInEntryOrder)
{
    const QString a = AddItem(QStringLiteral("A"));
    const QString b = AddItem(QStringLiteral("B"));
    const QString c = AddItem(QStringLiteral("C"));
    // Makes a new entry object for each use, so an hour can contain the same kind of entry twice.
    const auto block = [&] { return Music<TMusicBlockDBTemplateItem>(); };
    const auto song = [&] { return Music<TMusicOneSongDBTemplateItem>(); };
    const struct
    {
        const char* Name;
        TDBMusicBlockMode Mode;
        QString Hour;
        QStringList Expected;
    } rows[] = {
        {"random is refused", mbmRandom, StoreHour({block()}),
         {"!Mode \"Random\" and \"Music block\" are not compatible. Use \"Fill with music\" instead."}},
        {"order-random in entry order", mbmOrderRandom, StoreHour({block()}), {"A", "B", "C"}},
        {"the rest after a one-song entry", mbmExactRepeat, StoreHour({song(), block()}), {"A", "B", "C"}},
        // Blocks are not reset: a second block entry finds the block used up.
        {"a used-up block gives nothing", mbmExactRepeat, StoreHour({block(), block(), song()}), {"A", "B", "C", "A"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(Titles(Generate(row.Hour, StoreMusic(row.Mode, {a, b, c})).Get()), row.Expected);
    }
}

TEST_F(GeneratorBlocksTest, MusicFillKeepsTheEntryOrderWhateverThePickOrder)
{
    // Two songs of 200 s fill 300 s; the order-random picks come in any
    // order, the fill holds them in the block's entry order.
    const QStringList titles{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // Filled in the order of titles, so an index in titles is also the song's place in the block.
    QStringList ids;
    for (const QString& title : titles)
        ids.append(AddItem(title, pitMusic, 200));
    const QString music = StoreMusic(mbmOrderRandom, ids);
    const TRef<TMusicFillDBTemplateItem> fill = New<TMusicFillDBTemplateItem>();
    // The duration set next is to end the fill, so it must not be infinite.
    fill->SetInfinite(false);
    // One song reaches 200 s and leaves the fill short; the second brings it to 400 s and ends it.
    // That is why the result has two items whatever the seed.
    fill->SetDuration(300);
    const QString hour = StoreHour({fill});

    // Three songs kept in entry order can form three different pairs: A,B and A,C and B,C.
    QSet<QString> outcomes;
    for (quint32 seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        const QStringList result = Titles(Generate(hour, music, {}, seed).Get());
        // Stops here on another size, because the next line reads both elements.
        ASSERT_EQ(result.size(), 2);
        // Compares places in the block: the pair A,C gives 0 < 2, while C,A would give 2 < 0 and
        // fail.
        EXPECT_LT(titles.indexOf(result[0]), titles.indexOf(result[1])) << result.join(u',').toStdString();
        outcomes.insert(result.join(u','));
    }
    // The seeds drew different pairs, so picks came out of entry order too.
    EXPECT_EQ(outcomes.size(), 3);
}

TEST_F(GeneratorBlocksTest, MusicFillPutsEachSongBetweenItsOpenerAndCloser)
{
    const QString a = AddItem(QStringLiteral("A"), pitMusic, 200);
    const QString b = AddItem(QStringLiteral("B"), pitMusic, 200);
    const QString intro = AddItem(QStringLiteral("Intro"), pitJingle, 5);
    // The entries are counted from 0, so item 1 is the one for B. It exists already when the
    // callback runs, as StoreMusic adds the ID entries first.
    const QString music = StoreMusic(mbmExactRepeat, {a, b}, [&](TDBMusicTemplate& iMusic) {
        iMusic.GetBlockConfig(1)->GetItem(1)->SetOpener(intro);
    });
    const TRef<TMusicFillDBTemplateItem> fill = New<TMusicFillDBTemplateItem>();
    fill->SetInfinite(false);
    // The songs reach 200, 400, 600 and 800 s, so the fourth is the one that passes 700. Two
    // openers of 5 s would add 10 s at most, so the count is the same whether or not they are
    // included.
    fill->SetDuration(700);
    // Four songs in two rounds, each round in entry order.
    EXPECT_EQ(Titles(Generate(StoreHour({fill}), music).Get()),
              (QStringList{"A", "Intro", "B", "A", "Intro", "B"}));
}

// The entries of one hour work on a common list of what is left of the sub-playlist. Next takes
// one item out, a container takes all of them, and All gives what is left without taking it.
TEST_F(GeneratorBlocksTest, SubPlaylistEntriesShareWhatTheSlotTookOut)
{
    SaveSubPlaylist(fSlot, 1, Playlist({Break(QStringLiteral("N1")), Break(QStringLiteral("N2")),
                                        Break(QStringLiteral("N3"))}));
    const auto next = [&](bool iReset = false) {
        const TRef<IDBTemplateItem> entry = SubPlaylistEntry<TNextFromSubPlaylistDBTemplateItem>(1);
        // The flag belongs to the sub-playlist interface, so the entry is queried for it. The
        // object changed is the same one that is returned.
        Query<ISubPlaylistDBTemplateItem>(entry)->SetReset(iReset);
        return entry;
    };
    const auto all = [&] { return SubPlaylistEntry<TAllFromSubPlaylistDBTemplateItem>(1); };
    const auto container = [&] { return SubPlaylistEntry<TSubPlaylistContainerDBTemplateItem>(1); };
    // The message gives the sub-playlist by number, whereas the container below is titled with its
    // name, "News".
    const QString empty = QStringLiteral("!Sub-playlist 1 is empty.");
    // In the third row the first All gives N1 to N3 and leaves them, Next takes N1, and the second
    // All gives the remaining N2 and N3. In the last row the reset brings the full list back, so
    // N1 comes twice.
    const struct
    {
        const char* Name;
        QString Hour;
        QStringList Expected;
    } rows[] = {
        {"next twice", StoreHour({next(), next()}), {"N1", "N2"}},
        {"a container takes everything", StoreHour({container(), next(), next()}), {"News[N1,N2,N3]", empty, empty}},
        {"all leaves the items", StoreHour({all(), next(), all()}), {"N1", "N2", "N3", "N1", "N2", "N3"}},
        {"reset fetches afresh", StoreHour({next(), next(true)}), {"N1", "N1"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // The saved sub-playlist is not saved again between rows. Each row finds all three items
        // because what was taken out is remembered by the generator and not written back.
        EXPECT_EQ(Titles(Generate(row.Hour).Get()), row.Expected);
    }
}

TEST_F(GeneratorBlocksTest, HourOffsetFetchesTheNextHourWithItsFixedTimesMovedBack)
{
    // TDateTime counts in days, so 1/24 is one hour and this is the slot at 15:00.
    const TDateTime next = fSlot + 1.0 / 24;
    const auto timed = [&](const char* iTitle, TTiming iTiming, TDateTime iFixTime) {
        const TRef<IPlaylistItem> item = Break(QString::fromLatin1(iTitle));
        item->SetTiming(iTiming);
        item->SetFixTime(iFixTime);
        return item;
    };
    const TRef<IAdContainerPlaylistItem> ad = Instance()->GetFactory()->CreateAdContainerPlaylistItem();
    ad->SetTitle(QStringLiteral("Ad"));
    ad->SetAdSlot(next);
    ad->SetAdBlock(2);
    // Stands in the generated hour itself. If the hour offset were ignored, this title would
    // appear in the result in place of the four below.
    SaveSubPlaylist(fSlot, 2, Playlist({Break(QStringLiteral("this hour"))}));
    SaveSubPlaylist(next, 2, Playlist({timed("Hard", timHard, Clock(15, 10)), timed("Soft", timSoft, Clock(15, 20)),
                                       timed("Normal", timNormal, Clock(15, 30)), QueryForced<IPlaylistItem>(ad)}));

    // Sub-playlist 2 with an offset of 1: generating 14:00 reads what was saved for 15:00.
    const TRef<IPlaylist> result = Generate(StoreHour({SubPlaylistEntry<TAllFromSubPlaylistDBTemplateItem>(2, 1)}));
    // The advertising container was saved without content, hence the empty brackets.
    ASSERT_EQ(Titles(result.Get()), (QStringList{"Hard", "Soft", "Normal", "Ad[]"}));
    const struct
    {
        int Index;
        TDateTime FixTime;
    } expected[] = {{0, Clock(14, 10)}, {1, Clock(14, 20)}};
    // Moving back by one hour turns 15:10 into 14:10 and 15:20 into 14:20. The item with normal
    // timing, at index 2, is not compared.
    for (const auto& row : expected) {
        SCOPED_TRACE(row.Index);
        // Times are fractions of a day, and subtracting an hour can leave a rounding difference.
        // 1e-9 of a day is less than a tenth of a millisecond.
        EXPECT_NEAR(result->GetItem(row.Index)->GetFixTime().Value(), row.FixTime.Value(), 1e-9);
    }
    // The advertising slot moves along with the fixed times, from 15:00 back to the generated
    // 14:00.
    EXPECT_NEAR(Query<IAdContainer>(result->GetItem(3))->GetAdSlot().Value(), fSlot.Value(), 1e-9);
}

// A mapping lists source regions, and the place in the list is the new region: with "2,1" region 1
// gets R2 and region 2 gets R1. A mapping of a single region gives a plain container with that
// region's content instead of a region container.
TEST_F(GeneratorBlocksTest, RegionMappingRebuildsTheRegionContainers)
{
    const TRef<IRegionContainerPlaylistItem> regional = Instance()->GetFactory()->CreateRegionContainerPlaylistItem();
    regional->SetTitle(QStringLiteral("Regional"));
    regional->SetArtist(QStringLiteral("Station"));
    for (quint8 region = 1; region <= 3; ++region)
        regional->GetContent(region)->Add(Break(QStringLiteral("R%1").arg(region)).Get());
    const TRef<IAdRegionContainerPlaylistItem> ads = Instance()->GetFactory()->CreateAdRegionContainerPlaylistItem();
    ads->SetTitle(QStringLiteral("Ads"));
    ads->SetAdDatabase(QStringLiteral("blocks"));
    ads->SetAdSlot(fSlot);
    ads->SetAdBlock(4);
    // Region 3 stays empty here, so the mapping "3" gives "Ads[]", while the container above still
    // has R3 to offer.
    for (quint8 region = 1; region <= 2; ++region)
        ads->GetContent(region)->Add(Break(QStringLiteral("A%1").arg(region)).Get());
    SaveSubPlaylist(fSlot, 2, Playlist({QueryForced<IPlaylistItem>(regional), Break(QStringLiteral("Plain")),
                                        QueryForced<IPlaylistItem>(ads)}));

    const struct
    {
        const char* Mapping;
        QStringList Titles;
        QString Regional;
        QString Ads;
    } rows[] = {
        {"", {"Regional", "Plain", "Ads"}, "1:R1|2:R2|3:R3", "1:A1|2:A2|3:"},
        {"3", {"Regional[R3]", "Plain", "Ads[]"}, "not regional", "not regional"},
        {"2", {"Regional[R2]", "Plain", "Ads[A2]"}, "not regional", "not regional"},
        // A region the list does not name gets nothing.
        {"2,1", {"Regional", "Plain", "Ads"}, "1:R2|2:R1|3:", "1:A2|2:A1|3:"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Mapping);
        const TRef<IPlaylist> result = Generate(StoreHour(
            {SubPlaylistEntry<TAllFromSubPlaylistDBTemplateItem>(2, 0, QString::fromLatin1(row.Mapping))}));
        // The checks below use the items at index 0 and 2, so a wrong list ends the test here.
        ASSERT_EQ(Titles(result.Get()), row.Titles);
        EXPECT_EQ(RegionsOf(result->GetItem(0).Get()), row.Regional);
        EXPECT_EQ(RegionsOf(result->GetItem(2).Get()), row.Ads);
        // The artist was set on the saved container, so finding it shows that a rebuilt container
        // takes over more than the title.
        EXPECT_EQ(result->GetItem(0)->GetArtist(), QStringLiteral("Station"));
        // The advertising address stays; the mapping is recorded.
        const TRef<IAdContainer> address = Query<IAdContainer>(result->GetItem(2));
        ASSERT_TRUE(address);
        EXPECT_EQ(address->GetAdDatabase(), QStringLiteral("blocks"));
        EXPECT_EQ(address->GetAdBlock(), 4);
        EXPECT_EQ(address->GetAdSlot(), fSlot);
        // The kind of the container decides where the mapping is read: a single region leaves a
        // plain advertising container, while "2,1" keeps one with regions. With the empty mapping
        // the container still has regions and no mapping is checked.
        if (const TRef<IAdContainerPlaylistItem> plain = Query<IAdContainerPlaylistItem>(result->GetItem(2))) {
            EXPECT_EQ(plain->GetRegionMapping(), QString::fromLatin1(row.Mapping));
        } else if (*row.Mapping) {
            EXPECT_EQ(Query<IAdRegionContainerPlaylistItem>(result->GetItem(2))->GetRegionMapping(),
                      QString::fromLatin1(row.Mapping));
        }
    }
}

// An opener or closer may be left out with an empty ID or with "0". The decoration counts when the
// content is wrapped: with tioContainerIfMany a song alone stays as it is, and a jingle plus the
// song are two items and go into a container.
TEST_F(GeneratorBlocksTest, OpenerCloserAndContainersOfAnEntry)
{
    const QString song = AddItem(QStringLiteral("Song"));
    const QString jingle = AddItem(QStringLiteral("Jingle"), pitJingle, 5);
    const struct
    {
        const char* Name;
        QString Opener;
        QString Closer;
        TDBTemplateItemOptions Options;
        QStringList Expected;
    } rows[] = {
        {"opener 0 is none", QStringLiteral("0"), QString(), {tioContainerIfMany}, {"Song"}},
        {"opener", jingle, QStringLiteral("0"), {}, {"Jingle", "Song"}},
        {"closer", QString(), jingle, {}, {"Song", "Jingle"}},
        {"two items wrapped if many", jingle, QString(), {tioContainerIfMany}, {"Container[Jingle,Song]"}},
        {"one item wrapped always", QString(), QString(), {tioContainerAlways}, {"Container[Song]"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // A new entry for each row, so no opener, closer or option remains from the row before.
        const TRef<IDBTemplateItem> entry = Specific(song);
        entry->SetOpener(row.Opener);
        entry->SetCloser(row.Closer);
        entry->SetOptions(row.Options);
        EXPECT_EQ(Titles(Generate(StoreHour({entry})).Get()), row.Expected);
    }
}

// A hard or soft time goes to the song and leaves the closer at normal, since one fixed time can
// hold for one item only. Backtiming applies to both items, and tioResetTiming sets both back to
// normal.
TEST_F(GeneratorBlocksTest, TimingOfAnEntry)
{
    // The expected times depend on the night when the clocks change, so the time zone is fixed for
    // the test and does not come from the machine.
    const TTimeZoneScope zone("Europe/Berlin");
    const QString song = AddItem(QStringLiteral("Song"));
    const QString jingle = AddItem(QStringLiteral("Jingle"), pitJingle, 5);
    const struct
    {
        const char* Name;
        TDateTime Slot;
        TTiming Timing;
        TDBTemplateItemOptions Options;
        std::vector<TTiming> Timings; // song, then closer
        TDateTime FixTime;
    } rows[] = {
        // 02:00 occurs twice on 2026-10-25: the entry keeps to the later one.
        {"hard in the repeated hour", Slot(2026, 10, 25, 2), timHard, {}, {timHard, timNormal}, Clock(3, 30)},
        {"hard in a plain night", Slot(2026, 10, 24, 2), timHard, {}, {timHard, timNormal}, Clock(2, 30)},
        {"soft", Slot(2026, 10, 24, 14), timSoft, {}, {timSoft, timNormal}, Clock(14, 30)},
        {"backtimed is every item's", Slot(2026, 10, 24, 2), timBacktimed, {}, {timBacktimed, timBacktimed}, {}},
        {"reset after the generation", Slot(2026, 10, 24, 2), timBacktimed, {tioResetTiming},
         {timNormal, timNormal}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Generate and NewGenerator both read this field, so the row's slot has to be set before
        // the hour is generated.
        fSlot = row.Slot;
        const TRef<IDBTemplateItem> entry = Specific(song);
        // Adds a second item, which shows whether a timing is applied to the main item alone or to
        // both.
        entry->SetCloser(jingle);
        entry->SetTiming(row.Timing);
        // Counted from the start of the hour: half an hour into the 14:00 slot becomes 14:30 in
        // the playlist.
        entry->SetFixTime(Clock(0, 30));
        entry->SetFixTimeFrame(20);
        entry->SetOptions(row.Options);
        const TRef<IPlaylist> result = Generate(StoreHour({entry}));
        ASSERT_EQ(Titles(result.Get()), (QStringList{"Song", "Jingle"}));
        EXPECT_EQ(result->GetItem(0)->GetTiming(), row.Timings[0]);
        EXPECT_EQ(result->GetItem(1)->GetTiming(), row.Timings[1]);
        // The other rows have no fixed time to expect, so their FixTime is left empty and not
        // compared.
        if (row.Timing == timHard || row.Timing == timSoft) {
            EXPECT_NEAR(result->GetItem(0)->GetFixTime().Value(), row.FixTime.Value(), 1e-9);
            EXPECT_EQ(result->GetItem(0)->GetFixTimeFrame(), 20);
        }
    }
}

// The closer serves as the second item here, to show that the option reaches the decoration as
// well as the song.
TEST_F(GeneratorBlocksTest, PreventFloatMarksEveryItem)
{
    const TRef<IDBTemplateItem> entry = Specific(AddItem(QStringLiteral("Song")));
    entry->SetCloser(AddItem(QStringLiteral("Jingle"), pitJingle, 5));
    entry->SetOptions(TDBTemplateItemOptions{tioPreventFloat});
    const TRef<IPlaylist> result = Generate(StoreHour({entry}));
    ASSERT_EQ(result->GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(result->GetItem(i)->GetOptions().Contains(pioPreventFloat));
        // The option comes from the template and not from the library item, and the item is
        // expected to be marked as customized along with it.
        EXPECT_TRUE(result->GetItem(i)->GetCustomized());
    }
}

// The filler has to be found both in a region container at the top level and in one inside an
// ordinary container, so the search must go into containers.
TEST_F(GeneratorBlocksTest, RegionFillerGoesIntoEveryRegionContainer)
{
    const QString filler = AddItem(QStringLiteral("Bed"), pitBed, 60);
    const TRef<IRegionContainerPlaylistItem> inner = Instance()->GetFactory()->CreateRegionContainerPlaylistItem();
    inner->SetAutoFillMethod(afmFillerFadeIn);
    const TRef<IContainerPlaylistItem> outer = Instance()->GetFactory()->CreateContainerPlaylistItem();
    outer->GetPlaylist()->Add(inner.Get());
    const TRef<IRegionContainerPlaylistItem> top = Instance()->GetFactory()->CreateRegionContainerPlaylistItem();
    // Starts with a method other than the nested container's, because the two are treated
    // differently: silence is changed to a filler method, and a filler method already chosen is
    // kept.
    top->SetAutoFillMethod(afmSilence);
    SaveSubPlaylist(fSlot, 2, Playlist({QueryForced<IPlaylistItem>(top), QueryForced<IPlaylistItem>(outer)}));
    const TRef<IDBTemplateItem> entry = SubPlaylistEntry<TAllFromSubPlaylistDBTemplateItem>(2);
    entry->SetRegionContainerFillerItem(filler);

    const TRef<IPlaylist> result = Generate(StoreHour({entry}));
    ASSERT_EQ(result->GetCount(), 2);
    const TRef<IRegionContainerPlaylistItem> first = Query<IRegionContainerPlaylistItem>(result->GetItem(0));
    // The second item is the ordinary container, and the region container is the first item of its
    // playlist.
    const TRef<IRegionContainerPlaylistItem> nested = Query<IRegionContainerPlaylistItem>(
        QueryForced<IContainerPlaylistItem>(result->GetItem(1))->GetPlaylist()->GetItem(0));
    ASSERT_TRUE(first && nested);
    const struct
    {
        const char* Name;
        TRef<IRegionContainerPlaylistItem> Container;
        TAutoFillMethod Method;
    } rows[] = {{"silence becomes fade-out", first, afmFillerFadeOut}, {"nested fade-in stays", nested, afmFillerFadeIn}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Ends the test if there is no filler, since the next line reads its title.
        ASSERT_TRUE(row.Container->GetFiller());
        EXPECT_EQ(row.Container->GetFiller()->GetTitle(), QStringLiteral("Bed"));
        EXPECT_EQ(row.Container->GetAutoFillMethod(), row.Method);
        EXPECT_TRUE(QueryForced<IPlaylistItem>(row.Container)->GetCustomized());
    }
    // Each container has a filler of its own.
    EXPECT_NE(static_cast<void*>(first->GetFiller().Get()), static_cast<void*>(nested->GetFiller().Get()));
}

// A rule count of 2 puts a transition before a song that follows two songs in a row. None is added
// after the last song, as no other song follows it.
TEST_F(GeneratorBlocksTest, TransitionsGoBetweenSongsByTheRules)
{
    // With a single jingle in the folder the pick can only be T, whatever the seed.
    const QString jingles = AddFolder(QStringLiteral("Transitions"), {AddItem(QStringLiteral("T"), pitJingle, 5)});
    const TRef<TDBTransitionTemplate> transitions = New<TDBTransitionTemplate>();
    transitions->SetName(QStringLiteral("Every second song"));
    const TRef<TDBTransitionRule> rule = New<TDBTransitionRule>();
    rule->SetMusicItemCount(2);
    rule->SetFolder(jingles);
    transitions->GetRules()->Add(rule.Get());
    const QString transitionTemplate = Store("transitions", transitions->Save(0));

    QHash<QString, QString> ids;
    for (const char* title : {"S1", "S2", "S3", "S4", "S5", "S6"})
        ids.insert(QString::fromLatin1(title), AddItem(QString::fromLatin1(title)));
    ids.insert(QStringLiteral("V"), AddItem(QStringLiteral("V"), pitVoice, 20));
    // An ID that no stored item has, so its entry gives an error item.
    ids.insert(QStringLiteral("bad"), QStringLiteral("999999"));
    // StoreHour takes an initializer_list, which cannot be built from a list known only at run
    // time, so the hour is put together here.
    const auto hourOf = [&](const QStringList& iTitles) {
        const TRef<TDBTemplate> hour = New<TDBTemplate>();
        for (const QString& title : iTitles)
            hour->Add(Specific(ids.value(title)).Get());
        return Store("hour", hour->Save(0));
    };
    // In the last row T comes before S3, which counts as one. V ends that run, so S4 and S5 make
    // the next two and T comes before S6, not before S5.
    const struct
    {
        const char* Name;
        QStringList Songs;
        QStringList Expected;
    } rows[] = {
        {"before the third song only", {"S1", "S2", "S3", "S4"}, {"S1", "S2", "T", "S3", "S4"}},
        // The song after a transition counts as the first of the next run.
        {"then before every second song",
         {"S1", "S2", "S3", "S4", "S5", "S6"},
         {"S1", "S2", "T", "S3", "S4", "T", "S5", "S6"}},
        {"counting again after a voice track",
         {"S1", "S2", "S3", "V", "S4", "S5", "S6"},
         {"S1", "S2", "T", "S3", "V", "S4", "S5", "T", "S6"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(Titles(Generate(hourOf(row.Songs), {}, transitionTemplate).Get()), row.Expected);
    }
    // An error item between songs does not break their run.
    const QStringList withError = Titles(Generate(hourOf({"S1", "bad", "S2", "S3"}), {}, transitionTemplate).Get());
    // The five are S1, the error, S2, T and S3. T before S3 means that S1 and S2 were counted as
    // two in a row across the error item.
    ASSERT_EQ(withError.size(), 5);
    EXPECT_TRUE(withError[1].startsWith(u'!'));
    // Leaves out S1 and the error, whose text is checked by its first character alone.
    EXPECT_EQ(withError.mid(2), (QStringList{"S2", "T", "S3"}));
}

TEST_F(GeneratorBlocksTest, HybridBlocksFallBackToTheirEntriesExternalOnesFail)
{
    // The template's import settings name no file format: every import fails.
    const QString a = AddItem(QStringLiteral("A"));
    const QString hour = StoreHour({Music<TMusicOneSongDBTemplateItem>()});
    // Block 1 contains A for both sources, so the source alone decides between a song and an
    // error.
    const auto withSource = [&](TDBMusicSource iSource) {
        return StoreMusic(mbmExactRepeat, {a}, [&](TDBMusicTemplate& iMusic) { iMusic.GetBlockConfig(1)->SetSource(iSource); });
    };
    EXPECT_EQ(Titles(Generate(hour, withSource(msHybrid)).Get()), QStringList{QStringLiteral("A")});
    const QStringList external = Titles(Generate(hour, withSource(msExternal)).Get());
    ASSERT_EQ(external.size(), 1);
    EXPECT_TRUE(external[0].startsWith(u'!')) << external[0].toStdString();
}

TEST_F(GeneratorBlocksTest, ExternalBlocksTakeTheImportedSongsInOrder)
{
    // Comes before the hours are generated, because the template names its file format by the text
    // "CSV" and not by a class.
    RegisterPlaylistStorageClasses(*Instance()->GetFactory());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString first = AddItem(QStringLiteral("E1"));
    const QString second = AddItem(QStringLiteral("E2"));
    // Two lines with a time and an item ID each. The file name has to be the one that the format
    // "block%2B.csv" gives for block 1.
    WriteFileBytes(folder.filePath(QStringLiteral("block01.csv")),
                   QStringLiteral("14:00,%1,,\r\n14:03,%2,,\r\n").arg(first, second).toUtf8());
    const QString a = AddItem(QStringLiteral("A"));
    const QString hour = StoreHour({Music<TMusicOneSongDBTemplateItem>(), Music<TMusicOneSongDBTemplateItem>(),
                                    Music<TMusicOneSongDBTemplateItem>()});
    // Three entries ask for songs and the file has two. The third gets an error from the external
    // block, while the hybrid one goes on with A, the entry stored in the template.
    const struct
    {
        const char* Name;
        TDBMusicSource Source;
        QStringList Expected;
    } rows[] = {
        {"external is used up", msExternal, {"E1", "E2", cNoItemsLeft}},
        {"hybrid goes on with its entries", msHybrid, {"E1", "E2", "A"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const QString music = StoreMusic(mbmExactRepeat, {a}, [&](TDBMusicTemplate& iMusic) {
            iMusic.GetBlockConfig(1)->SetSource(row.Source);
            const TRef<IPlaylistImportSettings> settings = iMusic.GetImportSettings();
            // The folder is declared outside the loop, so the file is still there when the second
            // row is generated.
            settings->SetSourceFolder(folder.path());
            settings->SetFilenameFormat(QStringLiteral("block%2B.csv"));
            settings->SetFileFormat(QStringLiteral("CSV"));
            settings->SetImportStyle(isBlock);
        });
        EXPECT_EQ(Titles(Generate(hour, music).Get()), row.Expected);
    }
}

TEST_F(GeneratorBlocksTest, MusicFillGivesUpAfterItsPickLimit)
{
    // Every pick fails (the entry's item does not exist) and lasts nothing.
    const QString music = StoreMusic(mbmExactRepeat, {QStringLiteral("999999")});
    const TRef<TMusicFillDBTemplateItem> fill = New<TMusicFillDBTemplateItem>();
    fill->SetInfinite(false);
    fill->SetDuration(300);
    const QStringList result = Titles(Generate(StoreHour({fill}), music).Get());
    // 240 failed picks, each leaving an error item, and the closing message.
    ASSERT_EQ(result.size(), 241);
    EXPECT_TRUE(result.first().startsWith(u'!'));
    EXPECT_EQ(result.last(), QStringLiteral("!Fill limit reached, giving up"));
}

// The same folder is used with and without the limit, so the difference in the result comes from
// that flag.
TEST_F(GeneratorBlocksTest, MusicFillWithNoOverrunPicksOnlySongsThatFit)
{
    const QString folder = AddFolder(QStringLiteral("Songs"), {AddItem(QStringLiteral("Long"), pitMusic, 400),
                                                               AddItem(QStringLiteral("Short"), pitMusic, 100)});
    const TRef<TMusicFillDBTemplateItem> fill = New<TMusicFillDBTemplateItem>();
    fill->SetInfinite(false);
    // Long, with 400 s, is over this from the start. Short fits three times, and the third ends at
    // exactly 300 s, which does not count as overrun.
    fill->SetDuration(300);
    const QString hour = StoreHour({fill});
    for (const bool noOverrun : {true, false}) {
        SCOPED_TRACE(noOverrun);
        // No IDs are passed, so the entry added by the callback is the only one in the block. Its
        // mode is not set, and it takes its songs from the folder.
        const QString music = StoreMusic(mbmExactRepeat, {}, [&](TDBMusicTemplate& iMusic) {
            const TRef<TDBMusicBlockConfigItem> entry = New<TDBMusicBlockConfigItem>();
            entry->SetFolder(folder);
            entry->SetNoOverrun(noOverrun);
            iMusic.GetBlockConfig(1)->Add(entry.Get());
        });
        const QStringList result = Titles(Generate(hour, music).Get());
        // Without the limit the pick is left to the generator, so the check asks just whether Long
        // appears, not where or with how many others.
        if (noOverrun)
            EXPECT_EQ(result, (QStringList{"Short", "Short", "Short"}));
        else
            EXPECT_TRUE(result.contains(QStringLiteral("Long"))) << result.join(u',').toStdString();
    }
}
