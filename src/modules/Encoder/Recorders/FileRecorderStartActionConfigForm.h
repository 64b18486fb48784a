#pragma once

// The start action's dialog: the action's tabs with the task settings
// dialog embedded on the page "Recording". It edits a clone of the
// action's task settings, which goes back into the action on saving.

#include "Actions/Forms/ActionConfigForms.h"

#include <memory>

class IFileRecorderTaskConfig;

class TFileRecorderStartActionConfigForm : public TBaseActionConfigForm
{
    KV_CLASS(TFileRecorderStartActionConfigForm, TBaseActionConfigForm)

public:
    TFileRecorderStartActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TFileRecorderStartActionConfigForm() override;

    // The embedded task settings form (null before loading).
    TBaseConfigForm* TaskForm() const { return fTaskForm.get(); }
    IFileRecorderTaskConfig* TaskConfig() const { return fTaskConfig.Get(); }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QWidget* fRecordingPage = nullptr;
    TRef<IFileRecorderTaskConfig> fTaskConfig;
    std::unique_ptr<TBaseConfigForm> fTaskForm;
};
