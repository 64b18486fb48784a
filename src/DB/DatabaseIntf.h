#pragma once

// The instance's databases: every music source of the instance (library
// connections, other programs' databases, script databases) is a
// configuration object of the database list with these operations.

#include "Classes/Config/ConfigObjectIntf.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/Set.h"

#include <QString>
#include <QtGlobal>

class IAutoMixRuleList;
class IDatabaseTree;
class IItemSearchQuery;
class IPlaylist;
class IPlaylistItem;
class IStandardAttributeList;
class IStrings;
struct TDatabaseNodeData;

KV_ENUM(TDatabaseCapability, quint8, dcUpdateItem, dcReverseLookup)

using TDatabaseCapabilities = TSet<TDatabaseCapability>;

KV_ENUM(TDatabaseState, quint8, dsDisconnected, dsConnecting, dsConnected)

class IDatabase : public virtual IConfigObject
{
    KV_INTERFACE_ID("{66386898-74FF-40C7-AC37-95C3034B9214}")
public:
    // Connects and returns when the connection is made; raises when it
    // failed (the message stays in GetErrorMessage) or the database is
    // disabled. Nothing happens on an active database.
    virtual void SetActiveSync() = 0;
    virtual TDatabaseState GetState() const = 0;
    // Of the last failed synchronous connect.
    virtual QString GetErrorMessage() const = 0;
    // The class ID.
    virtual QString GetID() const = 0;
    virtual QString GetUniqueID() const = 0;
    virtual TRef<IPlaylist> SearchItems(const QString& iTerm) = 0;
    // SearchItems with the query's term, then the query's own filter.
    virtual TRef<IPlaylist> SearchItemsEx(IItemSearchQuery* iQuery) = 0;
    // A new item of the database's item iID; raises when there is none.
    virtual TRef<IPlaylistItem> CreatePlaylistItem(const QString& iID) = 0;
    virtual void SavePlaylistItem(IPlaylistItem* iItem) = 0;
    // The playlist of the hour slot iSlot.
    virtual TRef<IPlaylist> GetPlaylist(TDateTime iSlot, int iSubPlaylist) = 0;
    // Of now, and of one hour from now.
    virtual TRef<IPlaylist> GetCurrentPlaylist(int iSubPlaylist) = 0;
    virtual TRef<IPlaylist> GetNextPlaylist(int iSubPlaylist) = 0;
    virtual void ExecuteSQL(const QString& iSQL) = 0;
    virtual TDatabaseCapabilities GetCapabilities() const = 0;
    // Adds the children of the node iParent to iTree.
    virtual void FillDatabaseTree(IDatabaseTree* iTree, quint32 iParent, const TDatabaseNodeData& iParentData) = 0;
    virtual QString GetCustomCaption() const = 0;
    // The database's item for the file, or none. May raise.
    virtual TRef<IPlaylistItem> ReverseLookup(const QString& iFilename) = 0;
    // The sub-playlists' names; each line's object is its target duration
    // in seconds.
    virtual TRef<IStrings> GetSubPlaylists() = 0;
    // The database's own standard attributes and automix rules (empty lists
    // when it has none).
    virtual TRef<IStandardAttributeList> GetStandardAttributes() = 0;
    virtual TRef<IAutoMixRuleList> GetAutoMixRules() = 0;
    virtual void SetCustomCaption(const QString& iValue) = 0;
    // The lookups of IItemLookup.
    virtual TRef<IPlaylistItem> LookupByID(const QString& iID) = 0;
    virtual TRef<IPlaylistItem> LookupByInternalID(const QString& iID) = 0;
    virtual TRef<IPlaylistItem> LookupByExternalID(const QString& iID) = 0;
    virtual TRef<IPlaylistItem> LookupByFilename(const QString& iFilename) = 0;

protected:
    ~IDatabase() override = default;
};

// Node types of the browse tree: 0 the root, 1 an item whose Data is the ID
// CreatePlaylistItem takes; the other values are the adding database's own.
using TDatabaseTreeNodeType = quint8;
inline constexpr TDatabaseTreeNodeType cDatabaseTreeRootNode = 0;
inline constexpr TDatabaseTreeNodeType cDatabaseTreeItemNode = 1;

struct TDatabaseNodeData
{
    TRef<IDatabase> Database;
    TDatabaseTreeNodeType NodeType = cDatabaseTreeRootNode;
    QString Caption;
    double Duration = 0; // seconds
    bool ExpectChildren = false; // the node can be expanded
    QString Data;
    QString Data2;
    qint32 SubType = 0;
    TRef<IPlaylistItem> Item;
};

// The tree a database browser hands to FillDatabaseTree.
class IDatabaseTree : public virtual IInterface
{
    KV_INTERFACE_ID("{2E7B5C90-4A1D-4F63-B8E2-9C0D6A3F1B74}")
public:
    // The new node's number.
    virtual quint32 AddNode(quint32 iParent, IDatabase* iDatabase, TDatabaseTreeNodeType iNodeType,
                            const QString& iCaption, bool iExpectChildren, double iDuration, const QString& iData,
                            const QString& iData2, qint32 iSubType, IPlaylistItem* iItem) = 0;
    virtual TDatabaseNodeData GetDataOfNode(quint32 iNode) const = 0;
    virtual QString GetCaptionOfNode(quint32 iNode) const = 0;

protected:
    ~IDatabaseTree() override = default;
};

// The configured databases in list order.
class IDatabaseList : public virtual IInterface
{
    KV_INTERFACE_ID("{3CB43F40-31DC-4DE8-8FD3-150C428AD0E0}")
public:
    virtual int GetCount() const = 0;
    // Raises EArgumentOutOfRangeException outside the list.
    virtual TRef<IDatabase> GetItem(int iIndex) const = 0;
    // Connects every enabled database in order, waiting for each (one that
    // fails is logged: "Error connecting to database %s: %s"), then switches
    // the list active.
    virtual void ConnectAllSync() = 0;
    // The first database with exactly this ID (case counts), or none.
    virtual TRef<IDatabase> FindByUniqueID(const QString& iUniqueID) const = 0;
    // The same from the snapshot of the last completed change, without the
    // list lock: for threads that must not wait for it. An empty ID matches
    // every database; iExcept is never returned. iUseDefault changes nothing.
    virtual TRef<IDatabase> FindByUniqueIDCached(const QString& iUniqueID, bool iUseDefault,
                                                 const IDatabase* iExcept) const = 0;

protected:
    ~IDatabaseList() override = default;
};
