#pragma once

// The talk timer screen object ("TalkTimer"): a stopwatch for presenters.
// Commands after its remote ID (by default "TALKTIMER"): "START" starts
// from zero, "STOP" stops and keeps the time shown, "START/STOP" toggles
// (starting from zero), "RESET" shows zero and restarts the count, running
// or not; other commands are ignored. A click on the display toggles.
// The time shown is the elapsed time formatted with the time format
// (default "hh:n!n:ss") inside the text format. A timer whose remote ID
// was cleared receives no commands.
//
// GUI thread only.

#include "GUI/ScreenObjects/Clocks/BaseTimeToolWindowForm.h"

#include <QtGlobal>

#include <functional>

class TTalkTimerToolWindowConfigObject : public TBaseTimeToolWindowConfigObject
{
    KV_CLASS(TTalkTimerToolWindowConfigObject, TBaseTimeToolWindowConfigObject)

public:
    explicit TTalkTimerToolWindowConfigObject(IInstanceData* iInstance);

protected:
    ~TTalkTimerToolWindowConfigObject() override;
    // The talk timer's own defaults over the base's.
    void SetDefaults() override;
};

class TTalkTimerToolWindowForm : public TBaseTimeToolWindowForm
{
    KV_CLASS(TTalkTimerToolWindowForm, TBaseTimeToolWindowForm)

public:
    TTalkTimerToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                             IInstanceData* iInstance);

    bool IsRunning() const { return fActive; }
    // The milliseconds the timer counts in (tests replace it).
    std::function<qint64()> TickCount;
    // What a click does.
    void ToggleClicked();

protected:
    void DoExecuteCommand(const QString& iCommand) override;
    // The elapsed time (the time shown while stopped) inside the text format.
    QString DoGetText() override;
    bool eventFilter(QObject* iObject, QEvent* iEvent) override;

private:
    void Start();
    void Stop();

    bool fActive = false;
    qint64 fStartTime = 0;
    // The elapsed seconds shown while stopped.
    double fShown = 0;
};
