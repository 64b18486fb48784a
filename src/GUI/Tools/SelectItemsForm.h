#pragma once

// The "Select Items" check-list dialog, the popup menu of check lists
// ("Select all", "Select none", "Reset selection") and the column chooser
// of tree views built on them.

#include <QDialog>
#include <QList>
#include <QMenu>
#include <QStringList>

#include <functional>

class QHeaderView;
class QListWidget;

class TCheckListBoxPopupMenu : public QMenu
{
public:
    // The box's current states are the ones "Reset selection" restores.
    explicit TCheckListBoxPopupMenu(QListWidget* iBox);

    // Remembers the current states and calls the selection hook.
    void UpdateInitialState();
    void SetOnSelectionChange(std::function<void()> iValue) { fOnSelectionChange = std::move(iValue); }

private:
    void SetAll(bool iChecked);
    void Reset();
    void Changed();

    QListWidget* fBox;
    QList<bool> fInitialState;
    std::function<void()> fOnSelectionChange;
};

// Gives the box the menu as its context menu unless it has one.
TCheckListBoxPopupMenu* AttachCheckListBoxPopupMenu(QListWidget* iBox);

class TSelectItemsForm : public QDialog
{
public:
    explicit TSelectItemsForm(QWidget* iParent = nullptr);

    QListWidget* Items() const { return fItems; }
    void SetItems(const QStringList& iItems);
    bool GetSelected(int iIndex) const;
    // Also makes the current states those "Reset selection" restores.
    void SetSelected(int iIndex, bool iValue);

private:
    QListWidget* fItems;
    TCheckListBoxPopupMenu* fMenu = nullptr;
};

// "Select Columns": one line per column caption in column order, checked
// when shown; on OK each column is shown as checked. iShow runs the dialog
// (default exec()).
void SelectTreeColumns(QHeaderView& ioHeader, QWidget* iParent = nullptr,
                       const std::function<int(TSelectItemsForm&)>& iShow = {});
