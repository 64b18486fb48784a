#pragma once

// TDBTemplateTreeView: the item grid of the hour template editor. One row
// per template item with its calculated start and length, its kind (with
// the kind's colour as a stripe) and what it takes ("Folder/Item/Block",
// "Filter"); a red "Underrun" row stands before every item with time
// missing in front of it, and every row is as high as its length / 10
// seconds (at least 24 pixels), so the grid's height follows time.
//
// The "Folder/Item/Block" cell of a folder or sub-playlist item is edited
// in place: focusing it opens the folder panel ("...": "Select Folder") or
// the sub-playlist list at once.
//
// Below user level "Manager" every row is disabled and nothing is edited.
//
// GUI thread.

#include "DB/DBAccessIntf.h"
#include "DB/DBTypes.h"
#include "GUI/Controls/BaseListTreeView.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class IDBTemplate;
class IDBTemplateItem;
class QComboBox;
class QLabel;
class QPushButton;
class TDBFolderTreeNode;

enum class TDBTemplateTreeViewColumn : quint8
{
    colNumber,
    colTime,
    colDuration,
    colType,
    colFolderCategory,
    colFilters
};

// The kind of an underrun row.
inline constexpr int cUnderrunNodeKind = 2;

// "hh:nn:ss" of a number of seconds (hours may pass 23).
QString TemplateDurationText(double iSeconds);

class TDBTemplateTreeView : public TSerializableListTreeView
{
public:
    // Picks a folder from the tree; true on OK.
    using TSelectFolder = std::function<bool(QString& ioID)>;
    // A new-item button dropped at a row: its class ID, the row and where.
    using TDropClass = std::function<bool(const QString& iClassID, TListTreeNode* iNode, TDropMode iMode)>;

    TDBTemplateTreeView(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext);
    ~TDBTemplateTreeView() override;

    // The library is taken from the context ("DBAccess"), else from this
    // call; reads folders, sub-playlists and template names.
    void SetDatabase(IDBAccess* iDatabase, const QString& iStation);
    IDBAccess* Database() const { return fDatabase.Get(); }
    QString Station() const { return fStation; }
    IDBTemplate* Template() const { return fTemplate.Get(); }
    std::shared_ptr<const TDBFolderTreeNode> FolderTree() const { return fFolders; }
    const TDBFolderInfoArray& FolderInfos() const { return fFolderInfos; }
    const TDBSubPlaylistInfoArray& SubPlaylists() const { return fSubPlaylists; }
    QList<QPair<QString, QString>> GetHourTemplateNames() const { return fHourTemplateNames; }
    // At or above "Manager".
    bool CanEdit() const { return fCanEdit; }

    static IDBTemplateItem* GetItemOfNode(const TListTreeNode* iNode);
    // The row of a node (for tests and the editor).
    QModelIndex IndexOfNode(const TListTreeNode* iNode, TDBTemplateTreeViewColumn iColumn) const;

    QString GetCellText(const TListTreeNode& iNode, int iColumn) const override;
    QVariant GetCellStyle(const TListTreeNode& iNode, int iColumn, int iRole) const override;
    Qt::ItemFlags GetNodeFlags(const TListTreeNode& iNode) const override;
    int GetNodeHeight(const TListTreeNode& iNode) const override;
    // The kind's colour of an item row (a QColor), none without one.
    QVariant TypeColorOfNode(const TListTreeNode* iNode) const;

    // Whether the cell may be edited in place.
    bool CanEditCell(const TListTreeNode& iNode, TDBTemplateTreeViewColumn iColumn) const;
    // Opens the cell's editor; false when it may not be edited.
    bool StartCellEdit(const QModelIndex& iIndex);
    // Stores the open editor's value; CancelCellEdit drops it.
    void EndCellEdit();
    void CancelCellEdit();
    bool IsEditingCell() const { return fEditor != nullptr; }
    QComboBox* SubPlaylistEditor() const { return fSubPlaylistEditor; }
    QLabel* FolderEditorLabel() const { return fFolderEditorLabel; }
    QPushButton* FolderEditorButton() const { return fFolderEditorButton; }
    void SetSelectFolder(TSelectFolder iValue) { fSelectFolder = std::move(iValue); }
    // The folder panel's "...".
    void SelectFolderInEditor();
    void SetOnDropClass(TDropClass iValue) { fOnDropClass = std::move(iValue); }

protected:
    void DoSetList(IBaseList* iList) override;
    void EndSync() override;
    void ItemChanged(IInterface* iItem, TListTreeNode* iNode) override;
    void ItemMetadataChanged(IInterface* iItem, TListTreeNode* iNode) override;
    void currentChanged(const QModelIndex& iCurrent, const QModelIndex& iPrevious) override;
    void keyPressEvent(QKeyEvent* iEvent) override;
    bool CanDropOther(const QMimeData* iData) const override;
    bool DropOther(const QMimeData* iData, TListTreeNode* iNode, TDropMode iMode,
                   Qt::KeyboardModifiers iModifiers) override;

private:
    void UpdateUnderrunNodes();
    void UpdateNodeHeights();
    void ScheduleSync();
    QString FolderCategoryText(IDBTemplateItem* iItem) const;
    QString FiltersText(IDBTemplateItem* iItem) const;

    TRef<IDBAccess> fDatabase;
    QString fStation;
    TRef<IDBTemplate> fTemplate;
    std::shared_ptr<const TDBFolderTreeNode> fFolders;
    TDBFolderInfoArray fFolderInfos;
    TDBSubPlaylistInfoArray fSubPlaylists;
    QList<QPair<QString, QString>> fHourTemplateNames;
    QHash<QString, QString> fHourTemplateNameOfID;
    mutable QHash<QString, QString> fItemTexts;
    bool fCanEdit = false;
    bool fSyncScheduled = false;
    TSelectFolder fSelectFolder;
    TDropClass fOnDropClass;

    // The open in-place editor.
    QPointer<QWidget> fEditor;
    QPersistentModelIndex fEditIndex;
    QString fEditFolder;
    QComboBox* fSubPlaylistEditor = nullptr;
    QLabel* fFolderEditorLabel = nullptr;
    QPushButton* fFolderEditorButton = nullptr;
};
