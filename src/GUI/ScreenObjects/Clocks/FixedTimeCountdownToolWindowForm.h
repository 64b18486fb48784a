#pragma once

// The fixed-time countdown screen object ("FixedTimeCountdown", "Countdown
// to next fixed time"): the whole seconds, rounded up, to the nearest next
// fixed time of any playlist, in the time format inside the text format
// (defaults "nn:ss" and "- %s"); "----" when no playlist has one or there
// is no playout (then hidden with auto-hide). The offset is not used.
//
// GUI thread only.

#include "GUI/ScreenObjects/Clocks/BaseTimeToolWindowForm.h"

class IFixedTimeCountdownToolWindow : public virtual IBaseTimeToolWindow
{
    KV_INTERFACE_ID("{9B3D6E18-4C72-4A05-B7E9-2F1C8D6A4B53}")
protected:
    ~IFixedTimeCountdownToolWindow() override = default;
};

class TFixedTimeCountdownToolWindowConfigObject : public TBaseTimeToolWindowConfigObject, public virtual IFixedTimeCountdownToolWindow
{
    KV_CLASS(TFixedTimeCountdownToolWindowConfigObject, TBaseTimeToolWindowConfigObject)

public:
    explicit TFixedTimeCountdownToolWindowConfigObject(IInstanceData* iInstance);

protected:
    ~TFixedTimeCountdownToolWindowConfigObject() override;
    // "nn:ss" and "- %s".
    void SetDefaults() override;
};

class TFixedTimeCountdownToolWindowForm : public TBaseTimeToolWindowForm
{
    KV_CLASS(TFixedTimeCountdownToolWindowForm, TBaseTimeToolWindowForm)

public:
    TFixedTimeCountdownToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext, IInstanceData* iInstance);
    ~TFixedTimeCountdownToolWindowForm() override;

protected:
    QString DoGetText() override;
};

class IPlayoutEngine;

// The smallest next fixed time of the engine's playlists that is not
// negative; -1 when none has one.
TDateTime NextFixedTimeOf(const IPlayoutEngine& iEngine);
