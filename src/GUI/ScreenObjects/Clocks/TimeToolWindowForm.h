#pragma once

// The clock screen object ("Time", "Date or time"): the instance's internal
// time (the computer's clock plus the instance's time correction) in the
// time and text formats of the time base. A double click on the clock
// opens the "Adjust Internal Time" dialog, which sets or resets the
// correction.
//
// GUI thread only.

#include "GUI/ScreenObjects/Clocks/BaseTimeToolWindowForm.h"

#include <functional>

class QDialog;

class ITimeToolWindow : public virtual IBaseTimeToolWindow
{
    KV_INTERFACE_ID("{0B7D4E92-C3A1-4F58-9E26-5D8A1F3C6B47}")
protected:
    ~ITimeToolWindow() override = default;
};

class TTimeToolWindowConfigObject : public TBaseTimeToolWindowConfigObject, public virtual ITimeToolWindow
{
    KV_CLASS(TTimeToolWindowConfigObject, TBaseTimeToolWindowConfigObject)

public:
    explicit TTimeToolWindowConfigObject(IInstanceData* iInstance);

protected:
    ~TTimeToolWindowConfigObject() override;
};

class TTimeToolWindowForm : public TBaseTimeToolWindowForm
{
    KV_CLASS(TTimeToolWindowForm, TBaseTimeToolWindowForm)

public:
    TTimeToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext, IInstanceData* iInstance);
    ~TTimeToolWindowForm() override;

    // "Date or time (<time format>)".
    QString GetDefaultCaption() const override;

    // How the dialog runs (tests answer it); modal by default.
    std::function<int(QDialog& iDialog)> ExecDialog;
    // What a double click on the clock does.
    void AdjustTime();

protected:
    // The instance's internal time; the computer's clock without an instance.
    TDateTime GetTimeValue() override;
    bool eventFilter(QObject* iObject, QEvent* iEvent) override;
};
