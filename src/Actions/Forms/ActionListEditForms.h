#pragma once

// The editors of action lists:
// - TEditActionListForm: a page showing an action list as a tree of the
//   actions' titles (their captions while untitled; editing a line sets
//   the title; TActionListTreeView), with Add (one entry per action class of the factory),
//   Configure, Remove, and Load and Save of the list as an action list file.
// - TActionCommandConfigForm ("Edit Action Command"),
//   TActionListActionConfigForm and TActionsCueDataItemConfigForm: an
//   action command, an action-list action and an action marker, whose actions are edited in a working copy that reaches the
//   object only when the form is saved.

#include "Actions/Forms/ActionConfigForms.h"
#include "Actions/Forms/ActionListTreeView.h"
#include "GUI/BaseConfigForm.h"
#include "GUI/CueDataItemConfigForms.h"

#include <QLineEdit>
#include <QList>
#include <QPushButton>

class IActionList;
class IFactoryClass;
class QMenu;

class TEditActionListForm : public TBaseConfigPageForm
{
    KV_CLASS(TEditActionListForm, TBaseConfigPageForm)

public:
    TEditActionListForm(QWidget* iParent, IInstanceData* iInstance);
    ~TEditActionListForm() override;

    // Borrowed: the caller keeps the list while the page shows it.
    void SetActionList(IActionList* iList);
    IActionList* ActionList() const { return fTree->ActionList(); }
    void Refresh();
    TActionListTreeView* Tree() const { return fTree; }
    QList<TRef<IFactoryClass>> AddableClasses() const;
    bool AddAction(IFactoryClass* iClass, bool iConfigure = true);
    void ConfigureSelected();
    void RemoveSelected();
    // Nothing while no list is shown.
    void LoadFrom(const QString& iFilename);
    void SaveTo(const QString& iFilename) const;

private:
    void FillAddMenu();

    TActionListTreeView* fTree = nullptr;
    QPushButton* fAddButton = nullptr;
    QMenu* fAddMenu = nullptr;
    QPushButton* fLoadButton = nullptr;
    QPushButton* fSaveButton = nullptr;
};

class TActionCommandConfigForm : public TBaseConfigForm
{
    KV_CLASS(TActionCommandConfigForm, TBaseConfigForm)

public:
    TActionCommandConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TActionCommandConfigForm() override;

    QLineEdit* CommandEdit() const { return fCommandEdit; }
    TEditActionListForm* ActionsEditor() const { return fEditor; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QLineEdit* fCommandEdit = nullptr;
    TRef<IActionList> fActions;
    TEditActionListForm* fEditor = nullptr;
};

class TActionListActionConfigForm : public TBaseActionConfigForm
{
    KV_CLASS(TActionListActionConfigForm, TBaseActionConfigForm)

public:
    TActionListActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TActionListActionConfigForm() override;

    TEditActionListForm* ActionsEditor() const { return fEditor; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    TRef<IActionList> fActions;
    TEditActionListForm* fEditor = nullptr;
};

class TActionsCueDataItemConfigForm : public TBaseCueDataItemConfigForm
{
    KV_CLASS(TActionsCueDataItemConfigForm, TBaseCueDataItemConfigForm)

public:
    TActionsCueDataItemConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TActionsCueDataItemConfigForm() override;

    TEditActionListForm* ActionsEditor() const { return fEditor; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    TRef<IActionList> fActions;
    TEditActionListForm* fEditor = nullptr;
};
