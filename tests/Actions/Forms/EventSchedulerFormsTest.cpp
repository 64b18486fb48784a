// The event editor's reading of patterns as simple choices and what OK
// stores, and the scheduler window's list, editing, import and export.

#include "Actions/Forms/EditEventForm.h"
#include "Actions/Forms/EditEventListForm.h"
#include "Actions/Forms/EventListView.h"
#include "Actions/Forms/ActionListEditForms.h"

#include "Actions/ActionTestSupport.h"
#include "Foundation/FileTools.h"
#include "Foundation/UpdateScope.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimeEdit>

namespace {

// The last part stays 0, so times built here can be compared exactly with those an editor stores
// from its date and time edits.
TDateTime At(int iYear, int iMonth, int iDay, int iHour, int iMinute, int iSecond)
{
    return TDateTime::Encode({iYear, iMonth, iDay, iHour, iMinute, iSecond, 0});
}

class EventSchedulerFormsTest : public ActionTestBase
{
protected:
    void SetUp() override
    {
        ActionTestBase::SetUp();
        // A fixed clock keeps the results independent of the day the tests run. The 2025 dates
        // used below lie before it, and the expiration in 2030 after it.
        fInstance.SetNow(At(2026, 5, 6, 11, 0, 0));
    }

    // The defaults describe an event on every day at every full hour, and Year 0 means no
    // particular year. Rows and calls fill the fields by position and may stop early: {2025, "24",
    // "12"} sets year, day and month and keeps the rest. The order of the fields therefore
    // matters.
    struct TPatterns
    {
        int Year = 0;
        QString Day = QStringLiteral("1-31");
        QString Month = QStringLiteral("1-12");
        QString Weekday = QStringLiteral("1-7");
        QString Hour = QStringLiteral("0-23");
        QString Minute = QStringLiteral("0");
        QString Second = QStringLiteral("0");
    };
    TRef<IEventListItem> NewEvent(const TPatterns& iPatterns, const QString& iDescription = QStringLiteral("News"))
    {
        const TRef<IEventListItem> event = fFactory->CreateEventListItem();
        // Lives until the function returns, so the setters below run within one update and the
        // caller gets an event whose update has ended.
        const TUpdateScope<IEventListItem> update(*event);
        event->SetYear(iPatterns.Year);
        event->SetDay(iPatterns.Day);
        event->SetMonth(iPatterns.Month);
        event->SetWeekday(iPatterns.Weekday);
        event->SetHour(iPatterns.Hour);
        event->SetMinute(iPatterns.Minute);
        event->SetSecond(iPatterns.Second);
        event->SetDescription(iDescription);
        return event;
    }
    // Flattens an event into strings so that one comparison shows whether an editor changed it.
    // The actions are not part of it; they have a test of their own.
    static QStringList PatternsOf(const IEventListItem& iEvent)
    {
        return {QString::number(iEvent.GetYear()), iEvent.GetDay(),    iEvent.GetMonth(),      iEvent.GetWeekday(),
                iEvent.GetHour(),                  iEvent.GetMinute(), iEvent.GetSecond(),     iEvent.GetDescription(),
                QString::number(iEvent.GetExpiration().Value())};
    }
};

TEST_F(EventSchedulerFormsTest, PatternsOpenAsTheSimplestChoiceThatHoldsThem)
{
    // One value per radio button of the date group and of the time group; a row names the button
    // that must be checked in each.
    enum TDate { each, weekdays, once, custom };
    enum TTime { eachHour, onceAt, customTime };
    struct TRow
    {
        const char* Name;
        TPatterns Patterns;
        TDate Date;
        TTime Time;
        QList<int> CheckedWeekdays;
        QDate OnceDate;
        QString EachMinute;
    };
    // The date is "each" when day, month and weekday cover their full ranges, "weekdays" when only
    // the weekday is narrowed, and "once" when year, day and month are single values. Without a
    // year, 24 December comes back every year, so that row is custom. Likewise hour 18 with minute
    // 0 is a single time, but "0, 30" names two minutes and needs the custom choice. Minute 30
    // with hours 0-23 still counts as each hour.
    const TRow rows[] = {
        {"every day, every hour", {}, each, eachHour, {}, {}, QStringLiteral("0")},
        {"Mon, Wed, Fri",
         {0, QStringLiteral("1-31"), QStringLiteral("1-12"), QStringLiteral("1, 3, 5")},
         weekdays, eachHour, {1, 3, 5}, {}, QStringLiteral("0")},
        {"once on Christmas Eve 2025",
         {2025, QStringLiteral("24"), QStringLiteral("12"), QStringLiteral("1-7"), QStringLiteral("18"),
          QStringLiteral("0"), QStringLiteral("0")},
         once, onceAt, {}, QDate(2025, 12, 24), QStringLiteral("0")},
        {"the same without a year",
         {0, QStringLiteral("24"), QStringLiteral("12"), QStringLiteral("1-7"), QStringLiteral("18"),
          QStringLiteral("0, 30"), QStringLiteral("0")},
         custom, customTime, {}, {}, QStringLiteral("0, 30")},
        {"half past every hour",
         {0, QStringLiteral("1-31"), QStringLiteral("1-12"), QStringLiteral("1-7"), QStringLiteral("0-23"),
          QStringLiteral("30"), QStringLiteral("0")},
         each, eachHour, {}, {}, QStringLiteral("30")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<IEventListItem> event = NewEvent(row.Patterns);
        // A new editor for each row, so no radio button or check box carries over from the row
        // before.
        TEditEventForm editor(nullptr, &fInstance);
        editor.SetItem(event.Get());
        EXPECT_EQ(editor.EachDay()->isChecked(), row.Date == each);
        EXPECT_EQ(editor.Weekdays()->isChecked(), row.Date == weekdays);
        EXPECT_EQ(editor.SingleDate()->isChecked(), row.Date == once);
        EXPECT_EQ(editor.CustomDate()->isChecked(), row.Date == custom);
        for (int day = 1; day <= 7; ++day)
            EXPECT_EQ(editor.WeekdayBox(day)->isChecked(), row.CheckedWeekdays.contains(day)) << day;
        // The weekday boxes can be used only while the weekday choice is active; the first box is
        // checked for the group.
        EXPECT_EQ(editor.WeekdayBox(1)->isEnabled(), row.Date == weekdays);
        // The other rows leave OnceDate null, so there is no date to compare.
        if (row.Date == once)
            EXPECT_EQ(editor.DatePicker()->date(), row.OnceDate);
        EXPECT_EQ(editor.EachHour()->isChecked(), row.Time == eachHour);
        EXPECT_EQ(editor.SingleTime()->isChecked(), row.Time == onceAt);
        EXPECT_EQ(editor.CustomTime()->isChecked(), row.Time == customTime);
        // Filled from the minute pattern whichever time choice is active: the custom row shows "0,
        // 30" here as well.
        EXPECT_EQ(editor.EachMinuteEdit()->text(), row.EachMinute);
        // Whatever the choice, the edits hold what OK would store.
        EXPECT_EQ(editor.DayEdit()->text(), row.Patterns.Day);
        EXPECT_EQ(editor.MonthEdit()->text(), row.Patterns.Month);
        EXPECT_EQ(editor.WeekdayEdit()->text(), row.Patterns.Weekday);
        EXPECT_EQ(editor.HourEdit()->text(), row.Patterns.Hour);
        EXPECT_EQ(editor.MinuteEdit()->text(), row.Patterns.Minute);
    }
}

TEST_F(EventSchedulerFormsTest, OKStoresTheChoicesAndCancelLeavesTheEventAsItWas)
{
    // The three blocks share this event, and each starts from what the one before stored. The last
    // block therefore opens an event whose weekday pattern is empty.
    const TRef<IEventListItem> event = NewEvent({});
    {
        TEditEventForm editor(nullptr, &fInstance);
        editor.SetItem(event.Get());
        const QStringList before = PatternsOf(*event);
        editor.Weekdays()->setChecked(true);
        editor.DescriptionEdit()->setText(QStringLiteral("Changed"));
        editor.reject();
        EXPECT_EQ(PatternsOf(*event), before);
    }
    {
        // "each" with no weekday checked stores an empty weekday pattern.
        TEditEventForm editor(nullptr, &fInstance);
        editor.SetItem(event.Get());
        editor.Weekdays()->setChecked(true);
        // Clears the boxes one by one, so the outcome does not depend on which of them were
        // checked when the choice was made.
        for (int day = 1; day <= 7; ++day)
            editor.WeekdayBox(day)->setChecked(false);
        editor.accept();
        EXPECT_EQ(event->GetWeekday(), QString());
        // Only the weekday is narrowed by this choice; the day pattern keeps its full range.
        EXPECT_EQ(event->GetDay(), QStringLiteral("1-31"));
    }
    {
        // A single date and time; the expiration keeps its own time of day.
        TEditEventForm editor(nullptr, &fInstance);
        editor.SetItem(event.Get());
        editor.SingleDate()->setChecked(true);
        editor.DatePicker()->setDate(QDate(2027, 3, 4));
        editor.SingleTime()->setChecked(true);
        editor.TimePicker()->setTime(QTime(10, 0, 0));
        editor.Expires()->setChecked(true);
        editor.ExpireDate()->setDate(QDate(2030, 1, 2));
        editor.ExpireTime()->setTime(QTime(23, 45, 0));
        // Turns the pickers back into patterns: 4 March 2027 becomes year 2027, month "3" and day
        // "4", without leading zeros, and 10:00 becomes hour "10" and minute "0".
        editor.accept();
        EXPECT_EQ(editor.result(), QDialog::Accepted);
        EXPECT_EQ(event->GetYear(), 2027);
        EXPECT_EQ(event->GetDay(), QStringLiteral("4"));
        EXPECT_EQ(event->GetMonth(), QStringLiteral("3"));
        // The block before left this pattern empty. A single date has to write the full range
        // again, otherwise the weekday would still restrict the event.
        EXPECT_EQ(event->GetWeekday(), QStringLiteral("1-7"));
        EXPECT_EQ(event->GetHour(), QStringLiteral("10"));
        EXPECT_EQ(event->GetMinute(), QStringLiteral("0"));
        EXPECT_EQ(event->GetExpiration(), At(2030, 1, 2, 23, 45, 0));
    }
}

TEST_F(EventSchedulerFormsTest, TheEditorChangesTheActionsOnlyOnOK)
{
    const TRef<IEventListItem> event = NewEvent({});
    event->GetActions()->Add(NewAction(QStringLiteral("A")).Get());
    TEditEventForm cancelled(nullptr, &fInstance);
    cancelled.SetItem(event.Get());
    // Goes into the editor's own list; the event's list is not touched before accept.
    cancelled.ActionForm()->ActionList()->Add(NewAction(QStringLiteral("B")).Get());
    cancelled.reject();
    EXPECT_EQ(event->GetActions()->GetCount(), 1);
    // Opened after the rejected editor, this one must start from "A" alone. Two actions at the end
    // are "A" and one "B"; a leak from the first editor would give three.
    TEditEventForm accepted(nullptr, &fInstance);
    accepted.SetItem(event.Get());
    accepted.ActionForm()->ActionList()->Add(NewAction(QStringLiteral("B")).Get());
    accepted.accept();
    EXPECT_EQ(event->GetActions()->GetCount(), 2);
}

// Adds an event list and the scheduler window on top of it. The window's questions and error
// messages are caught by callbacks and collected, so no message box can stop a test.
class EventListWindowTest : public EventSchedulerFormsTest
{
protected:
    void SetUp() override
    {
        EventSchedulerFormsTest::SetUp();
        fList = fFactory->CreateEventList();
        fWindow = std::make_unique<TEditEventListForm>(nullptr, fList.Get(), nullptr, &fInstance);
        fWindow->ShowError = [this](const QString& iMessage) { fErrors.append(iMessage); };
        // Reads fAnswer when the question is asked, so a test can change the reply between two
        // calls.
        fWindow->Confirm = [this](const QString& iText, bool) {
            fQuestions.append(iText);
            return fAnswer;
        };
    }
    // The window was built on a plain pointer to the list, so it goes first, then the list, and
    // the base is torn down last.
    void TearDown() override
    {
        fWindow.reset();
        fList = nullptr;
        EventSchedulerFormsTest::TearDown();
    }
    // iRow counts rows as the view shows them, which after sorting need not be the order of the
    // list. Without SyncNodes first, an event just added to the list might have no row to select
    // yet.
    void SelectRow(int iRow)
    {
        TEventListView* view = fWindow->ListView();
        view->SyncNodes();
        view->selectionModel()->select(view->model()->index(iRow, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    TRef<IEventList> fList;
    std::unique_ptr<TEditEventListForm> fWindow;
    QStringList fErrors;
    QStringList fQuestions;
    // The reply to each question; true unless a test refuses, so Delete and Run go ahead by
    // default.
    bool fAnswer = true;
};

TEST_F(EventListWindowTest, AddJoinsTheListOnlyAfterOKAndEditDeleteRunNeedASelection)
{
    EXPECT_EQ(fWindow->windowTitle(), QStringLiteral("Event Scheduler"));
    // Takes the place of running the editor as a modal dialog: it gets the prepared editor and
    // returns the dialog's result.
    fWindow->ExecEditor = [](TEditEventForm&) { return int(QDialog::Rejected); };
    fWindow->AddEvent();
    EXPECT_EQ(fList->GetCount(), 0) << "Cancel on a new event adds nothing";
    EXPECT_FALSE(fWindow->EditAction()->isEnabled());
    EXPECT_FALSE(fWindow->DeleteAction()->isEnabled());
    EXPECT_FALSE(fWindow->RunAction()->isEnabled());

    // Calls accept itself, because that is what writes the edits into the event. The returned code
    // only tells the window that it may add the event.
    fWindow->ExecEditor = [](TEditEventForm& iEditor) {
        iEditor.DescriptionEdit()->setText(QStringLiteral("Top of the hour"));
        iEditor.accept();
        return int(QDialog::Accepted);
    };
    fWindow->AddEvent();
    ASSERT_EQ(fList->GetCount(), 1);
    EXPECT_EQ(fList->GetItem(0)->GetDescription(), QStringLiteral("Top of the hour"));
    SelectRow(0);
    EXPECT_TRUE(fWindow->EditAction()->isEnabled());
    EXPECT_TRUE(fWindow->RunAction()->isEnabled());

    fAnswer = false;
    fWindow->DeleteSelected();
    // value(0) gives an empty string if nothing was asked, so a missing question fails this
    // comparison instead of reading past the end.
    EXPECT_EQ(fQuestions.value(0), QStringLiteral("Delete selected events?"));
    EXPECT_EQ(fList->GetCount(), 1) << "No keeps the events";
    fAnswer = true;
    // Needs no new SelectRow: a refused deletion leaves the row selected.
    fWindow->DeleteSelected();
    EXPECT_EQ(fList->GetCount(), 0);
}

TEST_F(EventListWindowTest, RunAsksWithTheDescriptionAndRunsTheActionsWithTheEventsPlaylist)
{
    const TRef<IEventListItem> event = NewEvent({}, QStringLiteral("Jingle"));
    // Differs from the event's default so that its arrival in the journal shows where it came
    // from.
    event->SetPlaylist(2);
    event->GetActions()->Add(NewAction(QStringLiteral("Play")).Get());
    fList->Add(event.Get());
    SelectRow(0);
    fWindow->RunSelected();
    EXPECT_EQ(fQuestions.value(0), QStringLiteral("Run event 'Jingle'?"));
    // Asserted first, since first() on an empty list is not allowed. The single entry also shows
    // that the action was run once.
    ASSERT_EQ(Journal().Attempts().size(), 1);
    EXPECT_EQ(Journal().Attempts().first().DefaultPlaylist, 2);
}

TEST_F(EventListWindowTest, TheListShowsTimesChecksAndSortsNeverRunEventsFirst)
{
    const TRef<IEventListItem> ran = NewEvent({}, QStringLiteral("Ran"));
    // One hour before the fixed clock; the other event gets no last execution at all.
    ran->SetLastExecution(At(2026, 5, 6, 10, 0, 0));
    const TRef<IEventListItem> never = NewEvent({}, QStringLiteral("Never"));
    never->GetActions()->Add(NewAction(QStringLiteral("x")).Get());
    fList->Add(ran.Get());
    fList->Add(never.Get());
    TEventListView* view = fWindow->ListView();
    view->SyncNodes();
    // "Ran" was added first, so "Never" in row 0 can only come from the sorting: an empty time
    // counts as earlier than 10:00.
    view->SortByColumn(TEventListView::colLastExecution, Qt::AscendingOrder);
    const QModelIndex first = view->model()->index(0, TEventListView::colDescription);
    EXPECT_EQ(first.data().toString(), QStringLiteral("Never"));
    EXPECT_EQ(view->model()->index(0, TEventListView::colLastExecution).data().toString(), QString());
    EXPECT_FALSE(view->model()->index(1, TEventListView::colLastExecution).data().toString().isEmpty());
    // With the default patterns the event is due at every full hour, so a next time exists even
    // for one that never ran.
    EXPECT_FALSE(view->model()->index(0, TEventListView::colNextExecution).data().toString().isEmpty());
    EXPECT_EQ(view->model()->index(0, TEventListView::colActions).data().toString(),
              never->GetActions()->GetItem(0)->GetCaption());

    const QModelIndex check = view->model()->index(0, 0);
    EXPECT_EQ(check.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Ticking the box in the first column writes through the model to the event itself, with no OK
    // to confirm it.
    view->model()->setData(check, Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_FALSE(never->GetEnabled());
}

TEST_F(EventListWindowTest, AnExportedListImportsBackEqualAndABrokenFileLeavesTheList)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("events.kve"));
    const TRef<IEventListItem> first = NewEvent({}, QStringLiteral("One"));
    first->GetActions()->Add(NewAction(QStringLiteral("A")).Get());
    fList->Add(first.Get());
    fList->Add(NewEvent({2025, QStringLiteral("24"), QStringLiteral("12")}, QStringLiteral("Two")).Get());
    // The whole list as text, the measure for both the import and the failed import further down.
    const QString before = fList->GetXML(false);
    // Returns the path in place of a file dialog; the import below uses the same file through its
    // own callback.
    fWindow->AskExportFile = [&] { return file; };
    fWindow->ExportList();
    ASSERT_TRUE(fErrors.isEmpty()) << fErrors.join(u'\n').toStdString();

    // Starts empty, so whatever it holds after the import came out of the file.
    const TRef<IEventList> other = fFactory->CreateEventList();
    TEditEventListForm otherWindow(nullptr, other.Get(), nullptr, &fInstance);
    otherWindow.AskImportFile = [&] { return file; };
    otherWindow.ImportList();
    EXPECT_EQ(other->GetXML(false), before);

    // Ends in the middle of a tag, so it is not well-formed XML and reading it must fail.
    WriteFileBytes(file, "<EventList><Event");
    QStringList errors;
    otherWindow.ShowError = [&](const QString& iMessage) { errors.append(iMessage); };
    otherWindow.ImportList();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Error loading event list: ")));
    // The list still equals the first import, so a file has to be read successfully before the old
    // events are given up.
    EXPECT_EQ(other->GetXML(false), before);

    // /dev/full is a device on Linux and not a folder, so no file can be created below it and
    // writing fails even for a privileged user.
    fWindow->AskExportFile = [] { return QStringLiteral("/dev/full/events.kve"); };
    fWindow->ExportList();
    // The first export left fErrors empty, so the single message belongs to this one.
    ASSERT_EQ(fErrors.size(), 1);
    EXPECT_TRUE(fErrors.first().startsWith(QStringLiteral("Error writing event list: ")));
}

} // namespace
