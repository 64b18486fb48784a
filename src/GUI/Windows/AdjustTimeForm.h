#pragma once

// TAdjustTimeForm: the "Adjust Internal Time" dialog. It shows the
// instance's internal time (the computer's clock plus the instance's time
// correction) in a time and a date picker; "Set" makes the correction the
// difference between the picked moment and the computer's clock, "Reset"
// clears it, "Cancel" leaves it. Set and Reset close the dialog with OK.
//
// GUI thread only.

#include "Foundation/DateTimeTools.h"

#include <QDialog>

#include <functional>

class IInstanceData;
class QDateEdit;
class QPushButton;
class QTimeEdit;

class TAdjustTimeForm : public QDialog
{
public:
    TAdjustTimeForm(QWidget* iOwner, IInstanceData* iInstance);
    ~TAdjustTimeForm() override;

    QTimeEdit* TimePicker() const { return fTime; }
    QDateEdit* DatePicker() const { return fDate; }
    void SetClicked();
    void ResetClicked();

    // The computer's clock (tests give one of their own).
    std::function<TDateTime()> Now = [] { return TDateTime::Now(); };

private:
    IInstanceData* const fInstance;
    QTimeEdit* fTime = nullptr;
    QDateEdit* fDate = nullptr;
};
