#pragma once

// TEditEventForm ("Event Editor"): the modal dialog that edits one
// scheduled event. It turns the event's pattern texts into simple choices
// where it can: "each day", "each" with weekday boxes, "only once, on" a
// date, else "user defined:" with the day, month and weekday patterns; for
// the time "each hour, at" minutes and seconds, "only once, at" a time,
// else "user defined:". The six pattern edits always hold what OK stores.
// The event changes only on OK (its action list is edited as a copy).
//
// GUI thread only.

#include "Foundation/Interface.h"

#include <QDialog>

#include <array>

class IEventListItem;
class IActionList;
class IInstanceData;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QTimeEdit;
class TEditActionListForm;

class TEditEventForm : public QDialog
{
public:
    TEditEventForm(QWidget* iOwner, IInstanceData* iInstance);
    ~TEditEventForm() override;

    IEventListItem* Item() const { return fItem.Get(); }
    // Loads the event into the controls.
    void SetItem(IEventListItem* iItem);

    // Writes the controls into the event and closes with OK.
    void accept() override;

    // The controls, for the list window and tests.
    QRadioButton* EachDay() const { return fEachDay; }
    QRadioButton* Weekdays() const { return fWeekdays; }
    QRadioButton* SingleDate() const { return fSingleDate; }
    QRadioButton* CustomDate() const { return fCustomDate; }
    QCheckBox* WeekdayBox(int iDay) const { return fWeekdayBoxes[iDay - 1]; }
    QDateEdit* DatePicker() const { return fDate; }
    QLineEdit* DayEdit() const { return fDay; }
    QLineEdit* MonthEdit() const { return fMonth; }
    QLineEdit* WeekdayEdit() const { return fWeekday; }
    QRadioButton* EachHour() const { return fEachHour; }
    QRadioButton* SingleTime() const { return fSingleTime; }
    QRadioButton* CustomTime() const { return fCustomTime; }
    QLineEdit* EachMinuteEdit() const { return fEachMinute; }
    QLineEdit* EachSecondEdit() const { return fEachSecond; }
    QTimeEdit* TimePicker() const { return fTime; }
    QLineEdit* HourEdit() const { return fHour; }
    QLineEdit* MinuteEdit() const { return fMinute; }
    QLineEdit* SecondEdit() const { return fSecond; }
    QLineEdit* DescriptionEdit() const { return fDescription; }
    QCheckBox* Expires() const { return fExpires; }
    QDateEdit* ExpireDate() const { return fExpireDate; }
    QTimeEdit* ExpireTime() const { return fExpireTime; }
    QCheckBox* RunInAutomation() const { return fRunInAutomation; }
    QCheckBox* RunInAssist() const { return fRunInAssist; }
    QCheckBox* RunOnAir() const { return fRunOnAir; }
    QCheckBox* RunOffAir() const { return fRunOffAir; }
    QComboBox* PlaylistBox() const { return fPlaylist; }
    QCheckBox* NoLogging() const { return fNoLogging; }
    TEditActionListForm* ActionForm() const { return fActionForm; }

    // After any date or time control changed (the click handlers).
    void UpdateDateControls();
    void UpdateTimeControls();

private:
    void FormCreate();

    IInstanceData* const fInstance;
    TRef<IEventListItem> fItem;
    TRef<IActionList> fEditedActions;
    TEditActionListForm* fActionForm = nullptr;
    QRadioButton* fEachDay = nullptr;
    QRadioButton* fWeekdays = nullptr;
    QRadioButton* fSingleDate = nullptr;
    QRadioButton* fCustomDate = nullptr;
    std::array<QCheckBox*, 7> fWeekdayBoxes{};
    QDateEdit* fDate = nullptr;
    QLineEdit* fDay = nullptr;
    QLineEdit* fMonth = nullptr;
    QLineEdit* fWeekday = nullptr;
    QRadioButton* fEachHour = nullptr;
    QRadioButton* fSingleTime = nullptr;
    QRadioButton* fCustomTime = nullptr;
    QLineEdit* fEachMinute = nullptr;
    QLineEdit* fEachSecond = nullptr;
    QTimeEdit* fTime = nullptr;
    QLineEdit* fHour = nullptr;
    QLineEdit* fMinute = nullptr;
    QLineEdit* fSecond = nullptr;
    QLineEdit* fDescription = nullptr;
    QCheckBox* fExpires = nullptr;
    QDateEdit* fExpireDate = nullptr;
    QTimeEdit* fExpireTime = nullptr;
    QCheckBox* fRunInAutomation = nullptr;
    QCheckBox* fRunInAssist = nullptr;
    QCheckBox* fRunOnAir = nullptr;
    QCheckBox* fRunOffAir = nullptr;
    QComboBox* fPlaylist = nullptr;
    QCheckBox* fNoLogging = nullptr;
};
