/*
 * Tests the logger from the outside: tickets are started and released, and the effects are read
 * from journals, the system log, the running counts and the messages to observers. A visible
 * ticket's start, title changes and release become events, which a worker hands on after the call
 * has returned. The tests therefore wait for an expected number of events before they compare. The
 * fixture ties the logger to the fake instance and to a tick source set by hand, and its
 * destructor stops the outputs before it takes the logger away from the instance.
 */
#include "logging/Logger.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/ObjectTestSupport.h"
#include "logging/LoggingTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Counts milliseconds: a difference of 90700 gives a duration of 90.7 seconds below. The tests
// share this value, so one that checks a duration sets it before StartLog. It is atomic so that a
// read from another thread is well defined while the test writes.
std::atomic<quint64> gTicks{0};
quint64 TestTicks()
{
    return gTicks.load();
}

// The instance lives in TLoggingTestBase, so it is built before fLogger and destroyed after it.
class LoggerTest : public TLoggingTestBase, public testing::Test
{
protected:
    LoggerTest()
    {
        fLogger = MakeInstanceObject<TLogger>(&fInstance);
        fLogger->SetTickSource(&TestTicks);
        fInstance.SetLogger(fLogger.Get());
        fInstance.SetOnAir(true);
    }
    ~LoggerTest() override
    {
        // The outputs stop first, while the instance can still reach the logger.
        fLogger->GetLogInterfaces()->SetActive(false);
        fInstance.SetLogger(nullptr);
    }

    // A running output with every scope, every region, reporting also off air.
    TRef<TRecordingLogInterface> AddOutput(TLogJournal& iJournal)
    {
        const TRef<TRecordingLogInterface> output = MakeInstanceObject<TRecordingLogInterface>(&fInstance, &iJournal);
        output->SetScope({lsoOnStart, lsoOnStop, lsoCurrentTitle});
        TSetOfByte regions;
        regions.set();
        output->SetRegions(regions);
        output->SetOptions({});
        fLogger->GetLogInterfaces()->Add(output.Get());
        fLogger->GetLogInterfaces()->SetActive(true);
        return output;
    }

    // Picks the playlist lines in the order they were written, so an error entry does not disturb
    // the comparison.
    QStringList PlaylistLines() const
    {
        QStringList lines;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            if (entry.Category == lcPlaylist)
                lines.append(entry.Message);
        return lines;
    }

    // Waits until the count equals fExpected, then reads it again, so the caller must set
    // fExpected to the value it is about to check. If the count does not get there within 2000 ms,
    // it is returned as it stands and the caller's EXPECT_EQ shows the real number.
    qint32 Count(TPlaylistItemType iType, int iRegion) const
    {
        // The worker updates the counts after the caller returned.
        WaitFor([&] { return fLogger->GetCurrentStats()[iType][iRegion] == fExpected; }, 2000);
        return fLogger->GetCurrentStats()[iType][iRegion];
    }

    TRef<TLogger> fLogger;
    // Keeps its value until the next assignment; mutable only lets a const method's wait sit
    // beside it without fixing the value at construction.
    mutable qint32 fExpected = 0;
};

TEST_F(LoggerTest, NoLoggingItemsAndMutedSinksProduceNothing)
{
    TLogJournal journal;
    AddOutput(journal);
    TPostRecorder recorder(fInstance.Dispatcher());
    fLogger->AddObserver(recorder.Handle());

    const TRef<TFakePlaylistItem> hidden = NewItem(QStringLiteral("Hidden"));
    hidden->SetOptions({pioNoLogging});
    const TRef<TFakePlaylistItem> muted = NewItem(QStringLiteral("Muted"));
    {
        // Neither ticket leaves a trace in the log, yet both are complete objects with an ID and
        // an item, so callers need not treat them specially.
        const TRef<ILoggingTicket> first = fLogger->StartLog(hidden.Get(), 0, false);
        const TRef<ILoggingTicket> second = fLogger->StartLog(muted.Get(), 0, true);
        EXPECT_FALSE(first->GetUniqueID().isEmpty());
        EXPECT_EQ(second->GetItem(), static_cast<IPlaylistItem*>(muted.Get()));
        first->SetCurrentTitle(QStringLiteral("Title"));
    }
    // A visible ticket afterwards shows that the worker has passed the hidden ones.
    { const TRef<ILoggingTicket> visible = fLogger->StartLog(NewItem(QStringLiteral("Visible")).Get(), 0, false); }
    // The two events are the start and stop of the visible ticket; an event of an earlier ticket
    // would show up in the comparisons below.
    ASSERT_TRUE(WaitFor([&] { return journal.Count() == 2; }));
    EXPECT_EQ(PlaylistLines(), (QStringList{"Start: Visible", "Stop: Visible (0 seconds)"}));
    EXPECT_EQ(recorder.MessagesOf(MSG_ITEM_START).size(), 1);
    EXPECT_EQ(recorder.MessagesOf(MSG_ITEM_CURRENTTITLE).size(), 0);
    for (const TInternalLoggingEvent& event : journal.Taken())
        EXPECT_EQ(event.Event.Item->GetTitle(), QStringLiteral("Visible"));
    EXPECT_EQ(fLogger->GetCurrentStats()[pitMusic][0], 0);
}

TEST_F(LoggerTest, CountsRiseAndFallPerTypeAndRegion)
{
    const TRef<TFakePlaylistItem> a = NewItem(QStringLiteral("A"));
    const TRef<TFakePlaylistItem> b = NewItem(QStringLiteral("B"));
    const TRef<TFakePlaylistItem> news = NewItem(QStringLiteral("N"), {}, pitNews);
    // Three tickets fill two separate counters: music in region 0 rises to 2, news in region 7 to
    // 1. News in region 0 must stay untouched.
    TRef<ILoggingTicket> first = fLogger->StartLog(a.Get(), 0, false);
    TRef<ILoggingTicket> second = fLogger->StartLog(b.Get(), 0, false);
    TRef<ILoggingTicket> regional = fLogger->StartLog(news.Get(), 7, false);
    fExpected = 2;
    EXPECT_EQ(Count(pitMusic, 0), 2);
    fExpected = 1;
    EXPECT_EQ(Count(pitNews, 7), 1);
    EXPECT_EQ(fLogger->GetCurrentStats()[pitNews][0], 0);
    first.Reset();
    // fExpected is still 1 from the news check, which is also the music count after one of two
    // tickets is gone.
    EXPECT_EQ(Count(pitMusic, 0), 1);
    second.Reset();
    fExpected = 0;
    EXPECT_EQ(Count(pitMusic, 0), 0);

    // A stop without a start stays at 0.
    TLoggingEvent stop;
    stop.Scope = lsoOnStop;
    stop.Item = TRef<IPlaylistItem>(a.Get());
    fLogger->ForwardEvent(stop);
    // Released after the lone stop event, so once the news count is back at 0 the worker has
    // passed that stop too, and the last check reads a settled value.
    regional.Reset();
    EXPECT_EQ(Count(pitNews, 7), 0);
    EXPECT_EQ(fLogger->GetCurrentStats()[pitMusic][0], 0);
}

TEST_F(LoggerTest, TheStopLineShowsWholeSecondsAndTheEventTheExactTime)
{
    TLogJournal journal;
    AddOutput(journal);
    gTicks = 1000000;
    TRef<ILoggingTicket> ticket = fLogger->StartLog(NewItem(QStringLiteral("Song")).Get(), 0, false);
    const QString id = ticket->GetUniqueID();
    ticket->SetCurrentTitle(QStringLiteral("First"));
    ticket->SetCurrentTitle(QStringLiteral("Second"));
    // 90700 ms after the start: the event carries 90.7 seconds, while the log line cuts this to 90
    // rather than rounding to 91.
    gTicks = 1000000 + 90700;
    ticket.Reset();

    // Start, two titles and stop make four events, but the title changes add no playlist line, so
    // the system log holds two.
    ASSERT_TRUE(WaitFor([&] { return journal.Count() == 4; }));
    EXPECT_EQ(PlaylistLines(), (QStringList{"Start: Song", "Stop: Song (90 seconds)"}));
    const QList<TInternalLoggingEvent> events = journal.Taken();
    EXPECT_EQ(events[0].Event.Scope, lsoOnStart);
    EXPECT_EQ(events[1].Event.CurrentTitle, QStringLiteral("First"));
    EXPECT_EQ(events[2].Event.CurrentTitle, QStringLiteral("Second"));
    EXPECT_EQ(events[3].Event.Scope, lsoOnStop);
    EXPECT_DOUBLE_EQ(events[3].Event.ActualDuration, 90.7);
    // The stop event does not repeat the last title, "Second".
    EXPECT_TRUE(events[3].Event.CurrentTitle.isEmpty());
    for (const TInternalLoggingEvent& event : events) {
        EXPECT_EQ(event.Event.UniqueID, id);
        EXPECT_TRUE(event.Event.OnAir);
    }
}

TEST_F(LoggerTest, AMarkerInTheTitleStaysTextInTheStopLine)
{
    TLogJournal journal;
    AddOutput(journal);
    gTicks = 1000000;
    // "%1" is a place marker of QString::arg. If the title were inserted first and the seconds by
    // a second arg call, the 90 would land inside the title.
    TRef<ILoggingTicket> ticket = fLogger->StartLog(NewItem(QStringLiteral("50%1 Mix")).Get(), 0, false);
    gTicks = 1000000 + 90700;
    ticket.Reset();
    ASSERT_TRUE(WaitFor([&] { return journal.Count() == 2; }));
    EXPECT_EQ(PlaylistLines(), (QStringList{"Start: 50%1 Mix", "Stop: 50%1 Mix (90 seconds)"}));
}

TEST_F(LoggerTest, ObserversHearStartTitleAndStopWithTheirData)
{
    TPostRecorder recorder(fInstance.Dispatcher());
    // No output is added here, so the messages must reach observers without one.
    fLogger->AddObserver(recorder.Handle());
    TRef<ILoggingTicket> ticket = fLogger->StartLogEx(NewItem(QStringLiteral("Song")).Get(), 3, false, false);
    ticket->SetCurrentTitle(QStringLiteral("Now"));
    ticket.Reset();
    ASSERT_TRUE(WaitFor([&] { return recorder.MessagesOf(MSG_LOG_EVENT).size() == 3; }));
    const QList<TMessageRec> starts = recorder.MessagesOf(MSG_ITEM_START);
    ASSERT_EQ(starts.size(), 1);
    // In the start message, value 1 is the region given to StartLogEx; in the title message below,
    // value 2 is the title text.
    EXPECT_EQ(starts[0].Data.value(1).toInt(), 3);
    EXPECT_FALSE(starts[0].Data.value(2).toBool());
    EXPECT_EQ(recorder.MessagesOf(MSG_ITEM_CURRENTTITLE).value(0).Data.value(2).toString(), QStringLiteral("Now"));
    EXPECT_EQ(recorder.MessagesOf(MSG_ITEM_STOP).size(), 1);
    // The counts travel with each event as they stand after it.
    const auto record =
        Query<IDataWrapper<TLoggingEventAndStats>>(recorder.MessagesOf(MSG_LOG_EVENT)[0].ExtData.Get())->GetData();
    // Index 0 is the start event. Its count is still 1 although the ticket was released long
    // before this line, which shows that the record is a snapshot and not the current state.
    EXPECT_EQ(record.Stats[pitMusic][3], 1);
}

TEST_F(LoggerTest, ARaisingOutputGivesOneLocalErrorPerEventAndTheOthersGoOn)
{
    TLogJournal broken;
    // Set before the output is added, because Log reads the flag without taking the journal's
    // lock.
    broken.FailLog = true;
    TLogJournal working;
    AddOutput(broken);
    AddOutput(working);
    { const TRef<ILoggingTicket> ticket = fLogger->StartLog(NewItem(QStringLiteral("Song")).Get(), 0, false); }
    ASSERT_TRUE(WaitFor([&] { return working.Count() == 2; }));
    QList<TFakeLogEntry> errors;
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        if (entry.Category == lcError)
            errors.append(entry);
    // One start and one stop meet one failing output, which makes two errors.
    ASSERT_EQ(errors.size(), 2);
    // The text in brackets is the class description registered for TRecordingLogInterface; the end
    // is the message of the exception thrown in its Log.
    const QString expected = QStringLiteral("Logging error (Recording output): output is broken");
    for (const TFakeLogEntry& error : errors)
        EXPECT_EQ(error.Message, expected);
    EXPECT_EQ(fInstance.SystemLog().LocalOnlyMessages(), (QStringList{expected, expected}));
}

TEST_F(LoggerTest, TheTicketListHoldsTicketsUntilRemoved)
{
    const TRef<ILoggingTicketList> list = MakeInstanceObject<TLoggingTicketList>(&fInstance);
    TLogJournal journal;
    AddOutput(journal);
    {
        const TRef<ILoggingTicket> ticket = fLogger->StartLog(NewItem(QStringLiteral("Held")).Get(), 0, false);
        list->Add(ticket.Get());
        // Adding the same ticket again leaves the count at 1, so a single removal is enough to let
        // it go.
        list->Add(ticket.Get());
        EXPECT_EQ(list->GetCount(), 1);
        list->RemoveByUniqueID(QStringLiteral("unknown"));
    }
    // The local reference is gone, but the list still holds the ticket, so the journal has the
    // start and no stop.
    ASSERT_TRUE(WaitFor([&] { return journal.Count() == 1; }));
    EXPECT_EQ(journal.Count(), 1);
    // The ID comes from the journaled start event, as the ticket variable no longer exists.
    // Removal drops the list's reference, and that release produces the stop.
    list->RemoveByUniqueID(journal.Taken()[0].Event.UniqueID);
    EXPECT_TRUE(WaitFor([&] { return journal.Count() == 2; }));
    EXPECT_EQ(journal.Taken()[1].Event.Scope, lsoOnStop);
}

} // namespace
