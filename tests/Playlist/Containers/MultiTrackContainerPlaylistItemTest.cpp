/*
 * Checks a container whose tracks are placed by offset on one time line. The tests add source
 * items through GetPlaylist, then read back the duration, the layout from GetMultiPlaylist, or a
 * copy made by cloning or by saving and loading. A track's offset, region, level and expanded
 * state sit in metadata that is looked up by the track's index. gtest makes a new fixture, and so
 * a new environment, for each test.
 */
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
    // With no tracks there is nothing to build a source from, and the call reports this by
    // throwing rather than by returning an empty source.
    EXPECT_THROW(item->BuildSource(apOnAir), EContainerIsEmpty);
}

TEST_F(MultiTrackContainerPlaylistItemTest, TracksGiveTheDurationAndTheLayoutIsACopy)
{
    const TRef<TMultiTrackContainerPlaylistItem> item = NewContainer();
    // The two tracks overlap: Bed runs from 0 to 60 and Voice from 50 to 70. The duration is
    // therefore the end of the latest track, 50 + 20 = 70, and not the sum of 80.
    item->GetPlaylist()->AddItem(fEnvironment.NewSourceItem("Bed", 60.0).Get(), 0.0, false, 0, 0, nullptr);
    item->GetPlaylist()->AddItem(fEnvironment.NewSourceItem("Voice", 20.0).Get(), 50.0, false, 0, 0, nullptr);
    // Content changes reach the item on its queue.
    EXPECT_TRUE(WaitUntil([&] { return item->GetDuration() == 70.0; })) << item->GetDuration();
    EXPECT_FALSE(item->IsContentEmpty(false));

    const TRef<IPlaylist> blacklist = fEnvironment.Factory().CreateTemporaryPlaylist();
    // The blacklisted track, Bed, is still expected in the layout, so this container does not drop
    // its own tracks for being on the list.
    blacklist->Add(item->GetPlaylist()->GetItem(0).Get());
    int errors = 0;
    const TRef<IMultiPlaylist> layout = item->GetMultiPlaylist(blacklist.Get(), errors);
    ASSERT_NE(layout.Get(), item->GetPlaylist().Get());
    EXPECT_EQ(TitlesOf(*layout), (QStringList{"Bed", "Voice"}));
    EXPECT_DOUBLE_EQ(layout->GetMultiPlaylistMetadata(1)->GetOffset(), 50.0);
    // Deleting from the layout must leave both tracks in the container, so a caller may alter the
    // layout it was given.
    layout->Delete(0);
    EXPECT_EQ(item->GetPlaylist()->GetCount(), 2);
}

TEST_F(MultiTrackContainerPlaylistItemTest, TracksSurviveACloneWithTheirOffsets)
{
    // The class is made known to the factory before Clone is called. The save test below loads
    // into containers it has built itself and does without this step.
    ProvideClass(&fEnvironment.Factory(), ClassOf<TMultiTrackContainerPlaylistItem>(), 0);
    const TRef<TMultiTrackContainerPlaylistItem> item = NewContainer();
    item->GetPlaylist()->AddItem(fEnvironment.NewSourceItem("Voice", 20.0).Get(), 12.5, false, 0, 0, nullptr);
    const TRef<IMultiTrackContainerPlaylistItem> copy = QueryForced<IMultiTrackContainerPlaylistItem>(item->Clone());
    ASSERT_EQ(copy->GetPlaylist()->GetCount(), 1);
    EXPECT_NE(copy->GetPlaylist().Get(), item->GetPlaylist().Get());
    EXPECT_DOUBLE_EQ(copy->GetPlaylist()->GetMultiPlaylistMetadata(0)->GetOffset(), 12.5);
}

// The saved form (XML and JSON, as playlist files hold it) keeps each
// track's place on the time line, as a clone does.
TEST_F(MultiTrackContainerPlaylistItemTest, TracksSurviveSavingWithTheirOffsetsLevelsAndRegions)
{
    const TRef<TMultiTrackContainerPlaylistItem> item = NewContainer();
    item->GetPlaylist()->AddItem(fEnvironment.NewSourceItem("Bed", 60.0).Get(), -2.5, false, 0, 0, nullptr);
    // The last two numbers are the region and then the level. They differ, 3 and 1, so that a
    // mix-up of the two would show when they are read back. Bed's negative offset must come back
    // as -2.5 and not be raised to 0.
    item->GetPlaylist()->AddItem(fEnvironment.NewSourceItem("Voice", 20.0).Get(), 12.25, false, 3, 1, nullptr);
    item->GetPlaylist()->GetMultiPlaylistMetadata(1)->SetExpanded(true);

    // A failing ASSERT leaves just this lambda, so the JSON round still runs after a failed XML
    // round. The traces below tell which of the two a message belongs to.
    const auto expectTracks = [](IMultiPlaylist& iTracks) {
        ASSERT_EQ(TitlesOf(iTracks), (QStringList{"Bed", "Voice"}));
        const TRef<IMultiPlaylistItemMetadata> bed = iTracks.GetMultiPlaylistMetadata(0);
        const TRef<IMultiPlaylistItemMetadata> voice = iTracks.GetMultiPlaylistMetadata(1);
        EXPECT_DOUBLE_EQ(bed->GetOffset(), -2.5);
        EXPECT_EQ(bed->GetRegion(), 0);
        EXPECT_EQ(bed->GetLevel(), 0);
        EXPECT_FALSE(bed->GetExpanded());
        EXPECT_DOUBLE_EQ(voice->GetOffset(), 12.25);
        EXPECT_EQ(voice->GetRegion(), 3);
        EXPECT_EQ(voice->GetLevel(), 1);
        EXPECT_TRUE(voice->GetExpanded());
    };
    {
        SCOPED_TRACE("XML");
        const TRef<TMultiTrackContainerPlaylistItem> back = NewContainer();
        back->LoadFromXML(item->GetXMLDoc()->GetDocumentElement().Get());
        expectTracks(*back->GetPlaylist());
    }
    {
        SCOPED_TRACE("JSON");
        const TRef<TMultiTrackContainerPlaylistItem> back = NewContainer();
        back->Load(item->Save(0).Get());
        expectTracks(*back->GetPlaylist());
    }
}

} // namespace
