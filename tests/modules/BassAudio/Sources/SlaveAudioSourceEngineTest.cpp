// The sources that keep their own time, over the engine's real sources on
// the no-audio device, and the live-feed items on the engine's record routing.

#include "Playlist/Sources/SlaveAudioSource.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/ObjectTestSupport.h"
#include "Classes/Lists/SerializableList.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Items/FiniteLiveFeedPlaylistItem.h"
#include "Playlist/Sources/BaseLevelInfo.h"
#include "Playlist/Items/InfiniteLiveFeedPlaylistItem.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/BassAudioModule.h"
#include "modules/BassAudio/Sources/BassAudioSource.h"
#include "modules/BassAudio/EngineTestSupport.h"
#include "modules/BassAudio/Mixers/LevelDistributorIntf.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// A stereo tone of a fixed length; counts the frames the device pulled.
struct TCountedTone
{
    // Atomic, both of them: the engine's callback changes the counts while the test's thread may
    // read them.
    std::atomic<qint64> FramesLeft{0};
    std::atomic<qint64> FramesPlayed{0};
};

// Hands out a constant 0.25 until FramesLeft is used up. The return value carries the frame count
// with the end flag in the same word: with 100 frames left and 512 asked for, it returns 100 with
// kAlStreamProcEnd set.
uint32_t CountedToneProc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
{
    auto& tone = *static_cast<TCountedTone*>(iUser);
    const uint32_t frames = static_cast<uint32_t>(qMin<qint64>(iFrames, tone.FramesLeft.load()));
    // Interleaved stereo, hence two floats per frame. What lies beyond the delivered frames is
    // left untouched, and the count returned tells the engine so.
    std::fill(oBuffer, oBuffer + size_t(frames) * 2, 0.25f);
    tone.FramesLeft -= frames;
    tone.FramesPlayed += frames;
    return tone.FramesLeft.load() == 0 ? frames | kAlStreamProcEnd : frames;
}

// What a network stream is to the wrapper: an engine source of open length.
class TEngineToneSource : public TBaseBassAudioSource
{
    KV_CLASS(TEngineToneSource, TBaseBassAudioSource)

public:
    TEngineToneSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem, TCountedTone* iTone)
        : TBaseBassAudioSource(iInstance, std::move(iItem))
    {
        // A decode stream makes no sound of its own; whatever it is plugged into pulls it. The
        // engine keeps the bare iTone pointer, so the tone must outlive the stream.
        fChannel = AlStreamCreate(AlGetSampleRate(), 2, kAlStreamDecode | kAlSampleFloat, &CountedToneProc, iTone);
    }
};
KV_DEFINE_CLASS(TEngineToneSource, [](TClassInfoBuilder<TEngineToneSource>&) {})

// The items' start and stop lists: empty, never run.
class TEmptyActionList final : public TSerializableList, public virtual IActionList
{
    KV_CLASS(TEmptyActionList, TSerializableList)

public:
    using TSerializableList::TSerializableList;

    // Says empty and hands out empty references, so an item can own such a list without an action
    // ever being needed.
    bool IsEmpty() const override { return true; }
    void LoadFromFile(const QString&) override {}
    void SaveToFile(const QString&) const override {}
    TRef<IAction> GetItem(int) const override { return {}; }
    QString GetCaptions() const override { return {}; }
    void Execute(int, double) override {}
    void ExecuteAsync(int, double) override {}

private:
    // Private, so that an instance cannot be put on the stack or deleted directly; it goes when
    // its last reference does.
    ~TEmptyActionList() override = default;
};
KV_DEFINE_CLASS(TEmptyActionList, [](TClassInfoBuilder<TEmptyActionList>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtNone));
})

class SlaveAudioSourceEngineTest : public EngineTestBase
{
protected:
    void SetUp() override
    {
        EngineTestBase::SetUp();
        fItem = MakeInstanceObject<TFakePlaylistItem>(&fInstance, TPlaylistItemCapabilities{picCueable});
        fSink = fModule->GetNoAudioMixer();
        ASSERT_TRUE(fSink);
    }
    void TearDown() override
    {
        // The wrapper goes first because it drives the slave, then the slave, then the sink both
        // were attached to. All of this comes before the base fixture ends the engine they run on.
        fWrapper = nullptr;
        fSlave = nullptr;
        fSink = nullptr;
        fItem = nullptr;
        EngineTestBase::TearDown();
    }

    // Builds the pair under test: a tone of iToneSeconds inside a wrapper that lasts iDuration.
    // Whichever is shorter decides how playback ends, so the tests choose the two lengths far
    // apart.
    void MakeWrapper(double iToneSeconds, double iDuration)
    {
        // Set before the stream exists, as the callback reports the end as soon as it finds
        // nothing left.
        fTone.FramesLeft = qint64(iToneSeconds * AlGetSampleRate());
        fSlave = MakeInstanceObject<TEngineToneSource>(&fInstance, TRef<IPlaylistItem>(fItem), &fTone);
        fWrapper = MakeInstanceObject<TSlaveAudioSource>(&fInstance, TRef<IPlaylistItem>(fItem), iDuration,
                                                         TRef<IAudioSource>(fSlave), true);
        // Observing starts before playback can, so even a very short run cannot post its end
        // unseen.
        fWrapper->AddObserver(fObserver.Handle());
        fWrapper->Attach(fSink.Get());
    }

    TRef<TFakePlaylistItem> fItem;
    TRef<IAudioSink> fSink;
    // Outlives the stream that points at it, since TearDown releases both sources while the
    // fixture still stands.
    TCountedTone fTone;
    TRef<TEngineToneSource> fSlave;
    TRef<TSlaveAudioSource> fWrapper;
    TPostRecorder fObserver{fInstance.Dispatcher()};
};

} // namespace

TEST_F(SlaveAudioSourceEngineTest, AWrappedStreamPlaysOnTheDeviceUntilTheDuration)
{
    // The tone is a hundred times longer than the wrapper's 0.3 s, so the end message can come
    // only from the wrapper's clock.
    MakeWrapper(30.0, 0.3);
    // The fixture attached the wrapper alone; the slave has the sink because the wrapper passed it
    // on.
    EXPECT_EQ(fSlave->GetAttachedSink().Get(), fSink.Get());
    fWrapper->Start();
    ASSERT_TRUE(fObserver.WaitForCount(1));
    EXPECT_EQ(fObserver.Messages().front().MessageType, MSG_AUDIOSOURCE_EOF);
    EXPECT_FALSE(fSlave->GetIsPlaying());
    // Compared exactly: at its end the wrapper reports the duration itself, not the moment at
    // which its clock noticed.
    EXPECT_EQ(fWrapper->GetPosition(), 0.3);
    // The device pulled the stream while the wrapper played, and no more after.
    const qint64 played = fTone.FramesPlayed.load();
    // More than nothing proves that the device really pulled the slave. The upper bound, 10 s out
    // of a 30 s tone, leaves a slow machine plenty of room.
    EXPECT_GT(played, 0);
    EXPECT_LT(played, qint64(10.0 * AlGetSampleRate()));
}

TEST_F(SlaveAudioSourceEngineTest, AStreamThatEndsEndsTheWrapperEarly)
{
    // The reverse case: 0.1 s of tone under a 30 s duration, so the wrapper has to learn of the
    // end from its slave.
    MakeWrapper(0.1, 30.0);
    fWrapper->Start();
    ASSERT_TRUE(fObserver.WaitForCount(1));
    EXPECT_EQ(fObserver.Messages().front().MessageType, MSG_AUDIOSOURCE_EOF);
    EXPECT_FALSE(fWrapper->GetIsPlaying());
    EXPECT_LT(fWrapper->GetPosition(), 30.0);
    // The end was the stream's own: the callback had handed out its last frame.
    EXPECT_EQ(fTone.FramesLeft.load(), 0);
}

TEST_F(SlaveAudioSourceEngineTest, ALiveFeedOfAnUnknownInputNamesItsNode)
{
    // The engine's real routing, so the exception comes from its node lookup and not from a fake.
    fInstance.SetRecordRouting(fModule->GetRecordRouting().Get());
    TFactoryConstructors constructors;
    // The live-feed items need action lists, which the factory makes through this constructor.
    constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
        return MakeInstanceObject<TEmptyActionList>(iInstance);
    };
    TFactory factory(&fInstance, constructors);
    // The instance is given the address of a local, hence the reset to null before the factory
    // goes out of scope.
    fInstance.SetFactory(&factory);
    // Both kinds of live feed go through the same steps, as both must derive the node name in the
    // same way.
    for (const TRef<ILiveFeedPlaylistItem>& item :
         {TRef<ILiveFeedPlaylistItem>(MakeInstanceObject<TFiniteLiveFeedPlaylistItem>(&fInstance)),
          TRef<ILiveFeedPlaylistItem>(MakeInstanceObject<TInfiniteLiveFeedPlaylistItem>(&fInstance))}) {
        // The index goes into the node's name unchanged: 17 gives LiveFeed_Input17.
        item->SetRecordDeviceIndex(17);
        try {
            item->BuildSource(apOnAir);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Unknown audio routing node ID: LiveFeed_Input17"));
        }
    }
    fInstance.SetFactory(nullptr);
    fInstance.SetRecordRouting(nullptr);
}

// A named level info offers itself to the distributor; going, it takes back
// only its own entry.
TEST_F(SlaveAudioSourceEngineTest, NamedLevelInfosRegisterWithTheDistributor)
{
    // Fetched before anything registers under the name. The same meter then shows whichever level
    // info is registered, and the channel counts 2, 3 and 1 tell which one that is.
    const TRef<ILevelInfo> meter = fModule->GetLevelDistributor()->GetLevelInfo(QStringLiteral("Studio"));
    TRef<TSilenceLevelInfo> first = MakeInstanceObject<TSilenceLevelInfo>(&fInstance, 2, QStringLiteral("Studio"));
    EXPECT_EQ(meter->GetLevels().ChannelLevels.size(), 2);
    const TRef<TSilenceLevelInfo> second = MakeInstanceObject<TSilenceLevelInfo>(&fInstance, 3, QStringLiteral("Studio"));
    // By now the entry belongs to the second info. If the first removed it by name alone, the
    // meter would lose its three channels.
    first = nullptr;
    EXPECT_EQ(meter->GetLevels().ChannelLevels.size(), 3);
    // An empty name does not register, so the meter stays at three channels instead of going to
    // one.
    const TRef<TSilenceLevelInfo> unnamed = MakeInstanceObject<TSilenceLevelInfo>(&fInstance, 1, QString());
    EXPECT_EQ(meter->GetLevels().ChannelLevels.size(), 3);
}
