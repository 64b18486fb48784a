#pragma once

// The forms of the Ember+ consumer remotes' rules.
//
// TEmberPlusCommandConfigForm: one rule: group "Ember+ Parameter Change"
// with "Parameter:", "Value Condition:" (the conditions' captions) and
// "Value:", group "Command" with the instance's command catalogue (free
// text allowed); the controls are linked to Parameter, ValueCondition,
// Value and Command.
//
// TEmberPlusCommandListTreeView: a list of rules in the columns
// "Parameter" (128 wide), "?" (32, the condition's caption), "Value" (64)
// and "Command" (the rest). TEmberPlusCommandListEditor puts it above the
// buttons "Add...", "Edit..." and "Delete", which run the rule form.
//
// GUI objects: create and use them on the GUI thread.

#include "GUI/BaseConfigForm.h"
#include "modules/EmberPlus/EmberPlusCommand.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

#include <functional>

class TEmberPlusCommandConfigForm : public TBaseConfigForm
{
    KV_CLASS(TEmberPlusCommandConfigForm, TBaseConfigForm)

public:
    TEmberPlusCommandConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TEmberPlusCommandConfigForm() override;

    QLineEdit* ParameterEdit() const { return fParameterEdit; }
    QComboBox* ValueConditionBox() const { return fValueConditionBox; }
    QLineEdit* ValueEdit() const { return fValueEdit; }
    QComboBox* CommandBox() const { return fCommandBox; }

private:
    QLineEdit* fParameterEdit = nullptr;
    QComboBox* fValueConditionBox = nullptr;
    QLineEdit* fValueEdit = nullptr;
    QComboBox* fCommandBox = nullptr;
};

class TEmberPlusCommandListTreeView : public QTreeWidget
{
public:
    explicit TEmberPlusCommandListTreeView(QWidget* iParent);

    // One row per rule, in order.
    void ShowRules(IEmberPlusCommandList* iRules);
    // The rule of the selected row; -1 without one.
    int SelectedIndex() const;
};

// Edits a rule in a dialog; true when the user pressed OK (the rule is
// saved then). Tests put in their own.
using TEmberPlusRuleEditor =
    std::function<bool(QWidget* iOwner, IInstanceData* iInstance, IEmberPlusCommand* iRule)>;
TEmberPlusRuleEditor DefaultEmberPlusRuleEditor();

class TEmberPlusCommandListEditor : public QWidget
{
public:
    TEmberPlusCommandListEditor(IInstanceData* iInstance, QWidget* iParent);

    // The list edited; the editor holds it.
    void SetRules(const TRef<IEmberPlusCommandList>& iRules);
    IEmberPlusCommandList* Rules() const { return fRules.Get(); }
    TEmberPlusCommandListTreeView* View() const { return fView; }
    void SetRuleEditor(TEmberPlusRuleEditor iEditor) { fRuleEditor = std::move(iEditor); }

    // A new rule with the parameter and value; appended when the editor
    // accepts it.
    bool AddRule(const QString& iParameter, const QString& iValue);
    bool EditSelected();
    void DeleteSelected();

private:
    IInstanceData* fInstance;
    TRef<IEmberPlusCommandList> fRules;
    TEmberPlusCommandListTreeView* fView = nullptr;
    TEmberPlusRuleEditor fRuleEditor;
};
