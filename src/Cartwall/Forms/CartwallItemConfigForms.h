#pragma once

// The dialogs that edit a cart and its triggers:
// - TBaseCartwallItemConfigForm ("Cart Settings"): the cart's options;
// - TAudioCartwallItemConfigForm: adds the "Triggers" tab, which edits a
//   copy of the cart's triggers; only OK or Apply hand it back, so Cancel
//   leaves the triggers as they were;
// - TEditCartwallTriggersForm ("Edit Triggers"): the trigger list with
//   Add, Configure and Remove;
// - TCartwallTriggerListTreeView: the triggers' condition, action and
//   other item;
// - TCartwallTriggerConfigForm ("Edit Trigger"): condition, action, other
//   item of the page and the additional actions.
// Forms hand on the context values "CartwallPage" (the cart's page) and
// "CartwallItem" (the edited cart). The cartwall module provides the forms.
//
// GUI thread only.

#include "Cartwall/CartwallItemIntf.h"
#include "GUI/BaseConfigForm.h"
#include "GUI/Config/BaseListConfigPageForm.h"
#include "GUI/Controls/BaseListTreeView.h"

class ICartwallPageControl;
class IActionList;
class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;
class TEditActionListForm;

class TCartwallTriggerListTreeView : public TSerializableListTreeView
{
public:
    TCartwallTriggerListTreeView(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext);

    ICartwallPageControl* CartwallPage() const { return fCartwallPageControl.Get(); }

protected:
    QString GetCellText(const TListTreeNode& iNode, int iColumn) const override;

private:
    TRef<ICartwallPageControl> fCartwallPageControl;
};

// The list page of a cart's triggers; Add offers the trigger class the
// factory knows.
class TEditCartwallTriggersForm : public TBaseListConfigPageForm
{
    KV_CLASS(TEditCartwallTriggersForm, TBaseListConfigPageForm)

public:
    TEditCartwallTriggersForm(QWidget* iParent, IInstanceData* iInstance, IInterface* iContext);
    ~TEditCartwallTriggersForm() override;

    TCartwallTriggerListTreeView* Tree() { return static_cast<TCartwallTriggerListTreeView*>(TreeView()); }
    // A new trigger of the first addable class, configured in its form
    // unless iConfigure is off; dropped when the form is cancelled.
    bool AddTrigger(bool iConfigure = true);
};

class TBaseCartwallItemConfigForm : public TBaseConfigForm
{
    KV_CLASS(TBaseCartwallItemConfigForm, TBaseConfigForm)

public:
    TBaseCartwallItemConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseCartwallItemConfigForm() override;

    QListWidget* OptionsList() const { return fOptions; }
    QTabWidget* Pages() const { return fPages; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QTabWidget* fPages = nullptr;
    QListWidget* fOptions = nullptr;
};

class TAudioCartwallItemConfigForm : public TBaseCartwallItemConfigForm
{
    KV_CLASS(TAudioCartwallItemConfigForm, TBaseCartwallItemConfigForm)

public:
    TAudioCartwallItemConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TAudioCartwallItemConfigForm() override;

    TEditCartwallTriggersForm* TriggersForm() const { return fTriggersForm; }
    ICartwallTriggerList* ClonedTriggers() const { return fClonedTriggers.Get(); }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QWidget* fTriggersPage = nullptr;
    TEditCartwallTriggersForm* fTriggersForm = nullptr;
    // The copy of the context with "CartwallItem", kept as long as the page uses it.
    TRef<IInterface> fTriggersContext;
    TRef<ICartwallTriggerList> fClonedTriggers;
};

class TCartwallTriggerConfigForm : public TBaseConfigForm
{
    KV_CLASS(TCartwallTriggerConfigForm, TBaseConfigForm)

public:
    TCartwallTriggerConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TCartwallTriggerConfigForm() override;

    QComboBox* ConditionBox() const { return fCondition; }
    QComboBox* ActionBox() const { return fAction; }
    QComboBox* OtherItemBox() const { return fOtherItem; }
    TEditActionListForm* ActionsForm() const { return fActionsForm; }
    // Disables the other-item box for the actions on all other carts; else
    // enables it and chooses its first entry when none is chosen.
    void UpdateOtherItemState();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QComboBox* fCondition = nullptr;
    QComboBox* fAction = nullptr;
    QComboBox* fOtherItem = nullptr;
    TEditActionListForm* fActionsForm = nullptr;
    TRef<IActionList> fActions;
    TRef<ICartwallItemList> fOtherItems;
};
