/*
 * Checks the list of what follows a given item in the playout: the item itself, then the later
 * items whose type was asked for. The playout is a chain of fakes, from a playlist through a
 * playback control and an engine to a module in the instance's module list. Without that chain, or
 * for an item outside it, the result is the item alone.
 */
#include "Classes/Instance/ItemRoutines.h"

#include "Classes/Fakes/FakePlayout.h"
#include "Classes/Objects/ModuleList.h"
#include "Playlist/PlaylistTestSupport.h"

#include <gtest/gtest.h>

namespace {

class UpcomingItemsTest : public ::testing::Test
{
protected:
    TRef<TTestTimingItem> NewItem(const QString& iTitle, TPlaylistItemType iType)
    {
        TRef<TTestTimingItem> item = fEnvironment.NewItem(iTitle, 60.0);
        item->SetItemType(iType);
        return item;
    }

    TPlaylistTestEnvironment fEnvironment;
};

TEST_F(UpcomingItemsTest, TheItemComesFirstThenTheIncludedTypesAfterItWithTheirStartTimes)
{
    const TRef<TTestTimingItem> current = NewItem(QStringLiteral("Now"), pitMusic);
    const TRef<IPlaylist> next = fEnvironment.Factory().CreatePlaylist();
    // At 60 s each the items start at 0, 60, 120, 180 and 240 s, so "Song" at index 3 starts at
    // 180.
    for (const TRef<TTestTimingItem>& item :
         {NewItem(QStringLiteral("Before"), pitMusic), current, NewItem(QStringLiteral("Jingle"), pitJingle),
          NewItem(QStringLiteral("Song"), pitMusic), NewItem(QStringLiteral("News"), pitNews)})
        next->Add(item.Get());

    // Without a playout only the item itself.
    EXPECT_EQ(TitlesOf(*GetUpcomingItems(&fEnvironment.Instance(), current.Get(), {pitMusic})), QStringList{"Now"});

    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    const TRef<IPlayoutEngine> engine =
        MakeRef<TFakePlayoutEngine>(QList<TRef<IPlaybackControl>>{MakeRef<TFakePlaybackControl>(next)});
    modules->Add(MakeInstanceObject<TFakePlayoutModule>(&fEnvironment.Instance(), engine).Get());
    fEnvironment.Instance().SetModules(modules.Get());

    // "Before" is left out because it precedes the current item, "Jingle" because its type is not
    // in the set.
    const TRef<IPlaylist> upcoming = GetUpcomingItems(&fEnvironment.Instance(), current.Get(), {pitMusic, pitNews});
    EXPECT_EQ(TitlesOf(*upcoming), (QStringList{"Now", "Song", "News"}));
    // The start times come from the positions in the full playlist, not from the shortened result:
    // result index 1 is playlist index 3.
    EXPECT_EQ(upcoming->GetMetadata(1)->GetStartTime(sttCalculated), next->GetStartTime(3, sttCalculated));
    EXPECT_EQ(upcoming->GetMetadata(2)->GetStartTime(sttCalculated), next->GetStartTime(4, sttCalculated));
    EXPECT_DOUBLE_EQ(DateTimeToSeconds(next->GetStartTime(3, sttCalculated)), 180.0);

    // An item that is not coming up has no upcoming items.
    const TRef<TTestTimingItem> elsewhere = NewItem(QStringLiteral("Elsewhere"), pitMusic);
    EXPECT_EQ(TitlesOf(*GetUpcomingItems(&fEnvironment.Instance(), elsewhere.Get(), {pitMusic})),
              QStringList{"Elsewhere"});
    fEnvironment.Instance().SetModules(nullptr);
}

} // namespace
