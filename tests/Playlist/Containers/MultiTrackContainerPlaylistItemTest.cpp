#include "Playlist/Containers/MultiTrackContainerPlaylistItem.h"

#include "Foundation/SXMLDocument.h"
#include "Playlist/ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

class MultiTrackContainerPlaylistItemTest : public testing::Test
{
protected:
    TRef<TMultiTrackContainerPlaylistItem> NewContainer()
    {
        return MakeInstanceObject<TMultiTrackContainerPlaylistItem>(&fEnvironment.Instance());
    }

    TContainerTestEnvironment fEnvironment;
};

TEST_F(MultiTrackContainerPlaylistItemTest, ANewContainerIsEmpty)
{
    const TRef<TMultiTrackContainerPlaylistItem> item = NewContainer();
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Multi-Track Container"));
    EXPECT_EQ(item->GetItemType(), pitContainer);
    EXPECT_DOUBLE_EQ(item->GetDuration(), 0.0);
    EXPECT_TRUE(item->IsContentEmpty(false));
    EXPECT_THROW(item->BuildSource(apOnAir), EContainerIsEmpty);
}

TEST_F(MultiTrackContainerPlaylistItemTest, TracksGiveTheDurationAndTheLayoutIsACopy)
{
    const TRef<TMultiTrackContainerPlaylistItem> item = NewContainer();
    item->GetPlaylist()->AddItem(fEnvironment.NewSourceItem("Bed", 60.0).Get(), 0.0, false, 0, 0, nullptr);
    item->GetPlaylist()->AddItem(fEnvironment.NewSourceItem("Voice", 20.0).Get(), 50.0, false, 0, 0, nullptr);
    // Content changes reach the item on its queue.
    EXPECT_TRUE(WaitUntil([&] { return item->GetDuration() == 70.0; })) << item->GetDuration();
    EXPECT_FALSE(item->IsContentEmpty(false));

    const TRef<IPlaylist> blacklist = fEnvironment.Factory().CreateTemporaryPlaylist();
    blacklist->Add(item->GetPlaylist()->GetItem(0).Get());
    int errors = 0;
    const TRef<IMultiPlaylist> layout = item->GetMultiPlaylist(blacklist.Get(), errors);
    ASSERT_NE(layout.Get(), item->GetPlaylist().Get());
    EXPECT_EQ(TitlesOf(*layout), (QStringList{"Bed", "Voice"}));
    EXPECT_DOUBLE_EQ(layout->GetMultiPlaylistMetadata(1)->GetOffset(), 50.0);
    layout->Delete(0);
    EXPECT_EQ(item->GetPlaylist()->GetCount(), 2);
}

TEST_F(MultiTrackContainerPlaylistItemTest, TracksSurviveACloneWithTheirOffsets)
{
    ProvideClass(&fEnvironment.Factory(), ClassOf<TMultiTrackContainerPlaylistItem>(), 0);
    const TRef<TMultiTrackContainerPlaylistItem> item = NewContainer();
    item->GetPlaylist()->AddItem(fEnvironment.NewSourceItem("Voice", 20.0).Get(), 12.5, false, 0, 0, nullptr);
    const TRef<IMultiTrackContainerPlaylistItem> copy = QueryForced<IMultiTrackContainerPlaylistItem>(item->Clone());
    ASSERT_EQ(copy->GetPlaylist()->GetCount(), 1);
    EXPECT_NE(copy->GetPlaylist().Get(), item->GetPlaylist().Get());
    EXPECT_DOUBLE_EQ(copy->GetPlaylist()->GetMultiPlaylistMetadata(0)->GetOffset(), 12.5);
}

} // namespace
