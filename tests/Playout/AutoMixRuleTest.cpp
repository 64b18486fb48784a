/*
 * Runs the ramp overlay rule on pairs of a spoken item and a song and checks the timing and volume
 * envelope it leaves on them. The fixture builds a factory and a rule with fixed types and margin;
 * each test then makes fresh items, calls Execute and compares start-next position, padding and
 * envelope points with worked numbers. A rule that applies also leaves a snapshot on both items,
 * which the tests use to go back to the earlier values. Item times are in seconds, while the
 * rule's margins and fades are in milliseconds.
 */
#include "Playout/AutoMixRule.h"

#include "Actions/ActionList.h"
#include "Classes/Config/ConfigStringList.h"
#include "Playout/PlayoutEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/Module.h"
#include "Playlist/Items/CueablePlaylistItem.h"
#include "Playlist/Items/EnvelopeIntf.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <memory>
#include <utility>

// A cueable item whose timing reads no configuration.
class TAutoMixTestItem final : public TCueablePlaylistItem
{
    KV_CLASS(TAutoMixTestItem, TCueablePlaylistItem)

public:
    using TCueablePlaylistItem::TCueablePlaylistItem;

protected:
    TItemTimingSettings GetTimingSettings() const override { return {}; }

private:
    ~TAutoMixTestItem() override = default;
};

KV_DEFINE_CLASS(TAutoMixTestItem, [](TClassInfoBuilder<TAutoMixTestItem>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("AutoMixTestItem")));
})

namespace {

using TPoints = QList<std::pair<double, double>>;

class AutoMixRuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterPlayoutEnumerationTables();
        TFactoryConstructors constructors = RealPlaylistConstructors();
        // This has to be set before the constructors are moved into the factory on the next
        // statement; a later assignment to the local would not reach it.
        constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TActionList>(iInstance);
        };
        fFactory = std::make_unique<TFactory>(&fInstance, std::move(constructors));
        fInstance.SetFactory(fFactory.get());
        // The class must be known to the factory before an object can be created by class ID, as
        // the last test does.
        ProvideClass(fFactory.get(), ClassOf<TRampOverlayAutoMixRule>(), 0);
        fRule = MakeInstanceObject<TRampOverlayAutoMixRule>(&fInstance);
        // These settings hold for each test unless it changes them. Duck level, fade and placement
        // stay at the rule's defaults.
        fRule->SetItem1Types({pitVoice, pitSweeper});
        fRule->SetItem2Types({pitMusic});
        fRule->SetMargin(500);
    }
    void TearDown() override
    {
        // The instance holds a plain pointer to the factory, so the rule goes first, then the
        // pointer is cleared, and the factory is destroyed last. Destroying it earlier would leave
        // the instance with a dangling pointer.
        fRule.Reset();
        fInstance.SetFactory(nullptr);
        fFactory.reset();
    }

    TRef<TAutoMixTestItem> Item(TPlaylistItemType iType, double iDuration,
                                QList<std::pair<TCuePositionType, double>> iPositions = {})
    {
        const TRef<TAutoMixTestItem> item = MakeInstanceObject<TAutoMixTestItem>(&fInstance);
        item->SetItemType(iType);
        item->SetDuration(iDuration);
        for (const auto& [type, position] : iPositions)
            item->SetCuePosition(type, position);
        return item;
    }
    // Ramp markers at 5, 12 and 8 s after a cue-in at 1 s: a ramp of 11 s,
    // 10.5 s usable with the 500 ms margin.
    TRef<TAutoMixTestItem> Song()
    {
        return Item(pitMusic, 180, {{ptCueIn, 1}, {ptRamp1, 5}, {ptRamp2, 12}, {ptRamp3, 8}});
    }
    // Pairs the two parallel arrays into (seconds, dB) points, in time order. An item without
    // envelope points gives an empty list.
    static TPoints Points(IPlaylistItem* iItem)
    {
        TTimeValueArray positions;
        TEnvelopeValueArray values;
        iItem->GetVolumeEnvelope()->GetSortedPoints(positions, values);
        TPoints result;
        for (int index = 0; index < positions.size(); ++index)
            result.append({positions[index], values[index]});
        return result;
    }
    static void ExpectPoints(IPlaylistItem* iItem, const TPoints& iExpected)
    {
        const TPoints actual = Points(iItem);
        // The sizes must match before the loop indexes both lists. A failure here returns from
        // this helper only; the calling test goes on.
        ASSERT_EQ(actual.size(), iExpected.size());
        for (int index = 0; index < actual.size(); ++index) {
            EXPECT_NEAR(actual[index].first, iExpected[index].first, 1e-6) << "point " << index;
            EXPECT_NEAR(actual[index].second, iExpected[index].second, 1e-6) << "point " << index;
        }
    }

    TRealPlaylistRuntime fRuntime;
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
    TRef<TRampOverlayAutoMixRule> fRule;
};

// The voice's 20 s do not fit into the usable 10.5 s, so the song has to start before the voice
// ends.
TEST_F(AutoMixRuleTest, LongFirstItemStartsTheSecondBeforeItsEndAndDucksIt)
{
    // The start-next position and the padding are given values first, to show that the rule
    // replaces both.
    const TRef<TAutoMixTestItem> voice = Item(pitVoice, 20, {{ptStartNext, 3}});
    voice->SetPadding(2);
    const TRef<TAutoMixTestItem> song = Song();

    ASSERT_TRUE(fRule->Execute(voice.Get(), song.Get()));

    // A negative value counts back from the end: the song starts 9.5 s into the voice, and the
    // voice ends 10.5 s after the song's cue-in.
    EXPECT_NEAR(voice->GetCuePosition(ptStartNext), -10.5, 1e-9);
    EXPECT_DOUBLE_EQ(voice->GetPadding(), 0);
    // -6 dB from the start, rising from 11.3 s to 0 dB at cue-in + 10.5 s.
    ExpectPoints(song.Get(), {{0, -6}, {11.3, -6}, {11.5, 0}});
    EXPECT_TRUE(voice->HasSnapshot());
    EXPECT_TRUE(song->HasSnapshot());
    // The snapshot keeps the position from before the rule ran, not the new -10.5.
    EXPECT_NEAR(voice->GetSnapshotCuePosition(ptStartNext), 3, 1e-9);
}

// A 4 s voice fits into the ramp, so the song starts first and padding delays the voice. The
// placement picks the delay between the smallest value m and the remaining room r.
TEST_F(AutoMixRuleTest, ShortFirstItemIsPlacedInsideTheRamp)
{
    struct TCase
    {
        TAutoMixPlacement Placement;
        double Padding;
    };
    // r = 10.5 - 4 = 6.5; the cue margin 0 gives m = 0.001.
    for (const TCase& c : {TCase{ampEnd, 6.5}, TCase{ampBeginning, 0.001}, TCase{ampMiddle, (0.001 + 6.5) / 2}}) {
        SCOPED_TRACE(static_cast<int>(c.Placement));
        fRule->SetPlacement(c.Placement);
        const TRef<TAutoMixTestItem> voice = Item(pitVoice, 4);
        const TRef<TAutoMixTestItem> song = Song();
        ASSERT_TRUE(fRule->Execute(voice.Get(), song.Get()));
        EXPECT_NEAR(voice->GetPadding(), c.Padding, 1e-3);
        // The overlap comes from the padding alone, so start-next stays at zero.
        EXPECT_DOUBLE_EQ(voice->GetCuePosition(ptStartNext), 0);
        // With a padding of 6.5 s the voice starts at 1 + 6.5 = 7.5 s in the song and ends at 11.5
        // s. The 200 ms fades lie inside that span: down by 7.7 s, up again from 11.3 s.
        if (c.Placement == ampEnd) {
            // Item1 ends exactly at cue-in + 10.5 s.
            ExpectPoints(song.Get(), {{0, 0}, {7.5, 0}, {7.7, -6}, {11.3, -6}, {11.5, 0}});
        }
    }
}

TEST_F(AutoMixRuleTest, RandomPlacementStaysBetweenTheMarginAndTheRoom)
{
    fRule->SetPlacement(ampRandom);
    // A cue margin of 1000 ms raises the lower bound from 0.001 to 1.001 s; the upper bound stays
    // 10.5 - 4 = 6.5 s.
    fRule->SetCueMargin(1000);
    for (int run = 0; run < 20; ++run) {
        // New items are made for each run, because Execute changes the ones it is given.
        const TRef<TAutoMixTestItem> voice = Item(pitVoice, 4);
        const TRef<TAutoMixTestItem> song = Song();
        ASSERT_TRUE(fRule->Execute(voice.Get(), song.Get()));
        EXPECT_GE(voice->GetPadding(), 1.001 - 1e-3);
        EXPECT_LE(voice->GetPadding(), 6.5 + 1e-3);
    }
}

TEST_F(AutoMixRuleTest, NoDuckLevelChangesTheTimingOnlyAndAZeroFadeUsesShortRamps)
{
    fRule->SetDuckLevel(0);
    const TRef<TAutoMixTestItem> voice = Item(pitSweeper, 20);
    const TRef<TAutoMixTestItem> song = Song();
    ASSERT_TRUE(fRule->Execute(voice.Get(), song.Get()));
    EXPECT_NEAR(voice->GetCuePosition(ptStartNext), -10.5, 1e-9);
    // A duck level of 0 dB leaves the envelope without points instead of adding a flat line.
    EXPECT_TRUE(Points(song.Get()).isEmpty());

    fRule->SetDuckLevel(-10);
    fRule->SetFadeDuration(0);
    const TRef<TAutoMixTestItem> shortVoice = Item(pitVoice, 4);
    const TRef<TAutoMixTestItem> song2 = Song();
    ASSERT_TRUE(fRule->Execute(shortVoice.Get(), song2.Get()));
    // A fade of 0 becomes a ramp of 1 ms, 7.5 to 7.501 s and 11.499 to 11.5 s, so no two points
    // share a time.
    ExpectPoints(song2.Get(), {{0, 0}, {7.5, 0}, {7.501, -10}, {11.499, -10}, {11.5, 0}});
}

TEST_F(AutoMixRuleTest, PairsItDoesNotApplyToStayUnchanged)
{
    struct TCase
    {
        const char* Name;
        TRef<TAutoMixTestItem> First;
        TRef<TAutoMixTestItem> Second;
    };
    // Each pair fails for one reason. In the first, the marker at 2 s lies before the cue-in at 3
    // s and gives no ramp; in the second, the ramp of 1.4 - 1 = 0.4 s is shorter than the 0.5 s
    // margin. The last two have a usable ramp and fail on the type.
    const QList<TCase> cases = {
        {"no ramp markers", Item(pitVoice, 4), Item(pitMusic, 180, {{ptCueIn, 3}, {ptRamp1, 2}})},
        {"ramp within the margin", Item(pitVoice, 4), Item(pitMusic, 180, {{ptCueIn, 1}, {ptRamp1, 1.4}})},
        {"first type not named", Item(pitJingle, 4), Song()},
        {"second type not named", Item(pitVoice, 4), Item(pitNews, 180, {{ptRamp1, 12}})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(fRule->Execute(c.First.Get(), c.Second.Get()));
        // A refused pair must not carry a snapshot, or a later revert would act on items the rule
        // never changed.
        EXPECT_FALSE(c.First->HasSnapshot());
        EXPECT_FALSE(c.Second->HasSnapshot());
        EXPECT_TRUE(Points(c.Second.Get()).isEmpty());
    }

    // An empty type set matches nothing; it does not mean any type.
    fRule->SetItem1Types({});
    EXPECT_FALSE(fRule->Execute(Item(pitVoice, 4).Get(), Song().Get()));
}

TEST_F(AutoMixRuleTest, ASecondRunAfterRevertingGivesTheSameResult)
{
    const TRef<TAutoMixTestItem> voice = Item(pitVoice, 20);
    const TRef<TAutoMixTestItem> song = Song();
    ASSERT_TRUE(fRule->Execute(voice.Get(), song.Get()));
    const TPoints first = Points(song.Get());
    // Both items are reverted, since the rule changed the timing of one and the envelope of the
    // other.
    voice->RevertSnapshot();
    song->RevertSnapshot();
    EXPECT_DOUBLE_EQ(voice->GetCuePosition(ptStartNext), 0);
    EXPECT_TRUE(Points(song.Get()).isEmpty());

    ASSERT_TRUE(fRule->Execute(voice.Get(), song.Get()));
    EXPECT_NEAR(voice->GetCuePosition(ptStartNext), -10.5, 1e-9);
    // This comparison is exact, without a tolerance: equal input must give equal points, with
    // nothing left over from the first run.
    EXPECT_EQ(Points(song.Get()), first);
}

TEST_F(AutoMixRuleTest, CaptionAndStoredFormAndTheOlderClassID)
{
    // The caption shows display names such as Voice Track, while the stored form below uses the
    // shorter key Voice.
    EXPECT_EQ(fRule->GetCaption(), QStringLiteral("Ramp Overlay (Voice Track, Sweeper -> Music)"));

    const TRef<IConfigValues> config = fRule->GetConfig();
    EXPECT_EQ(config->ReadString(QStringLiteral("Item1Types"), QString()), QStringLiteral("Voice,Sweeper"));
    EXPECT_EQ(config->ReadString(QStringLiteral("Margin"), QString()), QStringLiteral("500"));
    EXPECT_EQ(config->ReadString(QStringLiteral("Placement"), QString()), QStringLiteral("End"));

    // An object created under this ID must be the ramp overlay rule, so stored configurations that
    // name it can still be loaded.
    const TRef<IInterface> older =
        fFactory->CreateObjectByClassID(IAutoMixRule::InterfaceID(), QStringLiteral("SweeperOverlay"));
    EXPECT_TRUE(Supports<IRampOverlayAutoMixRule>(older.Get()));
    const TRef<IOverlayAutoMixRule> fresh = QueryForced<IOverlayAutoMixRule>(older);
    // This object is new and has none of the fixture's settings, so these are the defaults. With
    // its empty first type set it applies to no pair until types are chosen.
    EXPECT_EQ(fresh->GetDuckLevel(), -6);
    EXPECT_EQ(fresh->GetFadeDuration(), 200);
    EXPECT_EQ(fresh->GetPlacement(), ampEnd);
    EXPECT_TRUE(fresh->GetItem1Types().IsEmpty());
}

} // namespace
