#pragma once

// Tree views that show one list of the object model and follow it. The list
// is the truth: a view never edits its rows directly; it changes the list,
// and the list's change messages, delivered to the view's own GUI-thread
// queue, make it synchronise its rows again (once per delivered batch, on
// its last message).
//
// A view is a QTreeView over a TListTreeModel whose rows the
// synchronisation edits by inserting and removing rows only, so rows that
// stay keep their persistent indexes and with them selection, focus and
// expansion; a moved item's row is removed and inserted again and gets its
// selection and the focus back. The family:
// - TBaseListTreeView: rows of list items, synchronisation, selection as a
//   list, insertion points, deletion, sorting by header click, a popup
//   menu with Delete;
// - TObservableListTreeView: also repaints the rows of changed items;
// - TSerializableListTreeView: Copy, Cut and Paste, and drag and drop of
//   the items (GUI/Tools/ListDragDrop.h);
// - TConfigObjectListTreeView: a check box per configuration object for its
//   enabled state, and reordering by drag.
//
// GUI thread only; reads of the list hold its read lock, changes go through
// its update transactions.

#include "Classes/Messaging/KestrovaTypes.h"
#include "Foundation/Interface.h"
#include "GUI/Tools/ListDragDrop.h"

#include <QAbstractItemModel>
#include <QItemSelection>
#include <QPersistentModelIndex>
#include <QList>
#include <QStringList>
#include <QTreeView>

#include <functional>
#include <memory>
#include <vector>

class IBaseList;
class IInstanceData;
class IObservableList;
class ISerializableList;
class ISkinManager;
class QAction;
class QMenu;
class TBaseListTreeView;
class TMessageQueue;

// Kind of a row that shows a list item; other kinds are descendants' own.
inline constexpr int cItemNodeKind = 1;

struct TListTreeNode
{
    int Kind = cItemNodeKind;
    TRef<IInterface> Item;
    TRef<IInterface> Metadata;
    TListTreeNode* Parent = nullptr;
    // A number of the descendants' own kinds of rows (a region's, say).
    int Tag = 0;
    std::vector<std::unique_ptr<TListTreeNode>> Children;

    int IndexOf(const TListTreeNode* iChild) const;
};

// Where a drop or paste goes relative to a row.
enum TDropMode
{
    dmNowhere,
    dmAbove,
    dmOnNode,
    dmBelow
};

// The rows of a view. Cells, check boxes and flags come from the view.
class TListTreeModel final : public QAbstractItemModel
{
public:
    explicit TListTreeModel(TBaseListTreeView* iView);
    ~TListTreeModel() override;

    QModelIndex index(int iRow, int iColumn, const QModelIndex& iParent = {}) const override;
    QModelIndex parent(const QModelIndex& iIndex) const override;
    int rowCount(const QModelIndex& iParent = {}) const override;
    int columnCount(const QModelIndex& iParent = {}) const override;
    QVariant data(const QModelIndex& iIndex, int iRole) const override;
    bool setData(const QModelIndex& iIndex, const QVariant& iValue, int iRole) override;
    Qt::ItemFlags flags(const QModelIndex& iIndex) const override;
    QVariant headerData(int iSection, Qt::Orientation iOrientation, int iRole) const override;
    // The view decides drops itself.
    bool canDropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) const override
    {
        return true;
    }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }

    TListTreeNode* Root() { return &fRoot; }
    // Null for the root (invalid index).
    TListTreeNode* NodeOf(const QModelIndex& iIndex) const;
    QModelIndex IndexOf(const TListTreeNode* iNode, int iColumn = 0) const;

    void SetColumns(const QStringList& iCaptions);

    // The synchronisation's edits: new nodes at iRow, the rows iFirst to
    // iLast removed, everything removed.
    void InsertNodes(TListTreeNode* iParent, int iRow, std::vector<std::unique_ptr<TListTreeNode>> iNodes);
    void RemoveNodes(TListTreeNode* iParent, int iFirst, int iLast);
    void Clear();
    // Repaints the node's row and its children's.
    void NodeChanged(TListTreeNode* iNode);
    // Sorts the children of iParent (and below) by iLess, stable.
    void SortChildren(TListTreeNode* iParent,
                      const std::function<bool(const TListTreeNode&, const TListTreeNode&)>& iLess);

private:
    TBaseListTreeView* const fView;
    TListTreeNode fRoot;
    QStringList fCaptions{QString()};
};

class TBaseListTreeView : public QTreeView
{
public:
    TBaseListTreeView(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext = nullptr);
    ~TBaseListTreeView() override;

    IInstanceData* Instance() const { return fInstance; }
    // Held for the view's life.
    IInterface* Context() const { return fContext.Get(); }
    TListTreeModel* Model() const { return fModel; }

    // The shown list (held); null shows nothing. Setting it synchronises.
    void SetList(IBaseList* iList);
    IBaseList* List() const { return fList.Get(); }
    bool ReadOnly() const { return fReadOnly; }
    void SetReadOnly(bool iValue) { fReadOnly = iValue; }
    bool DeleteConfirmation() const { return fDeleteConfirmation; }
    void SetDeleteConfirmation(bool iValue) { fDeleteConfirmation = iValue; }
    // Whether the interactive deletion asks first; descendants may ask for
    // more rows than the setting names.
    virtual bool GetDeleteConfirmation() const { return fDeleteConfirmation; }
    // Off: a click on a column header leaves the rows in their order.
    bool HeaderClickSorts() const { return fHeaderClickSorts; }
    void SetHeaderClickSorts(bool iValue) { fHeaderClickSorts = iValue; }
    // Headed columns (the base shows one column without a header).
    void SetColumns(const QStringList& iCaptions);

    // A new list of the list's class holding the selected items with their
    // metadata, in the order they were selected; raises Exception
    // "GetSelection: List is nil" without a list.
    TRef<IBaseList> GetSelection() const;
    // Deletes the selected items from the list of the first selected row;
    // returns a new list of the removed items with their metadata (items the
    // list refused to delete stay in it and are not returned).
    TRef<IBaseList> DeleteSelected();
    // After "Remove selected items?" when DeleteConfirmation is on.
    void DeleteSelectedInteractive();
    // Null when no row has the focus.
    TRef<IInterface> FocusedListItem() const;
    // Whether the focused row is an item row and selected (a row keeps the
    // focus after Ctrl+click took it out of the selection).
    bool IsFocusedNodeSelected() const;
    // Focuses and alone selects the top-level row of iItem; nothing when it
    // has none.
    void SetFocusedListItem(IInterface* iItem);
    // The smallest index of any of iItems in the list; the count when none
    // is in it, -1 without a list.
    int GetMinIndex(const IBaseList* iItems) const;
    // Where a drop at iNode in iMode inserts: the list, its index, and the
    // node whose children show that list (null: the root). False without a
    // list.
    virtual bool GetInsertionPoint(TListTreeNode* iNode, TDropMode iMode, TListTreeNode*& oNodeOfList,
                                   int& oIndex, IBaseList*& oList) const;
    // Before the focused item, else at the end.
    bool GetCurrentInsertionPoint(IBaseList*& oList, int& oIndex, TListTreeNode*& oNodeOfList) const;

    // The synchronisation of the root's children with the list; runs under
    // the list's read lock.
    void SyncNodes();
    // How many synchronisations ran (for tests of batching).
    int SyncCount() const { return fSyncCount; }

    // Cells: the text of a node in a column; an item node's description of
    // its class in the base.
    virtual QString GetCellText(const TListTreeNode& iNode, int iColumn) const;
    virtual QVariant GetCheckState(const TListTreeNode& iNode) const;
    // The image before a cell's text (a QIcon or QPixmap); none in the base.
    virtual QVariant GetCellImage(const TListTreeNode& /*iNode*/, int /*iColumn*/) const { return {}; }
    // A cell's colours, font and alignment (the background, foreground,
    // font and text alignment roles); nothing in the base.
    virtual QVariant GetCellStyle(const TListTreeNode& /*iNode*/, int /*iColumn*/, int /*iRole*/) const { return {}; }
    // A row's own height in pixels (views without uniform row heights);
    // 0, the style's height, in the base.
    virtual int GetNodeHeight(const TListTreeNode& /*iNode*/) const { return 0; }
    // The order of two rows when sorted by iColumn (below 0: iA first); the
    // cells' texts in natural order in the base.
    virtual int CompareNodes(const TListTreeNode& iA, const TListTreeNode& iB, int iColumn) const;
    virtual bool SetCheckState(TListTreeNode& iNode, Qt::CheckState iState);
    virtual Qt::ItemFlags GetNodeFlags(const TListTreeNode& iNode) const;

    // Whether the view is sorted by a column (then new rows are appended
    // and sorted, not synchronised by order).
    bool IsSorted() const;
    void SortByColumn(int iColumn, Qt::SortOrder iOrder);

    QMenu* PopupMenu() const { return fPopupMenu; }

protected:
    // The view's queue's handlers. The base marks a synchronisation pending
    // on every list change and runs it on the last message of a batch.
    virtual void DoProcessMessage(const TMessageRec& iMessage);
    virtual void DoProcessMessageEx(const TMessageRec& iMessage, int iRemaining, bool iIsLast);
    virtual void DoSetList(IBaseList* iList);
    virtual void PopupMenuPopup();
    // The list of a node's item: the view's list in the base.
    virtual IBaseList* GetListOfNode(const TListTreeNode* iNode) const;
    // After items were inserted by paste or drop; nothing in the base.
    virtual void ItemsInserted(IBaseList* /*iList*/, TListTreeNode* /*iNodeOfList*/) {}
    // At the end of every synchronisation, once the top-level rows follow
    // the list (still inside it); descendants keep their own rows here.
    virtual void EndSync() {}
    // Synchronises the item rows below iParent with iItems and their
    // metadata, as the top-level rows are; other kinds of rows stay.
    void SyncChildNodes(TListTreeNode* iParent, const QList<TRef<IInterface>>& iItems,
                        const QList<TRef<IInterface>>& iMetadata);
    // The selected item rows in the model's order, parents first.
    QList<TListTreeNode*> SelectedNodes() const;
    // The selected item rows in the order they were selected.
    QList<TListTreeNode*> SelectedNodesInSelectionOrder() const;
    TListTreeNode* FocusedNode() const;
    TMessageQueue* MessageQueue() const { return fMessageQueue.get(); }
    QAction* AddMenuAction(const QString& iCaption, const QKeySequence& iShortcut, std::function<void()> iAction,
                           QAction* iBefore = nullptr);

    void contextMenuEvent(QContextMenuEvent* iEvent) override;

private:
    void SyncUnsorted(TListTreeNode* iParent, const QList<TRef<IInterface>>& iItems,
                      const QList<TRef<IInterface>>& iMetadata);
    void SyncSorted(TListTreeNode* iParent, const QList<TRef<IInterface>>& iItems,
                    const QList<TRef<IInterface>>& iMetadata);
    void HeaderClicked(int iSection);
    void TrackSelectionOrder(const QItemSelection& iSelected, const QItemSelection& iDeselected);

    IInstanceData* const fInstance;
    const TRef<IInterface> fContext;
    TRef<ISkinManager> fSkinManager;
    TListTreeModel* fModel = nullptr;
    std::unique_ptr<TMessageQueue> fMessageQueue;
    TMessageType fListChangeMessage = MSG_NONE;
    TRef<IBaseList> fList;
    QMenu* fPopupMenu = nullptr;
    QAction* fMIDelete = nullptr;
    bool fReadOnly = false;
    bool fDeleteConfirmation = false;
    bool fHeaderClickSorts = true;
    bool fSyncPending = false;
    int fSyncCount = 0;
    // Column-0 indexes of the selected rows, earliest selected first.
    QList<QPersistentModelIndex> fSelectionOrder;
};

class TObservableListTreeView : public TBaseListTreeView
{
public:
    using TBaseListTreeView::TBaseListTreeView;

protected:
    void DoSetList(IBaseList* iList) override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    // Repaints the node and its children.
    virtual void ItemChanged(IInterface* iItem, TListTreeNode* iNode);
    // Nothing in the base.
    virtual void ItemMetadataChanged(IInterface* /*iItem*/, TListTreeNode* /*iNode*/) {}

    IObservableList* ObservableList() const { return fObservableList.Get(); }

private:
    TRef<IObservableList> fObservableList;
    TMessageType fItemChangeMessage = MSG_NONE;
    TMessageType fMetadataChangeMessage = MSG_NONE;
};

class TSerializableListTreeView : public TObservableListTreeView, public ISerializableListDragSource
{
public:
    TSerializableListTreeView(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext = nullptr);
    ~TSerializableListTreeView() override;

    ISerializableList* SerializableList() const { return fSerializableList.Get(); }
    const QByteArray& DragToken() const { return fDragSource.Token(); }

    void CopySelection();
    void CutSelection();
    void PasteFromClipboard();

    bool HasDragData(const QUuid& iGUID) const override;
    TRef<ISerializableList> GetDragData(const QUuid& iGUID) override;
    int GetDragDataLevel(const ISerializableList* iParent) const override;

    // The drop handling without the mouse: what a drop of iData at iNode
    // in iMode with iModifiers does. False when nothing was taken.
    bool DropData(const QMimeData* iData, TListTreeNode* iNode, TDropMode iMode, Qt::KeyboardModifiers iModifiers);
    // Whether a drop of iData at iNode would be taken, and with which effect.
    bool CanDropData(const QMimeData* iData, TListTreeNode* iNode, Qt::KeyboardModifiers iModifiers,
                     Qt::DropAction& oEffect) const;

protected:
    void DoSetList(IBaseList* iList) override;
    void PopupMenuPopup() override;
    // Inserts a clone of iItems at iIndex; descendants apply modifiers.
    virtual void InsertDroppedItems(IBaseList* iTarget, int iIndex, Qt::KeyboardModifiers iModifiers,
                                    const ISerializableList* iItems);
    // A drop of something else than list items; false in the base.
    virtual bool DropOther(const QMimeData* /*iData*/, TListTreeNode* /*iNode*/, TDropMode /*iMode*/,
                           Qt::KeyboardModifiers /*iModifiers*/)
    {
        return false;
    }
    virtual bool CanDropOther(const QMimeData* /*iData*/) const { return false; }
    // Whether a drag may start; the selection is not empty in the base.
    virtual bool CanStartDrag() const;
    virtual bool AcceptsForeignDrops() const { return true; }

    void startDrag(Qt::DropActions iSupportedActions) override;
    void dragEnterEvent(QDragEnterEvent* iEvent) override;
    void dragMoveEvent(QDragMoveEvent* iEvent) override;
    void dropEvent(QDropEvent* iEvent) override;

private:
    TDropMode DropModeAt(const QPoint& iPosition, TListTreeNode*& oNode) const;

    TRef<ISerializableList> fSerializableList;
    TDragSourceRegistration fDragSource;
    QAction* fMICopy = nullptr;
    QAction* fMICut = nullptr;
    QAction* fMIPaste = nullptr;
};

class TConfigObjectListTreeView : public TSerializableListTreeView
{
public:
    // The texts of an object's cells, one per column.
    using TCellTexts = std::function<QStringList(IInterface* iObject)>;

    TConfigObjectListTreeView(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext = nullptr);

    // The background of an object's row (a QColor, or none).
    using TRowBackground = std::function<QVariant(IInterface* iObject)>;

    // Cells from iCellTexts instead of the caption alone.
    void SetCellTexts(TCellTexts iCellTexts) { fCellTexts = std::move(iCellTexts); }
    void SetRowBackground(TRowBackground iRowBackground) { fRowBackground = std::move(iRowBackground); }
    // The row of the list's item iIndex, or -1.
    int RowOfListIndex(int iIndex) const;
    // The list index of the focused row, or -1.
    int FocusedListIndex() const;
    // Repaints every row (the objects' texts may have changed).
    void RepaintRows();

    QString GetCellText(const TListTreeNode& iNode, int iColumn) const override;
    QVariant GetCheckState(const TListTreeNode& iNode) const override;
    bool SetCheckState(TListTreeNode& iNode, Qt::CheckState iState) override;
    Qt::ItemFlags GetNodeFlags(const TListTreeNode& iNode) const override;
    QVariant GetCellStyle(const TListTreeNode& iNode, int iColumn, int iRole) const override;

protected:
    bool CanStartDrag() const override;
    bool AcceptsForeignDrops() const override { return false; }

private:
    TCellTexts fCellTexts;
    TRowBackground fRowBackground;
};
