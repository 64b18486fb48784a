/*
 * Checks what a playable playlist item takes from its base class, using a bare item kind whose
 * audio source can only fail. The fixture registers that kind with the environment's factory, so
 * an item saved as XML or as a persistent object can be built again. The tests cover capabilities
 * and regions, stored fade, gain and padding with the snapshot, the error check, and the timing
 * settings read from the instance.
 */
#include "Playlist/PlayablePlaylistItem.h"

#include "Classes/InstanceObject.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/AudioSourceIntf.h"
#include "Playlist/ItemTimingSettings.h"
#include "Playlist/PlaylistItemTestSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <stdexcept>

// An endless kind for the tests whose audio source fails as the test says.
class TTestPlayableItem final : public TPlayablePlaylistItem
{
    KV_CLASS(TTestPlayableItem, TPlayablePlaylistItem)

public:
    using TPlayablePlaylistItem::TPlayablePlaylistItem;

    // Never returns a source: the hook runs first and may throw an exception of its own; if it is
    // unset or returns, the EMessage is thrown.
    TRef<IAudioSource> BuildSource(TAudioPurpose) override
    {
        if (fFailure)
            fFailure();
        throw EMessage(QStringLiteral("No source in this test"));
    }

    void SetFailure(std::function<void()> iFailure) { fFailure = std::move(iFailure); }

private:
    ~TTestPlayableItem() override = default;

    std::function<void()> fFailure;
};

KV_DEFINE_CLASS(TTestPlayableItem, [](TClassInfoBuilder<TTestPlayableItem>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TestPlayable")));
})

namespace {

class PlayablePlaylistItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Item() makes its objects directly; the registration serves the loads in the storage
        // test, which find the class by its ID.
        fEnvironment.Factory().RegisterClass(IPlaylistItem::InterfaceID(),
                                             TInstanceObject::CreateAdapter(ClassOf<TTestPlayableItem>()), 0);
    }

    TRef<TTestPlayableItem> Item() { return MakeInstanceObject<TTestPlayableItem>(&fEnvironment.Instance()); }

    TItemTestEnvironment fEnvironment;
};

TEST_F(PlayablePlaylistItemTest, PlayableItemsPlayInTheirDefaultRegionButAreNotCueable)
{
    const TRef<TTestPlayableItem> item = Item();
    EXPECT_EQ(item->GetCapabilities(), TPlaylistItemCapabilities({picPlayable}));
    EXPECT_TRUE(item->IsPlayable());
    EXPECT_FALSE(item->IsCueable());
    TSetOfByte expected;
    expected.set(0);
    EXPECT_EQ(item->GetRegions(0), expected);
    EXPECT_THROW(item->GetCuePosition(ptCueIn), EMessage);
}

TEST_F(PlayablePlaylistItemTest, FadeGainAndPaddingAreStoredAndTheSnapshotKeepsThePadding)
{
    const TRef<TTestPlayableItem> item = Item();
    item->SetFadeDuration(1.5);
    item->SetAmplification(-2.25);
    item->SetPadding(0.5);
    // The snapshot takes the 0.5 at this moment, so the 0.1234 set next changes the live padding
    // alone.
    item->CreateSnapshot(false);
    item->SetPadding(0.1234);
    EXPECT_EQ(item->GetSnapshotPadding(), 0.5);

    const QString xml = ElementXML(*item);
    EXPECT_TRUE(xml.contains(QStringLiteral("<Padding>0.123</Padding><SnapshotPadding>0.500</SnapshotPadding>")))
        << xml.toStdString();
    const TRef<IPlaylistItem> loaded = fEnvironment.FromXML(xml);
    EXPECT_EQ(loaded->GetFadeDuration(), 1.5);
    EXPECT_EQ(loaded->GetAmplification(), -2.25);
    EXPECT_EQ(loaded->GetSnapshotPadding(), 0.5);
    const TRef<IPlaylistItem> fromJSON =
        fEnvironment.Factory().CreatePlaylistItemFromPersistentObject(item->Save(0).Get());
    // Time values are stored with three decimals.
    EXPECT_EQ(fromJSON->GetPadding(), 0.123);
    EXPECT_EQ(fromJSON->GetSnapshotPadding(), 0.5);

    // Reverting puts 0.5 back over the live 0.1234. A new snapshot is then taken before the
    // delete, so the 0.0 read at the end comes from the deletion.
    item->RevertSnapshot();
    EXPECT_EQ(item->GetPadding(), 0.5);
    item->CreateSnapshot(false);
    item->DeleteSnapshot();
    EXPECT_EQ(item->GetSnapshotPadding(), 0.0);
}

TEST_F(PlayablePlaylistItemTest, TheErrorCheckReportsAFailingSourceAndLetsOtherFailuresPass)
{
    const TRef<TTestPlayableItem> item = Item();
    // With no hook set, BuildSource throws EMessage, and the check returns its text instead of
    // letting it out.
    EXPECT_EQ(item->ErrorCheck(), QStringLiteral("No source in this test"));
    item->SetFailure([] { throw std::runtime_error("not ours"); });
    EXPECT_THROW(item->ErrorCheck(), std::runtime_error);
    // The hook still throws here, so the empty result shows that this option keeps the failure
    // from the caller.
    item->SetOptions({pioErrorCheckIgnore});
    EXPECT_EQ(item->ErrorCheck(), QString());
}

TEST_F(PlayablePlaylistItemTest, TimingSettingsAreTheInstancesOptionsAndFadeLength)
{
    fEnvironment.Instance().SetOptions({goFadeOutToCueOut});
    fEnvironment.Instance().SetDefaultFadeDuration(3.5);
    const TItemTimingSettings settings = ReadItemTimingSettings(&fEnvironment.Instance());
    EXPECT_EQ(settings.Options, TGlobalOptions({goFadeOutToCueOut}));
    EXPECT_EQ(settings.DefaultFadeDuration, 3.5);
}

} // namespace
