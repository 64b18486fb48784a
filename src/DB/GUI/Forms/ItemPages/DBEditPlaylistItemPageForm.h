#pragma once

// TDBEditPlaylistItemPageForm ("Scheduling"): a library item's folders and
// scheduling restrictions for one station in the item properties dialog.
// The folder tree checks the folders that hold the item; a folder whose
// subfolder holds it shows mixed, and only checked folders are assignments
// (smart folders have no check box: a query fills them). The hour grid
// allows or forbids each hour of the week; "Don't schedule before/after"
// bound the dates. Both are written on save, only when changed and only
// for users above folder managers; the restrictions go to every station
// when the user asks for it.
//
// The station is the dialog's when the database has it, else the
// database's default one. GUI thread only; requests are synchronous, and a
// failed one ends the save with its error.

#include "DB/DBTypes.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/ValueFormats.h"
#include "GUI/ItemEditing/BaseEditPlaylistItemPageForm.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QDateEdit;
class QTableWidget;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;

class TDBEditPlaylistItemPageForm : public TBaseEditPlaylistItemPageForm
{
    KV_CLASS(TDBEditPlaylistItemPageForm, TBaseEditPlaylistItemPageForm)

public:
    TDBEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDBEditPlaylistItemPageForm() override;

    bool SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const override;

    // A click on the grid: a day cell toggles it; the hour cell forbids the
    // hour on all days when all allow it, else allows it on all; with
    // iShift only that hour is allowed, on every day.
    void ClickHourCell(int iHour, int iColumn, bool iShift);
    // A click on a day title (1 Monday .. 7 Sunday) toggles the whole day;
    // on the first title (0) the whole grid.
    void ClickDayTitle(int iColumn);
    // The folder's check box set by the user, with the tree's rules.
    void SetFolderChecked(const QString& iFolderID, bool iChecked);
    // Qt::Checked, Qt::PartiallyChecked (a subfolder holds it) or Qt::Unchecked.
    Qt::CheckState FolderState(const QString& iFolderID) const;

    QString EffectiveStation() const { return fEffectiveStation; }
    bool CanEdit() const { return fCanEdit; }
    const THourGrid& RestrictionHours() const { return fRestrictionHours; }
    QTreeWidget* FolderTree() const { return vstFolders; }
    QTableWidget* RestrictionGrid() const { return vstRestrictions; }
    QCheckBox* NotBeforeCheck() const { return cbNotBefore; }
    QCheckBox* NotAfterCheck() const { return cbNotAfter; }
    QDateEdit* NotBeforeDate() const { return dtpNotBeforeDate; }
    QTimeEdit* NotBeforeTime() const { return dtpNotBeforeTime; }
    QDateEdit* NotAfterDate() const { return dtpNotAfterDate; }
    QTimeEdit* NotAfterTime() const { return dtpNotAfterTime; }
    QCheckBox* ApplyToAllCheck() const { return cbApplyToAll; }

protected:
    void DoLoadItem() override;
    void DoSaveItem() override;

private:
    IDBAccess* Access() const;
    void AddFolders(QTreeWidgetItem* iParent, const QString& iParentID, const QStringList& iAssigned);
    QTreeWidgetItem* FindFolder(const QString& iFolderID) const;
    void FolderCheckChanged(QTreeWidgetItem* iNode);
    void CollectChecked(QTreeWidgetItem* iNode, QStringList& ioIDs) const;
    void PaintGrid();
    void UpdateEnabled();
    void RestrictionsEdited();

    QTreeWidget* vstFolders = nullptr;
    QTableWidget* vstRestrictions = nullptr;
    QCheckBox* cbNotBefore = nullptr;
    QCheckBox* cbNotAfter = nullptr;
    QDateEdit* dtpNotBeforeDate = nullptr;
    QTimeEdit* dtpNotBeforeTime = nullptr;
    QDateEdit* dtpNotAfterDate = nullptr;
    QTimeEdit* dtpNotAfterTime = nullptr;
    QCheckBox* cbApplyToAll = nullptr;

    QString fDatabaseID;
    QString fEffectiveStation;
    QStringList fStationIDs;
    bool fCanEdit = false;
    bool fFoldersChanged = false;
    bool fRestrictionsChanged = false;
    bool fLoading = false;
    THourGrid fRestrictionHours{};
    // Folders by parent, as the database lists them.
    TDBFolderInfoArray fFolders;
};
