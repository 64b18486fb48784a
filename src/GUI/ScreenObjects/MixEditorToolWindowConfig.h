#pragma once

// The mix editor object's dialog: page "General", group "Settings" with
// "Number of items when following playlist selection:" (0 to 100; text
// that is no number keeps the value) and group "Options", a check list of
// the two options.
//
// GUI thread only.

#include "GUI/Windows/BaseToolWindowConfigForm.h"

class QListWidget;
class QSpinBox;

class TMixEditorToolWindowConfigForm : public TBaseToolWindowConfigForm
{
    KV_CLASS(TMixEditorToolWindowConfigForm, TBaseToolWindowConfigForm)

public:
    TMixEditorToolWindowConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TMixEditorToolWindowConfigForm() override;

    QSpinBox* ItemCountEdit() const { return fItemCount; }
    QListWidget* OptionsList() const { return fOptions; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QSpinBox* fItemCount = nullptr;
    QListWidget* fOptions = nullptr;
};
