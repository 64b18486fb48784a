#pragma once

// The next event screen object ("NextEvent", "Time of next event"): the time
// of the next execution of the playout's event list in the system's long
// time format inside the text format; "----" without a playout or while
// nothing is scheduled (then hidden with auto-hide). The offset is not used.
//
// GUI thread only.

#include "GUI/ScreenObjects/Clocks/BaseTimeToolWindowForm.h"

class INextEventToolWindow : public virtual IBaseTimeToolWindow
{
    KV_INTERFACE_ID("{7D3B0F92-1E6A-4C58-B4A7-2F9E8C51D063}")
protected:
    ~INextEventToolWindow() override = default;
};

class TNextEventToolWindowConfigObject : public TBaseTimeToolWindowConfigObject, public virtual INextEventToolWindow
{
    KV_CLASS(TNextEventToolWindowConfigObject, TBaseTimeToolWindowConfigObject)

public:
    explicit TNextEventToolWindowConfigObject(IInstanceData* iInstance);

protected:
    ~TNextEventToolWindowConfigObject() override;
};

class TNextEventToolWindowForm : public TBaseTimeToolWindowForm
{
    KV_CLASS(TNextEventToolWindowForm, TBaseTimeToolWindowForm)

public:
    TNextEventToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                             IInstanceData* iInstance);
    ~TNextEventToolWindowForm() override;

protected:
    QString DoGetText() override;
};
