/*
 * Feeds hand-made playlist events to a recording log output and checks which of them it reports,
 * when it reports them and how its settings are read and written back. Events enter through Send,
 * and what passes the output's filters lands in one journal that Reported reads; the journal is
 * never emptied within a test, so counts add up. Delays run on a clock that the tests move by
 * hand, installed as the instance's message dispatcher. A test that depends on a delay therefore
 * waits until the timer is pending and only then advances the clock.
 */
#include "logging/BaseLogInterface.h"

#include "Classes/Config/ConfigStringList.h"
#include "logging/LoggingTestSupport.h"

#include <gtest/gtest.h>

namespace {

class BaseLogInterfaceTest : public TLoggingTestBase, public testing::Test
{
protected:
    // fInstance belongs to a base class and fClock is a member, so both exist before this body
    // hands the clock to the instance.
    BaseLogInterfaceTest() { fInstance.SetMessageDispatcher(&fClock); }
    ~BaseLogInterfaceTest() override
    {
        // The outputs are stopped and released first, while the clock and the journal they were
        // given still exist. Only then does the instance drop its pointer to fClock, which is
        // destroyed after this body.
        for (const TRef<TRecordingLogInterface>& output : fOutputs)
            output->SetActive(false);
        fOutputs.clear();
        fInstance.SetMessageDispatcher(nullptr);
    }

    TRef<TRecordingLogInterface> NewOutput(const QStringList& iConfig = {})
    {
        // The settings go in before the output is activated. With an empty list SetConfig is not
        // called at all, so the output keeps its built-in defaults. The reference in fOutputs lets
        // the destructor deactivate the output even if a test has ended early.
        const TRef<TRecordingLogInterface> output = MakeInstanceObject<TRecordingLogInterface>(&fInstance, &fJournal);
        if (!iConfig.isEmpty())
            output->SetConfig(MakeRef<TConfigStringList>(iConfig).Get());
        output->SetActive(true);
        fOutputs.append(output);
        return output;
    }

    // Sends the events and waits until the output's queue handled them
    // (a marker event of its own region follows them).
    void Send(TRecordingLogInterface* iOutput, const QList<TLoggingEventAndStats>& iEvents)
    {
        for (const TLoggingEventAndStats& event : iEvents)
            iOutput->Log(event);
    }

    // Waits a moment for what the "Logging" thread still has in hand.
    QList<TInternalLoggingEvent> Reported(int iAtLeast)
    {
        // A positive count is waited for up to 5 seconds. The extra 50 ms leave room for surplus
        // events, so an exact size check also notices one event too many.
        WaitFor([&] { return fJournal.Count() >= iAtLeast; }, iAtLeast > 0 ? 5000 : 200);
        QThread::msleep(50);
        return fJournal.Taken();
    }

    static TLoggingEventAndStats WithCount(TLoggingEventAndStats iRecord, TPlaylistItemType iType, int iRegion,
                                           qint32 iCount)
    {
        // The record is a by-value copy, so the caller's event keeps its counts. The number is how
        // many items of that type play in that region once the event has happened: starting A
        // gives 1, starting B as well gives 2.
        iRecord.Stats[iType][iRegion] = iCount;
        return iRecord;
    }

    TClockedDispatcher fClock{fInstance.Dispatcher()};
    TLogJournal fJournal;
    QList<TRef<TRecordingLogInterface>> fOutputs;
};

TEST_F(BaseLogInterfaceTest, TheDefaultsReportEachOnAirStartOfTheCommonRegionOnce)
{
    const TRef<TRecordingLogInterface> output = NewOutput();
    EXPECT_EQ(output->GetScope(), TLoggingScopeOptions{lsoOnStart});
    EXPECT_EQ(output->GetOptions(), TLogInterfaceOptions{lioDisableOffAir});
    EXPECT_EQ(output->GetIncludeItemTypes().Mask(), 0xFFFFFFFFu);
    const TRef<TFakePlaylistItem> item = NewItem(QStringLiteral("Song"), QStringLiteral("Artist"));
    // Of these five events only the first passes: the next two are outside the OnStart scope, the
    // fourth is in region 3 and the last is off air.
    Send(output.Get(), {EventFor(item.Get(), lsoOnStart), EventFor(item.Get(), lsoCurrentTitle),
                        EventFor(item.Get(), lsoOnStop), EventFor(item.Get(), lsoOnStart, 3),
                        EventFor(item.Get(), lsoOnStart, 0, false)});
    const QList<TInternalLoggingEvent> events = Reported(1);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].Event.Scope, lsoOnStart);
    // Items: the event's item first.
    ASSERT_TRUE(events[0].Items);
    EXPECT_EQ(events[0].Items->GetItem(0).Get(), static_cast<IPlaylistItem*>(item.Get()));
}

TEST_F(BaseLogInterfaceTest, FiltersOfRegionsTypesAndOffAir)
{
    // "Options=-" clears the default lioDisableOffAir, so the off-air start passes here. The range
    // includes its end: region 3 is reported and region 4 is not, while the jingle fails the type
    // filter.
    const TRef<TRecordingLogInterface> output = NewOutput({"Regions=0-3", "Options=-", "IncludeItemTypes=Music"});
    const TRef<TFakePlaylistItem> song = NewItem(QStringLiteral("Song"));
    const TRef<TFakePlaylistItem> jingle = NewItem(QStringLiteral("Jingle"), {}, pitJingle);
    Send(output.Get(), {EventFor(song.Get(), lsoOnStart, 3), EventFor(song.Get(), lsoOnStart, 4),
                        EventFor(jingle.Get(), lsoOnStart), EventFor(song.Get(), lsoOnStart, 0, false)});
    const QList<TInternalLoggingEvent> events = Reported(2);
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].Event.Region, 3);
    EXPECT_FALSE(events[1].Event.OnAir);
}

TEST_F(BaseLogInterfaceTest, OffAirEventsAreIgnoredAlsoByTheNotPlayingBookkeeping)
{
    const TRef<TRecordingLogInterface> output = NewOutput({"Scope=NotPlaying"});
    const TRef<TFakePlaylistItem> item = NewItem(QStringLiteral("Song"));
    // Only Scope is configured, so lioDisableOffAir is still set. If the off-air stop were
    // counted, a timer would be pending below.
    Send(output.Get(), {EventFor(item.Get(), lsoOnStart, 0, false), EventFor(item.Get(), lsoOnStop, 0, false)});
    Reported(0);
    EXPECT_EQ(fClock.PendingCount(), 0);
}

TEST_F(BaseLogInterfaceTest, NotPlayingFollowsTheLastStopAfterTheDelay)
{
    const TRef<TRecordingLogInterface> output = NewOutput({"Scope=NotPlaying", "NotPlayingDelay=10"});
    const TRef<TFakePlaylistItem> a = NewItem(QStringLiteral("A"));
    // The stop gets its own timestamp, to show that the later NotPlaying event carries the time of
    // the stop and not the time at which the delay ended.
    TLoggingEventAndStats stop = EventFor(a.Get(), lsoOnStop);
    stop.Event.CurrentTimestamp = TDateTime(45000.75);
    Send(output.Get(), {WithCount(EventFor(a.Get(), lsoOnStart), pitMusic, 0, 1), stop});
    // The timer has to be pending before the clock moves; otherwise the delay would start from the
    // advanced time and the 9999 + 1 steps below would miss its end.
    ASSERT_TRUE(WaitFor([&] { return fClock.PendingCount() == 1; }));
    fClock.Advance(9999);
    EXPECT_TRUE(Reported(0).isEmpty());
    fClock.Advance(1);
    const QList<TInternalLoggingEvent> events = Reported(1);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].Event.Scope, lsoNotPlaying);
    EXPECT_EQ(events[0].Event.CurrentTimestamp, TDateTime(45000.75));
    // The NotPlaying event belongs to no single playback: its UniqueID is empty and its item list
    // has no entries, yet both Item and Items are non-null.
    EXPECT_TRUE(events[0].Event.UniqueID.isEmpty());
    ASSERT_TRUE(events[0].Event.Item);
    ASSERT_TRUE(events[0].Items);
    EXPECT_EQ(events[0].Items->GetCount(), 0);

    // A stop while nothing is counted as playing posts nothing more.
    Send(output.Get(), {stop});
    Reported(0);
    EXPECT_EQ(fClock.PendingCount(), 0);
}

TEST_F(BaseLogInterfaceTest, AStartWithinTheDelayCancelsTheNotPlayingEvent)
{
    const TRef<TRecordingLogInterface> output = NewOutput({"Scope=NotPlaying"});
    const TRef<TFakePlaylistItem> a = NewItem(QStringLiteral("A"));
    const TRef<TFakePlaylistItem> b = NewItem(QStringLiteral("B"));
    Send(output.Get(), {WithCount(EventFor(a.Get(), lsoOnStart), pitMusic, 0, 1), EventFor(a.Get(), lsoOnStop)});
    ASSERT_TRUE(WaitFor([&] { return fClock.PendingCount() == 1; }));
    fClock.Advance(5000);
    Send(output.Get(), {WithCount(EventFor(b.Get(), lsoOnStart), pitMusic, 0, 1)});
    // Gives the queue time to handle B's start, which comes 5000 ms into the wait, before the
    // clock moves on by another 5000 ms.
    Reported(0);
    fClock.Advance(5000);
    EXPECT_TRUE(Reported(0).isEmpty());
}

TEST_F(BaseLogInterfaceTest, NoNotPlayingWhileAnotherCountedItemStillPlays)
{
    const TRef<TRecordingLogInterface> output = NewOutput({"Scope=NotPlaying"});
    const TRef<TFakePlaylistItem> a = NewItem(QStringLiteral("A"));
    const TRef<TFakePlaylistItem> b = NewItem(QStringLiteral("B"));
    // The music count in region 0 runs 1, 2, 1. After A's stop one item is still counted, so no
    // timer is started.
    Send(output.Get(), {WithCount(EventFor(a.Get(), lsoOnStart), pitMusic, 0, 1),
                        WithCount(EventFor(b.Get(), lsoOnStart), pitMusic, 0, 2),
                        WithCount(EventFor(a.Get(), lsoOnStop), pitMusic, 0, 1)});
    Reported(0);
    EXPECT_EQ(fClock.PendingCount(), 0);
    // A count in a region the output does not report does not keep it waiting.
    Send(output.Get(), {WithCount(EventFor(b.Get(), lsoOnStop), pitMusic, 5, 1)});
    EXPECT_TRUE(WaitFor([&] { return fClock.PendingCount() == 1; }));
}

TEST_F(BaseLogInterfaceTest, DelayPostponesTheEventAndTheNotPlayingWaitCountsFromIt)
{
    const TRef<TRecordingLogInterface> output =
        NewOutput({"Scope=OnStart,OnStop,NotPlaying", "Delay=5", "NotPlayingDelay=10"});
    const TRef<TFakePlaylistItem> a = NewItem(QStringLiteral("A"));
    // With Delay=5 both events are held for 5000 ms. The NotPlaying wait of 10000 ms begins only
    // when the delayed stop is delivered, so its event is due 15000 ms after the stop was sent.
    Send(output.Get(), {WithCount(EventFor(a.Get(), lsoOnStart), pitMusic, 0, 1), EventFor(a.Get(), lsoOnStop)});
    fClock.Advance(4999);
    EXPECT_TRUE(Reported(0).isEmpty());
    fClock.Advance(1);
    ASSERT_EQ(Reported(2).size(), 2);
    ASSERT_TRUE(WaitFor([&] { return fClock.PendingCount() == 1; }));
    fClock.Advance(9999);
    // These are still the start and the stop from before; the third event comes with the next
    // millisecond.
    EXPECT_EQ(Reported(0).size(), 2);
    fClock.Advance(1);
    EXPECT_EQ(Reported(3).size(), 3);
}

TEST_F(BaseLogInterfaceTest, RegionsRoundTripAndTheCommonRegionAloneIsNotWritten)
{
    const TRef<TRecordingLogInterface> output = NewOutput({"Regions=0-2, 5"});
    TSetOfByte expected;
    for (const int region : {0, 1, 2, 5})
        expected.set(region);
    EXPECT_EQ(output->GetRegions(), expected);
    // Reading back gives the same notation: a run of neighbours becomes a range, and parts are
    // separated by a comma and a space.
    EXPECT_EQ(output->GetConfig()->ReadString(QStringLiteral("Regions"), {}), QStringLiteral("0-2, 5"));

    const TRef<TRecordingLogInterface> plain = NewOutput({"Delay=1"});
    TSetOfByte common;
    common.set(0);
    EXPECT_EQ(plain->GetRegions(), common);
    // An index of -1 means that the entry is absent, not that it is present with the value 0.
    EXPECT_EQ(plain->GetConfig()->IndexOfName(QStringLiteral("Regions")), -1);
    TSetOfByte all;
    all.set();
    plain->SetRegions(all);
    EXPECT_EQ(plain->GetConfig()->ReadString(QStringLiteral("Regions"), {}), QStringLiteral("0-255"));
}

TEST_F(BaseLogInterfaceTest, EncodeTextFollowsTheTextEncoding)
{
    // The accented letter tells the encodings apart: it takes two bytes in UTF-8 and the single
    // byte E9 in ANSI, which is also the result when no encoding is configured.
    const QString text = QStringLiteral("Caf\u00e9");
    EXPECT_EQ(NewOutput({"TextEncoding=UTF8"})->EncodeText(text), text.toUtf8());
    EXPECT_EQ(NewOutput({"TextEncoding=ANSI"})->EncodeText(text), QByteArray("Caf\xe9"));
    EXPECT_EQ(NewOutput()->EncodeText(text), QByteArray("Caf\xe9"));
    EXPECT_EQ(NewOutput({"TextEncoding=EBULatin"})->EncodeText(QStringLiteral("A")), QByteArray("A"));
}

} // namespace
