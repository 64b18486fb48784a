/*
 * Shows the databases of an instance as top-level nodes and fills the levels below on demand.
 * Expanding a node calls LoadChildren, which hands fTreeInterface to the database; the database
 * calls back into AddNode for the nodes it wants shown. Each node has an id, stored in its item
 * and used as key in fNodes (its data) and fNodeItems (its item), and the two maps must change
 * together. Messages from the list and the databases lead to SyncDatabases and UpdateDatabaseNode.
 * Copying and dragging work on a playlist that Selection builds from the selected nodes and caches
 * until selection or children change.
 */
#include "DB/GUI/Forms/Browsers/DatabaseTreeView.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Objects/ObservableIntf.h"
#include "DB/DatabaseItemBatchIntf.h"
#include "DB/GUI/Forms/TreeViews/DatabaseIcons.h"
#include "Foundation/DurationTools.h"
#include "Foundation/Exceptions.h"
#include "GUI/ItemEditingIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("TDatabaseTreeView", iText); }

// Column 0 of an item holds its node id under this role; NewNode writes it and NodeID reads it
// back.
constexpr int cNodeRole = Qt::UserRole + 1;

// Shows the wait cursor while a database fills a node, and takes it away
// again however the filling ends.
class TWaitCursor
{
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor once more than it was set, so copying is ruled out.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Node types whose icon is not the folder.
TDatabaseIcon IconOfType(TDatabaseTreeNodeType iType)
{
    switch (iType) {
    case 1: return diItem;
    case 5: return diFolderRoot;
    case 6: return diArtists;
    case 8: return diAttributes;
    case 12: return diTypes;
    case 16: return diAdvertising;
    default: return diFolder;
    }
}

std::function<void(const QString&)> DefaultErrorHandler()
{
    return [](const QString& iMessage) { QMessageBox::warning(nullptr, QStringLiteral("Kestrova"), iMessage); };
}

std::function<void(const QString&)>& ErrorHandler()
{
    static std::function<void(const QString&)> handler = DefaultErrorHandler();
    return handler;
}

void ShowError(const QString& iMessage) { ErrorHandler()(iMessage); }

} // namespace

// The IDatabaseTree the databases fill: the view itself, counted apart
// from the widget, which Qt owns.
class TDatabaseTreeView::TTreeInterface final : public TRefCounted, public IDatabaseTree
{
public:
    // fView is a plain pointer without ownership. A holder of a reference can outlive the widget,
    // so the view's destructor calls Detach, and the methods test fView before they use it.
    explicit TTreeInterface(TDatabaseTreeView* iView) : fView(iView) {}
    void Detach() { fView = nullptr; }

    quint32 AddNode(quint32 iParent, IDatabase* iDatabase, TDatabaseTreeNodeType iNodeType, const QString& iCaption,
                    bool iExpectChildren, double iDuration, const QString& iData, const QString& iData2,
                    qint32 iSubType, IPlaylistItem* iItem) override
    {
        // AddNode has to return the id of a real node, so without a view it throws. The two
        // getters can answer with empty values instead.
        if (!fView)
            throw EAssertionFailed(QStringLiteral("The database tree is gone"));
        return fView->AddNode(iParent, iDatabase, iNodeType, iCaption, iExpectChildren, iDuration, iData, iData2,
                              iSubType, iItem);
    }
    TDatabaseNodeData GetDataOfNode(quint32 iNode) const override
    {
        return fView ? fView->GetDataOfNode(iNode) : TDatabaseNodeData();
    }
    QString GetCaptionOfNode(quint32 iNode) const override
    {
        return fView ? fView->GetCaptionOfNode(iNode) : QString();
    }

private:
    // Private, so that the object cannot be deleted or put on the stack from outside; its life is
    // ruled by the reference count.
    ~TTreeInterface() override = default;
    TDatabaseTreeView* fView;
};

void TDatabaseTreeView::SetErrorHandler(std::function<void(const QString&)> iHandler)
{
    // An empty function brings the default warning box back, so ShowError can call the handler
    // without a check.
    ErrorHandler() = iHandler ? std::move(iHandler) : DefaultErrorHandler();
}

// The view keeps its own reference to the object, and the caller gets a plain pointer without one.
IDatabaseTree* TDatabaseTreeView::AsDatabaseTree() const { return fTreeInterface.Get(); }

TDatabaseTreeView::TDatabaseTreeView(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext)
    : QTreeWidget(iOwner)
    , fInstance(iInstance)
    , fContext(iContext)
{
    fTreeInterface = TRef<TTreeInterface>::Adopt(new TTreeInterface(this));
    setObjectName(QStringLiteral("DatabaseTreeView"));
    setColumnCount(2);
    setHeaderLabels({Tr("Item"), Tr("Duration")});
    header()->setVisible(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->resizeSection(0, 190);
    header()->resizeSection(1, 54);
    headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(false);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setUniformRowHeights(true);
    // The icons must be loaded before SyncDatabases runs at the end of the constructor, because
    // NewNode goes through ApplyNodeText to NodeIcon, which uses fImages.
    fImages = CreateDatabaseIconImageList(this, 16, QStringLiteral("database"));
    setIconSize(QSize(16, 16));

    fMenu = new QMenu(this);
    fConnect = fMenu->addAction(Tr("Connect"));
    fDisconnect = fMenu->addAction(Tr("Disconnect"));
    fMenu->addSeparator();
    fCopy = fMenu->addAction(Tr("Copy"));
    fCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    fMenu->addSeparator();
    fPFL = fMenu->addAction(Tr("PFL"));
    fProperties = fMenu->addAction(Tr("Properties"));
    // The node is looked up when the entry is chosen, not when the menu is built, so the action
    // works on the item that is current at that moment.
    const auto activate = [this](bool iActive) {
        if (const TDatabaseNodeData* data = DataOf(currentItem()); data && data->Database)
            data->Database->SetActive(iActive);
    };
    connect(fConnect, &QAction::triggered, this, [activate] { activate(true); });
    connect(fDisconnect, &QAction::triggered, this, [activate] { activate(false); });
    connect(fCopy, &QAction::triggered, this, [this] {
        if (IPlaylist* selection = Selection())
            selection->CopyToClipboard();
    });
    connect(fPFL, &QAction::triggered, this, [this] { ShowProperties(true); });
    connect(fProperties, &QAction::triggered, this, [this] { ShowProperties(false); });

    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* iItem) { LoadChildren(iItem); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* iItem) {
        // Freed now, asked for again at the next expansion.
        DeleteChildren(iItem);
        InitNode(iItem);
    });
    // The cached playlist belongs to the old selection. Dropping it costs little, as Selection
    // builds a new one only when it is asked for.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { fSelection = nullptr; });

    // Without an instance or a dispatcher there is no queue. The tree then still lists the
    // databases once, through SyncDatabases, but does not follow later changes.
    if (fInstance && fInstance->GetMessageDispatcher())
        fMessageQueue = std::make_unique<TVCLMessageQueue>(
            fInstance, QStringLiteral("TDatabaseTreeView"), false, false,
            [this](const TMessageRec& iMessage) { ProcessMessage(iMessage); }, TMessageExEvent());
    // Observing starts before the first sync, so a change that comes right after the list is read
    // is still announced.
    ObserveDatabases();
    SyncDatabases();
}

TDatabaseTreeView::~TDatabaseTreeView()
{
    // The queue exists only if fInstance was set, so fInstance needs no test here. Observation of
    // the list and of the databases in fObserved ends while the queue is still alive, and the
    // queue goes before the view's members, since its handler calls into this object.
    if (fMessageQueue) {
        if (IDatabaseList* list = fInstance->GetDatabases())
            fMessageQueue->EndObserve(Query<IObservable>(list).Get());
        for (const TRef<IDatabase>& database : std::as_const(fObserved))
            fMessageQueue->EndObserve(Query<IObservable>(database.Get()).Get());
    }
    fMessageQueue.reset();
    fTreeInterface->Detach();
}

void TDatabaseTreeView::ObserveDatabases()
{
    if (!fMessageQueue || !fInstance->GetDatabases())
        return;
    IDatabaseList* list = fInstance->GetDatabases();
    if (fObserved.isEmpty())
        fMessageQueue->BeginObserve(Query<IObservable>(list).Get());
    for (int index = 0; index < list->GetCount(); ++index) {
        const TRef<IDatabase> database = list->GetItem(index);
        // A list message can arrive many times, and fObserved makes sure a database is registered
        // once. The destructor walks the same list to end the observation.
        if (!fObserved.contains(database)) {
            fMessageQueue->BeginObserve(Query<IObservable>(database.Get()).Get());
            fObserved.append(database);
        }
    }
}

void TDatabaseTreeView::ProcessMessage(const TMessageRec& iMessage)
{
    if (iMessage.MessageType == MSG_LIST_CHANGE) {
        // New databases are observed first and then get their nodes, so their state changes are
        // not missed.
        ObserveDatabases();
        SyncDatabases();
    } else if (iMessage.MessageType == MSG_DATABASE_CHANGE) {
        for (int row = 0; row < topLevelItemCount(); ++row) {
            QTreeWidgetItem* node = topLevelItem(row);
            const TDatabaseNodeData* data = DataOf(node);
            // The message names its sender by object id, so each top-level node's database is
            // asked for its own id and only the node that matches is updated.
            const TRef<IObservable> observable =
                data ? Query<IObservable>(data->Database.Get()) : TRef<IObservable>();
            if (observable && observable->GetObjectID() == iMessage.Sender)
                UpdateDatabaseNode(node);
        }
        viewport()->update();
    }
}

// Makes the top-level nodes match the database list in content and order. Without a list,
// databases stays empty and the first loop removes every top-level node.
void TDatabaseTreeView::SyncDatabases()
{
    IDatabaseList* list = fInstance ? fInstance->GetDatabases() : nullptr;
    QList<TRef<IDatabase>> databases;
    if (list)
        for (int index = 0; index < list->GetCount(); ++index)
            databases.append(list->GetItem(index));
    // Nodes of databases that left the list go; the others keep their
    // expanded state and move into list order.
    for (int row = topLevelItemCount() - 1; row >= 0; --row) {
        const TDatabaseNodeData* data = DataOf(topLevelItem(row));
        if (!data || !databases.contains(data->Database)) {
            QTreeWidgetItem* gone = takeTopLevelItem(row);
            ForgetNode(gone);
            delete gone;
        }
    }
    // After each step rows 0 to index agree with the list. With nodes A, B, C and the list C, A,
    // B, the first step moves C from row 2 to row 0, and the next two find A and B already in
    // place.
    for (int index = 0; index < databases.size(); ++index) {
        QTreeWidgetItem* node = DatabaseNode(databases[index].Get());
        if (!node) {
            TDatabaseNodeData data;
            data.Database = databases[index];
            data.NodeType = cDatabaseTreeRootNode;
            data.Caption = databases[index]->GetCaption();
            node = NewNode(data);
            insertTopLevelItem(index, node);
        } else if (indexOfTopLevelItem(node) != index) {
            // Taking an item out of the tree loses its expanded state. Setting it again raises
            // itemExpanded, so the children of an expanded node are loaded anew.
            const bool expanded = node->isExpanded();
            takeTopLevelItem(indexOfTopLevelItem(node));
            insertTopLevelItem(index, node);
            node->setExpanded(expanded);
        }
        // Has to follow the insertion, because setHidden has no effect on an item that is in no
        // tree.
        UpdateDatabaseNode(node);
    }
}

QTreeWidgetItem* TDatabaseTreeView::DatabaseNode(const IDatabase* iDatabase) const
{
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (const TDatabaseNodeData* data = DataOf(topLevelItem(row)); data && data->Database.Get() == iDatabase)
            return topLevelItem(row);
    return nullptr;
}

// Brings one database node in line with its database: visibility, caption, indicator and icon. A
// node whose database is not connected, which includes one still connecting, is closed and loses
// its children.
void TDatabaseTreeView::UpdateDatabaseNode(QTreeWidgetItem* iItem)
{
    TDatabaseNodeData* data = DataOf(iItem);
    if (!data || !data->Database)
        return;
    // Collapsing the node below would raise itemCollapsed, whose handler ends up in this method
    // again through InitNode. The former blocking state is put back at the end, so nested calls do
    // not unblock too early.
    const bool wasBlocked = blockSignals(true);
    iItem->setHidden(!data->Database->GetEnabled());
    data->Caption = data->Database->GetCaption();
    const bool connected = data->Database->GetState() == dsConnected;
    data->ExpectChildren = connected;
    if (!connected) {
        iItem->setExpanded(false);
        DeleteChildren(iItem);
    }
    // The children do not exist yet, so the indicator is forced on; without it the user could not
    // expand the node and LoadChildren would not run.
    iItem->setChildIndicatorPolicy(connected ? QTreeWidgetItem::ShowIndicator
                                             : QTreeWidgetItem::DontShowIndicator);
    ApplyNodeText(iItem, *data);
    blockSignals(wasBlocked);
}

// Puts a node into its unexpanded state: no indicator for a leaf, a forced indicator for a node
// that expects children. AddNode calls it for new nodes and the collapse handler for closed ones.
void TDatabaseTreeView::InitNode(QTreeWidgetItem* iItem)
{
    TDatabaseNodeData* data = DataOf(iItem);
    if (!data)
        return;
    if (data->NodeType == cDatabaseTreeRootNode) {
        UpdateDatabaseNode(iItem);
        return;
    }
    if (!data->ExpectChildren || DontExpandTypes.test(data->NodeType)) {
        iItem->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        return;
    }
    DeleteChildren(iItem);
    iItem->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    // Nodes of these types get their children at once. The database calls AddNode with this node's
    // id, and AddNode calls InitNode for each child, so preloading can go down several levels.
    if (AlwaysPreloadTypes.test(data->NodeType) && data->Database && data->Database->GetState() == dsConnected)
        data->Database->FillDatabaseTree(fTreeInterface.Get(), NodeID(iItem), *data);
}

void TDatabaseTreeView::LoadChildren(QTreeWidgetItem* iItem)
{
    const TDatabaseNodeData* data = DataOf(iItem);
    if (!data)
        return;
    if (DontExpandTypes.test(data->NodeType)) {
        iItem->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        return;
    }
    const TWaitCursor wait;
    // Preloaded children or those of an earlier fill are removed first, otherwise the database
    // would add them a second time.
    DeleteChildren(iItem);
    // A copy, so the database sees steady values even if the entry in fNodes changes while nodes
    // are added.
    const TDatabaseNodeData parent = *data;
    if (parent.Database && parent.Database->GetState() == dsConnected) {
        // While this is set, AddNode collects direct children of iItem in fFillPending, and they
        // enter the tree below in one call instead of one insertion each. Deeper nodes go straight
        // to their own parent.
        fFillParent = iItem;
        try {
            parent.Database->FillDatabaseTree(fTreeInterface.Get(), NodeID(iItem), parent);
        } catch (const Exception& e) {
            // What was added before the error stays.
            ShowError(e.Message());
        }
        // Reached after an Exception too. fFillParent must be cleared so that later nodes are
        // attached directly, and the pending list emptied so that the next fill does not insert
        // the same items again.
        fFillParent = nullptr;
        iItem->addChildren(fFillPending);
        fFillPending.clear();
    }
    if (iItem->childCount() == 0) {
        iItem->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        // With signals on, closing the node would raise itemCollapsed, and InitNode would switch
        // the indicator just removed on again.
        const bool wasBlocked = blockSignals(true);
        iItem->setExpanded(false);
        blockSignals(wasBlocked);
    }
}

quint32 TDatabaseTreeView::AddNode(quint32 iParent, IDatabase* iDatabase, TDatabaseTreeNodeType iNodeType,
                                   const QString& iCaption, bool iExpectChildren, double iDuration,
                                   const QString& iData, const QString& iData2, qint32 iSubType,
                                   IPlaylistItem* iItem)
{
    QTreeWidgetItem* parent = nullptr;
    // Id 0 means no parent and gives a top-level node. Any other id must belong to a live node, or
    // the call throws before anything is created.
    if (iParent != 0) {
        parent = NodeItem(iParent);
        if (!parent)
            throw EArgumentOutOfRangeException(QStringLiteral("No node %1 in the database tree").arg(iParent));
    }
    TDatabaseNodeData data;
    data.Database = TRef<IDatabase>(iDatabase);
    data.NodeType = iNodeType;
    data.Caption = iCaption;
    data.Duration = iDuration;
    data.ExpectChildren = iExpectChildren;
    data.Data = iData;
    data.Data2 = iData2;
    data.SubType = iSubType;
    data.Item = TRef<IPlaylistItem>(iItem);
    QTreeWidgetItem* node = NewNode(data);
    if (parent && parent == fFillParent)
        fFillPending.append(node);
    else if (parent)
        parent->addChild(node);
    else
        addTopLevelItem(node);
    // The node is already in both maps here, which a preload needs, since it looks the parent up
    // by id.
    InitNode(node);
    return NodeID(node);
}

QTreeWidgetItem* TDatabaseTreeView::NewNode(const TDatabaseNodeData& iData)
{
    auto* node = new QTreeWidgetItem();
    // Ids count upwards and are not handed back when a node goes, so an old id finds nothing
    // rather than a different node. Id 0 has to stay unused, as it stands for no node.
    const quint32 id = fNextNode++;
    node->setData(0, cNodeRole, id);
    node->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    fNodes.emplace(id, iData);
    fNodeItems.emplace(id, node);
    ApplyNodeText(node, iData);
    return node;
}

void TDatabaseTreeView::ApplyNodeText(QTreeWidgetItem* iItem, const TDatabaseNodeData& iData)
{
    iItem->setText(0, iData.Caption);
    // The whole caption where the column cuts it off.
    iItem->setToolTip(0, iData.Caption);
    // A duration of zero or less leaves the column blank.
    iItem->setText(1, iData.Duration > 0 ? FormatDuration(QStringLiteral("hh:n!n:ss"), true, iData.Duration)
                                         : QString());
    iItem->setIcon(0, NodeIcon(iData));
}

QIcon TDatabaseTreeView::NodeIcon(const TDatabaseNodeData& iData) const
{
    // Only a database node shows a state. One that is disconnected or has no database gets the
    // disabled icon through the default case.
    if (iData.NodeType != cDatabaseTreeRootNode)
        return fImages->Icon(IconOfType(iData.NodeType));
    const TDatabaseState state = iData.Database ? iData.Database->GetState() : dsDisconnected;
    switch (state) {
    case dsConnecting: return fImages->Icon(diConnecting);
    case dsConnected: return fImages->Icon(diDatabase);
    default: return fImages->Icon(diDisabled);
    }
}

void TDatabaseTreeView::DeleteChildren(QTreeWidgetItem* iItem)
{
    // The children are detached first, then forgotten, then deleted. ForgetNode reads the id from
    // the item, so it has to run before the delete.
    const QList<QTreeWidgetItem*> children = iItem->takeChildren();
    for (QTreeWidgetItem* child : children) {
        ForgetNode(child);
        delete child;
    }
    // Cleared here as well, because the method can run with signals blocked, when
    // itemSelectionChanged does not arrive.
    fSelection = nullptr;
}

// Removes a whole subtree from both maps, children first. An entry left behind would let NodeItem
// return a pointer to a deleted item.
void TDatabaseTreeView::ForgetNode(QTreeWidgetItem* iItem)
{
    for (int index = 0; index < iItem->childCount(); ++index)
        ForgetNode(iItem->child(index));
    fNodes.erase(NodeID(iItem));
    fNodeItems.erase(NodeID(iItem));
}

QTreeWidgetItem* TDatabaseTreeView::NodeItem(quint32 iNode) const
{
    const auto found = fNodeItems.find(iNode);
    return found == fNodeItems.end() ? nullptr : found->second;
}

quint32 TDatabaseTreeView::NodeID(const QTreeWidgetItem* iItem) const
{
    return iItem ? iItem->data(0, cNodeRole).toUInt() : 0;
}

// Returns null for a null item or one whose node is forgotten. The pointer leads into fNodes and
// holds only until ForgetNode erases that entry, so do not keep it over a call that can delete
// nodes.
TDatabaseNodeData* TDatabaseTreeView::DataOf(const QTreeWidgetItem* iItem)
{
    const auto found = fNodes.find(NodeID(iItem));
    return found == fNodes.end() ? nullptr : &found->second;
}

const TDatabaseNodeData* TDatabaseTreeView::DataOf(const QTreeWidgetItem* iItem) const
{
    const auto found = fNodes.find(NodeID(iItem));
    return found == fNodes.end() ? nullptr : &found->second;
}

TDatabaseNodeData TDatabaseTreeView::GetDataOfNode(quint32 iNode) const
{
    const auto found = fNodes.find(iNode);
    return found == fNodes.end() ? TDatabaseNodeData() : found->second;
}

QString TDatabaseTreeView::GetCaptionOfNode(quint32 iNode) const { return GetDataOfNode(iNode).Caption; }

quint32 TDatabaseTreeView::GetFocusedNodeID() const { return NodeID(currentItem()); }

// Returns the playlist of all selected item nodes, including those loaded below a selected folder.
// It is null only without a factory; a selection with no items gives an empty playlist. The
// pointer belongs to fSelection and ends with it, so callers that keep the list use GetSelection.
IPlaylist* TDatabaseTreeView::Selection()
{
    if (fSelection)
        return fSelection.Get();
    IFactory* factory = fInstance ? fInstance->GetFactory() : nullptr;
    if (!factory)
        return nullptr;
    QList<quint32> itemNodes;
    for (QTreeWidgetItem* selected : selectedItems()) {
        QList<QTreeWidgetItem*> pending{selected};
        while (!pending.isEmpty()) {
            QTreeWidgetItem* node = pending.takeFirst();
            if (const TDatabaseNodeData* data = DataOf(node); data && data->NodeType == cDatabaseTreeItemNode)
                itemNodes.append(NodeID(node));
            // Children go to the front in reverse, which keeps the order shown in the tree: for
            // children a and b, b is put in front first and then a, so a is taken next, with its
            // own children before b.
            for (int index = node->childCount() - 1; index >= 0; --index)
                pending.prepend(node->child(index));
        }
    }
    // Fetches the items not yet loaded, then looks each node up again below, because nodes can go
    // while a database is asked. Nodes that still have no item are left out.
    MakeMissingItems(itemNodes);
    fSelection = factory->CreatePlaylist();
    for (const quint32 id : std::as_const(itemNodes)) {
        const auto found = fNodes.find(id);
        if (found == fNodes.end() || !found->second.Item)
            continue;
        // The playlist gets a clone, so the item kept in the node stays as it is and can serve the
        // next selection.
        if (const TRef<IPlaylistItem> item = Query<IPlaylistItem>(found->second.Item->Clone().Get()))
            fSelection->Add(item.Get());
    }
    return fSelection.Get();
}

// Loads the items of nodes that have none, one group per database, and stores them in the nodes so
// that a later selection need not ask again. A node's Data is the id the database is asked with.
void TDatabaseTreeView::MakeMissingItems(const QList<quint32>& iNodes)
{
    // By database, in the order they first appear.
    QList<TRef<IDatabase>> databases;
    // Runs parallel to databases. Nodes 4 and 6 of database X and node 5 of database Y give X, Y
    // in one list and (4, 6), (5) in the other.
    QList<QList<quint32>> missing;
    for (const quint32 id : iNodes) {
        const auto found = fNodes.find(id);
        if (found == fNodes.end() || found->second.Item || !found->second.Database)
            continue;
        qsizetype group = databases.indexOf(found->second.Database);
        if (group < 0) {
            group = databases.size();
            databases.append(found->second.Database);
            missing.append(QList<quint32>());
        }
        missing[group].append(id);
    }
    for (qsizetype group = 0; group < databases.size(); ++group) {
        QStringList ids;
        for (const quint32 id : std::as_const(missing[group]))
            ids.append(fNodes[id].Data);
        QList<TRef<IPlaylistItem>> items;
        try {
            // A database that supports batches gets all ids in one call; the others are asked item
            // by item. Either way the results must come in the order of ids, as they are matched
            // by position below.
            if (const TRef<IDatabaseItemBatch> batch = Query<IDatabaseItemBatch>(databases[group].Get())) {
                items = batch->CreatePlaylistItems(ids);
            } else {
                for (const QString& id : std::as_const(ids))
                    items.append(databases[group]->CreatePlaylistItem(id));
            }
        } catch (const Exception& e) {
            // The items of this database stay out of the selection.
            ShowError(e.Message());
            continue;
        }
        // The nodes may have gone while the database was asked.
        for (qsizetype index = 0; index < qMin(items.size(), missing[group].size()); ++index)
            if (const auto found = fNodes.find(missing[group][index]); found != fNodes.end())
                found->second.Item = items[index];
    }
}

TRef<IPlaylist> TDatabaseTreeView::GetSelection()
{
    IPlaylist* selection = Selection();
    // The caller gets a clone of the list, so changing it does not touch the cached one.
    return selection ? Query<IPlaylist>(selection->CloneList().Get()) : TRef<IPlaylist>();
}

// Tests only whether something is selected and builds no playlist, so no database is asked. A
// selection of folders alone also counts.
bool TDatabaseTreeView::HasDragData(const QUuid& iGUID) const
{
    if (iGUID != IPlaylist::InterfaceID())
        return false;
    return !selectedItems().isEmpty();
}

TRef<ISerializableList> TDatabaseTreeView::GetDragData(const QUuid& iGUID)
{
    if (iGUID != IPlaylist::InterfaceID())
        throw Exception(Tr("Invalid data type"));
    return GetSelection();
}

int TDatabaseTreeView::GetDragDataLevel(const ISerializableList*) const { return -1; }

bool TDatabaseTreeView::CanStartDrag(const QTreeWidgetItem* iItem) const
{
    const TDatabaseNodeData* data = DataOf(iItem);
    if (!data)
        return false;
    if (data->NodeType == cDatabaseTreeItemNode)
        return true;
    // A folder can be dragged when an item is directly below it. Only this one level is checked,
    // so a folder that holds just further folders gives false, as does one whose children are not
    // loaded.
    for (int index = 0; index < iItem->childCount(); ++index)
        if (const TDatabaseNodeData* child = DataOf(iItem->child(index));
            child && child->NodeType == cDatabaseTreeItemNode)
            return true;
    return false;
}

void TDatabaseTreeView::startDrag(Qt::DropActions iSupportedActions)
{
    if (!CanStartDrag(currentItem()) || !fInstance || !fInstance->GetFactory())
        return;
    // Registered at the first drag and reused for later ones.
    if (!fDragSource)
        fDragSource = std::make_unique<TDragSourceRegistration>(this, this);
    // Only an empty playlist goes along as a template. The selected items are gathered when
    // GetDragData is called.
    const TRef<IPlaylist> playlistTemplate = fInstance->GetFactory()->CreatePlaylist();
    RunListDragDrop(this, CreateListDataObject(fInstance, fDragSource->Token(), playlistTemplate.Get()),
                    iSupportedActions & (Qt::CopyAction | Qt::MoveAction));
}

// Counts only selected nodes that are items themselves. A selected folder does not count, although
// Selection would collect the items below it.
bool TDatabaseTreeView::AnyItemSelected() const
{
    for (const QTreeWidgetItem* selected : selectedItems())
        if (const TDatabaseNodeData* data = DataOf(selected); data && data->NodeType == cDatabaseTreeItemNode)
            return true;
    return false;
}

void TDatabaseTreeView::UpdateMenu()
{
    const TDatabaseNodeData* focused = DataOf(currentItem());
    const bool databaseNode = focused && focused->NodeType == cDatabaseTreeRootNode && focused->Database;
    const TDatabaseState state = databaseNode ? focused->Database->GetState() : dsDisconnected;
    // At most one of the two entries is visible. A database that is still connecting shows
    // Disconnect, and a node that is not a database shows neither.
    fConnect->setVisible(databaseNode && state == dsDisconnected);
    fDisconnect->setVisible(databaseNode && state != dsDisconnected);
    const bool items = AnyItemSelected();
    fCopy->setEnabled(items);
    const TRef<IItemEditingService> editing =
        fInstance && fInstance->GetModules() ? fInstance->GetModules()->Find<IItemEditingService>(false)
                                             : TRef<IItemEditingService>();
    // Without the item editors the two entries that need them stay hidden.
    fPFL->setVisible(editing != nullptr);
    fProperties->setVisible(editing != nullptr);
    fPFL->setEnabled(items);
    fProperties->setEnabled(items);
}

TRef<IPlaylistItem> TDatabaseTreeView::FirstSelectedItem()
{
    // Builds the whole selection, so items not yet loaded are fetched from their databases first.
    // The result is empty if nothing usable is selected.
    IPlaylist* selection = Selection();
    if (!selection || selection->GetCount() == 0)
        return {};
    return selection->GetItem(0);
}

// With iPlayback it starts the player for the first selected item, otherwise it opens the item's
// editor. Nothing happens without the editing service or an item, and an Exception from either
// call is shown as a message.
void TDatabaseTreeView::ShowProperties(bool iPlayback)
{
    const TRef<IItemEditingService> editing =
        fInstance && fInstance->GetModules() ? fInstance->GetModules()->Find<IItemEditingService>(false)
                                             : TRef<IItemEditingService>();
    const TRef<IPlaylistItem> item = FirstSelectedItem();
    if (!editing || !item)
        return;
    try {
        if (iPlayback)
            editing->StartExtraPFL(this, false, item.Get(), fContext.Get());
        else
            // Read-only: the item is the tree's own copy, and an edit made
            // here would reach no database.
            editing->EditItem(this, item.Get(), fContext.Get(), true);
    } catch (const Exception& e) {
        ShowError(e.Message());
    }
}

void TDatabaseTreeView::contextMenuEvent(QContextMenuEvent* iEvent)
{
    // A right click selects the row under the mouse first.
    if (QTreeWidgetItem* item = itemAt(iEvent->pos()); item && !item->isSelected())
        setCurrentItem(item);
    UpdateMenu();
    fMenu->popup(iEvent->globalPos());
}

void TDatabaseTreeView::keyPressEvent(QKeyEvent* iEvent)
{
    // Works for any selected node, folders included. The key is consumed even when OnInsert is not
    // set.
    if ((iEvent->key() == Qt::Key_Return || iEvent->key() == Qt::Key_Enter) && !selectedItems().isEmpty()) {
        if (OnInsert)
            OnInsert();
        iEvent->accept();
        return;
    }
    // Consumed even when no item is selected, so the base class does not copy the text of the
    // current cell instead.
    if (iEvent->matches(QKeySequence::Copy) ||
        (iEvent->key() == Qt::Key_Insert && iEvent->modifiers() == Qt::ControlModifier)) {
        if (AnyItemSelected())
            fCopy->trigger();
        iEvent->accept();
        return;
    }
    QTreeWidget::keyPressEvent(iEvent);
}

void TDatabaseTreeView::mouseDoubleClickEvent(QMouseEvent* iEvent)
{
    // An empty area gives no item and so no data. That case and folders go on to the base class,
    // where a double click opens or closes a node and so loads or frees its children.
    const TDatabaseNodeData* data = DataOf(itemAt(iEvent->pos()));
    if (data && data->NodeType == cDatabaseTreeItemNode) {
        if (OnInsert)
            OnInsert();
        iEvent->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(iEvent);
}
