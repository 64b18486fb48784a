/*
 * Builds the event dialog in code and moves one event's values into its controls and back. SetItem
 * parses the event's pattern texts into sets of numbers and picks the simplest radio choice that
 * fits them. From then on the two Update methods derive the pattern edits from the chosen radio
 * button, and accept reads those edits, not the radio buttons, for everything but the year.
 * SetItem must run before the dialog is shown for OK to store anything.
 */
#include "Actions/Forms/EditEventForm.h"

#include "Actions/ActionListIntf.h"
#include "Actions/Forms/ActionListEditForms.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/ValueFormats.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("TEditEventForm", iText); }

// Builds the inclusive set iFirst to iLast, so Range(1, 7) holds seven members; iFirst above iLast
// gives an empty set.
TSetOfByte Range(int iFirst, int iLast)
{
    TSetOfByte set;
    for (int value = iFirst; value <= iLast; ++value)
        set.set(value);
    return set;
}

TSetOfByte Parse(const QString& iText, int iFirst, int iLast) { return StrToByteSet(iText, Range(iFirst, iLast)); }

// Compares for equality, so a set with one value missing, or with one outside the range, is not
// complete.
bool IsComplete(const TSetOfByte& iSet, int iFirst, int iLast) { return iSet == Range(iFirst, iLast); }

// Returns -1 for an empty set as well as for several members. Zero can't serve as that mark
// because it is a valid hour, minute and second: {0} gives 0, {0, 30} gives -1.
int OnlyMember(const TSetOfByte& iSet) { return iSet.count() == 1 ? int(FirstInByteSet(iSet)) : -1; }

} // namespace

TEditEventForm::TEditEventForm(QWidget* iOwner, IInstanceData* iInstance)
    : QDialog(iOwner)
    , fInstance(iInstance)
{
    FormCreate();
}

TEditEventForm::~TEditEventForm() = default;

// Creates all controls first and connects the radio buttons and pickers last, because the Update
// methods dereference nearly every date or time control. Runs once, from the constructor, before
// any event is known.
void TEditEventForm::FormCreate()
{
    setWindowTitle(Tr("Event Editor"));
    auto* layout = new QVBoxLayout(this);

    auto* dateGroup = new QGroupBox(Tr("Date"), this);
    auto* date = new QGridLayout(dateGroup);
    // Radio buttons with the same parent exclude each other. Making each set a child of its own
    // group box keeps the date choice independent of the time choice.
    fEachDay = new QRadioButton(Tr("each day"), dateGroup);
    fWeekdays = new QRadioButton(Tr("each"), dateGroup);
    fSingleDate = new QRadioButton(Tr("only once, on"), dateGroup);
    fCustomDate = new QRadioButton(Tr("user defined:"), dateGroup);
    date->addWidget(fEachDay, 0, 0);
    date->addWidget(fWeekdays, 1, 0);
    auto* weekdays = new QHBoxLayout;
    const char* names[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    // Box 0 is Monday, while the weekday pattern counts from 1, so box index + 1 is the pattern's
    // number: Sunday is box 6 and weekday 7.
    for (int day = 0; day < 7; ++day) {
        fWeekdayBoxes[day] = new QCheckBox(Tr(names[day]), dateGroup);
        weekdays->addWidget(fWeekdayBoxes[day]);
        connect(fWeekdayBoxes[day], &QCheckBox::toggled, this, [this] { UpdateDateControls(); });
    }
    date->addLayout(weekdays, 1, 1);
    date->addWidget(fSingleDate, 2, 0);
    fDate = new QDateEdit(QDate::currentDate(), dateGroup);
    fDate->setCalendarPopup(true);
    date->addWidget(fDate, 2, 1);
    date->addWidget(fCustomDate, 3, 0);
    auto* customDate = new QHBoxLayout;
    fDay = new QLineEdit(dateGroup);
    fMonth = new QLineEdit(dateGroup);
    fWeekday = new QLineEdit(dateGroup);
    customDate->addWidget(new QLabel(Tr("days:"), dateGroup));
    customDate->addWidget(fDay);
    customDate->addWidget(new QLabel(Tr("months:"), dateGroup));
    customDate->addWidget(fMonth);
    customDate->addWidget(new QLabel(Tr("weekdays:"), dateGroup));
    customDate->addWidget(fWeekday);
    date->addLayout(customDate, 3, 1);
    // "user defined:" is the starting choice because it is the one under which UpdateDateControls
    // leaves the pattern edits alone.
    fCustomDate->setChecked(true);
    layout->addWidget(dateGroup);

    auto* timeGroup = new QGroupBox(Tr("Time"), this);
    auto* time = new QGridLayout(timeGroup);
    fEachHour = new QRadioButton(Tr("each hour, at"), timeGroup);
    fSingleTime = new QRadioButton(Tr("only once, at"), timeGroup);
    fCustomTime = new QRadioButton(Tr("user defined:"), timeGroup);
    time->addWidget(fEachHour, 0, 0);
    auto* eachHour = new QHBoxLayout;
    fEachMinute = new QLineEdit(timeGroup);
    fEachSecond = new QLineEdit(timeGroup);
    eachHour->addWidget(fEachMinute);
    eachHour->addWidget(new QLabel(Tr("minutes and"), timeGroup));
    eachHour->addWidget(fEachSecond);
    eachHour->addWidget(new QLabel(Tr("seconds"), timeGroup));
    time->addLayout(eachHour, 0, 1);
    time->addWidget(fSingleTime, 1, 0);
    fTime = new QTimeEdit(QTime::currentTime(), timeGroup);
    fTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    time->addWidget(fTime, 1, 1);
    time->addWidget(fCustomTime, 2, 0);
    auto* customTime = new QHBoxLayout;
    fHour = new QLineEdit(timeGroup);
    fMinute = new QLineEdit(timeGroup);
    fSecond = new QLineEdit(timeGroup);
    customTime->addWidget(new QLabel(Tr("hours:"), timeGroup));
    customTime->addWidget(fHour);
    customTime->addWidget(new QLabel(Tr("minutes:"), timeGroup));
    customTime->addWidget(fMinute);
    customTime->addWidget(new QLabel(Tr("seconds:"), timeGroup));
    customTime->addWidget(fSecond);
    time->addLayout(customTime, 2, 1);
    fCustomTime->setChecked(true);
    layout->addWidget(timeGroup);

    auto* descriptionGroup = new QGroupBox(Tr("Description"), this);
    auto* description = new QVBoxLayout(descriptionGroup);
    fDescription = new QLineEdit(descriptionGroup);
    description->addWidget(fDescription);
    layout->addWidget(descriptionGroup);

    auto* expirationGroup = new QGroupBox(Tr("Expiration"), this);
    auto* expiration = new QHBoxLayout(expirationGroup);
    fExpires = new QCheckBox(Tr("Event expires at"), expirationGroup);
    fExpireDate = new QDateEdit(QDate::currentDate(), expirationGroup);
    fExpireDate->setCalendarPopup(true);
    fExpireTime = new QTimeEdit(QTime::currentTime(), expirationGroup);
    fExpireTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    expiration->addWidget(fExpires);
    expiration->addWidget(fExpireDate);
    expiration->addWidget(fExpireTime);
    layout->addWidget(expirationGroup);

    auto* scopeGroup = new QGroupBox(Tr("Scope"), this);
    auto* scope = new QHBoxLayout(scopeGroup);
    fRunInAutomation = new QCheckBox(Tr("Automation"), scopeGroup);
    fRunInAssist = new QCheckBox(Tr("Assist"), scopeGroup);
    fRunOnAir = new QCheckBox(Tr("ON AIR"), scopeGroup);
    fRunOffAir = new QCheckBox(Tr("OFF AIR"), scopeGroup);
    fPlaylist = new QComboBox(scopeGroup);
    fNoLogging = new QCheckBox(Tr("Disable Log"), scopeGroup);
    for (QWidget* widget : std::initializer_list<QWidget*>{fRunInAutomation, fRunInAssist, fRunOnAir, fRunOffAir,
                                                            fPlaylist, fNoLogging})
        scope->addWidget(widget);
    // Without an instance the combo box stays empty. SetItem and accept both test its count, so
    // the event's playlist is then neither shown nor changed.
    const int playlists = fInstance ? fInstance->GetPlayoutConfig().PlaybackControlCount : 0;
    // The captions count from 1 but the event stores the combo box index: "Playlist 1" is stored
    // as 0.
    for (int index = 1; index <= playlists; ++index)
        fPlaylist->addItem(Tr("Playlist %1").arg(index));
    layout->addWidget(scopeGroup);

    auto* actionsGroup = new QGroupBox(Tr("Actions"), this);
    auto* actions = new QVBoxLayout(actionsGroup);
    fActionForm = new TEditActionListForm(actionsGroup, fInstance);
    actions->addWidget(fActionForm);
    layout->addWidget(actionsGroup, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr("Cancel"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // QDialog::accept is virtual, so this connection reaches TEditEventForm::accept and the event
    // is written before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // A switch emits toggled from the button going off and from the one going on, so the update
    // runs twice. It must therefore give the same result when repeated.
    for (QRadioButton* radio : {fEachDay, fWeekdays, fSingleDate, fCustomDate})
        connect(radio, &QRadioButton::toggled, this, [this] { UpdateDateControls(); });
    connect(fDate, &QDateEdit::dateChanged, this, [this] { UpdateDateControls(); });
    for (QRadioButton* radio : {fEachHour, fSingleTime, fCustomTime})
        connect(radio, &QRadioButton::toggled, this, [this] { UpdateTimeControls(); });
    connect(fTime, &QTimeEdit::timeChanged, this, [this] { UpdateTimeControls(); });
    // textEdited fires for typing only, unlike textChanged. SetItem and UpdateTimeControls fill
    // these two edits with setText, and that must not start another update halfway through.
    connect(fEachMinute, &QLineEdit::textEdited, this, [this] { UpdateTimeControls(); });
    connect(fEachSecond, &QLineEdit::textEdited, this, [this] { UpdateTimeControls(); });
    connect(fExpires, &QCheckBox::toggled, this, [this](bool iOn) {
        fExpireDate->setEnabled(iOn);
        fExpireTime->setEnabled(iOn);
    });
    // A new check box is unchecked and has emitted nothing, so the pickers have to be disabled by
    // hand to match it.
    fExpireDate->setEnabled(false);
    fExpireTime->setEnabled(false);
    // The setChecked calls above ran before the connections existed, so the enabled states are set
    // here for the first time.
    UpdateDateControls();
    UpdateTimeControls();
}

// Works in the order date, time, actions, expiration, scope. A null iItem leaves the controls as
// they are, and accept then closes without storing anything.
void TEditEventForm::SetItem(IEventListItem* iItem)
{
    fItem = TRef<IEventListItem>(iItem);
    if (!fItem)
        return;
    // The choice between the radio buttons is made on sets, not on texts, so it doesn't depend on
    // how a pattern is spelled. The edits are refilled from the sets and may show another spelling
    // than the stored one.
    const TSetOfByte months = Parse(fItem->GetMonth(), 1, 12);
    const TSetOfByte days = Parse(fItem->GetDay(), 1, 31);
    const TSetOfByte weekdays = Parse(fItem->GetWeekday(), 1, 7);
    const TSetOfByte hours = Parse(fItem->GetHour(), 0, 23);
    const TSetOfByte minutes = Parse(fItem->GetMinute(), 0, 59);
    const TSetOfByte seconds = Parse(fItem->GetSecond(), 0, 59);
    fDescription->setText(fItem->GetDescription());

    // The edits first: the radio buttons' updates read and rewrite them.
    fDay->setText(ByteSetToStr(days));
    fMonth->setText(ByteSetToStr(months));
    fWeekday->setText(ByteSetToStr(weekdays));
    // Every day of every month is allowed, so only the weekdays can still limit the date.
    const bool daysComplete = IsComplete(days, 1, 31) && IsComplete(months, 1, 12);
    const int onlyDay = OnlyMember(days);
    const int onlyMonth = OnlyMember(months);
    // The 1 replaces the -1 of OnlyMember just to build a date; the test below uses the result
    // only when both members are real. isValid then rejects impossible dates: day 30 with month 2
    // falls through to "user defined:".
    const QDate once(fItem->GetYear(), std::max(onlyMonth, 1), std::max(onlyDay, 1));
    if (daysComplete && IsComplete(weekdays, 1, 7)) {
        fEachDay->setChecked(true);
    } else if (daysComplete) {
        // Each box that changes triggers UpdateDateControls, which may rewrite the weekday edit.
        // The loop reads the local set instead, so these updates can't disturb it. Weekdays {1, 3}
        // check Monday and Wednesday.
        for (int day = 1; day <= 7; ++day)
            fWeekdayBoxes[day - 1]->setChecked(weekdays.test(day));
        fWeekdays->setChecked(true);
    } else if (onlyDay > 0 && onlyMonth > 0 && fItem->GetYear() > 0 && once.isValid()) {
        // The picker is set before the radio button, so that the button's update copies the
        // event's date into the edits, not the date shown before.
        fDate->setDate(once);
        fSingleDate->setChecked(true);
    } else {
        fCustomDate->setChecked(true);
    }
    // setChecked emits nothing when the button was already checked, as "user defined:" is after
    // construction, so the update can't be left to the signals.
    UpdateDateControls();

    fHour->setText(ByteSetToStr(hours));
    fMinute->setText(ByteSetToStr(minutes));
    fSecond->setText(ByteSetToStr(seconds));
    // These two need the event's values before "each hour, at" is checked: that branch of
    // UpdateTimeControls copies them over the minute and second edits, which would otherwise lose
    // the patterns just loaded.
    fEachMinute->setText(ByteSetToStr(minutes));
    fEachSecond->setText(ByteSetToStr(seconds));
    const int onlyHour = OnlyMember(hours);
    const int onlyMinute = OnlyMember(minutes);
    const int onlySecond = OnlyMember(seconds);
    // Only the hours decide here; minutes and seconds may be any pattern. Hours 0-23, minute 15
    // and second 0 show as "each hour, at" 15 minutes and 0 seconds.
    if (IsComplete(hours, 0, 23)) {
        fEachHour->setChecked(true);
    } else if (onlyHour >= 0 && onlyMinute >= 0 && onlySecond >= 0) {
        // The tests above accept 0, unlike those for day and month, so midnight is a single time
        // too. Hour 8, minute 30, second 0 gives 08:30:00, whereas minutes 0-59 make it "user
        // defined:".
        fTime->setTime(QTime(onlyHour, onlyMinute, onlySecond));
        fSingleTime->setChecked(true);
    } else {
        fCustomTime->setChecked(true);
    }
    UpdateTimeControls();

    // A copy: the event keeps its own list until OK.
    const TRef<IActionList> actions = fItem->GetActions();
    // An event without an action list leaves fEditedActions null, and accept then skips the
    // copying.
    fEditedActions = actions ? QueryForced<IActionList>(actions->CloneList().Get()) : TRef<IActionList>();
    fActionForm->SetActionList(fEditedActions.Get());

    // Zero stands for "never expires"; accept writes TDateTime(0) when the box is unchecked.
    const bool expires = fItem->GetExpiration().Value() > 0;
    fExpires->setChecked(expires);
    // For an event that doesn't expire the pickers start at the current moment, ready for when the
    // box is checked.
    const QDateTime expiration = expires ? fItem->GetExpiration().ToQDateTime() : QDateTime::currentDateTime();
    fExpireDate->setDate(expiration.date());
    fExpireTime->setTime(expiration.time());
    // Set directly because toggled isn't emitted when the box keeps its state.
    fExpireDate->setEnabled(expires);
    fExpireTime->setEnabled(expires);

    fRunInAutomation->setChecked(fItem->GetRunInAutomation());
    fRunInAssist->setChecked(fItem->GetRunInAssist());
    fRunOnAir->setChecked(fItem->GetRunOnAir());
    fRunOffAir->setChecked(fItem->GetRunOffAir());
    fNoLogging->setChecked(fItem->GetNoLogging());
    // An index past the end selects the last entry, and OK then stores that one: 7 with four
    // playlists becomes 3. The count test also keeps std::clamp from getting an upper bound of -1,
    // below its lower bound.
    if (fPlaylist->count() > 0)
        fPlaylist->setCurrentIndex(std::clamp(int(fItem->GetPlaylist()), 0, fPlaylist->count() - 1));
}

// Enables the controls of the checked choice and rewrites the day, month and weekday edits from
// it. "user defined:" has no branch: its texts are the input and stay as typed, so switching to it
// starts from the previous choice's patterns.
void TEditEventForm::UpdateDateControls()
{
    for (QCheckBox* box : fWeekdayBoxes)
        box->setEnabled(fWeekdays->isChecked());
    fDate->setEnabled(fSingleDate->isChecked());
    for (QLineEdit* edit : {fDay, fMonth, fWeekday})
        edit->setEnabled(fCustomDate->isChecked());
    if (fEachDay->isChecked()) {
        fDay->setText(QStringLiteral("1-31"));
        fMonth->setText(QStringLiteral("1-12"));
        fWeekday->setText(QStringLiteral("1-7"));
    } else if (fWeekdays->isChecked()) {
        // Collects the checked boxes by weekday number: Monday and Friday give {1, 5}. With no box
        // checked the set is empty.
        TSetOfByte checked;
        for (int day = 1; day <= 7; ++day)
            if (fWeekdayBoxes[day - 1]->isChecked())
                checked.set(day);
        fDay->setText(QStringLiteral("1-31"));
        fMonth->setText(QStringLiteral("1-12"));
        fWeekday->setText(ByteSetToStr(checked));
    } else if (fSingleDate->isChecked()) {
        // 24 December gives day "24" and month "12", with all weekdays allowed. The year has no
        // edit, so accept takes it from the picker.
        fDay->setText(QString::number(fDate->date().day()));
        fMonth->setText(QString::number(fDate->date().month()));
        fWeekday->setText(QStringLiteral("1-7"));
    }
}

// Keeps two pairs of minute and second edits in step. Under "each hour, at" the pair beside that
// button is the source; under the other choices it is a copy of the pattern pair.
void TEditEventForm::UpdateTimeControls()
{
    fEachMinute->setEnabled(fEachHour->isChecked());
    fEachSecond->setEnabled(fEachHour->isChecked());
    fTime->setEnabled(fSingleTime->isChecked());
    for (QLineEdit* edit : {fHour, fMinute, fSecond})
        edit->setEnabled(fCustomTime->isChecked());
    if (fEachHour->isChecked()) {
        fHour->setText(QStringLiteral("0-23"));
        fMinute->setText(fEachMinute->text());
        fSecond->setText(fEachSecond->text());
    } else if (fSingleTime->isChecked()) {
        // 14:05:30 gives "14", "5" and "30". The copies below let a switch to "each hour, at" keep
        // minute 5 and second 30.
        const QTime time = fTime->time();
        fHour->setText(QString::number(time.hour()));
        fMinute->setText(QString::number(time.minute()));
        fSecond->setText(QString::number(time.second()));
        fEachMinute->setText(fMinute->text());
        fEachSecond->setText(fSecond->text());
    } else {
        fEachMinute->setText(fMinute->text());
        fEachSecond->setText(fSecond->text());
    }
}

void TEditEventForm::accept()
{
    if (!fItem) {
        QDialog::accept();
        return;
    }
    // Brings the pattern edits up to date with the checked choices before they are read below.
    UpdateDateControls();
    UpdateTimeControls();
    // The update interface is optional; without it the setters run without the BeginUpdate and
    // EndUpdate pair.
    const TRef<IUpdateObject> update = Query<IUpdateObject>(fItem.Get());
    if (update)
        update->BeginUpdate();
    // Every path after BeginUpdate has to reach exactly one EndUpdate, hence the handler that ends
    // the update and rethrows. The dialog then stays open, since QDialog::accept isn't reached.
    try {
        // Year 0 marks an event not bound to one date; SetItem offers "only once, on" only for a
        // year above 0.
        fItem->SetYear(fSingleDate->isChecked() ? fDate->date().year() : 0);
        fItem->SetMonth(fMonth->text());
        fItem->SetDay(fDay->text());
        fItem->SetWeekday(fWeekday->text());
        fItem->SetHour(fHour->text());
        fItem->SetMinute(fMinute->text());
        fItem->SetSecond(fSecond->text());
        fItem->SetDescription(fDescription->text());
        // The contents are copied into the event's existing list, so the list object itself stays
        // the same.
        if (const TRef<IActionList> actions = fItem->GetActions(); actions && fEditedActions)
            actions->Copy(fEditedActions.Get());
        // The expiration's own time of day, not the single-time picker's.
        fItem->SetExpiration(fExpires->isChecked()
                                 ? TDateTime::FromQDateTime(QDateTime(fExpireDate->date(), fExpireTime->time()))
                                 : TDateTime(0));
        fItem->SetRunInAutomation(fRunInAutomation->isChecked());
        fItem->SetRunInAssist(fRunInAssist->isChecked());
        fItem->SetRunOnAir(fRunOnAir->isChecked());
        fItem->SetRunOffAir(fRunOffAir->isChecked());
        if (fPlaylist->count() > 0)
            fItem->SetPlaylist(fPlaylist->currentIndex());
        fItem->SetNoLogging(fNoLogging->isChecked());
        if (update)
            update->InvalidateEx(cdForceUpdate);
    } catch (...) {
        if (update)
            update->EndUpdate();
        throw;
    }
    if (update)
        update->EndUpdate();
    QDialog::accept();
}
