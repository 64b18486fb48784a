#include "Playlist/Items/SilencePlaylistItem.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Sources/BaseAudioSource.h"
#include "Playlist/Items/InfiniteSilencePlaylistItem.h"
#include "Playlist/PlaylistItemTestSupport.h"
#include "Playlist/Sources/SilenceFileData.h"

#include <QStringList>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

QStringList Lines(const IStrings& iStrings)
{
    QStringList result;
    for (int i = 0; i < iStrings.GetCount(); ++i)
        result.append(iStrings.GetItem(i));
    return result;
}

// The source the engine would make over file data: it only keeps the data.
class TDataSource final : public TBaseAudioSource
{
    KV_CLASS(TDataSource, TBaseAudioSource)

public:
    TDataSource(IInstanceData* iInstance, IPlaylistItem* iItem, IFileData* iData)
        : TBaseAudioSource(iInstance, TRef<IPlaylistItem>(iItem))
        , Data(iData)
    {
    }
    TRef<IFileData> Data;

private:
    ~TDataSource() override = default;
};
KV_DEFINE_CLASS(TDataSource, [](TClassInfoBuilder<TDataSource>&) {})

class SilencePlaylistItemTest : public ::testing::Test
{
protected:
    TItemTestEnvironment fEnvironment;
};

} // namespace

TEST_F(SilencePlaylistItemTest, NewItemsOfBothKinds)
{
    const TRef<IPlaylistItem> finite = fEnvironment.Create(QStringLiteral("Silence"));
    EXPECT_TRUE(Supports<ISilencePlaylistItem>(finite.Get()));
    EXPECT_EQ(finite->GetItemType(), pitSilence);
    EXPECT_EQ(finite->GetTitle(), QStringLiteral("Silence"));
    EXPECT_EQ(finite->GetDuration(), 0.0);
    EXPECT_EQ(finite->GetItemCategory(), picOther);
    EXPECT_EQ(finite->GetCapabilities(), (TPlaylistItemCapabilities{picPlayable, picCueable, picEditDuration}));
    EXPECT_EQ(Lines(*finite->ConsistencyCheck()), QStringList{"Duration should be greater than 0 seconds."});
    finite->SetDuration(5.0);
    EXPECT_TRUE(Lines(*finite->ConsistencyCheck()).isEmpty());

    const TRef<IPlaylistItem> endless = fEnvironment.Create(QStringLiteral("InfiniteSilence"));
    EXPECT_TRUE(Supports<IInfiniteSilencePlaylistItem>(endless.Get()));
    EXPECT_TRUE(Supports<IAddablePlaylistItem>(endless.Get()));
    EXPECT_EQ(endless->GetItemType(), pitSilence);
    EXPECT_EQ(endless->GetTitle(), QStringLiteral("Silence (infinite)"));
    EXPECT_EQ(endless->GetCapabilities(), TPlaylistItemCapabilities{picPlayable});
    EXPECT_TRUE(Lines(*endless->ConsistencyCheck()).isEmpty());
    for (const double value : {endless->GetDuration(), endless->GetEffectivePlaybackEnd(),
                               endless->GetEffectivePlaybackDuration(), endless->GetEffectiveDisplayEnd(),
                               endless->GetEffectiveDisplayDuration(), endless->GetAudibleDuration(),
                               endless->GetEffectivePreroll()})
        EXPECT_EQ(value, 0.0);
}

TEST_F(SilencePlaylistItemTest, ASavedItemComesBackAsTheSameClass)
{
    const TRef<IPlaylistItem> finite = fEnvironment.Create(QStringLiteral("Silence"));
    finite->SetDuration(12.5);
    const TRef<IPlaylistItem> back = fEnvironment.FromXML(ElementXML(*finite));
    EXPECT_TRUE(Supports<ISilencePlaylistItem>(back.Get()));
    EXPECT_EQ(back->GetDuration(), 12.5);
    const TRef<IPlaylistItem> endless =
        fEnvironment.FromXML(ElementXML(*fEnvironment.Create(QStringLiteral("InfiniteSilence"))));
    EXPECT_TRUE(Supports<IInfiniteSilencePlaylistItem>(endless.Get()));
    EXPECT_EQ(fEnvironment.Factory().CreateSilencePlaylistItem()->GetObjectClassID(), QStringLiteral("Silence"));
}

TEST_F(SilencePlaylistItemTest, FiniteSilencePlaysSilenceFileDataOfItsDuration)
{
    TFactoryConstructors constructors = FakeItemFactoryConstructors();
    constructors.FileDataAudioSource = [](IInstanceData* iInstance, IFileData* iData,
                                          IPlaylistItem* iItem) -> TRef<IAudioSource> {
        return MakeInstanceObject<TDataSource>(iInstance, iItem, iData);
    };
    TFactory factory(&fEnvironment.Instance(), constructors);
    fEnvironment.Instance().SetFactory(&factory);
    const TRef<IPlaylistItem> item = MakeInstanceObject<TSilencePlaylistItem>(&fEnvironment.Instance());
    item->SetDuration(2.0);
    const TRef<TDataSource> source = QueryForced<TDataSource>(item->BuildSource(apOnAir));
    fEnvironment.Instance().SetFactory(&fEnvironment.Factory());
    EXPECT_EQ(source->GetItem().Get(), item.Get());
    ASSERT_TRUE(Supports<TSilenceFileData>(source->Data.Get()));
    // 16-bit stereo at the system rate, behind the WAV header.
    const TRef<TSilenceFileData> expected = MakeInstanceObject<TSilenceFileData>(&fEnvironment.Instance(), 2.0);
    EXPECT_EQ(source->Data->GetSize(), expected->GetSize());
}

// The endless source stops only when the latest fade's time has passed.
TEST_F(SilencePlaylistItemTest, TheEndlessSourceFollowsTheLatestFade)
{
    TPostRecorder observer(fEnvironment.Instance().Dispatcher());
    const TRef<IPlaylistItem> item = fEnvironment.Create(QStringLiteral("InfiniteSilence"));
    const TRef<IAudioSource> source = item->BuildSource(apOnAir);
    source->AddObserver(observer.Handle());
    EXPECT_FALSE(source->IsCueable());
    EXPECT_THROW(source->GetDuration(), EMessage);

    source->FadeOut(0.0);
    source->Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(source->GetIsPlaying());

    source->FadeOut(10.0);
    source->FadeOut(0.05);
    ASSERT_TRUE(observer.WaitForCount(1));
    EXPECT_EQ(observer.Messages().front().MessageType, MSG_AUDIOSOURCE_ENDOFFADE);
    EXPECT_FALSE(source->GetIsPlaying());
}

// A fade's end that arrives after Stop is ignored, also when the source
// plays again by then.
TEST_F(SilencePlaylistItemTest, AFadeOfAnEarlierPlayDoesNotEndTheNextOne)
{
    TPostRecorder observer(fEnvironment.Instance().Dispatcher());
    const TRef<IAudioSource> source = fEnvironment.Create(QStringLiteral("InfiniteSilence"))->BuildSource(apOnAir);
    source->AddObserver(observer.Handle());
    source->Start();
    source->FadeOut(0.1);
    source->Stop();
    source->Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(source->GetIsPlaying());
    EXPECT_TRUE(observer.Messages().isEmpty());
    source->FadeOut(0.0);
    ASSERT_TRUE(observer.WaitForCount(1));
    EXPECT_FALSE(source->GetIsPlaying());
}
