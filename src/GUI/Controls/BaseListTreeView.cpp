/*
 * Shows an item list in a Qt tree view and keeps the rows in step with it, without rebuilding
 * them. The model owns a tree of nodes and asks the view for texts, check states and flags, so
 * derived views change the display by overriding view methods. User actions change the list, not
 * the rows: the list's change message comes back through the queue, and SyncNodes then works out
 * which rows to remove, insert or keep. Unsorted rows follow the list's order; sorted rows follow
 * the column the header indicator names. Derived classes add repainting of single items, clipboard
 * and drag and drop, and check boxes, and each extends DoSetList to fetch the interface it needs
 * from the new list.
 */
#include "GUI/Controls/BaseListTreeView.h"

#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/ListLCS.h"
#include "Classes/Lists/SerializableList.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Foundation/TextTools.h"
#include "Foundation/UpdateScope.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Tools/SignInForm.h"
#include "GUI/Windows/ProgressForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QSize>

#include <algorithm>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The rows that stay: a longest common subsequence of what is shown and
// what the list holds. A list holds each item once, so both are orderings
// of distinct items, and the common part is the longest increasing run of
// the shown positions in the list's order (O(n log n) where the general
// form is quadratic: a move in a list of 100,000 would take most of a
// second). Lists with an item twice take the general form.
void CommonRows(const QList<IInterface*>& iShown, const QList<IInterface*>& iWanted, QList<IInterface*>& oCommon)
{
    oCommon.clear();
    QHash<IInterface*, qsizetype> shownAt;
    shownAt.reserve(iShown.size());
    for (qsizetype k = 0; k < iShown.size(); ++k) {
        // One position per item is what makes the fast form valid, so an item shown twice hands
        // the whole job to ListLCS before anything has been written to oCommon.
        if (shownAt.contains(iShown[k])) {
            ListLCS(iShown, iWanted, oCommon);
            return;
        }
        shownAt.insert(iShown[k], k);
    }
    // A wanted item met twice is caught by the shown row it already took;
    // only the items that are not shown need a set of their own.
    std::vector<bool> taken(size_t(iShown.size()), false);
    QSet<IInterface*> seenNew;
    std::vector<qsizetype> positions;
    std::vector<IInterface*> items;
    positions.reserve(size_t(iWanted.size()));
    items.reserve(size_t(iWanted.size()));
    for (IInterface* item : iWanted) {
        const auto found = shownAt.constFind(item);
        bool repeated = false;
        if (found == shownAt.constEnd()) {
            repeated = seenNew.contains(item);
            seenNew.insert(item);
        } else {
            repeated = taken[size_t(*found)];
            taken[size_t(*found)] = true;
            // The order of these entries is the list's order and their values are shown rows, so a
            // rising run of values is a set of rows that is in the right order in both.
            positions.push_back(*found);
            items.push_back(item);
        }
        if (repeated) {
            ListLCS(iShown, iWanted, oCommon);
            return;
        }
    }
    // Patience sorting: tails[l] is the entry ending the best run of
    // length l + 1 so far; back links rebuild the run.
    std::vector<size_t> tails;
    std::vector<qsizetype> previous(positions.size(), -1);
    // Example: rows A B C D and list B D A C give positions 1, 3, 0, 2. B starts length 1 and D
    // extends it to 2; A replaces B as the best end of length 1, and C replaces D with a link back
    // to A. The result is A C, so B and D are the rows that move.
    for (size_t k = 0; k < positions.size(); ++k) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), positions[k],
                                         [&](size_t iEntry, qsizetype iValue) { return positions[iEntry] < iValue; });
        const size_t length = size_t(at - tails.begin());
        if (length > 0)
            previous[k] = qsizetype(tails[length - 1]);
        if (at == tails.end())
            tails.push_back(k);
        else
            *at = k;
    }
    oCommon.resize(qsizetype(tails.size()));
    // The back links lead from the last entry of the run to the first, so the slots are filled
    // from the end.
    qsizetype slot = qsizetype(tails.size()) - 1;
    for (qsizetype k = tails.empty() ? -1 : qsizetype(tails.back()); k >= 0; k = previous[size_t(k)], --slot)
        oCommon[slot] = items[size_t(k)];
}

} // namespace

// Searches the siblings one by one and gives -1 for a node that is not a child here. Nodes do not
// store their row, so nothing has to be renumbered when rows come, go or are sorted.
int TListTreeNode::IndexOf(const TListTreeNode* iChild) const
{
    for (size_t index = 0; index < Children.size(); ++index)
        if (Children[index].get() == iChild)
            return int(index);
    return -1;
}

// ---- TListTreeModel ----

TListTreeModel::TListTreeModel(TBaseListTreeView* iView)
    : QAbstractItemModel(iView)
    , fView(iView)
{
}

TListTreeModel::~TListTreeModel() = default;

// An invalid index gives null, not the root. Callers that mean the top level have to put the root
// in themselves, as index() and rowCount() do.
TListTreeNode* TListTreeModel::NodeOf(const QModelIndex& iIndex) const
{
    return iIndex.isValid() ? static_cast<TListTreeNode*>(iIndex.internalPointer()) : nullptr;
}

// The root, null and a node without a parent have no index. The invalid index returned for them is
// also how Qt names the top level, so the result can be passed straight on as a parent index.
QModelIndex TListTreeModel::IndexOf(const TListTreeNode* iNode, int iColumn) const
{
    if (!iNode || iNode == &fRoot || !iNode->Parent)
        return {};
    return createIndex(iNode->Parent->IndexOf(iNode), iColumn, const_cast<TListTreeNode*>(iNode));
}

QModelIndex TListTreeModel::index(int iRow, int iColumn, const QModelIndex& iParent) const
{
    const TListTreeNode* parent = iParent.isValid() ? NodeOf(iParent) : &fRoot;
    if (iRow < 0 || iColumn < 0 || iColumn >= fCaptions.size() || size_t(iRow) >= parent->Children.size())
        return {};
    // The index carries the bare node pointer. Nodes are held by unique_ptr, so their addresses
    // stay the same when the child vector grows or is sorted; they end when RemoveNodes releases
    // the node.
    return createIndex(iRow, iColumn, parent->Children[size_t(iRow)].get());
}

QModelIndex TListTreeModel::parent(const QModelIndex& iIndex) const
{
    const TListTreeNode* node = NodeOf(iIndex);
    if (!node || node->Parent == &fRoot)
        return {};
    return IndexOf(node->Parent);
}

int TListTreeModel::rowCount(const QModelIndex& iParent) const
{
    // By Qt's convention only the cells of column 0 have children. Without this test the same
    // subtree would be reported again under the other columns.
    if (iParent.isValid() && iParent.column() != 0)
        return 0;
    const TListTreeNode* parent = iParent.isValid() ? NodeOf(iParent) : &fRoot;
    return int(parent->Children.size());
}

int TListTreeModel::columnCount(const QModelIndex&) const
{
    return int(fCaptions.size());
}

// The model stores no display data; it asks the view each time. A change in what the view would
// answer therefore needs a NodeChanged call before the cells are drawn anew.
QVariant TListTreeModel::data(const QModelIndex& iIndex, int iRole) const
{
    const TListTreeNode* node = NodeOf(iIndex);
    if (!node)
        return {};
    if (iRole == Qt::DisplayRole)
        return fView->GetCellText(*node, iIndex.column());
    if (iRole == Qt::CheckStateRole && iIndex.column() == 0)
        return fView->GetCheckState(*node);
    if (iRole == Qt::DecorationRole)
        return fView->GetCellImage(*node, iIndex.column());
    if (iRole == Qt::BackgroundRole || iRole == Qt::ForegroundRole || iRole == Qt::FontRole ||
        iRole == Qt::TextAlignmentRole)
        return fView->GetCellStyle(*node, iIndex.column(), iRole);
    // A height of 0 or less falls through to the empty value, which leaves the height to the
    // delegate. The constructor turns on uniform row heights, and with that Qt measures one row
    // and uses the result for the others.
    if (iRole == Qt::SizeHintRole)
        if (const int height = fView->GetNodeHeight(*node); height > 0)
            return QSize(-1, height);
    return {};
}

// Check states are the one thing that can be edited. When SetCheckState refuses, no signal goes
// out and the cell goes on showing the old state.
bool TListTreeModel::setData(const QModelIndex& iIndex, const QVariant& iValue, int iRole)
{
    TListTreeNode* node = NodeOf(iIndex);
    if (!node || iRole != Qt::CheckStateRole)
        return false;
    if (!fView->SetCheckState(*node, Qt::CheckState(iValue.toInt())))
        return false;
    emit dataChanged(iIndex, iIndex, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags TListTreeModel::flags(const QModelIndex& iIndex) const
{
    const TListTreeNode* node = NodeOf(iIndex);
    if (!node)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags result = fView->GetNodeFlags(*node);
    // The check box lives in column 0, as in data(), whatever flags the view gives for the node.
    if (iIndex.column() != 0)
        result &= ~Qt::ItemIsUserCheckable;
    return result;
}

QVariant TListTreeModel::headerData(int iSection, Qt::Orientation iOrientation, int iRole) const
{
    if (iOrientation != Qt::Horizontal || iRole != Qt::DisplayRole || iSection < 0 || iSection >= fCaptions.size())
        return {};
    return fCaptions.at(iSection);
}

// An empty caption list becomes one column without a caption, because with no columns index()
// would refuse every cell. The reset keeps the nodes but invalidates the indexes that the view and
// its selection hold.
void TListTreeModel::SetColumns(const QStringList& iCaptions)
{
    beginResetModel();
    fCaptions = iCaptions.isEmpty() ? QStringList{QString()} : iCaptions;
    endResetModel();
}

// Takes over the nodes and puts them in front of row iRow; iRow equal to the child count appends.
// Three nodes at row 2 are announced as rows 2 to 4.
void TListTreeModel::InsertNodes(TListTreeNode* iParent, int iRow, std::vector<std::unique_ptr<TListTreeNode>> iNodes)
{
    if (iNodes.empty())
        return;
    beginInsertRows(IndexOf(iParent), iRow, iRow + int(iNodes.size()) - 1);
    // The parent must be set before endInsertRows, since the view may then ask for parents at
    // once, and IndexOf treats a node without one as having no index.
    for (auto& node : iNodes)
        node->Parent = iParent;
    iParent->Children.insert(iParent->Children.begin() + iRow, std::make_move_iterator(iNodes.begin()),
                             std::make_move_iterator(iNodes.end()));
    endInsertRows();
}

// Both ends of the range are included. A range whose end lies before its start is ignored, which
// is how Clear passes for an empty tree: it asks for rows 0 to -1.
void TListTreeModel::RemoveNodes(TListTreeNode* iParent, int iFirst, int iLast)
{
    if (iLast < iFirst)
        return;
    beginRemoveRows(IndexOf(iParent), iFirst, iLast);
    // Released after the rows are gone: the items may hold the last
    // reference of objects whose release posts messages.
    std::vector<std::unique_ptr<TListTreeNode>> removed(
        std::make_move_iterator(iParent->Children.begin() + iFirst),
        std::make_move_iterator(iParent->Children.begin() + iLast + 1));
    iParent->Children.erase(iParent->Children.begin() + iFirst, iParent->Children.begin() + iLast + 1);
    endRemoveRows();
}

void TListTreeModel::Clear()
{
    // Removed, not reset: a reset would give the header its default sections.
    RemoveNodes(&fRoot, 0, int(fRoot.Children.size()) - 1);
}

// Redraws the node's row and those of its direct children, but no deeper level. The root has no
// index, so for it nothing is sent.
void TListTreeModel::NodeChanged(TListTreeNode* iNode)
{
    const QModelIndex first = IndexOf(iNode, 0);
    if (!first.isValid())
        return;
    emit dataChanged(first, IndexOf(iNode, int(fCaptions.size()) - 1));
    if (!iNode->Children.empty())
        emit dataChanged(index(0, 0, first), index(int(iNode->Children.size()) - 1, int(fCaptions.size()) - 1, first));
}

// Sorts one level and reports it as a layout change, so that selection, focus and expansion stay
// with their items. The comparison must be a strict "less", false for equal nodes; the stable sort
// then leaves equal nodes in their previous order.
void TListTreeModel::SortChildren(TListTreeNode* iParent,
                                  const std::function<bool(const TListTreeNode&, const TListTreeNode&)>& iLess)
{
    emit layoutAboutToBeChanged({IndexOf(iParent)}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal, since the selection model and the view may create persistent indexes
    // in answer to it, and those must be moved too.
    const QModelIndexList persistent = persistentIndexList();
    QList<TListTreeNode*> nodes;
    nodes.reserve(persistent.size());
    // The nodes are noted before sorting because the indexes hold the old row numbers. Afterwards
    // IndexOf finds the new rows: with C A sorted to A C, an index on C goes from row 0 to row 1.
    // Indexes on other levels map to themselves.
    for (const QModelIndex& index : persistent)
        nodes.append(NodeOf(index));
    std::stable_sort(iParent->Children.begin(), iParent->Children.end(),
                     [&](const auto& iA, const auto& iB) { return iLess(*iA, *iB); });
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (qsizetype k = 0; k < persistent.size(); ++k)
        moved.append(IndexOf(nodes[k], persistent[k].column()));
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({IndexOf(iParent)}, QAbstractItemModel::VerticalSortHint);
}

// ---- TBaseListTreeView ----

TBaseListTreeView::TBaseListTreeView(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext)
    : QTreeView(iOwner)
    , fInstance(iInstance)
    , fContext(iContext)
    , fSkinManager(GetInstanceSkinManager(iInstance))
{
    fModel = new TListTreeModel(this);
    setModel(fModel);
    // setModel creates the selection model, so this connection has to come after it. A later
    // setModel would bring a new selection model without the connection.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& iSelected, const QItemSelection& iDeselected) {
                TrackSelectionOrder(iSelected, iDeselected);
            });
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
    setHeaderHidden(true);
    setSortingEnabled(false);
    // Must follow setSortingEnabled(false), which also makes the header sections unclickable. Qt's
    // own sorting stays off because HeaderClicked does the sorting through the nodes.
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int iSection) { HeaderClicked(iSection); });
    // Without an instance or a message dispatcher there is no queue, and the rows then change only
    // through direct calls such as SetList or SyncNodes.
    if (fInstance && fInstance->GetMessageDispatcher()) {
        fMessageQueue = std::make_unique<TVCLMessageQueue>(
            fInstance, QStringLiteral("TBaseListTreeView"), false, false,
            [this](const TMessageRec& iMessage) { DoProcessMessage(iMessage); },
            [this](const TMessageRec& iMessage, int iRemaining, bool iIsLast) {
                DoProcessMessageEx(iMessage, iRemaining, iIsLast);
            });
    }
    // The menu has to exist before the first AddMenuAction, which inserts into it.
    fPopupMenu = new QMenu(this);
    fMIDelete = AddMenuAction(Translated("Delete"), QKeySequence::Delete, [this] { DeleteSelectedInteractive(); });
}

TBaseListTreeView::~TBaseListTreeView()
{
    // No message arrives once the queue is gone.
    fMessageQueue.reset();
    if (fList) {
        // Clearing the rows changes the selection and so calls TrackSelectionOrder. It is done
        // here, while the members that method uses still exist, and before the list itself is let
        // go.
        fModel->Clear();
        fList = nullptr;
    }
}

// Adds the action to the view, for its shortcut, and to the popup menu, for the mouse. It goes in
// front of iBefore, or at the end when that is null. The shortcut works only while this view has
// the focus, so several views can use the same keys.
QAction* TBaseListTreeView::AddMenuAction(const QString& iCaption, const QKeySequence& iShortcut,
                                          std::function<void()> iAction, QAction* iBefore)
{
    auto* action = new QAction(iCaption, this);
    action->setShortcut(iShortcut);
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, this, [this, run = std::move(iAction)] {
        // Qt does not support exceptions that leave a slot. EAbort ends the action without a word,
        // and an Exception becomes a message box.
        try {
            run();
        } catch (const EAbort&) {
        } catch (const Exception& error) {
            QMessageBox::warning(this, QString(), error.Message());
        }
    });
    addAction(action);
    fPopupMenu->insertAction(iBefore, action);
    return action;
}

void TBaseListTreeView::SetColumns(const QStringList& iCaptions)
{
    fModel->SetColumns(iCaptions);
    setHeaderHidden(false);
    // The nodes survived the model's reset, so this applies just what differs from the list;
    // without a list it clears the rows.
    SyncNodes();
}

// Changes the list in a fixed order: stop observing the old one while fList still names it, drop
// its rows, take the new one, observe it, then read it. Observing comes before reading so that a
// change in between leads to another sync. A null list leaves the view empty.
void TBaseListTreeView::SetList(IBaseList* iList)
{
    setUpdatesEnabled(false);
    if (fList && fMessageQueue)
        fMessageQueue->EndObserve(fList.Get());
    fModel->Clear();
    DoSetList(iList);
    if (fList) {
        if (fMessageQueue)
            fMessageQueue->BeginObserve(fList.Get());
        SyncNodes();
    }
    setUpdatesEnabled(true);
}

// Derived classes call the inherited version first and then fetch their own interfaces from the
// same list. It runs when the rows are already gone and before the new list is observed, so it
// must not rely on rows.
void TBaseListTreeView::DoSetList(IBaseList* iList)
{
    fList = TRef<IBaseList>(iList);
    fListChangeMessage = fList ? fList->GetChangeMessage() : MSG_NONE;
}

// Hook for single messages. The base class handles list changes in DoProcessMessageEx instead,
// where it can see the end of a batch.
void TBaseListTreeView::DoProcessMessage(const TMessageRec&) {}

// Joins a batch of list changes into one sync: five change messages handled together set the flag
// five times, and SyncNodes runs once, at the last message. That last message may be of another
// kind, which is why the flag is tested apart from the message type.
void TBaseListTreeView::DoProcessMessageEx(const TMessageRec& iMessage, int, bool iIsLast)
{
    if (fList && iMessage.MessageType == fListChangeMessage && iMessage.Sender == fList->GetObjectID())
        fSyncPending = true;
    if (iIsLast && fSyncPending) {
        // Cleared before the sync, so that a change reported while the sync runs marks a new one
        // instead of being wiped out afterwards.
        fSyncPending = false;
        SyncNodes();
    }
}

// The basic text is the object's class description in column 0. Other columns, nodes of other
// kinds and items without IUpdateObject stay empty.
QString TBaseListTreeView::GetCellText(const TListTreeNode& iNode, int iColumn) const
{
    if (iNode.Kind != cItemNodeKind || iColumn != 0)
        return {};
    if (const TRef<IUpdateObject> object = Query<IUpdateObject>(iNode.Item.Get()))
        return object->GetObjectClassDescription();
    return {};
}

QVariant TBaseListTreeView::GetCheckState(const TListTreeNode&) const
{
    // An invalid value, unlike Qt::Unchecked, makes Qt draw no check box at all.
    return {};
}

bool TBaseListTreeView::SetCheckState(TListTreeNode&, Qt::CheckState)
{
    return false;
}

Qt::ItemFlags TBaseListTreeView::GetNodeFlags(const TListTreeNode&) const
{
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

// The header is the one place where the sort state is kept. Both tests are needed, since the
// header can name a section while its indicator is hidden.
bool TBaseListTreeView::IsSorted() const
{
    return header()->sortIndicatorSection() >= 0 && header()->isSortIndicatorShown();
}

// Negative puts iA first, zero means equal. The texts are those GetCellText shows, so a derived
// view that changes its texts changes the sort order with them.
int TBaseListTreeView::CompareNodes(const TListTreeNode& iA, const TListTreeNode& iB, int iColumn) const
{
    return CompareTextNatural(GetCellText(iA, iColumn), GetCellText(iB, iColumn));
}

// Setting the indicator also switches the view to sorted mode, so later syncs go through
// SyncSorted. The sort then goes down from the root through every node that has children.
void TBaseListTreeView::SortByColumn(int iColumn, Qt::SortOrder iOrder)
{
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(iColumn, iOrder);
    const bool descending = iOrder == Qt::DescendingOrder;
    std::function<void(TListTreeNode*)> sortBelow = [&](TListTreeNode* iParent) {
        fModel->SortChildren(iParent, [&](const TListTreeNode& iA, const TListTreeNode& iB) {
            const int order = CompareNodes(iA, iB, iColumn);
            // Descending asks for greater instead of negating less. Negation would make equal
            // nodes come before each other, which std::stable_sort does not allow.
            return descending ? order > 0 : order < 0;
        });
        for (const auto& child : iParent->Children)
            if (!child->Children.empty())
                sortBelow(child.get());
    };
    sortBelow(fModel->Root());
}

void TBaseListTreeView::HeaderClicked(int iSection)
{
    // A click that comes while another button than the left one is down does not sort.
    if (!fHeaderClickSorts || (QGuiApplication::mouseButtons() & ~Qt::LeftButton))
        return;
    // A new column starts ascending and a further click on it flips the direction. Clicking never
    // leads back to the unsorted state.
    Qt::SortOrder order = Qt::AscendingOrder;
    if (IsSorted() && header()->sortIndicatorSection() == iSection)
        order = header()->sortIndicatorOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    SortByColumn(iSection, order);
}

void TBaseListTreeView::SyncNodes()
{
    if (!fList) {
        fModel->Clear();
        return;
    }
    ++fSyncCount;
    // Items and metadata come as two lists matched by position. The references keep the items
    // alive for the whole sync, whatever rows are removed meanwhile. Only the top level is filled
    // from them here.
    QList<TRef<IInterface>> items;
    QList<TRef<IInterface>> metadata;
    fList->GetEntries(items, metadata);
    SyncChildNodes(fModel->Root(), items, metadata);
    EndSync();
}

void TBaseListTreeView::SyncChildNodes(TListTreeNode* iParent, const QList<TRef<IInterface>>& iItems,
                                       const QList<TRef<IInterface>>& iMetadata)
{
    // In a sorted view the place of a row does not depend on the list's order, so a move in the
    // list needs no work; the unsorted form has to reproduce that order exactly.
    if (IsSorted())
        SyncSorted(iParent, iItems, iMetadata);
    else
        SyncUnsorted(iParent, iItems, iMetadata);
}

void TBaseListTreeView::SyncSorted(TListTreeNode* iParent, const QList<TRef<IInterface>>& iItems,
                                   const QList<TRef<IInterface>>& iMetadata)
{
    // Items still waiting for a row, with their list positions. A row that matches takes its entry
    // out, so what is left at the end are the new items, and a second row for the same item finds
    // no entry and is removed.
    QHash<IInterface*, qsizetype> pending;
    for (qsizetype k = 0; k < iItems.size(); ++k)
        pending.insert(iItems[k].Get(), k);
    // Walks from the last row up, so that a removal does not shift rows that are still to be
    // visited. Rows of other kinds are left alone.
    for (int row = int(iParent->Children.size()) - 1; row >= 0; --row) {
        TListTreeNode& child = *iParent->Children[size_t(row)];
        if (child.Kind != cItemNodeKind)
            continue;
        const auto found = pending.find(child.Item.Get());
        if (found == pending.end()) {
            fModel->RemoveNodes(iParent, row, row);
            continue;
        }
        if (child.Metadata != iMetadata[*found]) {
            child.Metadata = iMetadata[*found];
            fModel->NodeChanged(&child);
        }
        pending.erase(found);
    }
    std::vector<std::unique_ptr<TListTreeNode>> added;
    for (qsizetype k = 0; k < iItems.size(); ++k) {
        if (!pending.contains(iItems[k].Get()))
            continue;
        auto node = std::make_unique<TListTreeNode>();
        node->Item = iItems[k];
        node->Metadata = iMetadata[k];
        added.push_back(std::move(node));
    }
    // Removing rows leaves the others sorted, so without additions there is nothing to sort. This
    // also spares the view a layout change on each small update.
    if (added.empty())
        return;
    // New rows go to the end first and the stable sort moves them to their places; among equals
    // they come after the rows already there.
    fModel->InsertNodes(iParent, int(iParent->Children.size()), std::move(added));
    SortByColumn(header()->sortIndicatorSection(), header()->sortIndicatorOrder());
}

// Rows that keep their relative order are not touched, so their selection and expansion survive. A
// moved item is removed and inserted as a new node, and its selection and focus are restored by
// hand. Rows A B C D and list B D A C: A and C stay, B and D are removed, then inserted together
// at row 0.
void TBaseListTreeView::SyncUnsorted(TListTreeNode* iParent, const QList<TRef<IInterface>>& iItems,
                                     const QList<TRef<IInterface>>& iMetadata)
{
    QItemSelectionModel* selection = selectionModel();
    // Stays good through the whole method, since only rows below iParent change, not the row of
    // iParent itself.
    const QModelIndex parentIndex = fModel->IndexOf(iParent);

    // 1. What the rows show now, what of it is selected, what has the focus.
    QList<IInterface*> shown;
    shown.reserve(qsizetype(iParent->Children.size()));
    for (const auto& child : iParent->Children)
        if (child->Kind == cItemNodeKind)
            shown.append(child->Item.Get());
    // Remembered by item and not by node or index, because a moved item comes back in a new node.
    // After the removals these pointers are only compared, so it does no harm if an item that left
    // the list is gone.
    QSet<IInterface*> selected;
    for (const QModelIndex& index : selection->selectedRows())
        if (const TListTreeNode* node = fModel->NodeOf(index); node && node->Parent == iParent)
            selected.insert(node->Item.Get());
    const TListTreeNode* focusedNode = fModel->NodeOf(selection->currentIndex());
    IInterface* focusedItem = focusedNode && focusedNode->Parent == iParent ? focusedNode->Item.Get() : nullptr;
    QList<IInterface*> wanted;
    wanted.reserve(iItems.size());
    for (const TRef<IInterface>& item : iItems)
        wanted.append(item.Get());

    // 2. The rows that stay.
    QList<IInterface*> common;
    if (!shown.isEmpty() && !wanted.isEmpty())
        CommonRows(shown, wanted, common);

    // 3. Remove every other item row, in runs; the focus leaves a removed
    //    row for its next sibling, else its previous one.
    bool focusMoved = false;
    {
        // The common items come in row order, so one counter walking along with the rows is
        // enough. Nodes of other kinds keep their initial true and are not removed.
        std::vector<bool> keep(iParent->Children.size(), true);
        qsizetype k = 0;
        for (size_t row = 0; row < iParent->Children.size(); ++row) {
            const TListTreeNode& child = *iParent->Children[row];
            if (child.Kind != cItemNodeKind)
                continue;
            if (k < common.size() && child.Item.Get() == common[k])
                ++k;
            else
                keep[row] = false;
        }
        // From the back, so that the row numbers in keep still fit the rows not yet reached. With
        // rows 1, 2 and 4 of five to go, it removes 4 to 4 and then 1 to 2, each run as one step
        // for the view.
        for (int last = int(keep.size()) - 1; last >= 0;) {
            if (keep[size_t(last)]) {
                --last;
                continue;
            }
            int first = last;
            while (first > 0 && !keep[size_t(first - 1)])
                --first;
            const QModelIndex current = selection->currentIndex();
            const TListTreeNode* currentNode = fModel->NodeOf(current);
            if (currentNode && currentNode->Parent == iParent) {
                const int currentRow = current.row();
                if (currentRow >= first && currentRow <= last) {
                    const int rows = int(iParent->Children.size());
                    // Both neighbours are rows that stay: the run was extended up as far as
                    // possible, and runs further down are already gone. If neither exists, the
                    // level becomes empty and the focus is cleared.
                    const QModelIndex moveTo = last + 1 < rows ? fModel->index(last + 1, 0, parentIndex)
                                               : first > 0    ? fModel->index(first - 1, 0, parentIndex)
                                                              : QModelIndex();
                    // Done before the removal, since Qt would otherwise pick a new current row by
                    // its own rules. NoUpdate leaves the selection alone for now, because the
                    // focused item may still come back in step 4.
                    selection->setCurrentIndex(moveTo, QItemSelectionModel::NoUpdate);
                    focusMoved = true;
                }
            }
            fModel->RemoveNodes(iParent, first, last);
            last = first - 1;
        }
    }

    // 4. Insert the list's other items in their places, in runs.
    QList<QModelIndex> reselect;
    QModelIndex refocus;
    {
        // Rows and wanted items are walked side by side. The rows left are a subsequence of the
        // wanted items, so each item row is met in turn, and whatever the list holds before it
        // forms one run to insert there.
        size_t row = 0;
        qsizetype k = 0;
        const auto skipOthers = [&] {
            while (row < iParent->Children.size() && iParent->Children[row]->Kind != cItemNodeKind)
                ++row;
        };
        while (k < wanted.size()) {
            skipOthers();
            if (row < iParent->Children.size() && iParent->Children[row]->Item.Get() == wanted[k]) {
                ++row;
                ++k;
                continue;
            }
            std::vector<std::unique_ptr<TListTreeNode>> run;
            const qsizetype runStart = k;
            while (k < wanted.size() &&
                   !(row < iParent->Children.size() && iParent->Children[row]->Item.Get() == wanted[k])) {
                auto node = std::make_unique<TListTreeNode>();
                node->Item = iItems[k];
                node->Metadata = iMetadata[k];
                run.push_back(std::move(node));
                ++k;
            }
            const int count = int(run.size());
            fModel->InsertNodes(iParent, int(row), std::move(run));
            // The indexes are taken after the insertion. Plain ones are enough, because later runs
            // go in at higher rows and do not shift these.
            for (int offset = 0; offset < count; ++offset) {
                IInterface* item = wanted[runStart + offset];
                const QModelIndex index = fModel->index(int(row) + offset, 0, parentIndex);
                // The focused item is kept out of reselect, as setting the focus below also
                // selects its row. If the item occurs twice, the first inserted row gets the
                // focus.
                if (item == focusedItem && !refocus.isValid())
                    refocus = index;
                else if (selected.contains(item))
                    reselect.append(index);
            }
            row += size_t(count);
        }
    }
    if (!reselect.isEmpty()) {
        // Gathered into one selection, so that the view and TrackSelectionOrder get one change
        // instead of one per row.
        QItemSelection added;
        for (const QModelIndex& index : reselect)
            added.select(index, index);
        selection->select(added, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    if (refocus.isValid()) {
        selection->setCurrentIndex(refocus, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The focus is back on its own item, so the neighbour that held it in the meantime must
        // not be selected in step 6.
        focusMoved = false;
    }

    // 5. Metadata from the list.
    {
        // After step 4 the item rows are in list order, so the k-th item row belongs to the k-th
        // metadata entry. Inserted rows already carry theirs and are not reported again.
        qsizetype k = 0;
        for (const auto& child : iParent->Children) {
            if (child->Kind != cItemNodeKind || k >= iMetadata.size())
                continue;
            if (child->Metadata != iMetadata[k]) {
                child->Metadata = iMetadata[k];
                fModel->NodeChanged(child.get());
            }
            ++k;
        }
    }

    // 6. A focus that moved to another row selects that row.
    if (focusMoved && selection->currentIndex().isValid())
        selection->select(selection->currentIndex(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QList<TListTreeNode*> TBaseListTreeView::SelectedNodes() const
{
    QModelIndexList rows = selectionModel()->selectedRows();
    // In the rows' order, parents before children.
    std::sort(rows.begin(), rows.end(), [this](const QModelIndex& iA, const QModelIndex& iB) {
        QList<int> pathA;
        QList<int> pathB;
        for (QModelIndex index = iA; index.isValid(); index = index.parent())
            pathA.prepend(index.row());
        for (QModelIndex index = iB; index.isValid(); index = index.parent())
            pathB.prepend(index.row());
        return pathA < pathB;
    });
    QList<TListTreeNode*> result;
    // Rows of other kinds can be selected too but stand for no list item, so they are left out.
    for (const QModelIndex& index : rows)
        if (TListTreeNode* node = fModel->NodeOf(index); node && node->Kind == cItemNodeKind)
            result.append(node);
    return result;
}

// Keeps the order in which rows were selected, which Qt's selection does not record. Clicking row
// 5 and then adding row 2 gives 5, 2; rows that arrive as one range enter from top to bottom.
void TBaseListTreeView::TrackSelectionOrder(const QItemSelection& iSelected, const QItemSelection& iDeselected)
{
    // Persistent indexes follow their rows through sorts and insertions, and turn invalid when the
    // row is removed or the model reset. Those are dropped here together with the deselected rows.
    fSelectionOrder.removeIf([&](const QPersistentModelIndex& iIndex) {
        return !iIndex.isValid() || iDeselected.contains(iIndex);
    });
    for (const QItemSelectionRange& range : iSelected)
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const QPersistentModelIndex index(fModel->index(row, 0, range.parent()));
            if (!fSelectionOrder.contains(index))
                fSelectionOrder.append(index);
        }
}

// The recorded order is a hint and SelectedNodes decides: an entry counts only if its row is
// selected now, and a selected row that was not recorded is still returned.
QList<TListTreeNode*> TBaseListTreeView::SelectedNodesInSelectionOrder() const
{
    const QList<TListTreeNode*> inRowOrder = SelectedNodes();
    QList<TListTreeNode*> result;
    for (const QPersistentModelIndex& index : fSelectionOrder)
        if (TListTreeNode* node = index.isValid() ? fModel->NodeOf(index) : nullptr;
            node && inRowOrder.contains(node) && !result.contains(node))
            result.append(node);
    // Rows selected without a selection message (none expected) follow in
    // the rows' order.
    for (TListTreeNode* node : inRowOrder)
        if (!result.contains(node))
            result.append(node);
    return result;
}

// Focus and selection are separate in Qt: a Ctrl click can deselect the focused row and leave the
// focus there.
bool TBaseListTreeView::IsFocusedNodeSelected() const
{
    const TListTreeNode* node = FocusedNode();
    return node && node->Kind == cItemNodeKind && selectionModel()->isRowSelected(selectionModel()->currentIndex().row(),
                                                                                  selectionModel()->currentIndex().parent());
}

// Looks at top-level rows only and makes the row found the whole selection. If the item has no
// row, focus and selection stay as they are.
void TBaseListTreeView::SetFocusedListItem(IInterface* iItem)
{
    TListTreeNode* root = fModel->Root();
    for (const std::unique_ptr<TListTreeNode>& child : root->Children)
        if (child->Kind == cItemNodeKind && child->Item.Get() == iItem) {
            selectionModel()->setCurrentIndex(fModel->IndexOf(child.get()),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return;
        }
}

TListTreeNode* TBaseListTreeView::FocusedNode() const
{
    return fModel->NodeOf(selectionModel()->currentIndex());
}

// The result is a new list of the same kind, in the order of selection and not of the rows. It is
// empty when nothing is selected; a view without a list throws.
TRef<IBaseList> TBaseListTreeView::GetSelection() const
{
    if (!fList)
        throw Exception(QStringLiteral("GetSelection: List is nil"));
    const TRef<IBaseList> result = fList->CreateEmpty();
    const TUpdateScope update(*result);
    for (const TListTreeNode* node : SelectedNodesInSelectionOrder())
        result->AddWithMetadata(node->Item.Get(), node->Metadata.Get());
    return result;
}

IBaseList* TBaseListTreeView::GetListOfNode(const TListTreeNode*) const
{
    return fList.Get();
}

// Deletes from the list and returns what was removed, in row order. The rows are not touched here;
// they go at the next SyncNodes. Items that the list no longer holds or refuses to delete are
// missing from the result.
TRef<IBaseList> TBaseListTreeView::DeleteSelected()
{
    if (!fList)
        throw Exception(QStringLiteral("GetSelection: List is nil"));
    const QList<TListTreeNode*> nodes = SelectedNodes();
    IBaseList* list = nodes.isEmpty() ? fList.Get() : GetListOfNode(nodes.first());
    const TRef<IBaseList> result = list->CreateEmpty();
    // Items and metadata are copied out first, since deleting may lead to a sync that destroys the
    // nodes.
    QList<TRef<IInterface>> items;
    QList<TRef<IInterface>> metadata;
    for (const TListTreeNode* node : nodes) {
        items.append(node->Item);
        metadata.append(node->Metadata);
    }
    const TUpdateScope update(*list);
    for (qsizetype k = 0; k < items.size(); ++k) {
        // Looked up anew for each item, because every deletion shifts the positions behind it.
        const int index = list->IndexOf(items[k].Get());
        if (index < 0)
            continue;
        // Must be read before Delete, while the index still names this item. The node's copy
        // serves when the list has no metadata for it.
        const TRef<IInterface> itemMetadata = list->GetListItemMetadata(index);
        if (list->Delete(index))
            result->AddWithMetadata(items[k].Get(), itemMetadata ? itemMetadata.Get() : metadata[k].Get());
    }
    return result;
}

void TBaseListTreeView::DeleteSelectedInteractive()
{
    if (fReadOnly || !fList || SelectedNodes().isEmpty())
        return;
    // The box is shown only when GetDeleteConfirmation says so. No is the default button, and
    // closing the box counts as No.
    if (GetDeleteConfirmation() &&
        QMessageBox::question(this, QString(), Translated("Remove selected items?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    DeleteSelected();
}

TRef<IInterface> TBaseListTreeView::FocusedListItem() const
{
    const TListTreeNode* node = FocusedNode();
    return node && node->Kind == cItemNodeKind ? node->Item : TRef<IInterface>();
}

// The first list position taken by one of the items: positions 4 and 2 give 2. If none is in the
// list the result is the count, which is the position for appending; -1 means there is no list.
int TBaseListTreeView::GetMinIndex(const IBaseList* iItems) const
{
    if (!fList)
        return -1;
    const TReadScope read(*fList);
    int result = fList->GetCount();
    for (int k = 0; iItems && k < iItems->GetCount(); ++k) {
        const int index = fList->IndexOf(iItems->GetListItem(k).Get());
        if (index >= 0)
            result = std::min(result, index);
    }
    return result;
}

// Turns a node and a drop mode into a list position. For an item at position 3, above and on the
// node give 3 and below gives 4. No node, or one whose item is not in the list, gives the end.
// oNodeOfList stays null because the one list here belongs to no node.
bool TBaseListTreeView::GetInsertionPoint(TListTreeNode* iNode, TDropMode iMode, TListTreeNode*& oNodeOfList,
                                          int& oIndex, IBaseList*& oList) const
{
    oNodeOfList = nullptr;
    oList = fList.Get();
    oIndex = -1;
    if (!fList)
        return false;
    const int index = iNode ? fList->IndexOf(iNode->Item.Get()) : -1;
    oIndex = index < 0 ? fList->GetCount() : index + (iMode == dmBelow ? 1 : 0);
    return true;
}

bool TBaseListTreeView::GetCurrentInsertionPoint(IBaseList*& oList, int& oIndex, TListTreeNode*& oNodeOfList) const
{
    // Insertion without a mouse position goes in front of the focused row, or to the end when
    // there is no focus.
    return GetInsertionPoint(FocusedNode(), dmAbove, oNodeOfList, oIndex, oList);
}

void TBaseListTreeView::PopupMenuPopup()
{
    fMIDelete->setVisible(!fReadOnly);
    fMIDelete->setEnabled(!SelectedNodes().isEmpty());
}

void TBaseListTreeView::contextMenuEvent(QContextMenuEvent* iEvent)
{
    // The menu is adjusted right before it opens, so that its entries fit the present selection.
    PopupMenuPopup();
    fPopupMenu->popup(iEvent->globalPos());
}

// ---- TObservableListTreeView ----

void TObservableListTreeView::DoSetList(IBaseList* iList)
{
    TBaseListTreeView::DoSetList(iList);
    fObservableList = Query<IObservableList>(iList);
    fItemChangeMessage = fObservableList ? fObservableList->GetItemChangeMessage() : MSG_NONE;
    fMetadataChangeMessage = fObservableList ? fObservableList->GetMetadataChangeMessage() : MSG_NONE;
}

void TObservableListTreeView::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseListTreeView::DoProcessMessage(iMessage);
    if (!fObservableList || (iMessage.MessageType != fItemChangeMessage && iMessage.MessageType != fMetadataChangeMessage))
        return;
    const TRef<IObjectsChangeMessagePayload> payload = Query<IObjectsChangeMessagePayload>(iMessage.ExtData.Get());
    if (!payload)
        return;
    // Found under the read scope but handled after it has ended, so ItemChanged and
    // ItemMetadataChanged run outside it. IDs the list does not know are passed over, and the
    // references keep the found items alive in between.
    QList<TRef<IObservable>> changed;
    {
        const TReadScope read(*fObservableList);
        for (const TObjectChanges& change : payload->GetChanges())
            if (TRef<IObservable> item = fObservableList->FindByID(change.ObjectID))
                changed.append(std::move(item));
    }
    for (const TRef<IObservable>& item : changed) {
        // Rows hold IInterface pointers, so the item is converted to that type before the
        // comparison.
        IInterface* identity = static_cast<IInterface*>(item.Get());
        for (const auto& child : Model()->Root()->Children) {
            if (child->Kind != cItemNodeKind || child->Item.Get() != identity)
                continue;
            if (iMessage.MessageType == fItemChangeMessage)
                ItemChanged(identity, child.get());
            else
                ItemMetadataChanged(identity, child.get());
            break;
        }
    }
}

// Redraws the row where it stands. In a sorted view a changed text does not move the row by
// itself.
void TObservableListTreeView::ItemChanged(IInterface*, TListTreeNode* iNode)
{
    Model()->NodeChanged(iNode);
}

// ---- TSerializableListTreeView ----

TSerializableListTreeView::TSerializableListTreeView(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext)
    : TObservableListTreeView(iOwner, iInstance, iContext)
    , fDragSource(this, this)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    // The base constructor has put Delete into the menu, so it is the first entry here. Each new
    // action goes in front of it, which gives Copy, Cut, Paste, a separator, Delete.
    QAction* first = PopupMenu()->actions().value(0);
    fMICopy = AddMenuAction(Translated("Copy"), QKeySequence::Copy, [this] { CopySelection(); }, first);
    fMICut = AddMenuAction(Translated("Cut"), QKeySequence::Cut, [this] { CutSelection(); }, first);
    fMIPaste = AddMenuAction(Translated("Paste"), QKeySequence::Paste, [this] { PasteFromClipboard(); }, first);
    PopupMenu()->insertSeparator(first);
}

TSerializableListTreeView::~TSerializableListTreeView() = default;

void TSerializableListTreeView::DoSetList(IBaseList* iList)
{
    TObservableListTreeView::DoSetList(iList);
    fSerializableList = Query<ISerializableList>(iList);
}

// Cut and Paste are hidden in a read-only view, while Copy stays because it does not change the
// list. The clipboard is asked each time the menu opens.
void TSerializableListTreeView::PopupMenuPopup()
{
    TObservableListTreeView::PopupMenuPopup();
    const bool anySelected = !SelectedNodes().isEmpty();
    fMICopy->setEnabled(anySelected);
    fMICut->setVisible(!ReadOnly());
    fMIPaste->setVisible(!ReadOnly());
    fMICut->setEnabled(anySelected);
    fMIPaste->setEnabled(fSerializableList && fSerializableList->CanPasteFromClipboard());
}

void TSerializableListTreeView::CopySelection()
{
    if (!fSerializableList || SelectedNodes().isEmpty())
        return;
    QueryForced<ISerializableList>(GetSelection().Get())->CopyToClipboard();
}

// The deletion comes first and its result goes to the clipboard, so the clipboard receives just
// the items that really left the list. No confirmation is asked, unlike for Delete.
void TSerializableListTreeView::CutSelection()
{
    if (!fSerializableList || ReadOnly() || SelectedNodes().isEmpty())
        return;
    QueryForced<ISerializableList>(DeleteSelected().Get())->CopyToClipboard();
}

void TSerializableListTreeView::PasteFromClipboard()
{
    if (!fSerializableList || ReadOnly())
        return;
    // Pasting first fills a separate empty list of the same kind. If loading fails or yields
    // nothing, the view's own list has not been touched.
    const TRef<ISerializableList> pasted = QueryForced<ISerializableList>(fSerializableList->CreateEmpty().Get());
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    bool loaded = false;
    {
        const TRef<IProgressIndicator> progress =
            MakeRef<TProgressFormIndicator>(this, false, acAlways, Translated("Pasting..."), nullptr, Instance());
        if (DataObjectHasListData(clipboard, pasted.Get()))
            loaded = LoadListFromDataObject(clipboard, pasted.Get());
        else
            loaded = pasted->PasteFromClipboard(progress.Get());
    }
    if (!loaded || pasted->GetCount() == 0)
        return;
    TListTreeNode* nodeOfList = nullptr;
    IBaseList* target = nullptr;
    int index = 0;
    if (!GetCurrentInsertionPoint(target, index, nodeOfList))
        return;
    target->InsertList(index, pasted.Get(), true);
    ItemsInserted(target, nodeOfList);
}

// The list GUID tells which kind of list is on offer, so two views can exchange items when their
// lists have the same one. Whether anything is selected is not asked here.
bool TSerializableListTreeView::HasDragData(const QUuid& iGUID) const
{
    if (!fSerializableList)
        return false;
    return fSerializableList->GetListGUID() == iGUID;
}

// The selection is read when the target asks for it, not when the drag starts, so it has to stay
// in place until the drop is done.
TRef<ISerializableList> TSerializableListTreeView::GetDragData(const QUuid& iGUID)
{
    if (!HasDragData(iGUID))
        throw Exception(QStringLiteral("Invalid drag data requested"));
    return QueryForced<ISerializableList>(GetSelection().Get());
}

// Counts how many steps above the first selected node the given list is found: 0 for the list that
// holds the node, 1 for that of its parent. The walk ends at the top level, and -1 means no match
// or no selection.
int TSerializableListTreeView::GetDragDataLevel(const ISerializableList* iParent) const
{
    const QList<TListTreeNode*> nodes = SelectedNodes();
    if (nodes.isEmpty())
        return -1;
    int level = 0;
    for (const TListTreeNode* node = nodes.first(); node; node = node->Parent, ++level) {
        const TRef<ISerializableList> list = Query<ISerializableList>(GetListOfNode(node));
        if (list && list.Get() == iParent)
            return level;
        if (node->Parent == Model()->Root())
            break;
    }
    return -1;
}

bool TSerializableListTreeView::CanStartDrag() const
{
    return !SelectedNodes().isEmpty();
}

void TSerializableListTreeView::InsertDroppedItems(IBaseList* iTarget, int iIndex, Qt::KeyboardModifiers,
                                                   const ISerializableList* iItems)
{
    // The clone is inserted, not the list handed in, so the lists on both sides do not end up
    // sharing it. DropData relies on this for Ctrl drags, where source and target are the same
    // view.
    const TRef<ISerializableList> clone = iItems->CloneList();
    iTarget->InsertList(iIndex, clone.Get(), true);
}

void TSerializableListTreeView::startDrag(Qt::DropActions)
{
    if (!CanStartDrag())
        return;
    const ISerializableList* templateList = fSerializableList.Get();
    if (!templateList)
        return;
    // The view applies a move itself; whatever the target answers, the
    // source never deletes anything.
    RunListDragDrop(this, CreateListDataObject(Instance(), DragToken(), templateList),
                    Qt::CopyAction | Qt::MoveAction);
}

TDropMode TSerializableListTreeView::DropModeAt(const QPoint& iPosition, TListTreeNode*& oNode) const
{
    const QModelIndex index = indexAt(iPosition);
    oNode = Model()->NodeOf(index);
    if (!oNode)
        return dmNowhere;
    const QRect rect = visualRect(index);
    // The upper and lower quarter of a row, at least 2 pixels, mean above and below. In a row 20
    // pixels high, offsets 0 to 4 are above, 5 to 14 on the node and 15 to 19 below.
    const int margin = std::max(2, rect.height() / 4);
    if (iPosition.y() - rect.top() < margin)
        return dmAbove;
    if (rect.bottom() - iPosition.y() < margin)
        return dmBelow;
    return dmOnNode;
}

// Answers whether a drop would be taken and with which effect, without changing anything.
// dragEnterEvent passes no node, so the test against the own selection first takes effect in
// dragMoveEvent. On refusal oEffect stays IgnoreAction.
bool TSerializableListTreeView::CanDropData(const QMimeData* iData, TListTreeNode* iNode,
                                            Qt::KeyboardModifiers iModifiers, Qt::DropAction& oEffect) const
{
    oEffect = Qt::IgnoreAction;
    if (ReadOnly() || !fSerializableList)
        return false;
    QObject* control = nullptr;
    ISerializableListDragSource* source = GetDragSourceFromData(iData, &control);
    const bool fromHere = control == this;
    if (fromHere) {
        // Not onto the selection itself or below it.
        for (const TListTreeNode* node = iNode; node && node != Model()->Root(); node = node->Parent)
            if (selectionModel()->isSelected(Model()->IndexOf(node)))
                return false;
    } else if (!AcceptsForeignDrops()) {
        return false;
    } else if (source) {
        // With a drag source at hand, comparing the list GUID is enough. Otherwise the data itself
        // is examined, and CanDropOther has the last word on data that holds no list.
        if (!source->HasDragData(fSerializableList->GetListGUID()))
            return false;
    } else if (!DataObjectHasListData(iData, fSerializableList.Get())) {
        if (!CanDropOther(iData))
            return false;
    }
    oEffect = GetDefaultDropEffect(fromHere, iModifiers);
    return true;
}

// Carries out the drop and returns whether items were taken. A drag from this view is a copy with
// Ctrl and a move without; from elsewhere the items come from the drag source, then from list
// data, and as a last resort through DropOther.
bool TSerializableListTreeView::DropData(const QMimeData* iData, TListTreeNode* iNode, TDropMode iMode,
                                         Qt::KeyboardModifiers iModifiers)
{
    if (ReadOnly() || !fSerializableList)
        return false;
    TListTreeNode* nodeOfList = nullptr;
    IBaseList* target = nullptr;
    int index = 0;
    if (!GetInsertionPoint(iNode, iMode, nodeOfList, index, target))
        return false;
    QObject* control = nullptr;
    ISerializableListDragSource* source = GetDragSourceFromData(iData, &control);
    if (control == this) {
        if (iModifiers & Qt::ControlModifier) {
            InsertDroppedItems(target, index, iModifiers,
                               QueryForced<ISerializableList>(GetSelection().Get()).Get());
        } else {
            // The move removes the items first, which can shift the insertion index, so the
            // neighbours on both sides are remembered as anchors. In A B C D, dropping A below C
            // gives index 3 with D behind it; after the removal D is at 2, and the result is B C A
            // D.
            const TUpdateScope update(*target);
            const TRef<IInterface> before = index < target->GetCount() ? target->GetListItem(index) : nullptr;
            const TRef<IInterface> after = index > 0 && index <= target->GetCount() ? target->GetListItem(index - 1)
                                                                                    : nullptr;
            const TRef<IBaseList> moved = DeleteSelected();
            int at = target->GetCount();
            // An anchor that was itself part of the selection is gone by now. Then the other side
            // is used, and the end of the list if both are gone.
            if (before && target->Contains(before.Get()))
                at = target->IndexOf(before.Get());
            else if (after && target->Contains(after.Get()))
                at = target->IndexOf(after.Get()) + 1;
            // A move puts the same item objects back, not clones, so references to them elsewhere
            // still point to the items in the list.
            target->InsertList(at, moved.Get(), true);
        }
        ItemsInserted(target, nodeOfList);
        return true;
    }
    if (!AcceptsForeignDrops())
        return false;
    if (source) {
        const QUuid guid = fSerializableList->GetListGUID();
        if (!source->HasDragData(guid))
            return false;
        InsertDroppedItems(target, index, iModifiers, source->GetDragData(guid).Get());
        ItemsInserted(target, nodeOfList);
        return true;
    }
    if (DataObjectHasListData(iData, fSerializableList.Get())) {
        const TRef<ISerializableList> loaded =
            QueryForced<ISerializableList>(fSerializableList->CreateEmpty().Get());
        if (!LoadListFromDataObject(iData, loaded.Get()) || loaded->GetCount() == 0)
            return false;
        InsertDroppedItems(target, index, iModifiers, loaded.Get());
        ItemsInserted(target, nodeOfList);
        return true;
    }
    return DropOther(iData, iNode, iMode, iModifiers);
}

void TSerializableListTreeView::dragEnterEvent(QDragEnterEvent* iEvent)
{
    Qt::DropAction effect = Qt::IgnoreAction;
    if (!CanDropData(iEvent->mimeData(), nullptr, iEvent->modifiers(), effect)) {
        iEvent->ignore();
        return;
    }
    // The base class does its own bookkeeping first and may set its own answer on the event, so
    // the effect and the acceptance have to be set after it. dragMoveEvent keeps the same order,
    // there also for the scrolling and the drop indicator.
    QTreeView::dragEnterEvent(iEvent);
    iEvent->setDropAction(effect);
    iEvent->accept();
}

void TSerializableListTreeView::dragMoveEvent(QDragMoveEvent* iEvent)
{
    QTreeView::dragMoveEvent(iEvent);
    TListTreeNode* node = nullptr;
    DropModeAt(iEvent->position().toPoint(), node);
    Qt::DropAction effect = Qt::IgnoreAction;
    if (!CanDropData(iEvent->mimeData(), node, iEvent->modifiers(), effect)) {
        iEvent->ignore();
        return;
    }
    iEvent->setDropAction(effect);
    iEvent->accept();
}

void TSerializableListTreeView::dropEvent(QDropEvent* iEvent)
{
    TListTreeNode* node = nullptr;
    const TDropMode mode = DropModeAt(iEvent->position().toPoint(), node);
    const QMimeData* data = iEvent->mimeData();
    // The keyboard's state as the system has it now, too: a drop from
    // another program may carry none.
    const Qt::KeyboardModifiers modifiers = iEvent->modifiers() | QGuiApplication::queryKeyboardModifiers();
    // The source never deletes anything because of a drop: copy is all
    // that is reported back.
    iEvent->setDropAction(Qt::CopyAction);
    iEvent->accept();
    // The inherited dropEvent is not called, since it would pass the data to the model. Its
    // cleanup is therefore done here: stop the scrolling, leave the drag state and repaint to
    // remove the drop indicator. It comes before DropData, which may open a message box.
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
    try {
        DropData(data, node, mode, modifiers);
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        qWarning("Drop into a list view failed: %s", error.what());
        QMessageBox::warning(this, QString(), error.Message());
    }
}

// ---- TConfigObjectListTreeView ----

TConfigObjectListTreeView::TConfigObjectListTreeView(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext)
    : TSerializableListTreeView(iOwner, iInstance, iContext)
{
    setHeaderHidden(true);
}

QString TConfigObjectListTreeView::GetCellText(const TListTreeNode& iNode, int iColumn) const
{
    if (iNode.Kind != cItemNodeKind)
        return {};
    // Given texts take precedence over the caption and can fill several columns. A column beyond
    // the end of the returned texts is empty.
    if (fCellTexts)
        return fCellTexts(iNode.Item.Get()).value(iColumn);
    if (iColumn != 0)
        return {};
    const TRef<IConfigObject> object = Query<IConfigObject>(iNode.Item.Get());
    return object ? object->GetCaption() : QString();
}

QVariant TConfigObjectListTreeView::GetCellStyle(const TListTreeNode& iNode, int iColumn, int iRole) const
{
    if (iRole != Qt::BackgroundRole || iNode.Kind != cItemNodeKind || !fRowBackground)
        return TSerializableListTreeView::GetCellStyle(iNode, iColumn, iRole);
    return fRowBackground(iNode.Item.Get());
}

// List position and row differ once the view is sorted: with the list B A shown as A B, position 0
// is row 1. The item is therefore looked up by its pointer. A bad position or an item without a
// row gives -1.
int TConfigObjectListTreeView::RowOfListIndex(int iIndex) const
{
    IBaseList* list = List();
    if (!list || iIndex < 0 || iIndex >= list->GetCount())
        return -1;
    IInterface* item = list->GetListItem(iIndex).Get();
    const auto& rows = Model()->Root()->Children;
    for (size_t row = 0; row < rows.size(); ++row)
        if (rows[row]->Item.Get() == item)
            return int(row);
    return -1;
}

// The way back from row to list position, also by the item, so it holds in a sorted view too.
int TConfigObjectListTreeView::FocusedListIndex() const
{
    const TListTreeNode* node = FocusedNode();
    return node && List() ? List()->IndexOf(node->Item.Get()) : -1;
}

// For changes outside the list, such as in what the text or background functions return. It
// redraws the rows without reading the list or sorting again.
void TConfigObjectListTreeView::RepaintRows()
{
    for (const auto& row : Model()->Root()->Children)
        Model()->NodeChanged(row.get());
}

QVariant TConfigObjectListTreeView::GetCheckState(const TListTreeNode& iNode) const
{
    const TRef<IConfigObject> object = Query<IConfigObject>(iNode.Item.Get());
    // An item that is not a configuration object gets an invalid value and so no check box.
    if (!object)
        return {};
    return object->GetEnabled() ? Qt::Checked : Qt::Unchecked;
}

bool TConfigObjectListTreeView::SetCheckState(TListTreeNode& iNode, Qt::CheckState iState)
{
    const TRef<IConfigObject> object = Query<IConfigObject>(iNode.Item.Get());
    // Enabled has two states, so a partial check is refused. A read-only view still offers the
    // check box through its flags, and the click is turned down here.
    if (!object || ReadOnly() || iState == Qt::PartiallyChecked)
        return false;
    object->SetEnabled(iState == Qt::Checked);
    return true;
}

Qt::ItemFlags TConfigObjectListTreeView::GetNodeFlags(const TListTreeNode& iNode) const
{
    return TSerializableListTreeView::GetNodeFlags(iNode) | Qt::ItemIsUserCheckable;
}

bool TConfigObjectListTreeView::CanStartDrag() const
{
    // Only a single row can be dragged; Copy, Cut and Delete still work on several.
    return SelectedNodes().size() == 1;
}
