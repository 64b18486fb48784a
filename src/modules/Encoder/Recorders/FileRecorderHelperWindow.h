#pragma once

// TFileRecorderHelperWindowForm ("File Recorder"): the file recorder's
// tasks in a list with live levels and durations; "Add" starts a new
// recording from a settings dialog, "Stop" stops the selected ones after
// asking, "Clean Up" removes the finished and failed ones. Raises "Module
// not found" when created without the file recorder module.
//
// GUI thread only.

#include "GUI/Windows/BaseHelperWindowForm.h"

class IFileRecorderTaskConfig;
class IFileRecorderTaskList;
class QAction;
class QTimer;
class TFileRecorderTaskListTreeView;

class TFileRecorderHelperWindowForm : public TBaseHelperWindowForm
{
    KV_CLASS(TFileRecorderHelperWindowForm, TBaseHelperWindowForm)

public:
    TFileRecorderHelperWindowForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TFileRecorderHelperWindowForm() override;

    TFileRecorderTaskListTreeView* View() const { return fView; }
    QAction* AddAction() const { return fAddAction; }
    QAction* StopAction() const { return fStopAction; }
    QAction* CleanUpAction() const { return fCleanUpAction; }

    // What the actions do once the dialogs have answered: a task from
    // iConfig joins the list (it records at once); the selected tasks stop.
    void AddTask(IFileRecorderTaskConfig* iConfig);
    void StopSelected();
    void CleanUp();

private:
    void UpdateActions();

    TRef<IFileRecorderTaskList> fTasks;
    TFileRecorderTaskListTreeView* fView = nullptr;
    QAction* fAddAction = nullptr;
    QAction* fStopAction = nullptr;
    QAction* fCleanUpAction = nullptr;
    QTimer* fTimer = nullptr;
};
