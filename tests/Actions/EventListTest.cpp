/*
 * Runs event lists against the fixture's clock: moving that clock makes events due, and the list's
 * own polling then announces them as messages that a recorder collects. Announcements arrive
 * asynchronously, so a test that expects one waits for it up to a deadline, while a test that
 * expects none sleeps for a few polls and then looks. Other tests load event files from a
 * temporary folder, save them back and read the log for bad patterns. The clock stands at
 * 2026-05-06 11:00:00 when a test begins, and the expected times are worked out from there.
 */
#include "Actions/EventList.h"

#include "Actions/ActionTestSupport.h"
#include "Actions/EventListItem.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/FileTools.h"

#include <QTemporaryDir>

#include <chrono>
#include <optional>
#include <thread>

namespace {

// Milliseconds default to zero, so the result compares equal to the whole-second times a schedule
// yields.
TDateTime At(int iYear, int iMonth, int iDay, int iHour, int iMinute, int iSecond, int iMillisecond = 0)
{
    return TDateTime::Encode({iYear, iMonth, iDay, iHour, iMinute, iSecond, iMillisecond});
}

// The recorder is tied to the instance's dispatcher, so it is made after the base set-up and
// dropped before the base tear-down.
class EventListTest : public ActionTestBase
{
protected:
    void SetUp() override
    {
        ActionTestBase::SetUp();
        // The clock is set before a test creates its list or events, because next execution times
        // are computed from this moment.
        fInstance.SetNow(At(2026, 5, 6, 11, 0, 0));
        // A fatal failure here skips the test body but not TearDown, which copes: resetting an
        // empty optional does nothing.
        ASSERT_TRUE(fFolder.isValid());
        fRecorder.emplace(fInstance.Dispatcher());
    }
    void TearDown() override
    {
        fRecorder.reset();
        ActionTestBase::TearDown();
    }

    // The recorder observes the list before it holds an event, so no announcement can be missed.
    // Lists made in one test share the recorder.
    TRef<TEventList> NewList()
    {
        TRef<TEventList> list = MakeInstanceObject<TEventList>(&fInstance);
        list->AddObserver(fRecorder->Handle());
        return list;
    }
    // Takes the time fields as pattern texts, not numbers: "11", "5" and the default second "0"
    // give an event that is due daily at 11:05:00. Fields not passed keep the defaults of a new
    // event.
    TRef<IEventListItem> NewEvent(const QString& iDescription, const QString& iHour, const QString& iMinute,
                                  const QString& iSecond = QStringLiteral("0"))
    {
        const TRef<IEventListItem> event = fFactory->CreateEventListItem();
        // The scope spans all four setters and closes as the function returns, after the last of
        // them.
        const TUpdateScope<IEventListItem> update(*event);
        event->SetDescription(iDescription);
        event->SetHour(iHour);
        event->SetMinute(iMinute);
        event->SetSecond(iSecond);
        return event;
    }
    // The object IDs announced so far.
    QList<qint64> Announced() const
    {
        QList<qint64> result;
        for (const TMessageRec& message : fRecorder->MessagesOf(MSG_EVENTLIST_EVENT)) {
            // Slot 0 of the message holds the object ID and slot 1 a flag that must be false here.
            // The check is non-fatal because gtest's ASSERT macros only work in functions
            // returning void. It runs again for the whole record on each call, so one wrong flag
            // may be reported many times while a test waits.
            EXPECT_FALSE(message.Data.value(1).toBool());
            result.append(message.Data.value(0).toLongLong());
        }
        return result;
    }
    // Returns true as soon as at least iCount announcements are there, so a surplus passes too.
    // Tests compare the exact list or size afterwards.
    bool WaitForAnnouncements(qsizetype iCount, std::chrono::milliseconds iTimeout = std::chrono::seconds(10)) const
    {
        // The deadline runs on the real steady clock, since the instance's clock stands still
        // unless a test moves it.
        const auto deadline = std::chrono::steady_clock::now() + iTimeout;
        while (Announced().size() < iCount) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Until the list's choice shows iExpected (the list hears its events' changes on its queue).
    static bool WaitForNext(const TEventList& iList, TDateTime iExpected)
    {
        // Only an exact match ends the wait, so a wrong final value costs the full ten seconds
        // before the caller sees false.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (iList.GetNextExecution() != iExpected) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Writes the content into the temporary folder and returns the full path for LoadFromFile. A
    // name may be used again, as the loop over many.kve does.
    QString File(const QString& iName, const QByteArray& iContent)
    {
        const QString path = fFolder.filePath(iName);
        WriteFileBytes(path, iContent);
        return path;
    }
    // Returns the whole log of the instance, in order. A test that wants only its own lines must
    // note the size beforehand and cut the front off.
    QStringList LogTexts() const
    {
        QStringList result;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            result.append(entry.Message);
        return result;
    }

    // QTemporaryDir deletes the folder with its content when the fixture is destroyed.
    QTemporaryDir fFolder;
    // Optional because the recorder needs the dispatcher and a lifetime that lies between SetUp
    // and TearDown.
    std::optional<TPostRecorder> fRecorder;
};

TEST_F(EventListTest, AnEventFromAFileFiresOnTheInjectedClockAndMovesOn)
{
    const QString path = File(QStringLiteral("events.kve"), R"(<?xml version="1.0"?>
<EventList>
  <Event><Hour>12</Hour><Minute>30</Minute><Description>Noon news</Description><Playlist>1</Playlist></Event>
</EventList>)");
    // The file gives no second, so the event is due at 12:30:00 sharp, 90 minutes after the
    // starting clock.
    const TRef<TEventList> list = NewList();
    list->LoadFromFile(path);
    ASSERT_EQ(list->GetCount(), 1);
    const TRef<IEventListItem> event = list->GetItem(0);
    EXPECT_EQ(event->GetDescription(), QStringLiteral("Noon news"));
    EXPECT_EQ(event->GetPlaylist(), 1);
    EXPECT_EQ(list->GetNextExecution(), At(2026, 5, 6, 12, 30, 0));
    // Compares addresses: the list must hand out the very object it holds, not an equal copy.
    EXPECT_EQ(list->GetNextItem().Get(), event.Get());

    // Not yet due: nothing for a few polls.
    fInstance.SetNow(At(2026, 5, 6, 12, 29, 59, 900));
    // Covers at least two polls of 100 ms while the clock stands 100 ms short of the due time.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_TRUE(Announced().isEmpty());

    // The 20 ms past the full second matter: they show that the last execution records the clock's
    // reading when the event fired and not the planned 12:30:00.
    const TDateTime due = At(2026, 5, 6, 12, 30, 0, 20);
    fInstance.SetNow(due);
    // Taken after the clock was moved, so the span below measures only how long the list took to
    // notice.
    const auto set = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForAnnouncements(1));
    // One poll of 100 ms, with room for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - set, std::chrono::milliseconds(1000));
    EXPECT_EQ(Announced(), QList<qint64>{event->GetObjectID()});
    EXPECT_EQ(event->GetLastExecution(), due);
    // Counted on from 12:30:00.020, today's occurrence has passed, which leaves the same time
    // tomorrow.
    EXPECT_EQ(event->GetNextExecution(), At(2026, 5, 7, 12, 30, 0));
    // The event itself already shows the new time, but the list learns of it through its queue, so
    // its choice may lag and has to be waited for.
    EXPECT_TRUE(WaitForNext(*list, At(2026, 5, 7, 12, 30, 0)));
    // The clock still stands at the due moment. If the event had not moved on, these further polls
    // would announce it again.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(Announced().size(), 1);
}

TEST_F(EventListTest, EventsDueAtOneSecondFireInListOrderOncePerPoll)
{
    const TRef<TEventList> list = NewList();
    const TRef<IEventListItem> first = NewEvent(QStringLiteral("first"), QStringLiteral("11"), QStringLiteral("5"));
    const TRef<IEventListItem> second = NewEvent(QStringLiteral("second"), QStringLiteral("11"), QStringLiteral("5"));
    const TRef<IEventListItem> later = NewEvent(QStringLiteral("later"), QStringLiteral("11"), QStringLiteral("6"));
    // The latest event is added first, so list order and time order differ and the test can tell
    // which one decides.
    list->Add(later.Get());
    list->Add(first.Get());
    list->Add(second.Get());
    // 11:05 comes before 11:06, and of the two events due at 11:05 the one added earlier is
    // chosen.
    EXPECT_EQ(list->GetNextItem().Get(), first.Get());

    // The clock jumps past several occurrences: each event fires once.
    fInstance.SetNow(At(2026, 5, 6, 11, 30, 0));
    ASSERT_TRUE(WaitForAnnouncements(3));
    // Time decides first and list order breaks the tie: both 11:05 events precede the 11:06 one,
    // though that one was added before them.
    EXPECT_EQ(Announced(),
              (QList<qint64>{first->GetObjectID(), second->GetObjectID(), later->GetObjectID()}));
    // About three more polls. The next times now lie on the following day, so the count has to
    // stay at three.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Announced().size(), 3);
}

TEST_F(EventListTest, NothingFiresForDisabledExpiredOrEmptyEventsNorWhileTheListIsOffItFires)
{
    const TRef<TEventList> list = NewList();
    EXPECT_FALSE(list->GetNextItem());
    // A value of -1 stands for "no next execution", both for a list and for a single event.
    EXPECT_EQ(list->GetNextExecution().Value(), -1);

    const TRef<IEventListItem> disabled = NewEvent(QStringLiteral("disabled"), QStringLiteral("11"), QStringLiteral("1"));
    disabled->SetEnabled(false);
    const TRef<IEventListItem> expired = NewEvent(QStringLiteral("expired"), QStringLiteral("11"), QStringLiteral("1"));
    // An expiration equal to the present moment already rules the event out, although its 11:01
    // would still lie ahead.
    expired->SetExpiration(At(2026, 5, 6, 11, 0, 0));
    // Its next time lies after the expiry: it never fires either.
    const TRef<IEventListItem> expiring = NewEvent(QStringLiteral("expiring"), QStringLiteral("11"), QStringLiteral("2"));
    // Not yet expired at 11:00, but the next occurrence at 11:02:00 falls 30 seconds after the
    // limit.
    expiring->SetExpiration(At(2026, 5, 6, 11, 1, 30));
    for (const TRef<IEventListItem>& event : {disabled, expired, expiring}) {
        EXPECT_EQ(event->GetNextExecution().Value(), -1) << event->GetDescription().toStdString();
        list->Add(event.Get());
    }
    EXPECT_FALSE(list->GetNextItem());

    const TRef<IEventListItem> open = NewEvent(QStringLiteral("open"), QStringLiteral("11"), QStringLiteral("3"));
    // The limit is inclusive for the occurrence itself: due at 11:03:00 and expiring at 11:03:00,
    // the event may still run.
    open->SetExpiration(At(2026, 5, 6, 11, 3, 0));
    EXPECT_EQ(open->GetNextExecution(), At(2026, 5, 6, 11, 3, 0));
    list->Add(open.Get());
    // Switching the list off does not silence it: the open event falls due at 11:03:00 and its
    // announcement must still arrive.
    list->SetEnabled(false);
    fInstance.SetNow(At(2026, 5, 6, 11, 3, 0));
    ASSERT_TRUE(WaitForAnnouncements(1));
    EXPECT_EQ(Announced(), QList<qint64>{open->GetObjectID()});
    // After firing, the next occurrence would be tomorrow at 11:03, past the expiration, so none
    // is left.
    EXPECT_EQ(open->GetNextExecution().Value(), -1);
}

TEST_F(EventListTest, ATimeCorrectionRecomputesBeforeTheNextPoll)
{
    const TRef<TEventList> list = NewList();
    const TRef<IEventListItem> event = NewEvent(QStringLiteral("half past"), QStringLiteral("11"), QStringLiteral("30"));
    list->Add(event.Get());
    // Gives the list a few polls under the old correction, so that the change below is one it can
    // notice.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));

    // The correction moves the clock an hour on; no message reaches the list
    // (the fake instance announces nothing), yet the skipped 11:30 must not fire.
    fInstance.SetTimeCorrection(1.0 / 24);
    // The correction has to be set before the clock moves. The other way round, a poll in between
    // could see 12:00 with the old correction and fire the 11:30 event as merely late.
    fInstance.SetNow(At(2026, 5, 6, 12, 0, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(Announced().isEmpty());
    // Recomputed from 12:00, today's 11:30 is past and tomorrow's is next. The event has moved on
    // without being announced.
    EXPECT_EQ(event->GetNextExecution(), At(2026, 5, 7, 11, 30, 0));
    EXPECT_EQ(list->GetNextExecution(), At(2026, 5, 7, 11, 30, 0));
}

// The last EventList element of a file wins, and a load that finds none or fails leaves the
// present content as it was.
TEST_F(EventListTest, FilePrecedenceOfEventListElements)
{
    const TRef<TEventList> list = NewList();
    list->LoadFromFile(File(QStringLiteral("two.xml"), R"(<Root>
  <EventList><Event><Description>a</Description></Event></EventList>
  <Other/>
  <EventList><Event><Description>b</Description></Event><Anything><Description>c</Description></Anything></EventList>
</Root>)"));
    // Only "b" and "c" from the second element count; "a" from the first one is gone, not merged.
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetItem(0)->GetDescription(), QStringLiteral("b"));
    // A child of any name is an event.
    EXPECT_EQ(list->GetItem(1)->GetDescription(), QStringLiteral("c"));

    // A well-formed file without an EventList is no error, and it does not empty the list either.
    list->LoadFromFile(File(QStringLiteral("none.xml"), "<Root><Other/></Root>"));
    EXPECT_EQ(list->GetCount(), 2);
    // Malformed XML throws before the list is touched, so the two events of the earlier load
    // remain.
    EXPECT_THROW(list->LoadFromFile(File(QStringLiteral("bad.xml"), "<EventList><Event>")), Exception);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_THROW(list->LoadFromFile(fFolder.filePath(QStringLiteral("missing.kve"))), Exception);
    EXPECT_EQ(list->GetCount(), 2);
}

TEST_F(EventListTest, ABadEventIsReportedAndTheRestLoads)
{
    const TRef<TEventList> list = NewList();
    list->LoadFromFile(File(QStringLiteral("events.kve"), R"(<EventList>
  <Event><Hour>300</Hour><Description>broken</Description></Event>
  <Event><Weekday>1-5, x, 7</Weekday><Description>odd</Description></Event>
  <Event><Hour>12</Hour><Description>fine</Description></Event>
</EventList>)"));
    // Events with bad patterns stay in the list, so they keep their place and can be corrected.
    ASSERT_EQ(list->GetCount(), 3);
    // 300 is the only part of the hour pattern. With it rejected no hour is left, and the event
    // can never fall due.
    EXPECT_EQ(list->GetItem(0)->GetNextExecution().Value(), -1);
    EXPECT_FALSE(list->GetItem(1)->GetPatternErrors().isEmpty());
    EXPECT_TRUE(list->GetItem(2)->GetPatternErrors().isEmpty());
    // The odd event keeps only weekday 7, so from Wednesday 6 May it is due on Sunday at midnight.
    // The fine one is due today at 12:00 and comes first.
    EXPECT_EQ(list->GetNextItem().Get(), list->GetItem(2).Get());
    const QStringList log = LogTexts();
    EXPECT_TRUE(log.contains(QStringLiteral("Event \"broken\": Hour \"300\": 300 is above 255"))) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Event \"odd\": Weekday \"1-5, x, 7\": \"x\" is no number or range")))
        << log.join('\n').toStdString();

    // Editing refuses a bad pattern and keeps the old one.
    const TRef<IEventListItem> fine = list->GetItem(2);
    // 25 stays below the 255 limit but is no hour. A file with bad patterns loads and logs them,
    // whereas the setter throws.
    EXPECT_THROW(fine->SetHour(QStringLiteral("25")), EInvalidEventPattern);
    EXPECT_EQ(fine->GetHour(), QStringLiteral("12"));
}

// A file of many broken events: the first ten are named, one line counts
// the rest, and events past the cap are left out with one line.
TEST_F(EventListTest, ManyBadEventsLogTenLinesAndOneSummaryAndTheCapHolds)
{
    // Each case builds a file of Bad broken events followed by Good sound ones. ExpectedSummaries
    // lists the lines wanted besides the single reports.
    struct TCase
    {
        const char* Name;
        int Bad;
        int Good;
        int ExpectedCount;
        QStringList ExpectedSummaries;
    };
    // With 25 bad events, ten are named and the summary speaks of 25 - 10 = 15 more. With
    // cMaxEvents + 3 good ones, the list stops at cMaxEvents and the summary counts the 3 left
    // out.
    const TCase cases[] = {
        {"a few bad ones", 3, 1, 4, {}},
        {"more than ten bad ones", 25, 0, 25,
         {QStringLiteral("Event list: 15 more events with errors were not logged one by one")}},
        {"past the cap", 0, cMaxEvents + 3, cMaxEvents,
         {QStringLiteral("Event list: 3 events beyond the first %1 were left out").arg(cMaxEvents)}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray xml = "<EventList>";
        for (int index = 0; index < c.Bad; ++index)
            xml += "<Event><Hour>300</Hour><Description>bad</Description></Event>";
        for (int index = 0; index < c.Good; ++index)
            xml += "<Event><Hour>12</Hour><Description>good</Description></Event>";
        xml += "</EventList>";
        // The cases share one instance and therefore one log, so the size before the load marks
        // where this case's lines begin.
        const qsizetype logged = fInstance.SystemLog().Entries().size();
        const TRef<TEventList> list = NewList();
        list->LoadFromFile(File(QStringLiteral("many.kve"), xml));
        EXPECT_EQ(list->GetCount(), c.ExpectedCount);
        const QStringList log = LogTexts().mid(logged);
        EXPECT_EQ(log.count(QStringLiteral("Event \"bad\": Hour \"300\": 300 is above 255")), std::min(c.Bad, 10));
        // Checking the total as well rules out stray lines: 25 bad events must give 10 + 1 = 11
        // entries.
        EXPECT_EQ(log.size(), std::min(c.Bad, 10) + c.ExpectedSummaries.size()) << log.join(u'\n').toStdString();
        for (const QString& summary : c.ExpectedSummaries)
            EXPECT_TRUE(log.contains(summary)) << log.join(u'\n').toStdString();
    }
}

TEST_F(EventListTest, StoredFormRoundTrips)
{
    const TRef<TEventList> list = NewList();
    // Left entirely at its defaults, to show that such an event is stored as a bare element.
    const TRef<IEventListItem> plain = fFactory->CreateEventListItem();
    // The description contains <, > and &, which have to be escaped in the file and come back
    // unchanged.
    const TRef<IEventListItem> full = NewEvent(QStringLiteral("Top <of> the hour & more"), QStringLiteral("0-23"),
                                               QStringLiteral("0"));
    {
        // The block ends the update scope before the event joins the list and is saved.
        const TUpdateScope<IEventListItem> update(*full);
        full->SetEnabled(false);
        full->SetYear(2027);
        full->SetWeekday(QStringLiteral("1-5"));
        full->SetExpiration(At(2027, 12, 31, 23, 59, 59));
        // The half second is there to be lost: the stored form ends at whole seconds, as the text
        // check below expects 10:00:00.
        full->SetLastExecution(At(2026, 5, 6, 10, 0, 0, 500));
        full->SetRunInAssist(true);
        full->SetRunOffAir(false);
        full->SetPlaylist(-1);
        full->SetNoLogging(true);
        full->GetActions()->Add(NewAction(QStringLiteral("news")).Get());
    }
    list->Add(plain.Get());
    list->Add(full.Get());
    const QString path = fFolder.filePath(QStringLiteral("saved.kve"));
    list->SaveToFile(path);
    const QString text = QString::fromUtf8(ReadFileBytes(path));
    EXPECT_TRUE(text.contains(QStringLiteral("<Event/>"))) << text.toStdString();
    // Flags are stored in different styles: Enabled is an on/off attribute, NoLogging an on/off
    // element, and RunOffAir is written as true/false.
    EXPECT_TRUE(text.contains(QStringLiteral("<Event Enabled=\"off\">"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<LastExecution>2026-05-06T10:00:00</LastExecution>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<NoLogging>on</NoLogging>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<RunOffAir>false</RunOffAir>"))) << text.toStdString();
    // RunOnAir was never changed, and a value at its default is not written.
    EXPECT_FALSE(text.contains(QStringLiteral("RunOnAir"))) << text.toStdString();

    const TRef<TEventList> loaded = NewList();
    loaded->LoadFromFile(path);
    ASSERT_EQ(loaded->GetCount(), 2);
    // The order survives the file, so index 1 is the full event and index 0 the plain one.
    const TRef<IEventListItem> back = loaded->GetItem(1);
    EXPECT_FALSE(back->GetEnabled());
    EXPECT_EQ(back->GetDescription(), full->GetDescription());
    EXPECT_EQ(back->GetYear(), 2027);
    EXPECT_EQ(back->GetWeekday(), QStringLiteral("1-5"));
    EXPECT_EQ(back->GetExpiration(), At(2027, 12, 31, 23, 59, 59));
    EXPECT_TRUE(back->GetRunInAssist());
    EXPECT_FALSE(back->GetRunOffAir());
    EXPECT_EQ(back->GetPlaylist(), -1);
    EXPECT_TRUE(back->GetNoLogging());
    EXPECT_EQ(back->GetActions()->GetCount(), 1);
    // The bare element must read back as enabled. With the clock at 11:00, today's midnight has
    // passed, so its next time is the one of 7 May.
    EXPECT_TRUE(loaded->GetItem(0)->GetEnabled());
    // An empty event fires daily at midnight.
    EXPECT_EQ(loaded->GetItem(0)->GetNextExecution(), At(2026, 5, 7, 0, 0, 0));
}

// Reading is more lenient than writing: on/off, true/false and 1/0 are understood for these flags,
// whatever the letter case.
TEST_F(EventListTest, OnOffValuesReadInAnyCase)
{
    const TRef<TEventList> list = NewList();
    list->LoadFromFile(File(QStringLiteral("case.kve"), R"(<EventList>
  <Event Enabled="OFF"><NoLogging>1</NoLogging><RunOnAir>FALSE</RunOnAir></Event>
  <Event Enabled="maybe"><RunOnAir>0</RunOnAir></Event>
</EventList>)"));
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_FALSE(list->GetItem(0)->GetEnabled());
    EXPECT_TRUE(list->GetItem(0)->GetNoLogging());
    EXPECT_FALSE(list->GetItem(0)->GetRunOnAir());
    // "maybe" is none of the known words, so the event keeps its default and stays enabled.
    EXPECT_TRUE(list->GetItem(1)->GetEnabled());
    EXPECT_FALSE(list->GetItem(1)->GetRunOnAir());
}

} // namespace
