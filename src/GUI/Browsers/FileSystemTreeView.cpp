/*
 * Shows a folder as a tree that is read from disk level by level. The model owns the nodes and
 * asks the view for the root path, the flags and the handlers; the view asks the model for nodes
 * and indexes. A folder is read when it is first expanded, and its entries are filtered and sorted
 * before they are inserted. Refresh throws all nodes away and rebuilds them, carrying expansion,
 * selection, focus and scroll position over by path. With auto update on, a watcher starts a short
 * timer that ends in Refresh, so no node pointer or index may be kept across a return to the event
 * loop.
 */
#include "GUI/Browsers/FileSystemTreeView.h"

#include "Foundation/TextTools.h"
#include "GUI/Browsers/FileSystemWatcherThread.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

// Counted from the last change reported: changes at 0 and 300 ms lead to one refresh at 800 ms.
constexpr int cRefreshDelayMs = 500;

// A file or folder in the tree. The parent owns its children, and model indexes carry the node's
// address, so a node must stay at that address as long as it is in the tree; the unique_ptr
// ensures this when the vector grows or is sorted.
struct TFileSystemNode
{
    TFileSystemNodeData Data;
    TFileSystemNode* Parent = nullptr;
    std::vector<std::unique_ptr<TFileSystemNode>> Children;

    // Searched for on each call rather than stored, so sorting needs no renumbering. The root has
    // no parent and answers 0.
    int Row() const
    {
        if (!Parent)
            return 0;
        const auto& siblings = Parent->Children;
        for (size_t row = 0; row < siblings.size(); ++row)
            if (siblings[row].get() == this)
                return int(row);
        return 0;
    }
};

} // namespace

// Negative puts iA first. Folders come before files, then names decide; this is the ascending
// order, without the view's sort column or direction.
int CompareFileSystemNodes(const TFileSystemNodeData& iA, const TFileSystemNodeData& iB)
{
    if (iA.IsFolder != iB.IsFolder)
        return iA.IsFolder ? -1 : 1;
    return CompareTextNatural(iA.Name, iB.Name);
}

QIcon FileSystemIcon(const QString& iPath, bool iIsFolder, bool iOpen)
{
    static QHash<QString, QIcon> cache;
    static QFileIconProvider provider;
    // Files share one icon per lower-case suffix: "Song.MP3" has the key "mp3" and is looked up as
    // "file.mp3", so the real file is not consulted. The bar keeps the folder keys apart from a
    // file suffix "folder".
    const QString key = iIsFolder ? (iOpen ? QStringLiteral("|folderopen") : QStringLiteral("|folder"))
                                  : QFileInfo(iPath).suffix().toLower();
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    QIcon icon = iIsFolder ? provider.icon(QFileIconProvider::Folder)
                           : provider.icon(QFileInfo(QStringLiteral("file.") + key));
    if (icon.isNull() && !iIsFolder)
        icon = provider.icon(QFileIconProvider::File);
    cache.insert(key, icon);
    return icon;
}

// The model behind the tree. The hidden root node stands for the root folder and has no index of
// its own; an invalid index means the root when a parent is asked for.
class TFileSystemModel final : public QAbstractItemModel
{
public:
    explicit TFileSystemModel(TFileSystemTreeView* iView) : QAbstractItemModel(iView), fView(iView) {}

    TFileSystemNode* NodeOf(const QModelIndex& iIndex) const
    {
        return iIndex.isValid() ? static_cast<TFileSystemNode*>(iIndex.internalPointer()) : nullptr;
    }
    // The root yields an invalid index, which is how Qt marks the parent of top-level rows;
    // parent() relies on it.
    QModelIndex IndexOf(const TFileSystemNode* iNode, int iColumn = 0) const
    {
        if (!iNode || iNode == &fRoot)
            return {};
        return createIndex(iNode->Row(), iColumn, const_cast<TFileSystemNode*>(iNode));
    }
    TFileSystemNode& Root() { return fRoot; }

    QModelIndex index(int iRow, int iColumn, const QModelIndex& iParent = {}) const override
    {
        const TFileSystemNode* parent = iParent.isValid() ? NodeOf(iParent) : &fRoot;
        if (iRow < 0 || iRow >= int(parent->Children.size()) || iColumn < 0 || iColumn >= columnCount())
            return {};
        return createIndex(iRow, iColumn, parent->Children[iRow].get());
    }
    QModelIndex parent(const QModelIndex& iIndex) const override
    {
        const TFileSystemNode* node = NodeOf(iIndex);
        return node ? IndexOf(node->Parent) : QModelIndex();
    }
    int rowCount(const QModelIndex& iParent = {}) const override
    {
        // By Qt's convention only column 0 has children.
        if (iParent.column() > 0)
            return 0;
        const TFileSystemNode* parent = iParent.isValid() ? NodeOf(iParent) : &fRoot;
        return int(parent->Children.size());
    }
    // At least one column remains for the names, even with an empty caption list.
    int columnCount(const QModelIndex& = {}) const override { return std::max<int>(1, fCaptions.size()); }
    bool hasChildren(const QModelIndex& iParent = {}) const override
    {
        if (!iParent.isValid())
            return !fRoot.Children.empty();
        const TFileSystemNode* node = NodeOf(iParent);
        if (!node->Data.IsFolder || !fView->fFoldersExpandable)
            return false;
        // An unread folder claims to have children, so it gets an expand button without a disk
        // access. Once read, the real count decides.
        return !node->Data.ChildrenLoaded || !node->Children.empty();
    }
    bool canFetchMore(const QModelIndex& iParent) const override
    {
        const TFileSystemNode* node = NodeOf(iParent);
        return node && node->Data.IsFolder && fView->fFoldersExpandable && !node->Data.ChildrenLoaded;
    }
    void fetchMore(const QModelIndex& iParent) override
    {
        TFileSystemNode* node = NodeOf(iParent);
        if (!node || node->Data.ChildrenLoaded)
            return;
        // Read before beginInsertRows, which must be told the row range in advance: 3 entries are
        // announced as rows 0 to 2. No entries would make the range 0 to -1, hence the early
        // return below.
        std::vector<std::unique_ptr<TFileSystemNode>> children = ReadEntries(node);
        // Set before the signals, so that hasChildren already gives the new answer when the view
        // reacts to them.
        node->Data.ChildrenLoaded = true;
        if (children.empty()) {
            // The folder loses its expand button.
            emit dataChanged(iParent, iParent);
            return;
        }
        beginInsertRows(iParent, 0, int(children.size()) - 1);
        node->Children = std::move(children);
        endInsertRows();
    }
    QVariant data(const QModelIndex& iIndex, int iRole) const override
    {
        const TFileSystemNode* node = NodeOf(iIndex);
        if (!node)
            return {};
        if (iRole == Qt::DisplayRole) {
            if (iIndex.column() == 0)
                return node->Data.Name;
            // Column 0 is the model's own; the text of the others comes from the view's handler
            // and is empty without one.
            return fView->fOnGetText ? fView->fOnGetText(node->Data, iIndex.column()) : QString();
        }
        if (iRole == Qt::DecorationRole && iIndex.column() == 0)
            return FileSystemIcon(node->Data.Path, node->Data.IsFolder,
                                  node->Data.IsFolder && fView->isExpanded(iIndex));
        if (iRole == Qt::TextAlignmentRole && iIndex.column() > 0 && fRightAligned.contains(iIndex.column()))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& iIndex) const override
    {
        if (!iIndex.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    }
    QVariant headerData(int iSection, Qt::Orientation iOrientation, int iRole) const override
    {
        if (iOrientation == Qt::Horizontal && iRole == Qt::DisplayRole && iSection < fCaptions.size())
            return fCaptions[iSection];
        if (iOrientation == Qt::Horizontal && iRole == Qt::TextAlignmentRole && fRightAligned.contains(iSection))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QStringList mimeTypes() const override { return {QStringLiteral("text/uri-list")}; }
    QMimeData* mimeData(const QModelIndexList&) const override
    {
        // The index list passed in has an entry for each column of a row. The selected paths give
        // each row once, in tree order.
        const QStringList paths = fView->SelectedPaths();
        // Without data the view starts no drag.
        if (paths.isEmpty())
            return nullptr;
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        return data;
    }
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::IgnoreAction; }

    void sort(int iColumn, Qt::SortOrder iOrder) override
    {
        // Kept for later as well: ReadEntries sorts newly read folders by the same column and
        // direction.
        fSortColumn = iColumn;
        fSortOrder = iOrder;
        emit layoutAboutToBeChanged();
        // The view holds expanded rows, selection and focus as persistent indexes, which must
        // follow their nodes. Sorting moves the owning pointers but not the nodes, so the
        // remembered addresses give the new rows: a node that goes from row 2 to row 0 gets an
        // index with row 0.
        const QModelIndexList before = persistentIndexList();
        std::vector<TFileSystemNode*> nodes;
        nodes.reserve(before.size());
        for (const QModelIndex& index : before)
            nodes.push_back(NodeOf(index));
        SortChildren(fRoot);
        QModelIndexList after;
        after.reserve(before.size());
        for (int i = 0; i < before.size(); ++i)
            after.append(IndexOf(nodes[i], before[i].column()));
        changePersistentIndexList(before, after);
        emit layoutChanged();
    }

    void Reset()
    {
        beginResetModel();
        fRoot.Children.clear();
        fRoot.Data.Path = fView->fRootPath;
        fRoot.Data.ChildrenLoaded = false;
        // An empty path, or one that is no folder, leaves the tree empty. The root is read here
        // because fetchMore ignores the invalid index that stands for it.
        if (!fRoot.Data.Path.isEmpty() && QFileInfo(fRoot.Data.Path).isDir()) {
            fRoot.Children = ReadEntries(&fRoot);
            fRoot.Data.ChildrenLoaded = true;
        }
        endResetModel();
    }
    void SetColumns(const QStringList& iCaptions)
    {
        // A full reset, as the number of columns may change. The nodes stay loaded, but the view
        // drops its expanded rows and selection.
        beginResetModel();
        fCaptions = iCaptions;
        endResetModel();
    }
    void SetRightAligned(int iColumn) { fRightAligned.insert(iColumn); }
    void ColumnChanged(int iColumn)
    {
        ForEachLoaded(fRoot, [&](TFileSystemNode& iNode) {
            const QModelIndex index = IndexOf(&iNode, iColumn);
            emit dataChanged(index, index, {Qt::DisplayRole});
        });
    }
    // Visits each node before its children and reads nothing from disk. The visitor must not add
    // or remove children of a list that is being walked.
    template <class F>
    void ForEachLoaded(TFileSystemNode& iParent, const F& iVisit)
    {
        for (const auto& child : iParent.Children) {
            iVisit(*child);
            ForEachLoaded(*child, iVisit);
        }
    }

private:
    // Returns the entries without attaching them, so the caller can announce the rows first. The
    // nodes already point to iParent, which must be where they end up.
    std::vector<std::unique_ptr<TFileSystemNode>> ReadEntries(TFileSystemNode* iParent) const
    {
        std::vector<std::unique_ptr<TFileSystemNode>> nodes;
        QDir::Filters filters = QDir::Files | QDir::NoDotAndDotDot;
        if (fView->fShowFolders)
            filters |= QDir::Dirs;
        // Left unsorted because SortNodes puts them in order once the filter has run.
        const QFileInfoList entries = QDir(iParent->Data.Path).entryInfoList(filters, QDir::NoSort);
        nodes.reserve(entries.size());
        for (const QFileInfo& entry : entries) {
            const bool isFolder = entry.isDir();
            const QString path = entry.absoluteFilePath();
            if (!fView->Accepts(path, isFolder))
                continue;
            auto node = std::make_unique<TFileSystemNode>();
            node->Data.Name = entry.fileName();
            node->Data.Path = path;
            node->Data.IsFolder = isFolder;
            node->Parent = iParent;
            nodes.push_back(std::move(node));
        }
        SortNodes(nodes);
        return nodes;
    }
    void SortNodes(std::vector<std::unique_ptr<TFileSystemNode>>& ioNodes) const
    {
        const auto compare = [this](const TFileSystemNodeData& iA, const TFileSystemNodeData& iB) {
            // Decided before the direction is applied, so folders stay on top in both: a folder b
            // with files a and c gives b, c, a in descending order.
            if (iA.IsFolder != iB.IsFolder)
                return iA.IsFolder ? -1 : 1;
            int result = 0;
            if (fSortColumn > 0 && fView->fOnCompareNodes)
                result = fView->fOnCompareNodes(iA, iB, fSortColumn);
            // Entries the handler calls equal, and those of column 0 or without a handler, are
            // ordered by name. What is still equal keeps its place through the stable sort.
            if (result == 0)
                result = CompareTextNatural(iA.Name, iB.Name);
            return fSortOrder == Qt::DescendingOrder ? -result : result;
        };
        std::stable_sort(ioNodes.begin(), ioNodes.end(),
                         [&](const auto& iA, const auto& iB) { return compare(iA->Data, iB->Data) < 0; });
    }
    void SortChildren(TFileSystemNode& iParent)
    {
        SortNodes(iParent.Children);
        for (const auto& child : iParent.Children)
            SortChildren(*child);
    }

    TFileSystemTreeView* const fView;
    TFileSystemNode fRoot;
    QStringList fCaptions{QString()};
    QSet<int> fRightAligned;
    int fSortColumn = 0;
    Qt::SortOrder fSortOrder = Qt::AscendingOrder;
};

// The model is a child of the view and is deleted with it. The view only gives items away: rows
// can be dragged out as copies, and nothing can be dropped on it.
TFileSystemTreeView::TFileSystemTreeView(QWidget* iParent)
    : QTreeView(iParent)
    , fModel(new TFileSystemModel(this))
{
    setModel(fModel);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setVisible(false);
    fRefreshTimer.setSingleShot(true);
    fRefreshTimer.setInterval(cRefreshDelayMs);
    connect(&fRefreshTimer, &QTimer::timeout, this, [this] { Refresh(); });
    // The first expansion reads the folder, shown or not.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& iIndex) {
        if (fModel->canFetchMore(iIndex))
            fModel->fetchMore(iIndex);
    });
}

// The watcher's callback uses the timer, so it is stopped while the members still exist.
TFileSystemTreeView::~TFileSystemTreeView() { StopWatcher(); }

// Reads the folder again even when the path is unchanged, unlike the setters below, which return
// early on an equal value.
void TFileSystemTreeView::SetRootPath(const QString& iValue)
{
    fRootPath = iValue;
    Refresh();
    RestartWatcher();
}

void TFileSystemTreeView::SetShowFolders(bool iValue)
{
    if (fShowFolders == iValue)
        return;
    fShowFolders = iValue;
    Refresh();
}

void TFileSystemTreeView::SetFoldersExpandable(bool iValue)
{
    if (fFoldersExpandable == iValue)
        return;
    fFoldersExpandable = iValue;
    // The watcher gets this flag when it is made, so a change needs a new one.
    RestartWatcher();
}

void TFileSystemTreeView::SetAutoUpdate(bool iValue)
{
    if (fAutoUpdate == iValue)
        return;
    fAutoUpdate = iValue;
    RestartWatcher();
}

void TFileSystemTreeView::SetColumns(const QStringList& iCaptions) { fModel->SetColumns(iCaptions); }

void TFileSystemTreeView::RestartWatcher()
{
    StopWatcher();
    if (fAutoUpdate)
        StartWatcher();
}

void TFileSystemTreeView::StartWatcher()
{
    if (fRootPath.isEmpty() || !QFileInfo(fRootPath).isDir())
        return;
    // The change restarts the timer: a burst folds into one refresh.
    fWatcher = std::make_unique<TFileSystemWatcherThread>(
        fRootPath, [this] { fRefreshTimer.start(); }, fFoldersExpandable);
}

void TFileSystemTreeView::StopWatcher()
{
    // Destroying the watcher drops its queued changes too.
    fWatcher.reset();
    fRefreshTimer.stop();
}

// Without a handler each entry is accepted. Entries are tested only while a folder is read, so a
// changed filter needs a Refresh to show.
bool TFileSystemTreeView::Accepts(const QString& iPath, bool iIsFolder) const
{
    bool accept = true;
    if (fOnFilterItem)
        fOnFilterItem(iPath, accept, iIsFolder);
    return accept;
}

void TFileSystemTreeView::Refresh()
{
    ++fRefreshCount;
    // State is remembered by path, since the reset destroys the nodes and makes the indexes
    // invalid.
    QSet<QString> expanded;
    QSet<QString> selected;
    fModel->ForEachLoaded(fModel->Root(), [&](TFileSystemNode& iNode) {
        const QModelIndex index = fModel->IndexOf(&iNode);
        if (isExpanded(index))
            expanded.insert(iNode.Data.Path);
    });
    for (const QString& path : SelectedPaths())
        selected.insert(path);
    const QString focused = GetNodePath(currentIndex());
    // The row at the top edge of the viewport, to scroll back to at the end.
    const QString top = GetNodePath(indexAt(QPoint(1, 1)));

    // Keeps the emptied and half-built tree from being painted.
    setUpdatesEnabled(false);
    fModel->Reset();
    QItemSelection selection;
    QModelIndex focusIndex;
    QModelIndex topIndex;
    std::function<void(TFileSystemNode&)> walk = [&](TFileSystemNode& iParent) {
        for (size_t row = 0; row < iParent.Children.size(); ++row) {
            TFileSystemNode& node = *iParent.Children[row];
            const QModelIndex index = fModel->IndexOf(&node);
            // The folder is read before it is expanded and before the walk enters it, so nested
            // folders are restored from the top down. A folder that was collapsed stays unread,
            // and what was open below it is forgotten.
            if (node.Data.IsFolder && expanded.contains(node.Data.Path)) {
                if (fModel->canFetchMore(index))
                    fModel->fetchMore(index);
                setExpanded(index, true);
            }
            // Selects the whole row, from the first column to the last.
            if (selected.contains(node.Data.Path))
                selection.select(index, fModel->IndexOf(&node, fModel->columnCount() - 1));
            // Without a focused or top row the remembered path is empty and matches no node, as
            // node paths are absolute.
            if (node.Data.Path == focused)
                focusIndex = index;
            if (node.Data.Path == top)
                topIndex = index;
            walk(node);
        }
    };
    walk(fModel->Root());
    if (selectionModel())
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the focus without touching the selection just restored.
    if (focusIndex.isValid())
        selectionModel()->setCurrentIndex(focusIndex, QItemSelectionModel::NoUpdate);
    setUpdatesEnabled(true);
    if (topIndex.isValid())
        scrollTo(topIndex, QAbstractItemView::PositionAtTop);
}

// Selected rows inside a collapsed folder count as well, because loaded nodes are walked whether
// they are visible or not.
QStringList TFileSystemTreeView::SelectedPaths() const
{
    QStringList paths;
    if (!selectionModel())
        return paths;
    // Tree order: walk the loaded nodes.
    fModel->ForEachLoaded(fModel->Root(), [&](TFileSystemNode& iNode) {
        if (selectionModel()->isSelected(fModel->IndexOf(&iNode)))
            paths.append(iNode.Data.Path);
    });
    return paths;
}

QString TFileSystemTreeView::GetNodePath(const QModelIndex& iIndex) const
{
    const TFileSystemNodeData* data = NodeData(iIndex);
    return data ? data->Path : QString();
}

bool TFileSystemTreeView::GetNodeIsFolder(const QModelIndex& iIndex) const
{
    const TFileSystemNodeData* data = NodeData(iIndex);
    return data && data->IsFolder;
}

// Null for an invalid index or one of another model, whose internal pointer would be no node. The
// result belongs to the node and is gone after the next Refresh.
const TFileSystemNodeData* TFileSystemTreeView::NodeData(const QModelIndex& iIndex) const
{
    if (!iIndex.isValid() || iIndex.model() != fModel)
        return nullptr;
    return &fModel->NodeOf(iIndex)->Data;
}

// Finds only what has been read so far and returns an invalid index otherwise. The path must match
// exactly, upper and lower case included.
QModelIndex TFileSystemTreeView::IndexOfPath(const QString& iPath) const
{
    QModelIndex found;
    fModel->ForEachLoaded(fModel->Root(), [&](TFileSystemNode& iNode) {
        if (!found.isValid() && iNode.Data.Path == iPath)
            found = fModel->IndexOf(&iNode);
    });
    return found;
}

// For handlers whose texts change later: the view asks again for this column's text in the loaded
// rows, and the disk is not read.
void TFileSystemTreeView::UpdateColumn(int iColumn) { fModel->ColumnChanged(iColumn); }

void TFileSystemTreeView::SetColumnRightAligned(int iColumn) { fModel->SetRightAligned(iColumn); }

void TFileSystemTreeView::mouseDoubleClickEvent(QMouseEvent* iEvent)
{
    const QModelIndex index = indexAt(iEvent->position().toPoint());
    // A double click on a file goes to the handler alone. Folders and empty space take Qt's usual
    // path, which expands or collapses a folder.
    if (index.isValid() && fOnNodeDblClick && !GetNodeIsFolder(index)) {
        fOnNodeDblClick();
        return;
    }
    QTreeView::mouseDoubleClickEvent(iEvent);
}
