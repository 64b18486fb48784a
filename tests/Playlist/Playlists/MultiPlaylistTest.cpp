/*
 * Checks how a multi playlist places items on a time line and turns the result into a cue sheet.
 * Each entry carries metadata with an offset in seconds, a region and a level. AddItem puts one
 * item at a given offset, AddPlaylist works out offsets from the items of a plain playlist, and
 * AddMultiPlaylist shifts entries that already have them. CreateCueSheet then picks entries by
 * region and item type and converts their offsets to track times.
 */
#include "Playlist/Playlists/MultiPlaylist.h"

#include "Playlist/CueTools.h"
#include "Playlist/PlaylistTestSupport.h"
#include "Playlist/Items/CueData/TrackCueDataItem.h"

#include <gtest/gtest.h>

namespace {

class MultiPlaylistTest : public testing::Test
{
protected:
    TRef<TMultiPlaylist> NewMultiPlaylist()
    {
        return MakeInstanceObject<TMultiPlaylist>(&fEnvironment.Instance(), false);
    }

    TRef<TPlaylist> NewPlaylist() { return MakeInstanceObject<TPlaylist>(&fEnvironment.Instance(), false); }

    TRef<TTestTimingItem> NewItem(const QString& iTitle, double iDuration, TPlaylistItemType iType = pitMusic)
    {
        const TRef<TTestTimingItem> item = fEnvironment.NewItem(iTitle, iDuration);
        item->SetItemType(iType);
        return item;
    }

    // Offsets in list order, which need not be rising: an item with padding can lie later than the
    // entry that follows it.
    static QList<double> OffsetsOf(const IMultiPlaylist& iList)
    {
        QList<double> result;
        for (int index = 0; index < iList.GetCount(); ++index)
            result.append(iList.GetMultiPlaylistMetadata(index)->GetOffset());
        return result;
    }

    TPlaylistTestEnvironment fEnvironment;
};

TEST_F(MultiPlaylistTest, AddPlaylistLaysItemsOutOneAfterAnother)
{
    const TRef<TPlaylist> source = NewPlaylist();
    for (const char* title : {"A", "B", "C"})
        source->Add(NewItem(QString::fromLatin1(title), 60.0).Get());
    const TRef<TMultiPlaylist> multi = NewMultiPlaylist();
    // Starts at 10.0 with a gap of 2.0 between items, so the offsets are 10, 10 + 60 + 2 = 72 and
    // 72 + 60 + 2 = 134. Region 2 and level 1 go to the entries. The duration is the end of the
    // last item counted from zero, 134 + 60 = 194, and so includes the free 10 s at the front.
    multi->AddPlaylist(source.Get(), 10.0, false, 2, 1, 2.0, nullptr);
    EXPECT_EQ(OffsetsOf(*multi), (QList<double>{10.0, 72.0, 134.0}));
    EXPECT_EQ(multi->GetMultiPlaylistMetadata(2)->GetRegion(), 2);
    EXPECT_EQ(multi->GetMultiPlaylistMetadata(2)->GetLevel(), 1);
    EXPECT_DOUBLE_EQ(multi->GetDuration(), 194.0);
    EXPECT_DOUBLE_EQ(multi->GetEffectiveDuration(), 194.0);
}

TEST_F(MultiPlaylistTest, CueInPrerollPaddingAndSkippedItems)
{
    const TRef<TPlaylist> source = NewPlaylist();
    const TRef<TTestTimingItem> first = NewItem(QStringLiteral("First"), 65.0);
    first->SetCuePosition(ptCueIn, 5.0);
    first->SetCuePosition(ptPreroll, 1.0);
    source->Add(first.Get());
    // Three of the six source items are left out without an error: this error item, the live item
    // that is playable but not cueable, and the one on the blacklist. They take up no time either.
    source->Add(MakeInstanceObject<TTestErrorItem>(&fEnvironment.Instance()).Get());
    const TRef<TTestTimingItem> live = NewItem(QStringLiteral("Live"), 60.0);
    live->SetCapabilities({picPlayable});
    source->Add(live.Get());
    const TRef<TTestTimingItem> padded = NewItem(QStringLiteral("Padded"), 10.0);
    padded->SetPadding(3.0);
    source->Add(padded.Get());
    const TRef<TTestTimingItem> blacklisted = NewItem(QStringLiteral("Blacklisted"), 10.0);
    source->Add(blacklisted.Get());
    const TRef<TTestTimingItem> last = NewItem(QStringLiteral("Last"), 30.0);
    last->SetCuePosition(ptPreroll, 2.0);
    source->Add(last.Get());
    const TRef<TPlaylist> blacklist = NewPlaylist();
    blacklist->Add(blacklisted.Get());

    const TRef<TMultiPlaylist> multi = NewMultiPlaylist();
    // First starts at 0 - 5 = -5. The place after it is -5 + 65 + 1 = 61. Padded goes to 61 + 3 =
    // 64 but does not use up that place, so Last, with its preroll of 2, goes to 61 - 2 = 59.
    multi->AddPlaylist(source.Get(), 0.0, false, 0, 0, 0.0, blacklist.Get());
    ASSERT_EQ(multi->GetCount(), 3);
    EXPECT_EQ(multi->GetItem(1)->GetTitle(), QStringLiteral("Padded"));
    // The first item's cue-in falls on 0 and its preroll moves what follows;
    // the padded item lies 3 s into the place after it, which stays free.
    EXPECT_EQ(OffsetsOf(*multi), (QList<double>{-5.0, 64.0, 59.0}));
}

TEST_F(MultiPlaylistTest, AddMultiPlaylistKeepsTheRegionAskedFor)
{
    const TRef<TMultiPlaylist> source = NewMultiPlaylist();
    source->AddItem(NewItem(QStringLiteral("All"), 10.0).Get(), 1.0, false, 0, 0, nullptr);
    source->AddItem(NewItem(QStringLiteral("Two"), 10.0).Get(), 2.0, false, 2, 0, nullptr);
    source->AddItem(NewItem(QStringLiteral("Three"), 10.0).Get(), 3.0, false, 3, 0, nullptr);
    EXPECT_EQ(source->GetRegions(), TSetOfByte().set(0).set(2).set(3));

    const TRef<TMultiPlaylist> multi = NewMultiPlaylist();
    // Asking for region 2 takes the entries of region 2 and those of region 0, and leaves region 3
    // out. The entries taken get region 2 and level 4, and their offsets move by 100: 1 becomes
    // 101 and 2 becomes 102.
    multi->AddMultiPlaylist(source.Get(), 100.0, false, 2, 4, nullptr);
    ASSERT_EQ(multi->GetCount(), 2);
    EXPECT_EQ(multi->GetItem(0)->GetTitle(), QStringLiteral("All"));
    EXPECT_EQ(OffsetsOf(*multi), (QList<double>{101.0, 102.0}));
    EXPECT_EQ(multi->GetMultiPlaylistMetadata(0)->GetRegion(), 2);
    EXPECT_EQ(multi->GetMultiPlaylistMetadata(1)->GetLevel(), 4);

    const TRef<TTestTimingItem> live = NewItem(QStringLiteral("Live"), 10.0);
    live->SetCapabilities({picPlayable});
    // AddItem accepts an item that is not cueable; it is the copying below that fails on it.
    // AddPlaylist, by contrast, passes over such items.
    source->AddItem(live.Get(), 4.0, false, 0, 0, nullptr);
    try {
        multi->AddMultiPlaylist(source.Get(), 0.0, false, 0, 0, nullptr);
        FAIL() << "no error";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Item '%1' is not cueable.").arg(live->GetSummary()));
    }
    // The failed call is not undone: region 0 asks for all regions, so All, Two and Three were
    // added to the two entries already there before the fourth one threw.
    EXPECT_EQ(multi->GetCount(), 5);
}

TEST_F(MultiPlaylistTest, CueSheetListsEntriesAndTrackMarkers)
{
    // Called here because this fixture has no SetUp to do it, and the sheet writes item types by
    // name.
    BuildEnumerationTables();
    const TRef<TMultiPlaylist> multi = NewMultiPlaylist();
    const TRef<TTestTimingItem> intro = NewItem(QStringLiteral("Intro"), 20.0, pitVoice);
    intro->SetArtist(QStringLiteral("Host"));
    // Starts before the recording does, so its track time is raised from -3 to 0.
    multi->AddItem(intro.Get(), -3.0, false, 0, 0, nullptr);
    const TRef<TTestTimingItem> song = NewItem(QStringLiteral("Song"), 200.0);
    song->SetArtist(QStringLiteral("Band"));
    song->SetCuePosition(ptCueIn, 4.0);
    const TRef<TTrackCueDataItem> marker = MakeInstanceObject<TTrackCueDataItem>(&fEnvironment.Instance());
    // Marker positions count from the start of the item, so this one lies at 61.5 + 64 = 125.5 s,
    // written 02:05:37. It becomes a track with its own title and performer but no item type.
    marker->SetPosition(64.0);
    marker->SetTitle(QStringLiteral("Song Part 2"));
    marker->SetArtist(QStringLiteral("Band"));
    song->GetCueData()->Add(marker.Get());
    const TRef<TTrackCueDataItem> outside = MakeInstanceObject<TTrackCueDataItem>(&fEnvironment.Instance());
    // Beyond the item's 200 s, so it gives no track.
    outside->SetPosition(250.0);
    song->GetCueData()->Add(outside.Get());
    // The track starts at the cue-in, not at the offset: 61.5 + 4 = 65.5 s, written 01:05:37.
    multi->AddItem(song.Get(), 61.5, false, 1, 0, nullptr);
    multi->AddItem(NewItem(QStringLiteral("Bed"), 30.0, pitUnknown).Get(), 300.0, false, 0, 0, nullptr);
    multi->AddItem(NewItem(QStringLiteral("Elsewhere"), 30.0).Get(), 400.0, false, 3, 0, nullptr);
    multi->AddItem(NewItem(QStringLiteral("Spot"), 30.0, pitAdvertising).Get(), 500.0, false, 0, 0, nullptr);

    // Regions 0 and 1 are asked for, which drops Elsewhere in region 3, and the type list drops
    // the advertising item. The number after the file name is subtracted from the times: with 60
    // instead of 0, as in the last check, the song moves from 65.5 to 5.5 s, or 00:05:37.
    const QStringList sheet =
        multi->CreateCueSheet(QStringLiteral("C:\\rec\\show.wav"), 0.0, TSetOfByte().set(0).set(1),
                              {pitVoice, pitMusic, pitUnknown})
            ->ToStringArray();
    const QStringList expected{
        QStringLiteral("FILE \"show.wav\" WAVE"),
        QStringLiteral("  TRACK 01 AUDIO"),
        QStringLiteral("    TITLE \"Intro\""),
        QStringLiteral("    PERFORMER \"Host\""),
        QStringLiteral("    REM KESTROVA_ITEMTYPE \"Voice\""),
        QStringLiteral("    INDEX 01 00:00:00"),
        QStringLiteral("  TRACK 02 AUDIO"),
        QStringLiteral("    TITLE \"Song\""),
        QStringLiteral("    PERFORMER \"Band\""),
        QStringLiteral("    REM KESTROVA_ITEMTYPE \"Music\""),
        QStringLiteral("    INDEX 01 01:05:37"),
        QStringLiteral("  TRACK 03 AUDIO"),
        QStringLiteral("    TITLE \"Song Part 2\""),
        QStringLiteral("    PERFORMER \"Band\""),
        QStringLiteral("    INDEX 01 02:05:37"),
        QStringLiteral("  TRACK 04 AUDIO"),
        QStringLiteral("    TITLE \"Bed\""),
        QStringLiteral("    PERFORMER \"\""),
        QStringLiteral("    INDEX 01 05:00:00"),
    };
    EXPECT_EQ(sheet, expected);

    // Four tracks give three breaks, since the start of the first track at zero is not one.
    const TCueToolResult parsed = RunCueTool(QStringLiteral("cuebreakpoints"), {}, sheet);
    EXPECT_EQ(parsed.ExitCode, 0);
    EXPECT_EQ(parsed.Errors, QString());
    EXPECT_EQ(parsed.Output, QStringLiteral("1:05.37\n2:05.37\n5:00.00\n"));

    // A minimum cue-in moves every track back.
    EXPECT_TRUE(multi->CreateCueSheet(QStringLiteral("/rec/show.wav"), 60.0, TSetOfByte().set(1), {pitMusic})
                    ->ToStringArray()
                    .contains(QStringLiteral("    INDEX 01 00:05:37")));
}

} // namespace
