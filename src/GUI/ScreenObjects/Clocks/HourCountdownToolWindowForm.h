#pragma once

// The hour countdown screen object ("HourCountdown", "Countdown to top of
// the hour"): the time to the next full hour of the instance's internal
// time (a whole hour at the full hour itself), as every time window shows
// its value: offset added, rounded to seconds, inside the text format
// (defaults "nn:ss" and "- %s"). It never hides itself.
//
// GUI thread only.

#include "GUI/ScreenObjects/Clocks/BaseTimeToolWindowForm.h"

class IHourCountdownToolWindow : public virtual IBaseTimeToolWindow
{
    KV_INTERFACE_ID("{C4E81B27-93A5-4F6D-8B02-1E7D5A9C3F64}")
protected:
    ~IHourCountdownToolWindow() override = default;
};

class THourCountdownToolWindowConfigObject : public TBaseTimeToolWindowConfigObject, public virtual IHourCountdownToolWindow
{
    KV_CLASS(THourCountdownToolWindowConfigObject, TBaseTimeToolWindowConfigObject)

public:
    explicit THourCountdownToolWindowConfigObject(IInstanceData* iInstance);

protected:
    ~THourCountdownToolWindowConfigObject() override;
    // "nn:ss" and "- %s".
    void SetDefaults() override;
};

class THourCountdownToolWindowForm : public TBaseTimeToolWindowForm
{
    KV_CLASS(THourCountdownToolWindowForm, TBaseTimeToolWindowForm)

public:
    THourCountdownToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext, IInstanceData* iInstance);
    ~THourCountdownToolWindowForm() override;

protected:
    // The time to the next full hour.
    TDateTime GetTimeValue() override;
};

// Whole seconds from iNow to the next full hour, rounded up; 3600 at the
// full hour itself.
double SecondsToFullHour(TDateTime iNow);
