/*
 * Exercises the timing, change tracking, storage and snapshots of cueable playlist items through a
 * small concrete kind whose timing settings a test can set freely. The fixture registers that
 * kind, envelope points and cue data entries with the environment's factory, so items can be made
 * directly or loaded from XML and JSON. Tests build an item of known duration, place cue positions
 * on it, then read back derived times, recorded change masks or stored text. The last test needs a
 * second thread, since it checks that the item's parts wait on one shared lock.
 */
#include "Playlist/Items/CueablePlaylistItem.h"

#include "Classes/Objects/InstanceObject.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/Mutex.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Playlist/Items/CueData/CueDataItemClasses.h"
#include "Playlist/Items/Envelope.h"
#include "Playlist/Items/EnvelopeIntf.h"
#include "Playlist/PlaylistItemTestSupport.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <functional>
#include <future>
#include <limits>
#include <thread>
#include <utility>

// A cueable kind for the tests, with the instance's timing settings given
// by the test.
class TTestCueableItem final : public TCueablePlaylistItem
{
    KV_CLASS(TTestCueableItem, TCueablePlaylistItem)

public:
    using TCueablePlaylistItem::TCueablePlaylistItem;

    // Plain assignment without a change message or a lock, so set it before reading timing values.
    void SetTimingSettings(TItemTimingSettings iValue) { fSettings = iValue; }

protected:
    // Through this override the base class gets its options and default fade; without a call of
    // SetTimingSettings it gets a default-constructed record.
    TItemTimingSettings GetTimingSettings() const override { return fSettings; }

private:
    // A private destructor rules out stack instances and a direct delete, so tests hold the item
    // through TRef.
    ~TTestCueableItem() override = default;

    TItemTimingSettings fSettings;
};

KV_DEFINE_CLASS(TTestCueableItem, [](TClassInfoBuilder<TTestCueableItem>& b) {
    // The ID must match the Class attribute written by FromXML, by which the factory finds the
    // kind to create.
    b.Attribute(ClassIDAttribute(QStringLiteral("TestCueable")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Test Cueable")));
})

namespace {

using TPositionList = QList<std::pair<TCuePositionType, double>>;

class CueablePlaylistItemTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so these registrations do not carry over from one
    // test to the next.
    void SetUp() override
    {
        TFactory& factory = fEnvironment.Factory();
        factory.RegisterClass(IPlaylistItem::InterfaceID(),
                              TInstanceObject::CreateAdapter(ClassOf<TTestCueableItem>()), 0);
        factory.RegisterClass(IEnvelopePoint::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TEnvelopePoint>()),
                              0);
        RegisterCueDataItemClasses(factory);
    }

    // Positions go through the normal setter, so its rounding and its rejection of unusable values
    // apply to test data too. A negative position is stored as given and counts back from the end:
    // -10 on a 200 second item resolves to 190.
    TRef<TTestCueableItem> Item(double iDuration, const TPositionList& iPositions = {})
    {
        const TRef<TTestCueableItem> item = MakeInstanceObject<TTestCueableItem>(&fEnvironment.Instance());
        item->SetDuration(iDuration);
        for (const auto& [type, position] : iPositions)
            item->SetCuePosition(type, position);
        return item;
    }
    // The children are pasted in unescaped and have to be well-formed XML. This path uses the
    // loader instead of the setters, which is how a test gets a value into an item that a setter
    // would round.
    TRef<IPlaylistItem> FromXML(const QString& iChildren)
    {
        return fEnvironment.FromXML(QStringLiteral("<PlaylistItem Class=\"TestCueable\">") + iChildren +
                                    QStringLiteral("</PlaylistItem>"));
    }
    // A default fade of 3 seconds makes a fade-out at 180 end at 183, unless the item has a fade
    // end or a fade length of its own.
    static TItemTimingSettings Settings(TGlobalOptions iOptions)
    {
        TItemTimingSettings result;
        result.Options = iOptions;
        result.DefaultFadeDuration = 3.0;
        return result;
    }

    TItemTestEnvironment fEnvironment;
};

// ---- effective timing ----

TEST_F(CueablePlaylistItemTest, TheTimingTableHolds)
{
    struct TRow
    {
        const char* Name;
        TPositionList Positions;
        TGlobalOptions Options;
        double PlaybackEnd;
        double PlaybackDuration;
        double DisplayEnd;
        double FadeEnd;
        double AudibleDuration;
    };
    // The three positions differ so that the effect of an option can be read off:
    // goFadeOutToCueOut moves the fade end from 183 to 190, goStartNextEffectiveEnd the display
    // end from 190 to 185, and goFadeOutEffectiveEnd the display end to 180.
    const TPositionList common = {{ptFadeOut, 180}, {ptStartNext, 185}, {ptCueOut, 190}};
    // A start next of 195 lies behind the cue out at 190 and is dropped, so playback falls back to
    // the fade-out at 180 and the display to 190. An explicit fade end of 186 beats the default
    // 180 + 3 and gives 186 - 2 = 184 audible seconds.
    const QList<TRow> rows = {
        {"start next decides", common, {}, 185, 183, 190, 183, 181},
        {"fade out to cue out", common, {goFadeOutToCueOut}, 185, 183, 190, 190, 188},
        {"start next as end", common, {goStartNextEffectiveEnd}, 185, 183, 185, 183, 181},
        {"fade out without start next", {{ptFadeOut, 180}, {ptCueOut, 190}}, {}, 180, 178, 190, 183, 181},
        {"start next after cue out", {{ptFadeOut, 180}, {ptStartNext, 195}, {ptCueOut, 190}},
         {goStartNextEffectiveEnd}, 180, 178, 190, 183, 181},
        {"cue out from the end", {{ptFadeOut, 180}, {ptStartNext, 185}, {ptCueOut, -10}}, {}, 185, 183, 190, 183, 181},
        {"fade out as end", common, {goFadeOutEffectiveEnd}, 185, 183, 180, 183, 181},
        {"fade end", {{ptFadeOut, 180}, {ptFadeEnd, 186}, {ptCueOut, 190}}, {}, 180, 178, 190, 186, 184},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TPositionList positions = row.Positions;
        positions.append({ptCueIn, 2});
        const TRef<TTestCueableItem> item = Item(200, positions);
        item->SetTimingSettings(Settings(row.Options));
        EXPECT_DOUBLE_EQ(item->GetEffectivePlaybackEnd(), row.PlaybackEnd);
        EXPECT_DOUBLE_EQ(item->GetEffectivePlaybackDuration(), row.PlaybackDuration);
        EXPECT_DOUBLE_EQ(item->GetEffectiveDisplayEnd(), row.DisplayEnd);
        // The 2 is the cue in appended above.
        EXPECT_DOUBLE_EQ(item->GetEffectiveDisplayDuration(), row.DisplayEnd - 2);
        EXPECT_DOUBLE_EQ(item->GetFadeEnd(), row.FadeEnd);
        EXPECT_DOUBLE_EQ(item->GetAudibleDuration(), row.AudibleDuration);
    }
}

// The stored position stays as it was set; the effective one is resolved against the duration,
// clamped, or dropped when it contradicts another.
TEST_F(CueablePlaylistItemTest, PositionsOutsideTheAudioAreResolvedClearedAndClamped)
{
    {
        SCOPED_TRACE("cue out far before the start");
        // Cue out resolves to 200 - 300 = -100 and is raised to 0.001, not 0. Cue in resolves to
        // -100 as well but is held at 0. The fade-out at 100 now lies after the cue out and no
        // longer decides the playback end.
        const TRef<TTestCueableItem> item = Item(200, {{ptCueOut, -300}, {ptFadeOut, 100}, {ptCueIn, -300}});
        EXPECT_DOUBLE_EQ(item->GetEffectiveCuePosition(ptCueOut), 0.001);
        EXPECT_DOUBLE_EQ(item->GetEffectiveCuePosition(ptCueIn), 0.0);
        EXPECT_DOUBLE_EQ(item->GetCuePosition(ptCueIn), -300.0);
        EXPECT_DOUBLE_EQ(item->GetEffectivePlaybackEnd(), 0.001);
    }
    {
        SCOPED_TRACE("preroll");
        // The effective preroll is the distance from cue in, 5 - 2 = 3, and playback starts at the
        // preroll position: 200 - 5 = 195.
        const TRef<TTestCueableItem> item = Item(200, {{ptCueIn, 2}, {ptPreroll, 5}});
        EXPECT_DOUBLE_EQ(item->GetEffectivePreroll(), 3.0);
        EXPECT_DOUBLE_EQ(item->GetEffectivePlaybackDuration(), 195.0);
    }
    {
        SCOPED_TRACE("start next before cue in");
        // Start next at 10 lies before cue in at 20, so playback ignores it and runs to 200. The
        // display end still takes it because of the option, and the duration 10 - 20 is held at 0
        // instead of going negative.
        const TRef<TTestCueableItem> item = Item(200, {{ptCueIn, 20}, {ptStartNext, 10}});
        item->SetTimingSettings(Settings({goStartNextEffectiveEnd}));
        EXPECT_DOUBLE_EQ(item->GetEffectivePlaybackEnd(), 200.0);
        EXPECT_DOUBLE_EQ(item->GetEffectiveDisplayEnd(), 10.0);
        EXPECT_DOUBLE_EQ(item->GetEffectiveDisplayDuration(), 0.0);
    }
    {
        SCOPED_TRACE("no duration");
        // With a duration of 0 there is nothing to resolve against, so the set positions are
        // ignored and the ends are exactly 0.
        const TRef<TTestCueableItem> item = Item(0, {{ptFadeOut, 180}, {ptStartNext, 185}, {ptCueOut, 190}});
        item->SetTimingSettings(Settings({goStartNextEffectiveEnd}));
        EXPECT_EQ(item->GetEffectivePlaybackEnd(), 0.0);
        EXPECT_EQ(item->GetEffectiveDisplayEnd(), 0.0);
        EXPECT_EQ(item->GetFadeEnd(), 0.0);
    }
    {
        SCOPED_TRACE("ignored positions");
        const TRef<TTestCueableItem> item =
            Item(200, {{ptCueIn, 2}, {ptFadeOut, 180}, {ptStartNext, 185}, {ptCueOut, 190}});
        // The Ex forms treat the named types as unset: without start next the fade-out at 180
        // decides, and without cue in the duration counts from 0, 185 - 0 = 185.
        EXPECT_DOUBLE_EQ(item->GetEffectivePlaybackEndEx({ptStartNext}), 180.0);
        EXPECT_DOUBLE_EQ(item->GetEffectivePlaybackDurationEx({ptCueIn}), 185.0);
    }
    {
        SCOPED_TRACE("own fade length");
        const TRef<TTestCueableItem> item = Item(200, {{ptFadeOut, 180}});
        item->SetTimingSettings(Settings({}));
        // The item's own 5 seconds replace the default 3, so the fade ends at 180 + 5 = 185.
        item->SetFadeDuration(5);
        EXPECT_DOUBLE_EQ(item->GetFadeEnd(), 185.0);
    }
}

// ---- setters ----

TEST_F(CueablePlaylistItemTest, SettersMarkTheirOwnBitsAndIgnoreWhatDoesNotChange)
{
    struct TRow
    {
        const char* Name;
        std::function<void(IPlaylistItem&)> Set;
        quint32 Changes;
    };
    const QList<TRow> rows = {
        {"cue position", [](IPlaylistItem& i) { i.SetCuePosition(ptOutro, -12.5); }, cdPIPositionValue},
        {"padding", [](IPlaylistItem& i) { i.SetPadding(0.25); }, cdPIPositionValue},
        {"fade duration", [](IPlaylistItem& i) { i.SetFadeDuration(1.5); }, cdPIItemData},
        {"amplification", [](IPlaylistItem& i) { i.SetAmplification(-3.2); }, cdPIItemData},
        {"tempo", [](IPlaylistItem& i) { i.SetTempo(4.0); }, cdPITempo},
        {"pitch", [](IPlaylistItem& i) { i.SetPitch(-1.0); }, cdPIPitch},
        {"envelope", [](IPlaylistItem& i) { i.GetVolumeEnvelope()->AddPoint(1.0, -6.0, QString()); },
         cdPIVolumeEnvelope},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<TTestCueableItem> item = Item(200);
        // Recording starts after Item has set the duration, so that change is not counted.
        const TChangeRecorder changes(fEnvironment.Instance(), *item);
        row.Set(*item);
        // Compared as a whole, not as a mask, so an extra bit or an extra message fails the row.
        EXPECT_EQ(changes.Changes(), QList<quint32>{row.Changes});
        // Adding the same point again is a real change, as an envelope may hold equal points, so
        // the envelope row is not repeated.
        if (row.Changes != cdPIVolumeEnvelope) {
            row.Set(*item);
            EXPECT_EQ(changes.Changes().size(), 1);
        }
    }
    // A negative position reads back as it was set, not resolved to 187.5.
    EXPECT_DOUBLE_EQ(Item(200, {{ptOutro, -12.5}})->GetCuePosition(ptOutro), -12.5);
}

// Positions are compared with a tolerance of a millisecond and stored rounded to milliseconds:
// 10.0005 is too close to 10.0 to count, while 10.0016 differs enough and is kept as 10.002.
TEST_F(CueablePlaylistItemTest, CuePositionsAreComparedWithinAMillisecondAndNonFiniteValuesIgnored)
{
    const TRef<TTestCueableItem> item = Item(200, {{ptRamp1, 10.0}});
    const TChangeRecorder changes(fEnvironment.Instance(), *item);
    item->SetCuePosition(ptRamp1, 10.0005);
    EXPECT_EQ(item->GetCuePosition(ptRamp1), 10.0);
    EXPECT_TRUE(changes.Changes().isEmpty());
    item->SetCuePosition(ptRamp1, 10.0016);
    EXPECT_DOUBLE_EQ(item->GetCuePosition(ptRamp1), 10.002);
    EXPECT_EQ(changes.Changes(), QList<quint32>{cdPIPositionValue});

    // A single value that slipped through would add a second recorded change. NaN compares false
    // with everything, so a tolerance test alone cannot be relied on to reject it.
    for (const double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        item->SetCuePosition(ptRamp1, value);
        item->SetPadding(value);
        item->SetFadeDuration(value);
        item->SetAmplification(value);
        item->SetTempo(value);
        item->SetPitch(value);
    }
    EXPECT_EQ(changes.Changes().size(), 1);
    EXPECT_DOUBLE_EQ(item->GetCuePosition(ptRamp1), 10.002);
    EXPECT_FALSE(ElementXML(*item).contains(QStringLiteral("nan"), Qt::CaseInsensitive));
    // 17 is cast from outside the known cue types; the getter raises instead of answering 0 as it
    // does for an unset position.
    EXPECT_THROW(item->GetCuePosition(static_cast<TCuePositionType>(17)), EArgumentOutOfRangeException);
}

TEST_F(CueablePlaylistItemTest, ChangesOfTheCueDataReachTheItem)
{
    const TRef<TTestCueableItem> item = Item(200);
    const TChangeRecorder changes(fEnvironment.Instance(), *item);
    // Clearing a list that is already empty is no change, so nothing may arrive at the item.
    item->GetCueData()->Clear();
    EXPECT_TRUE(changes.Changes().isEmpty());
    item->GetCueData()->Load(JSONToPersistentStorage(
                                 QStringLiteral("{\"Items\":[{\"Class\":\"Track\",\"Position\":12.5}]}"))
                                 .Get());
    ASSERT_FALSE(changes.Changes().isEmpty());
    // Loading may raise several messages with further bits, so just the last one is looked at, and
    // just for the cue data bit.
    EXPECT_EQ(changes.Changes().last() & cdPICueData, cdPICueData);
}

// ---- persistence ----

TEST_F(CueablePlaylistItemTest, MarkersAreWrittenAsMarkerElementsInTypeOrder)
{
    const TRef<TTestCueableItem> item = Item(200, {{ptCueOut, 182}, {ptCueIn, 1.5}, {ptFadeEnd, -4.25}});
    const TRef<ISXMLNode> element = item->SaveAsXML(CreateXMLDoc().Get(), 0);
    EXPECT_EQ(element->SelectNode(QStringLiteral("Markers"))->GetXML(false),
              QStringLiteral("<Markers><Marker Type=\"CueIn\" Position=\"1.500\"/>"
                             "<Marker Type=\"FadeEnd\" Position=\"-4.250\"/>"
                             "<Marker Type=\"CueOut\" Position=\"182.000\"/></Markers>"));
    TRef<ISXMLNode> node;
    EXPECT_FALSE(element->TrySelectNode(QStringLiteral("SnapshotMarkers"), node));

    item->CreateSnapshot(false);
    // pidCueMarkers leaves out the current markers but not those of the snapshot, which have an
    // element of their own.
    const TRef<ISXMLNode> filtered = item->SaveAsXML(CreateXMLDoc().Get(), pidCueMarkers);
    EXPECT_FALSE(filtered->TrySelectNode(QStringLiteral("Markers"), node));
    EXPECT_TRUE(filtered->TrySelectNode(QStringLiteral("SnapshotMarkers"), node));

    // The searched text is also part of SnapshotMarkers, so this covers both elements.
    EXPECT_FALSE(ElementXML(*Item(200)).contains(QStringLiteral("Markers")));
}

// Cue in and padding change after the snapshot, so current and stored values differ (3.0 against
// 1.5, 0.5 against 0.75) and a loader that mixed them up would fail. The numbers are exact in
// binary and within three decimals, which allows EXPECT_EQ.
TEST_F(CueablePlaylistItemTest, EveryFieldSurvivesXMLAndJSON)
{
    const TRef<TTestCueableItem> item = Item(200.5, {{ptCueIn, 1.5}, {ptHookIn, 60}, {ptCueOut, -2}});
    item->SetFadeDuration(1.25);
    item->SetAmplification(-3.5);
    item->SetPadding(0.75);
    item->SetTempo(2.5);
    item->SetPitch(-1.0);
    item->GetVolumeEnvelope()->AddPoint(10.0, -6.0, QStringLiteral("duck"));
    item->CreateSnapshot(false);
    item->SetCuePosition(ptCueIn, 3.0);
    item->SetPadding(0.5);

    // The ASSERT inside leaves just the lambda, so a failed XML round still lets the JSON round
    // run.
    const auto expectSame = [&](IPlaylistItem& iLoaded) {
        EXPECT_EQ(iLoaded.GetDuration(), 200.5);
        EXPECT_EQ(iLoaded.GetFadeDuration(), 1.25);
        EXPECT_EQ(iLoaded.GetAmplification(), -3.5);
        EXPECT_EQ(iLoaded.GetPadding(), 0.5);
        EXPECT_EQ(iLoaded.GetSnapshotPadding(), 0.75);
        EXPECT_EQ(iLoaded.GetTempo(), 2.5);
        EXPECT_EQ(iLoaded.GetPitch(), -1.0);
        // Unset positions are compared too, which shows that loading adds no markers. The loop
        // relies on consecutive enumeration values from ptCueIn to ptAnchor.
        for (int type = ptCueIn; type <= ptAnchor; ++type) {
            const auto t = static_cast<TCuePositionType>(type);
            EXPECT_EQ(iLoaded.GetCuePosition(t), item->GetCuePosition(t)) << type;
            EXPECT_EQ(iLoaded.GetSnapshotCuePosition(t), item->GetSnapshotCuePosition(t)) << type;
        }
        ASSERT_EQ(iLoaded.GetVolumeEnvelope()->GetCount(), 1);
        EXPECT_EQ(iLoaded.GetVolumeEnvelope()->GetValue(0), -6.0);
        EXPECT_EQ(iLoaded.GetSnapshotVolumeEnvelope()->GetCount(), 1);
        EXPECT_TRUE(iLoaded.Equals(item.Get(), 0));
    };
    {
        SCOPED_TRACE("XML");
        expectSame(*fEnvironment.FromXML(ElementXML(*item)));
    }
    {
        SCOPED_TRACE("JSON");
        const TRef<IPersistentObject> json = item->Save(0);
        TRef<IPersistentObject> markers;
        ASSERT_TRUE(json->FindObject(QStringLiteral("Markers"), markers));
        EXPECT_EQ(markers->AsJSon(false, true), QStringLiteral("{\"CueIn\":3.0,\"HookIn\":60.0,\"CueOut\":-2.0}"));
        expectSame(*fEnvironment.Factory().CreatePlaylistItemFromPersistentObject(json.Get()));
    }
}

// Loading is lenient: an unreadable or unknown entry is passed over instead of raising. Ramp loads
// as ptRamp1, and 1:05.500 means 60 + 5.5 = 65.5 seconds.
TEST_F(CueablePlaylistItemTest, OlderMarkerFormsLoad)
{
    struct TRow
    {
        const char* Name;
        QString Children;
        TPositionList Expected;
    };
    // The form 1:05.5 with one decimal is not accepted and leaves 0. The whole number 20000 is
    // taken as units of 100 ns, 20000 * 0.0000001 = 0.002 seconds, while 10 and 12 are taken as
    // seconds. Among repeated values for one type the later one wins.
    const QList<TRow> rows = {
        {"one element per position", QStringLiteral("<CueIn><Value>2.5</Value></CueIn><Ramp><Value>1:05.500</Value></Ramp>"),
         {{ptCueIn, 2.5}, {ptRamp1, 65.5}}},
        {"minutes without milliseconds", QStringLiteral("<Ramp><Value>1:05.5</Value></Ramp>"), {{ptRamp1, 0.0}}},
        {"units of 100 ns", QStringLiteral("<FadeOut><Value>20000</Value></FadeOut>"), {{ptFadeOut, 0.002}}},
        {"last value wins", QStringLiteral("<CueOut><Value>10</Value><Value>12</Value></CueOut>"), {{ptCueOut, 12}}},
        {"markers in the cue data",
         QStringLiteral("<CueData><CueDataItem Class=\"Marker\" Type=\"HookIn\" Position=\"61.000\"/>"
                        "<CueDataItem Class=\"Track\" Type=\"CueIn\" Position=\"5\"/></CueData>"),
         {{ptHookIn, 61}, {ptCueIn, 0}}},
        {"unknown types and later elements",
         QStringLiteral("<Markers><Marker Type=\"Nowhere\" Position=\"3\"/><Marker Type=\"Anchor\" Position=\"4\"/>"
                        "</Markers><Anchor><Value>5</Value></Anchor>"),
         {{ptAnchor, 5}}},
        {"snapshot markers", QStringLiteral("<SnapshotMarkers><Marker Type=\"Outro\" Position=\"7.25\"/></SnapshotMarkers>"),
         {{ptOutro, 0}}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<IPlaylistItem> item = FromXML(row.Children);
        for (const auto& [type, position] : row.Expected)
            EXPECT_DOUBLE_EQ(item->GetCuePosition(type), position) << int(type);
    }
    // rows.last() and rows[4] pick the snapshot and the cue data row by place, so a new row must
    // not shift these two.
    EXPECT_DOUBLE_EQ(FromXML(rows.last().Children)->GetSnapshotCuePosition(ptOutro), 7.25);
    // The cue data list itself skips the old marker entries.
    EXPECT_EQ(FromXML(rows[4].Children)->GetCueData()->GetCount(), 1);
}

// ---- snapshot and copies ----

TEST_F(CueablePlaylistItemTest, ASnapshotKeepsPositionsPaddingAndACopyOfTheEnvelope)
{
    const TRef<TTestCueableItem> item = Item(200, {{ptCueIn, 2}, {ptFadeOut, 180}});
    item->SetPadding(0.5);
    item->GetVolumeEnvelope()->AddPoint(5.0, -3.0, QString());
    item->CreateSnapshot(false);
    item->SetCuePosition(ptCueIn, 4);
    item->SetPadding(1.0);
    item->GetVolumeEnvelope()->AddPoint(6.0, -9.0, QString());
    EXPECT_EQ(item->GetSnapshotCuePosition(ptCueIn), 2.0);
    EXPECT_EQ(item->GetSnapshotPadding(), 0.5);
    EXPECT_EQ(item->GetSnapshotVolumeEnvelope()->GetCount(), 1);

    const TChangeRecorder changes(fEnvironment.Instance(), *item);
    // Reverting restores positions, padding and envelope, uses the snapshot up, and reports this
    // as a single message with combined bits.
    item->RevertSnapshot();
    EXPECT_EQ(item->GetCuePosition(ptCueIn), 2.0);
    EXPECT_EQ(item->GetPadding(), 0.5);
    EXPECT_EQ(item->GetVolumeEnvelope()->GetCount(), 1);
    EXPECT_FALSE(item->HasSnapshot());
    ASSERT_EQ(changes.Changes().size(), 1);
    EXPECT_EQ(changes.Changes().first(), cdOwner | cdPIVolumeEnvelope);

    item->CreateSnapshot(false);
    item->DeleteSnapshot();
    // Without a snapshot the getters answer 0 and an empty envelope instead of raising or
    // returning null.
    EXPECT_EQ(item->GetSnapshotCuePosition(ptCueIn), 0.0);
    EXPECT_EQ(item->GetSnapshotPadding(), 0.0);
    EXPECT_EQ(item->GetSnapshotVolumeEnvelope()->GetCount(), 0);
}

// 1.0004 comes in through XML because SetCuePosition would store 1.000. A copy made through the
// setter would lose the fourth decimal, so exact equality shows that positions are copied
// directly.
TEST_F(CueablePlaylistItemTest, CopiesTakeThePositionsAsTheyAre)
{
    const TRef<IPlaylistItem> item = FromXML(QStringLiteral("<Duration>200</Duration><Markers>"
                                                            "<Marker Type=\"CueIn\" Position=\"1.0004\"/></Markers>"));
    item->CreateSnapshot(false);
    item->GetVolumeEnvelope()->AddPoint(5.0, -3.0, QString());
    const TRef<IPlaylistItem> clone = QueryForced<IPlaylistItem>(item->Clone());
    EXPECT_EQ(clone->GetCuePosition(ptCueIn), 1.0004);
    EXPECT_EQ(clone->GetSnapshotCuePosition(ptCueIn), 1.0004);
    EXPECT_EQ(clone->GetVolumeEnvelope()->GetCount(), 1);
    // The clone needs an envelope of its own; with a shared one, edits of the clone would change
    // the source.
    EXPECT_NE(clone->GetVolumeEnvelope().Get(), item->GetVolumeEnvelope().Get());

    // A source that is not cueable leaves the positions alone.
    clone->Assign(fEnvironment.Create(QStringLiteral("Dummy")).Get());
    EXPECT_EQ(clone->GetCuePosition(ptCueIn), 1.0004);
}

TEST_F(CueablePlaylistItemTest, CueableItemsArePlayableInTheirDefaultRegion)
{
    const TRef<TTestCueableItem> item = Item(200);
    EXPECT_EQ(item->GetCapabilities(), TPlaylistItemCapabilities({picPlayable, picCueable}));
    EXPECT_TRUE(item->IsPlayable());
    EXPECT_TRUE(item->IsCueable());
    TSetOfByte expected;
    expected.set(7);
    EXPECT_EQ(item->GetRegions(7), expected);
}

// SetSharedLock has to reach the cue data and both envelopes, so that holding the one mutex keeps
// other threads from updating any of these parts.
TEST_F(CueablePlaylistItemTest, TheCueDataAndEnvelopesFollowTheItemToASharedLock)
{
    const TRef<TTestCueableItem> item = Item(200);
    const TRef<IMutex> shared = MakeRef<TMutex>();
    item->SetSharedLock(shared);

    // Two promises fix the order: the first says that the holder has the mutex, the second lets it
    // go on to release it. Without the first, the attempts below could run before the lock is
    // taken and succeed.
    std::promise<void> locked;
    std::promise<void> checked;
    std::thread holder([&] {
        shared->Lock();
        locked.set_value();
        checked.get_future().wait();
        shared->Unlock();
    });
    locked.get_future().wait();
    // These checks have to stay non-fatal: an ASSERT would return before join, and destroying a
    // joinable std::thread calls std::terminate.
    EXPECT_FALSE(item->GetCueData()->BeginUpdateWithTimeout(10));
    EXPECT_FALSE(item->GetVolumeEnvelope()->BeginUpdateWithTimeout(10));
    EXPECT_FALSE(item->GetSnapshotVolumeEnvelope()->BeginUpdateWithTimeout(10));
    checked.set_value();
    holder.join();
    // Shows that the refusals above came from the held lock. EndUpdate may follow only a
    // successful begin, hence the ASSERT.
    ASSERT_TRUE(item->GetVolumeEnvelope()->BeginUpdateWithTimeout(1000));
    item->GetVolumeEnvelope()->EndUpdate();
}

} // namespace
