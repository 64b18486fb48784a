#pragma once

// TDBBrowserTreeView: the navigation tree of the database window's library
// tab. Its nodes are the library's folders (subfolders, smart folders and
// "Unsorted") and the other ways into the library: artists, item types,
// attributes with their values (dates grouped by year, month and day),
// storages, advertising campaigns and "Everything". Focusing a node makes
// the item list show its items. Every level is loaded from the connection
// when it is expanded and dropped when it is collapsed, so the next
// expansion shows the server's state. Folders are created, renamed in
// place, deleted and moved by drag; items dragged from the item list are
// filed into folders, made unsorted or given another type.
//
// TDBBaseBrowserTreeView is its base: the node records, icons and the
// focused node's type and ID.
//
// GUI thread only; requests are synchronous and their errors pass to the
// caller (the window shows them). Local changes follow the request, so a
// failed one leaves the tree as it was.

#include "DB/DBTypes.h"
#include "DB/GUI/Forms/TreeViews/DBTreeView.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QStandardItem>
#include <QStringList>

#include <functional>

class QAction;

class QStandardItemModel;
class TDBAccess;
class TDBItemTreeView;
class TDatabaseIconImageList;

// Node types.
enum : int
{
    cNodeDatabase = 1,
    cNodeUnsorted = 3,
    cNodeFolderRoot = 4,
    cNodeFolder = 5,
    cNodeAttributeRoot = 101,
    cNodeAttribute = 102,
    cNodeAttributeValue = 103,
    cNodeStorageRoot = 104,
    cNodeStorage = 105,
    cNodeArtistRoot = 107,
    cNodeArtist = 109,
    cNodeArtistNotSet = 110,
    cNodeItemTypeRoot = 111,
    cNodeItemType = 112,
    cNodeAttributeRange = 113,
    cNodeAdvertisingRoot = 114,
    cNodeCurrentCampaigns = 115,
    cNodeAllCampaigns = 116,
    cNodeEverything = 117
};

struct TDBBrowserNodeData
{
    int NodeType = 0;
    // Of attribute range nodes: 0 date year, 1 date month, 2 date-time
    // year, 3 date-time month, 4 date-time day.
    int SubType = 0;
    QString id;
    QString Caption;
    bool ExpectChildren = false;
    TPlaylistItemType ItemType = pitUnknown;
    QString AttributeName;
    QString AttributeValue;
    QString Prefix;
    bool IsSmartFolder = false;
};

// One node: its record beside the item the view shows.
class TDBBrowserNode : public QStandardItem
{
public:
    explicit TDBBrowserNode(TDBBrowserNodeData iData);
    TDBBrowserNodeData Data;

    TDBBrowserNode* ParentNode() const;
    TDBBrowserNode* Child(int iRow) const;
};

class TDBBaseBrowserTreeView : public TDBTreeView
{
public:
    TDBBaseBrowserTreeView(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iAccess, const QString& iStation);
    ~TDBBaseBrowserTreeView() override;

    int FocusedNodeType() const { return fFocusedNodeType; }
    QString FocusedID() const { return fFocusedID; }
    TDBBrowserNode* FocusedNode() const;
    void SetFocusedNode(TDBBrowserNode* iNode);
    QStandardItemModel* NodeModel() const { return fModel; }
    TDBBrowserNode* NodeAt(const QModelIndex& iIndex) const;

    std::function<void(TDBBaseBrowserTreeView*)> OnFocusChanged;

protected:
    // Before the base records the new focus.
    virtual void DoFocusChange(TDBBrowserNode* iNode);
    TDBBrowserNode* AddNode(QStandardItem* iParent, TDBBrowserNodeData iData, int iRow = -1);
    // The node's expand button from ExpectChildren.
    void UpdateExpandButton(TDBBrowserNode* iNode);

    QStandardItemModel* fModel;
    TDatabaseIconImageList* fImages;

private:
    int fFocusedNodeType = 0;
    QString fFocusedID;
};

class TDBBrowserTreeView : public TDBBaseBrowserTreeView
{
public:
    // The source of a drag over the tree.
    enum class TDragSource
    {
        Tree,
        ItemList,
        Other
    };

    TDBBrowserTreeView(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iAccess, const QString& iStation,
                       TDBItemTreeView* iItemTreeView);
    ~TDBBrowserTreeView() override;

    TDBBrowserNode* DatabaseNode() const { return fDBRoot; }
    TDBBrowserNode* FolderRootNode() const { return fFolderRoot; }
    bool RecursiveFolders() const { return fRecursiveFolders; }
    void SetRecursiveFolders(bool iValue);
    QStringList PlaylistItemTypeCaptions() const { return fPlaylistItemTypeCaptions; }

    // Loads the node's children (what expanding does); true when it has some.
    bool ExpandNode(TDBBrowserNode* iNode);
    // Drops the children, keeping the expand button (not under range nodes).
    void CollapseNode(TDBBrowserNode* iNode);
    // The first child of that type and ID (or caption when iID is empty).
    TDBBrowserNode* FindChild(TDBBrowserNode* iParent, int iNodeType, const QString& iIDOrCaption) const;

    // Whether the caption may be edited: column 0 of a folder node, user
    // level at least folder manager.
    bool CanRename(TDBBrowserNode* iNode) const;
    // Raises when refused or when the request fails (the caption stays).
    void RenameFolder(TDBBrowserNode* iNode, const QString& iNewName);
    // A folder "New Folder" below the focused folder or the root; its node.
    TDBBrowserNode* NewFolder();
    void DeleteFolder();

    // The drop rules, and the drop itself; iSource's node is the focused one.
    bool CanDrop(TDragSource iSource, TDBBrowserNode* iTarget, bool iCtrl) const;
    void DropItems(const QStringList& iIDs, TDBBrowserNode* iTarget, bool iCtrl);
    void DropFolder(TDBBrowserNode* iFolder, TDBBrowserNode* iTarget);

    // The grouping of the values of a date (iDateTime false) or date-time
    // attribute below a node: range nodes first, newest first, then the
    // remaining values ascending.
    void AddAttributeValues(TDBBrowserNode* iParent, QStringList iValues, bool iDateTime);
    void AddRangeValues(TDBBrowserNode* iParent, const QStringList& iValues);

    // The context menu's "Folder Properties": shown for a focused folder
    // from user level manager on; opens the folder's dialog, then marks the
    // node smart or regular and reloads the item list when that changed.
    QAction* FolderPropertiesAction() const { return fFolderPropertiesAction; }
    void ShowFolderProperties();
    // Stands in for the dialog (tests): true for OK, with what it changed.
    std::function<bool(const QString& iFolder, bool& oSmartFolderChanged, bool& oIsSmartFolder)> RunFolderProperties;

protected:
    void DoFocusChange(TDBBrowserNode* iNode) override;
    void dragEnterEvent(QDragEnterEvent* iEvent) override;
    void dragMoveEvent(QDragMoveEvent* iEvent) override;
    void dropEvent(QDropEvent* iEvent) override;
    void startDrag(Qt::DropActions iSupportedActions) override;

private:
    TRef<IPersistentArray> Get(const QString& iURL, IStrings* iParameters) const;
    void AddFolders(TDBBrowserNode* iParent, const QString& iParentID);
    bool IsInside(TDBBrowserNode* iNode, TDBBrowserNode* iAncestor) const;
    TDragSource SourceOf(const QMimeData* iMime, const QObject* iSource) const;
    void InsertGroup(TDBBrowserNode* iParent, const QString& iCaption, TDBBrowserNodeData iData);

    TDBAccess* const fFacade;
    TDBItemTreeView* fItemTreeView;
    TDBBrowserNode* fDBRoot = nullptr;
    TDBBrowserNode* fFolderRoot = nullptr;
    bool fRecursiveFolders = false;
    bool fHasAdvertisingModule = false;
    TDBUserLevel fUserLevel = dbulReadOnly;
    QStringList fPlaylistItemTypeCaptions;
    TRef<IStandardAttributeList> fStandardAttributes;
    bool fRenaming = false;
    QAction* fFolderPropertiesAction = nullptr;
};
