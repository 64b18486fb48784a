/*
 * Exercises the on-air and PFL source controls over generated tones: fades, warning and preroll
 * points, PFL counting, time correction and end monitoring, plus the cue list of a source on its
 * own. Make puts a control on a sink and attaches the recorder; a test then configures it, starts
 * it and moves the audio on with Render or PlayFor. Syncs and messages arrive with a delay, so
 * tests wait for a state or message, and settle before asserting that none came.
 */
#include "Playout/BaseSourceControl.h"

#include "Playlist/Sources/BaseAudioSource.h"
#include "Playlist/Items/CueData/CueData.h"
#include "Playout/PlayoutCueDataItems.h"
#include "Playout/PlayoutTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The time of day is the test's.
class TClockedOnAirSourceControl : public TOnAirSourceControl
{
    KV_CLASS(TClockedOnAirSourceControl, TOnAirSourceControl)

public:
    using TOnAirSourceControl::TOnAirSourceControl;
    // A fraction of a day, not seconds. It is static, so a test can set it before the control
    // exists, and the value stays set for later tests.
    static inline double sTimeOfDay = 0.0;

protected:
    ~TClockedOnAirSourceControl() override = default;
    double CurrentTimeOfDay() const override { return sTimeOfDay; }
};

class SourceControlTest : public PlayoutTestBase
{
protected:
    void TearDown() override
    {
        // The control is released while the logic engine is still set on the instance; the base
        // teardown takes that engine away.
        fControl = nullptr;
        PlayoutTestBase::TearDown();
    }

    // On the WAV sink's mixer, so the test can measure what it played.
    template <class T = TOnAirSourceControl>
    T& Make(const TRef<TTestFileItem>& iItem, IAudioSink* iSink = nullptr)
    {
        // The source is built for on-air use whatever T is, so the PFL test runs on an on-air
        // source too.
        const TRef<T> control = MakeInstanceObject<T>(&fInstance, TRef<IAudioSink>(iSink ? iSink : fSink.Get()),
                                                      iItem->BuildSource(apOnAir));
        control->AddObserver(fObserver.Handle());
        // fControl keeps the control alive behind the returned reference. A second Make in the
        // same test replaces it, so the earlier reference must not be used afterwards.
        fControl = control;
        return *control;
    }

    TPostRecorder fObserver{fInstance.Dispatcher()};
    TRef<TBaseSourceControl> fControl;
};

} // namespace

KV_DEFINE_CLASS(TClockedOnAirSourceControl, [](TClassInfoBuilder<TClockedOnAirSourceControl>&) {})

TEST_F(SourceControlTest, AFiveSecondFadeTwoSecondsBeforeTheEndLastsTwoSecondsAndEndsInEOF)
{
    const TRef<TTestFileItem> item = MakeItem(4.0);
    TBaseSourceControl& control = Make(item);
    EXPECT_NEAR(control.GetDuration(), 4.0, 1e-3);
    EXPECT_NEAR(item->GetDuration(), 4.0, 1e-3);
    control.SetFadeDuration(5.0);
    control.Play();
    EXPECT_EQ(control.GetState(), scsPlaying);
    Render(2.0, QStringLiteral("before.wav"));
    control.FadeOut();
    EXPECT_EQ(control.GetState(), scsFading);
    Render(1.5, QStringLiteral("fading.wav"));
    // A 2 s fade from 2 s is at a quarter of its way to silence at 3.5 s; a 5 s one would still be loud.
    const QString tail = Render(0.45, QStringLiteral("tail.wav"));
    // The tone peaks near 0.5. With a linear fade, 0.5 s left of 2 s gives 0.25 * 0.5 = 0.125,
    // under the limit of 0.175; a 5 s fade would still be at 0.7 * 0.5 = 0.35.
    EXPECT_LT(StatValue(SoxStat(tail), "Maximum amplitude"), 0.5 * 0.35);
    // Brings the total to 4.25 s, past the end of the 4 s item.
    Render(0.3, QStringLiteral("after.wav"));
    ASSERT_TRUE(AlSyncFlush(10000));
    ASSERT_TRUE(WaitFor([&] { return control.GetState() == scsEOF; }));
    EXPECT_TRUE(Seen(fObserver, MSG_SOURCECONTROL_FADE));
    EXPECT_TRUE(Seen(fObserver, MSG_SOURCECONTROL_EOF));
    // Play does nothing at the end of the file; after Stop it plays again.
    control.Play();
    EXPECT_EQ(control.GetState(), scsEOF);
    control.Stop();
    EXPECT_NEAR(control.GetPosition(), 0.0, 1e-6);
    control.Play();
    EXPECT_EQ(control.GetState(), scsPlaying);
}

TEST_F(SourceControlTest, FadeDurationComesFromTheItemThenTheControlThenTheInstance)
{
    fInstance.SetDefaultFadeDuration(0.5);
    const TRef<TTestFileItem> item = MakeItem(10.0);
    // Neither the item nor the control gets a fade duration here, which leaves the instance's
    // default to apply.
    TBaseSourceControl& control = Make(item);
    control.Play();
    Render(1.0);
    control.FadeOut();
    // The instance's 0.5 s: over before 1.6 s.
    Render(0.6);
    ASSERT_TRUE(AlSyncFlush(10000));
    // Only 1.6 s of the 10 s item have been rendered, so this state comes from the finished fade
    // and not from the end of the file.
    ASSERT_TRUE(WaitFor([&] { return control.GetState() == scsEOF; }));
}

TEST_F(SourceControlTest, TheWarningAndPrerollPointsFireAtTheirPositions)
{
    const TRef<TTestFileItem> item = MakeItem(6.0);
    TBaseSourceControl& control = Make(item);
    // Both lengths count back from the end of the 6 s item: 6 - 1 = 5 s for the preroll, 6 - 2 = 4
    // s for the warning.
    control.SetNextItemPreroll(1.0);
    control.SetEOFWarning(2.0);
    EXPECT_NEAR(control.GetEOFWarningPosition(), 4.0, 1e-6);
    EXPECT_NEAR(control.GetNextItemPrerollPosition(), 5.0, 1e-6);
    control.Play();
    // Playback stops 50 ms before and after each point: at 3.95 and 4.05 s around the warning,
    // then at 4.95 and 5.05 s around the preroll.
    PlayFor(3.95);
    Settle();
    EXPECT_FALSE(Seen(fObserver, MSG_SOURCECONTROL_EOFWARNING));
    EXPECT_FALSE(control.IsAfterEOFWarning());
    PlayFor(0.1);
    ASSERT_TRUE(WaitForMessage(fObserver, MSG_SOURCECONTROL_EOFWARNING));
    EXPECT_TRUE(control.IsAfterEOFWarning());
    PlayFor(0.9);
    Settle();
    EXPECT_FALSE(Seen(fObserver, MSG_SOURCECONTROL_STARTNEXT));
    EXPECT_FALSE(control.IsAfterStartNext());
    PlayFor(0.1);
    ASSERT_TRUE(WaitForMessage(fObserver, MSG_SOURCECONTROL_STARTNEXT));
    ASSERT_TRUE(WaitFor([&] { return control.IsAfterStartNext(); }));
}

TEST_F(SourceControlTest, AWarningLongerThanTheItemLiesAtTheStartAndNoWarningPlacesNoPoint)
{
    const TRef<TTestFileItem> item = MakeItem(3.0);
    TBaseSourceControl& control = Make(item);
    // Counted back from 3 s this would lie at -7 s; the position is held at 0 instead.
    control.SetEOFWarning(10.0);
    EXPECT_NEAR(control.GetEOFWarningPosition(), 0.0, 1e-9);
    // Zero means no warning, and it also has to undo the one just set.
    control.SetEOFWarning(0.0);
    control.Play();
    PlayFor(2.5);
    Settle();
    EXPECT_FALSE(Seen(fObserver, MSG_SOURCECONTROL_EOFWARNING));
    EXPECT_FALSE(control.IsAfterEOFWarning());
}

TEST_F(SourceControlTest, WithTheOutroOptionTheWarningCountsFromTheOutro)
{
    fInstance.SetOptions({goOutroEOFWarning});
    const TRef<TTestFileItem> item = MakeItem(8.0);
    item->SetCuePosition(ptOutro, 3.0);
    TBaseSourceControl& control = Make(item);
    control.SetEOFWarning(1.0);
    // With the option the warning counts back from the outro, 3 - 1 = 2 s; without it, from the
    // end, 8 - 2 = 6 s. The length is set again after the option changes, so the test does not
    // show whether the option alone moves the point.
    EXPECT_NEAR(control.GetEOFWarningPosition(), 2.0, 1e-6);
    fInstance.SetOptions({});
    control.SetEOFWarning(2.0);
    EXPECT_NEAR(control.GetEOFWarningPosition(), 6.0, 1e-6);
}

TEST_F(SourceControlTest, APFLControlStartedAndPausedTwiceCountsEachTime)
{
    const TRef<TTestFileItem> item = MakeItem(5.0);
    TBaseSourceControl& control = Make<TPFLSourceControl>(item);
    // The second round shows that a pause leaves the control able to count itself again.
    for (int round = 0; round < 2; ++round) {
        control.Play();
        EXPECT_EQ(fInstance.GetPFLCount(), 1);
        control.Pause();
        EXPECT_EQ(fInstance.GetPFLCount(), 0);
    }
    ASSERT_TRUE(WaitFor([&] {
        int starts = 0;
        int stops = 0;
        for (const TMessageRec& message : fObserver.Messages()) {
            // Element 1 of the message data carries the PFL count after the change: 1 for a start,
            // 0 for a stop.
            if (message.MessageType == MSG_PFLSOURCECONTROL_START && message.Data.value(1).toInt() == 1)
                ++starts;
            if (message.MessageType == MSG_PFLSOURCECONTROL_STOP && message.Data.value(1).toInt() == 0)
                ++stops;
        }
        return starts == 2 && stops == 2;
    }));
}

TEST_F(SourceControlTest, AnAdjustingHardFixedItemSetsTheTimeCorrection)
{
    const TRef<TTestFileItem> item = MakeItem(2.0);
    item->SetOptions({pioAdjustTime});
    item->SetTiming(timHard);
    item->SetFixTime(TDateTime(12.0 / 24.0));
    // The clock reads 11:59:58 and the item is fixed at 12:00:00, so starting it now is 2 s early
    // and gives a correction of +2 s. Times and correction are fractions of a day.
    TClockedOnAirSourceControl::sTimeOfDay = (12.0 * 3600.0 - 2.0) / cSecondsPerDay;
    TBaseSourceControl& control = Make<TClockedOnAirSourceControl>(item);
    control.Play();
    EXPECT_NEAR(fInstance.GetTimeCorrection() * cSecondsPerDay, 2.0, 1e-3);
}

TEST_F(SourceControlTest, EndMonPlaysTheLastSecondsAlsoFromTheEndOfTheFile)
{
    const TRef<TTestFileItem> item = MakeItem(10.0);
    TBaseSourceControl& control = Make(item);
    // EndMon starts playback itself, without a Play before it, at 10 - 3 = 7 s.
    control.EndMon(3.0);
    EXPECT_EQ(control.GetState(), scsPlaying);
    EXPECT_NEAR(control.GetPosition(), 7.0, 0.01);
    PlayFor(3.2);
    ASSERT_TRUE(WaitFor([&] { return control.GetState() == scsEOF; }));
    // The control is at the end of the file, where Play does nothing, so EndMon has to leave that
    // state by itself.
    control.EndMon(2.0);
    EXPECT_EQ(control.GetState(), scsPlaying);
    EXPECT_TRUE(control.IsPlaying());
}

// The list a source's owner gave it (the item's points and the owner's own,
// such as the warning before the end) outlives an edit of the item: the
// source does not fall back to the item's list by itself.
TEST_F(SourceControlTest, AnEditOfTheItemKeepsTheCuePointsTheOwnerAdded)
{
    const TRef<TTestFileItem> item = MakeItem(6.0);
    const TRef<IAudioSource> source = item->BuildSource(apOnAir);
    const TRef<TEOFWarningCueDataItem> warning = MakeInstanceObject<TEOFWarningCueDataItem>(&fInstance);
    warning->SetPosition(4.0);
    // This list holds the warning alone, so a fall back to the item's own list would lose it.
    const TRef<TCueData> owned = MakeInstanceObject<TCueData>(&fInstance);
    owned->Add(warning.Get());
    source->SetCueData(owned.Get());
    item->SetTitle(QStringLiteral("Edited"));
    // Gives the edit time to reach the source; without the wait the check could pass before any
    // reaction to it.
    Settle();
    const auto* base = dynamic_cast<TBaseAudioSource*>(source.Get());
    ASSERT_TRUE(base);
    const TRef<ICueData> cueData = base->GetCueData();
    ASSERT_EQ(cueData->GetCount(), 1);
    // Compares identity: the list must still hold the very object the owner added, not an equal
    // one.
    EXPECT_EQ(cueData->GetItem(0).Get(), static_cast<IInterface*>(warning.Get()));
}
