#pragma once

// TControlPanelForm: the configuration dialog of a running instance. Every
// configuration page class in the form registry (descending priority) gets
// a page; its ConfigPathAttribute ("Audio\Devices") places it in the tree
// menu beside the pages. Pages the class does not mark with
// RuntimeConfigPageAttribute, and pages whose creation fails, show a
// TNotAvailableConfigPageForm instead.
//
// The first part of a path is looked up among the top-level nodes only, so
// "Audio\Devices" never nests under another group's "Audio"; later parts
// among the children of the node found. A last part that already stands
// for a page gets a node of its own (two pages, two nodes).
//
// The index of the active page is kept in "preferences"/"ControlPanel",
// key "ActivePage"; with no default page class it opens first, a stored
// index past the pages opens the first page.
//
// GUI thread only.

#include "GUI/BaseConfigForm.h"
#include "GUI/Windows/BaseInstanceForm.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

class TNotAvailableConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TNotAvailableConfigPageForm, TBaseConfigPageForm)

public:
    TNotAvailableConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    // iReason: shown below the standard text (a failed page's error).
    void SetReason(const QString& iReason);

private:
    QLabel* fReason = nullptr;
};

// Inserts a page's path (already split and translated) into the tree and
// returns the page's node, whose Qt::UserRole data is iPageIndex; nodes
// without a page hold -1.
QTreeWidgetItem* InsertConfigPagePath(QTreeWidget& ioTree, const QStringList& iParts, int iPageIndex);

// The page class a screen object's Control Panel request names: by class
// name or by its path ("Audio\\Devices"); null when none is registered.
TClass FindConfigPageClass(const QString& iPage);

class TControlPanelForm : public TBaseInstanceForm
{
    KV_CLASS(TControlPanelForm, TBaseInstanceForm)

public:
    // iDefaultPage: the page class to open first, or null.
    TControlPanelForm(QWidget* iOwner, TClass iDefaultPage, IInterface* iContext, IInstanceData* iInstance);
    ~TControlPanelForm() override;

    QTreeWidget* Menu() const { return fMenu; }
    int PageCount() const { return int(fPages.size()); }
    TBaseConfigPageForm* Page(int iIndex) const { return fPages.value(iIndex); }
    // The page shown; -1 before any.
    int ActivePageIndex() const;
    // The page the dialog opens with; -1 without pages.
    int DefaultPageIndex() const { return fDefaultPageIndex; }
    void ShowPage(int iIndex);
    QPushButton* SaveButton() const { return fSaveButton; }

    // The questions asked before saving and cancelling (tests answer them).
    std::function<bool(const QString& iText, bool iYesIsDefault)> Confirm;

    // The buttons.
    void ApplyClicked();
    void OkClicked();
    void SaveClicked();
    void CancelClicked();
    // Asks "Discard all changes and close?" first; changes already applied stay.
    void reject() override;

protected:
    void showEvent(QShowEvent* iEvent) override;

private:
    void CreatePages();
    void ApplyPages(bool iSave);
    void WriteConfiguration();

    QTreeWidget* fMenu = nullptr;
    QStackedWidget* fPageControl = nullptr;
    QPushButton* fSaveButton = nullptr;
    QList<TBaseConfigPageForm*> fPages;
    QList<QTreeWidgetItem*> fPageNodes;
    TClass fDefaultPage = nullptr;
    int fDefaultPageIndex = -1;
    bool fFirstShow = true;
    bool fAutoSave = false;
};
