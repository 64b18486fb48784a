#pragma once

// The player countdown's dialog: first page "Countdown" with the group
// "Countdown Type" (the six types' captions in their order) and the group
// "Options" (a check list of the three options); then the time base's
// "Appearance" page, offering the formats "nn:ss", "nn:ss.zzz", "hh:nn:ss"
// and "ss", and "Advanced".
//
// GUI thread only.

#include "GUI/ScreenObjects/Clocks/BaseTimeToolWindowConfigForm.h"

class QComboBox;
class QListWidget;

class TPlayerCountdownToolWindowConfigForm : public TBaseTimeToolWindowConfigForm
{
    KV_CLASS(TPlayerCountdownToolWindowConfigForm, TBaseTimeToolWindowConfigForm)

public:
    TPlayerCountdownToolWindowConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TPlayerCountdownToolWindowConfigForm() override;

    QComboBox* TypeBox() const { return fType; }
    QListWidget* OptionsList() const { return fOptions; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QComboBox* fType = nullptr;
    QListWidget* fOptions = nullptr;
};
