#pragma once

// The event countdown screen object ("EventCountdown", "Countdown to next
// event"): the whole seconds to the next execution of the playout's event
// list, rounded up, in the time format inside the text format (defaults
// "nn:ss" and "- %s"); "----" when nothing is scheduled or there is no
// playout (then hidden with auto-hide). The offset is not used.
//
// GUI thread only.

#include "GUI/ScreenObjects/Clocks/BaseTimeToolWindowForm.h"

// The next execution of the playout's event list; none (-1) without a
// playout, an event list or anything scheduled.
TDateTime NextEventExecution(IInstanceData* iInstance);

class IEventCountdownToolWindow : public virtual IBaseTimeToolWindow
{
    KV_INTERFACE_ID("{5F0A7D3E-B2C6-48E1-A9F4-6C8B1D2E7035}")
protected:
    ~IEventCountdownToolWindow() override = default;
};

class TEventCountdownToolWindowConfigObject : public TBaseTimeToolWindowConfigObject, public virtual IEventCountdownToolWindow
{
    KV_CLASS(TEventCountdownToolWindowConfigObject, TBaseTimeToolWindowConfigObject)

public:
    explicit TEventCountdownToolWindowConfigObject(IInstanceData* iInstance);

protected:
    ~TEventCountdownToolWindowConfigObject() override;
    // "nn:ss" and "- %s".
    void SetDefaults() override;
};

class TEventCountdownToolWindowForm : public TBaseTimeToolWindowForm
{
    KV_CLASS(TEventCountdownToolWindowForm, TBaseTimeToolWindowForm)

public:
    TEventCountdownToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext, IInstanceData* iInstance);
    ~TEventCountdownToolWindowForm() override;

protected:
    QString DoGetText() override;
};
