/*
 * Checks what a playable but not cueable item adds to the common playlist item: fade, gain and
 * padding, the padding snapshot, and the use of its audio source for the error check and the
 * length. The item under test builds no real audio; each test hands it a source or a failure, and
 * BuildSource passes that on to the code being tested. The fixture registers this item class with
 * the factory, so items can also be loaded back from XML and JSON. The last test reads the timing
 * settings from the instance and needs no item.
 */
#include "Playlist/Items/PlayablePlaylistItem.h"

#include "Classes/Fakes/FakeAudioSource.h"
#include "Classes/Objects/InstanceObject.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Items/ItemTimingSettings.h"
#include "Playlist/PlaylistItemTestSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <stdexcept>

// A source that knows only its length (or that it has none).
class TTestSource final : public TFakeAudioSourceBase
{
public:
    TTestSource(bool iCueable, double iDuration) : fCueable(iCueable), fDuration(iDuration) {}

    bool IsCueable() const override { return fCueable; }
    double GetDuration() const override { return fDuration; }
    double GetPosition() const override { return 0.0; }

private:
    // The private destructor rules out stack objects and a direct delete; the tests create sources
    // with MakeRef and hold them in a TRef.
    ~TTestSource() override = default;

    bool fCueable;
    double fDuration;
};

// A source whose length is open.
class TFailingLengthSource final : public TFakeAudioSourceBase
{
public:
    bool IsCueable() const override { return false; }
    // Throws for a caller that asks for the length although IsCueable has said no.
    double GetDuration() const override { throw EMessage(QStringLiteral("Source is not cueable")); }
    double GetPosition() const override { return 0.0; }

private:
    ~TFailingLengthSource() override = default;
};

// An endless kind for the tests whose audio source fails as the test says,
// or is the source the test gives.
class TTestPlayableItem final : public TPlayablePlaylistItem
{
    KV_CLASS(TTestPlayableItem, TPlayablePlaylistItem)

public:
    using TPlayablePlaylistItem::TPlayablePlaylistItem;

    // A source that was set wins over a failure. A failure callback that returns normally falls
    // through to the throw at the end, so the caller gets either a source or an exception, not a
    // null reference.
    TRef<IAudioSource> BuildSource(TAudioPurpose) override
    {
        if (fSource)
            return fSource;
        if (fFailure)
            fFailure();
        throw EMessage(QStringLiteral("No source in this test"));
    }
    // Being a file depends on the source alone, so SetSource also decides whether
    // UpdateDynamicContent has something to refresh.
    bool IsFile() const override { return fSource != nullptr; }

    void SetFailure(std::function<void()> iFailure) { fFailure = std::move(iFailure); }
    void SetSource(TRef<IAudioSource> iSource) { fSource = std::move(iSource); }

private:
    ~TTestPlayableItem() override = default;

    std::function<void()> fFailure;
    TRef<IAudioSource> fSource;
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
        // Loading creates the object by its class ID, so the class has to be known to the factory
        // under IPlaylistItem before a test calls FromXML or
        // CreatePlaylistItemFromPersistentObject.
        fEnvironment.Factory().RegisterClass(IPlaylistItem::InterfaceID(),
                                             TInstanceObject::CreateAdapter(ClassOf<TTestPlayableItem>()), 0);
    }

    // Creates the item without the factory, which gives the tests the concrete type and with it
    // SetFailure and SetSource.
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
    // Default region 0 has to come back as a set with bit 0 and no other.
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
    item->CreateSnapshot(false);
    // The live padding moves away from the snapshot here, so the two values can be told apart:
    // 0.1234 is written as 0.123, while the snapshot stays at 0.500.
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

    // Reverting puts the snapshot's 0.5 back over the live 0.1234.
    item->RevertSnapshot();
    EXPECT_EQ(item->GetPadding(), 0.5);
    item->CreateSnapshot(false);
    // Deleting drops the snapshot value to 0.0.
    item->DeleteSnapshot();
    EXPECT_EQ(item->GetSnapshotPadding(), 0.0);
}

TEST_F(PlayablePlaylistItemTest, TheErrorCheckReportsAFailingSourceAndLetsOtherFailuresPass)
{
    const TRef<TTestPlayableItem> item = Item();
    EXPECT_EQ(item->ErrorCheck(), QStringLiteral("No source in this test"));
    // An EMessage from BuildSource becomes the text of the check, but a std::runtime_error has to
    // reach the caller.
    item->SetFailure([] { throw std::runtime_error("not ours"); });
    EXPECT_THROW(item->ErrorCheck(), std::runtime_error);
    // The throwing callback is still set, so the empty result shows that the ignore option keeps
    // even this failure from surfacing.
    item->SetOptions({pioErrorCheckIgnore});
    EXPECT_EQ(item->ErrorCheck(), QString());
}

TEST_F(PlayablePlaylistItemTest, TheErrorCheckTakesOverTheLengthOfACueableSource)
{
    const struct
    {
        const char* Name;
        bool Cueable;
        TPlaylistItemOptions Options;
        // The source reports 61.2345 seconds and the item stores three decimals, so a length that
        // is taken over reads 61.235. Rows that keep the old length stay at 10.0.
        double Expected;
    } rows[] = {
        {"cueable source", true, {}, 61.235},
        {"told not to update", true, {pioDontUpdateDuration}, 10.0},
        {"open length", false, {}, 10.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<TTestPlayableItem> item = Item();
        item->SetDuration(10.0);
        item->SetOptions(row.Options);
        item->SetSource(MakeRef<TTestSource>(row.Cueable, 61.2345));
        EXPECT_EQ(item->ErrorCheck(), QString());
        EXPECT_DOUBLE_EQ(item->GetDuration(), row.Expected);
    }
}

TEST_F(PlayablePlaylistItemTest, DynamicContentTakesTheSourcesLengthAndSkipsWhatCannotBeOpened)
{
    const TRef<TTestPlayableItem> item = Item();
    item->SetDuration(10.0);
    // No source is set, so IsFile is false and the call must answer false instead of letting
    // BuildSource's exception through.
    EXPECT_FALSE(item->UpdateDynamicContent()) << "not a file: nothing to refresh";

    item->SetSource(MakeRef<TTestSource>(true, 12.5));
    EXPECT_TRUE(item->UpdateDynamicContent());
    EXPECT_DOUBLE_EQ(item->GetDuration(), 12.5);
    // The result tells whether the length changed, not whether the source could be opened: 12.5
    // against a stored 12.5 gives false.
    EXPECT_FALSE(item->UpdateDynamicContent()) << "the same length changes nothing";

    // A source that cannot tell its length leaves the item as it is.
    item->SetSource(MakeRef<TFailingLengthSource>());
    EXPECT_FALSE(item->UpdateDynamicContent());
    EXPECT_DOUBLE_EQ(item->GetDuration(), 12.5);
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
