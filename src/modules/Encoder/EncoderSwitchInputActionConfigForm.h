#pragma once

// The form of the switch-input action: tab "Settings" with group "Switch",
// the input (combo box of the input captions in value order, linked to the
// field "Input") and the new state ("on" or "off").

#include "Actions/Forms/ActionConfigForms.h"

#include <QComboBox>
#include <QRadioButton>

class TEncoderSwitchInputActionConfigForm : public TBaseActionConfigForm
{
    KV_CLASS(TEncoderSwitchInputActionConfigForm, TBaseActionConfigForm)

public:
    TEncoderSwitchInputActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TEncoderSwitchInputActionConfigForm() override;

    QComboBox* InputCombo() const { return cbInput; }
    QRadioButton* NewStateOnButton() const { return rbNewStateOn; }
    QRadioButton* NewStateOffButton() const { return rbNewStateOff; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QComboBox* cbInput = nullptr;
    QRadioButton* rbNewStateOn = nullptr;
    QRadioButton* rbNewStateOff = nullptr;
};
