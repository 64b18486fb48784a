#pragma once

// The encoder status window's dialog: page "Options" with a check list of
// its three options ("Show MIC button", "Show LINE button", "Show audio
// level when offline"); the base adds "Advanced".
//
// GUI thread only.

#include "GUI/Windows/BaseToolWindowConfigForm.h"

class QListWidget;

class TEncoderStatusToolWindowConfigForm : public TBaseToolWindowConfigForm
{
    KV_CLASS(TEncoderStatusToolWindowConfigForm, TBaseToolWindowConfigForm)

public:
    TEncoderStatusToolWindowConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TEncoderStatusToolWindowConfigForm() override;

    // One checkable line per option, in member order.
    QListWidget* OptionList() const { return clbOptions; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QListWidget* clbOptions = nullptr;
};
