#pragma once

// TEditEventListForm ("Event Scheduler"): the window over an instance's
// event list. Its toolbar adds, deletes, edits and runs events and imports
// and exports event lists (".kve"); "Edit", "Delete" and "Run" need a
// selection. New and edited events go through the "Event Editor"
// (EditEventForm.h): a new event joins the list only after OK. Import,
// export and run errors are shown and leave the list as it was. The
// columns and the window position are kept in "preferences"
// ("EditEventListColumns", "EditEventList").
//
// RegisterEventSchedulerWindow makes it the on-air window's "Events"
// entry (one window per main window, raised when open).
//
// GUI thread only.

#include "GUI/Windows/BaseInstanceForm.h"

#include <functional>

class IEventList;
class IEventListItem;
class QAction;
class QToolBar;
class TEditEventForm;
class TEventListView;

class TEditEventListForm : public TBaseInstanceForm
{
    KV_CLASS(TEditEventListForm, TBaseInstanceForm)

public:
    TEditEventListForm(QWidget* iOwner, IEventList* iEventList, IInterface* iContext, IInstanceData* iInstance);
    ~TEditEventListForm() override;

    IEventList* EventList() const { return fEventList.Get(); }
    TEventListView* ListView() const { return fListView; }
    QToolBar* Toolbar() const { return fToolbar; }
    QAction* AddAction() const { return fAdd; }
    QAction* DeleteAction() const { return fDelete; }
    QAction* EditAction() const { return fEdit; }
    QAction* RunAction() const { return fRun; }
    QAction* ImportAction() const { return fImport; }
    QAction* ExportAction() const { return fExport; }

    void AddEvent();
    void EditSelected();
    void DeleteSelected();
    void RunSelected();
    void ImportList();
    void ExportList();
    void UpdateActions();

    // What tests replace: the editor's run (exec), the yes/no questions
    // (text, Yes is default), the file dialogs (empty when cancelled), the
    // error box.
    std::function<int(TEditEventForm& iEditor)> ExecEditor;
    std::function<bool(const QString& iText, bool iYesIsDefault)> Confirm;
    std::function<QString()> AskImportFile;
    std::function<QString()> AskExportFile;
    std::function<void(const QString& iMessage)> ShowError;

protected:
    void showEvent(QShowEvent* iEvent) override;

private:
    void UpdateCaption();
    TRef<IEventListItem> FirstSelected() const;

    TRef<IEventList> fEventList;
    TEventListView* fListView = nullptr;
    QToolBar* fToolbar = nullptr;
    QAction* fAdd = nullptr;
    QAction* fDelete = nullptr;
    QAction* fEdit = nullptr;
    QAction* fRun = nullptr;
    QAction* fImport = nullptr;
    QAction* fExport = nullptr;
    bool fFirstShow = true;
};

// Idempotent.
void RegisterEventSchedulerWindow();
