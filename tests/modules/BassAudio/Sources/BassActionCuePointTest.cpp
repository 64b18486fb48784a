/*
 * Checks that a marker in an item's cue data runs its action list when playback reaches it, but
 * only if the source has asoWorkActionLists set. The factory table gets a list that merely counts,
 * so a run shows up as an increment of gRuns. RunsWith renders past the marker, flushes the
 * layer's syncs, leaves the message queue time to deliver, and returns the count.
 */
#include "Actions/ActionListIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Lists/SerializableList.h"
#include "Playlist/Items/CueData/ActionsCueDataItem.h"
#include "Playlist/Sources/BaseAudioSource.h"
#include "Playlist/Items/CueData/CueDataItemClasses.h"
#include "modules/BassAudio/SourceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Global rather than a member, so that runs of a copied list land in the same count; atomic
// because a run may come from another thread than the one reading it.
std::atomic<int> gRuns{0};

// Counts its background runs (in every copy).
class TCountingActionList final : public TSerializableList, public virtual IActionList
{
    KV_CLASS(TCountingActionList, TSerializableList)

public:
    using TSerializableList::TSerializableList;

    TRef<IAction> GetItem(int) const override { return {}; }
    QString GetCaptions() const override { return QStringLiteral("Count"); }
    void Execute(int, double) override { ++gRuns; }
    void ExecuteAsync(int, double) override { ++gRuns; }

private:
    ~TCountingActionList() override = default;
};
KV_DEFINE_CLASS(TCountingActionList, [](TClassInfoBuilder<TCountingActionList>&) {})

class BassActionCuePointTest : public SourceTestBase
{
protected:
    void AddConstructors(TFactoryConstructors& ioConstructors) override
    {
        // SetUp has already put the empty list in this slot before it calls here, so this
        // assignment wins.
        ioConstructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TCountingActionList>(iInstance);
        };
    }

    // Plays one second of a file whose item has an action marker at 0.5 s.
    int RunsWith(TAudioSourceOptions iOptions)
    {
        // The test calls this several times, and each result must stand for its own run.
        gRuns = 0;
        const TRef<TFakePlaylistItem> item =
            MakeInstanceObject<TFakePlaylistItem>(&fInstance, TPlaylistItemCapabilities{picCueable});
        const TRef<TActionsCueDataItem> marker = MakeInstanceObject<TActionsCueDataItem>(&fInstance);
        marker->SetPosition(0.5);
        item->CueData().Add(static_cast<ICueDataItem*>(marker.Get()));
        const TRef<IAudioSource> source =
            fFactory->CreateFileAudioSource(item.Get(), MakeTone(QStringLiteral("tone.wav"), 2.0, 440, -6));
        source->SetOptions(iOptions);
        source->Attach(fSink.Get());
        source->Start();
        Render(1.0);
        // The runs that expect 0 have no message to wait for, hence the fixed pause after the
        // flush: a late run would otherwise go uncounted.
        EXPECT_TRUE(AlSyncFlush(10000));
        // The marker's message reaches the source on its queue.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        source->Stop();
        return gRuns;
    }
};

} // namespace

TEST_F(BassActionCuePointTest, ReachedMarkerRunsItsListOnlyWithActionLists)
{
    EXPECT_EQ(RunsWith({asoWorkActionLists}), 1);
    EXPECT_EQ(RunsWith({}), 0);
    EXPECT_EQ(RunsWith({asoLogging}), 0);
}
