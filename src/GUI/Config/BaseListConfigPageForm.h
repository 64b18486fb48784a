#pragma once

// TBaseListConfigPageForm: the configuration page that edits a list of
// configurable objects (remotes, log outputs, triggers, ...): a list tree
// view (GUI/Controls/BaseListTreeView.h) beside the buttons "Add..." (the
// classes that can be added; a menu of them, in sub-menus by category, when
// there are several), "Configure" (the focused object's dialog,
// TBaseConfigForm) and "Remove". Double-clicking a line configures it.
//
// A page class names its tree view class (TreeViewClassAttribute, default
// TBaseListTreeView) and the interface of the classes Add offers
// (AddClassesGUIDAttribute; without one Add offers nothing) by class
// attributes, read into its class configuration. The tree is made on first
// use, once the page's class is known. Descendants that offer other
// classes override LoadAddClasses.
//
// With AddBeforeConfigure a new object joins the list before its dialog
// opens and leaves it again when the dialog is cancelled; without it (the
// default) it joins only when the dialog closes with OK.
//
// GUI thread only.

#include "GUI/BaseConfigForm.h"
#include "GUI/Controls/BaseListTreeView.h"

#include <QList>
#include <QPushButton>
#include <QUuid>

class IBaseList;
class IFactoryClass;
class QMenu;
class QVBoxLayout;

// Makes the tree view of a page (owner, instance, context).
using TListTreeViewConstructor = TBaseListTreeView* (*)(QWidget* iOwner, IInstanceData* iInstance,
                                                       IInterface* iContext);

template <class T>
TBaseListTreeView* NewListTreeView(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext)
{
    return new T(iOwner, iInstance, iContext);
}

// The tree view class of a list page.
class TreeViewClassAttribute : public TSingleAttribute<TListTreeViewConstructor>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

// The interface of the classes a list page's Add offers.
class AddClassesGUIDAttribute : public TSingleAttribute<QUuid>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TBaseListConfigPageFormClassConfig : public TBaseConfigPageFormClassConfig
{
    KV_CLASS(TBaseListConfigPageFormClassConfig, TBaseConfigPageFormClassConfig)

public:
    explicit TBaseListConfigPageFormClassConfig(TClass iClass);

    // NewListTreeView<TBaseListTreeView> without TreeViewClassAttribute.
    TListTreeViewConstructor TreeViewClass() const { return fTreeViewClass; }
    // Null without AddClassesGUIDAttribute.
    const QUuid& AddClassesGUID() const { return fAddClassesGUID; }

protected:
    void HandleAttribute(const TCustomAttribute& iAttribute) override;

private:
    TListTreeViewConstructor fTreeViewClass;
    QUuid fAddClassesGUID;
};

class TBaseListConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TBaseListConfigPageForm, TBaseConfigPageForm)

public:
    // iContext is held and handed to the tree view and the dialogs.
    TBaseListConfigPageForm(QWidget* iParent, IInstanceData* iInstance, IInterface* iContext = nullptr);
    ~TBaseListConfigPageForm() override;

    static const TBaseListConfigPageFormClassConfig& GetListClassConfig(TClass iClass);

    IInterface* Context() const { return fContext.Get(); }
    // The tree, of the class configuration's tree view class.
    TBaseListTreeView* TreeView();
    // Shows iList (held by the tree; null shows nothing), then reloads the
    // addable classes and rebuilds the Add button.
    virtual void SetList(IBaseList* iList);
    IBaseList* GetList();
    // Brings the tree in step with the list now (the list's messages do it
    // later too) and updates the buttons.
    void Refresh();

    // A read-only page adds, configures and removes nothing.
    void SetReadOnly(bool iValue);
    bool ReadOnly() const { return fReadOnly; }
    void SetAddBeforeConfigure(bool iValue) { fAddBeforeConfigure = iValue; }
    bool AddBeforeConfigure() const { return fAddBeforeConfigure; }

    // The classes Add offers, highest priority first.
    const QList<TRef<IFactoryClass>>& AddableClasses() const { return fAddClasses; }
    // Adds iObject: configured in its dialog first, or (AddBeforeConfigure)
    // added first and taken out again when the dialog is cancelled. True
    // when it is in the list afterwards.
    virtual bool AddObject(IInterface* iObject);
    // A new object of iClass, added as AddObject does; without iConfigure
    // no dialog opens.
    bool AddObject(IFactoryClass* iClass, bool iConfigure = true);
    // The dialog of the focused object, only while its line is selected.
    virtual void ConfigureSelected();
    // "Remove selected items?", then the selected objects leave the list.
    void RemoveSelectedInteractive();
    // The same without the question.
    void RemoveSelected();

    QPushButton* AddButton() const { return fAddButton; }
    QPushButton* ConfigureButton() const { return fConfigureButton; }
    QPushButton* RemoveButton() const { return fRemoveButton; }

protected:
    // Makes the tree (first use): the class configuration's tree class.
    virtual TBaseListTreeView* CreateTreeView();
    // The factory's classes of the class configuration's AddClassesGUID.
    virtual QList<TRef<IFactoryClass>> LoadAddClasses();
    virtual void TreeViewDblClick();
    // Enables the buttons: Add with a list and an addable class, Configure
    // and Remove with a list and a focused line; nothing when read-only.
    virtual void UpdateActions();
    // Entries of the page's own in the Add menu, before the classes;
    // nothing in the base.
    virtual void AddMenuEntries(QMenu* /*iMenu*/) {}
    // A further button below the standard ones (descendants' own).
    void AddPageButton(QAbstractButton* iButton);

private:
    void FillAddMenu();

    const TRef<IInterface> fContext;
    TBaseListTreeView* fTreeView = nullptr;
    QVBoxLayout* fButtons = nullptr;
    QPushButton* fAddButton = nullptr;
    QMenu* fAddMenu = nullptr;
    QPushButton* fConfigureButton = nullptr;
    QPushButton* fRemoveButton = nullptr;
    QList<TRef<IFactoryClass>> fAddClasses;
    bool fReadOnly = false;
    bool fAddBeforeConfigure = false;
};
