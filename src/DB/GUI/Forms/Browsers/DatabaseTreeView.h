#pragma once

// TDatabaseTreeView: the tree of the database pane. One top-level node per
// database of the instance's list (hidden while the database is disabled,
// expandable only while it is connected); below it the categories the
// database itself adds through IDatabaseTree when a node expands, down to
// item nodes. Collapsing a node frees its children, so the next expansion
// asks the database again. The selection (every item node of the selected
// nodes and their loaded descendants, depth first) is what drags, the
// clipboard, Enter and the item dialog get.
//
// Node handles are small numbers of the tree's own (0 is the invisible
// root); a handle of a freed node is never reused.
//
// GUI thread only.

#include "DB/DatabaseIntf.h"
#include "GUI/Tools/ListDragDrop.h"

#include <QTreeWidget>

#include <bitset>
#include <functional>
#include <memory>
#include <unordered_map>

class IInstanceData;
class IPlaylist;
class QAction;
class QMenu;
class TDatabaseIconImageList;
class TMessageQueue;
struct TMessageRec;

using TDatabaseTreeNodeTypes = std::bitset<256>;

class TDatabaseTreeView : public QTreeWidget, public ISerializableListDragSource
{
public:
    TDatabaseTreeView(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext);
    ~TDatabaseTreeView() override;

    // What a database's FillDatabaseTree calls (through the tree's
    // IDatabaseTree, AsDatabaseTree). AddNode under an unknown parent
    // raises EArgumentOutOfRangeException; the node reads of an unknown handle give
    // an empty record.
    quint32 AddNode(quint32 iParent, IDatabase* iDatabase, TDatabaseTreeNodeType iNodeType, const QString& iCaption,
                    bool iExpectChildren, double iDuration, const QString& iData, const QString& iData2,
                    qint32 iSubType, IPlaylistItem* iItem);
    TDatabaseNodeData GetDataOfNode(quint32 iNode) const;
    QString GetCaptionOfNode(quint32 iNode) const;
    IDatabaseTree* AsDatabaseTree() const;

    // ---- ISerializableListDragSource ----
    bool HasDragData(const QUuid& iGUID) const override;
    // Raises "Invalid data type" for any list but the playlist.
    TRef<ISerializableList> GetDragData(const QUuid& iGUID) override;
    int GetDragDataLevel(const ISerializableList* iParent) const override;

    TDatabaseTreeNodeTypes DontExpandTypes;
    TDatabaseTreeNodeTypes AlwaysPreloadTypes;

    // A clone of the selection playlist.
    TRef<IPlaylist> GetSelection();
    // The focused node's handle, 0 when none.
    quint32 GetFocusedNodeID() const;
    QTreeWidgetItem* NodeItem(quint32 iNode) const;
    quint32 NodeID(const QTreeWidgetItem* iItem) const;
    // The top-level node of a database, or null.
    QTreeWidgetItem* DatabaseNode(const IDatabase* iDatabase) const;

    // The top-level nodes again from the database list.
    void SyncDatabases();
    // Fills the children of a node as an expansion does.
    void LoadChildren(QTreeWidgetItem* iItem);

    // Whether a drag may start at iItem: an item node, or a node with an
    // item node among its direct children.
    bool CanStartDrag(const QTreeWidgetItem* iItem) const;

    // The context menu and its entries (shown/enabled on opening).
    QMenu* ContextMenu() const { return fMenu; }
    QAction* ConnectAction() const { return fConnect; }
    QAction* DisconnectAction() const { return fDisconnect; }
    QAction* CopyAction() const { return fCopy; }
    QAction* PFLAction() const { return fPFL; }
    QAction* PropertiesAction() const { return fProperties; }
    // Sets visibility and enabled states as opening the menu does.
    void UpdateMenu();
    // "Properties" and "PFL": the first selected item.
    void ShowProperties(bool iPlayback);

    // Called for Enter with a selection and for a double click on an item node.
    std::function<void()> OnInsert;

    // How errors of the databases are shown (tests replace it; default a
    // message box).
    static void SetErrorHandler(std::function<void(const QString& iMessage)> iHandler);

protected:
    void keyPressEvent(QKeyEvent* iEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* iEvent) override;
    void contextMenuEvent(QContextMenuEvent* iEvent) override;
    void startDrag(Qt::DropActions iSupportedActions) override;

private:
    void ProcessMessage(const TMessageRec& iMessage);
    void ObserveDatabases();
    void InitNode(QTreeWidgetItem* iItem);
    void UpdateDatabaseNode(QTreeWidgetItem* iItem);
    void DeleteChildren(QTreeWidgetItem* iItem);
    void ForgetNode(QTreeWidgetItem* iItem);
    QIcon NodeIcon(const TDatabaseNodeData& iData) const;
    // A detached node with its record, not yet in the tree.
    QTreeWidgetItem* NewNode(const TDatabaseNodeData& iData);
    void ApplyNodeText(QTreeWidgetItem* iItem, const TDatabaseNodeData& iData);
    TDatabaseNodeData* DataOf(const QTreeWidgetItem* iItem);
    const TDatabaseNodeData* DataOf(const QTreeWidgetItem* iItem) const;
    IPlaylist* Selection();
    // Item nodes added without an item get theirs from their database, in
    // one request per database where it can make many at once; kept in the
    // node for the next selection.
    void MakeMissingItems(const QList<quint32>& iNodes);
    bool AnyItemSelected() const;
    TRef<IPlaylistItem> FirstSelectedItem();

    class TTreeInterface;

    IInstanceData* const fInstance;
    TRef<TTreeInterface> fTreeInterface;
    const TRef<IInterface> fContext;
    std::unique_ptr<TMessageQueue> fMessageQueue;
    std::unique_ptr<TDragSourceRegistration> fDragSource;
    TDatabaseIconImageList* fImages = nullptr;
    std::unordered_map<quint32, TDatabaseNodeData> fNodes;
    std::unordered_map<quint32, QTreeWidgetItem*> fNodeItems;
    quint32 fNextNode = 1;
    // While a database fills a node: the node and its new children, added
    // to it in one step when the filling ends.
    QTreeWidgetItem* fFillParent = nullptr;
    QList<QTreeWidgetItem*> fFillPending;
    QList<TRef<IDatabase>> fObserved;
    TRef<IPlaylist> fSelection;
    QMenu* fMenu = nullptr;
    QAction* fConnect = nullptr;
    QAction* fDisconnect = nullptr;
    QAction* fCopy = nullptr;
    QAction* fPFL = nullptr;
    QAction* fProperties = nullptr;
};
