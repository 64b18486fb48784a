#pragma once

// The browse tree of a library database: how a library connection answers
// FillDatabaseTree (DB/DatabaseIntf.h). The database node opens to the
// categories (folders, artists, item types, attributes and, with the
// advertising module, advertising); categories open to folders, artists,
// types, attribute values grouped by date, campaigns and finally item
// leaves. Everything is read with GET requests through the connection's
// current access for its default station; every node added names the
// connection as its database. Item leaves hold their summary's caption,
// duration and ID but no item: the connection makes the full items when
// they are taken (IDatabaseItemBatch).
//
// Node types (TDatabaseTreeNodeType) of library connections: 0 the database,
// 1 an item, and the values of TLibraryBrowseNodeType below. Request errors
// pass to the caller; nodes added before them stay.

#include "DB/DatabaseIntf.h"

#include <QString>
#include <QStringList>

class IDBAccess;
class IPersistentStorage;

namespace LibraryBrowseNode {
inline constexpr TDatabaseTreeNodeType cFolders = 5;
inline constexpr TDatabaseTreeNodeType cArtists = 6;
inline constexpr TDatabaseTreeNodeType cFolder = 7;
inline constexpr TDatabaseTreeNodeType cAttributes = 8;
inline constexpr TDatabaseTreeNodeType cAttribute = 9;
inline constexpr TDatabaseTreeNodeType cAttributeValue = 10;
inline constexpr TDatabaseTreeNodeType cDateGroup = 11;
inline constexpr TDatabaseTreeNodeType cTypes = 12;
inline constexpr TDatabaseTreeNodeType cItemType = 13;
inline constexpr TDatabaseTreeNodeType cArtist = 14;
inline constexpr TDatabaseTreeNodeType cArtistNotSet = 15;
inline constexpr TDatabaseTreeNodeType cAdvertising = 16;
inline constexpr TDatabaseTreeNodeType cCurrentCampaigns = 17;
inline constexpr TDatabaseTreeNodeType cAllCampaigns = 18;
} // namespace LibraryBrowseNode

class TLibraryBrowseTree
{
public:
    // iDatabase is the connection the nodes name; iAccess its current access
    // (null when not connected); iStandardAttributes the instance's list
    // (may be null: no attribute is then grouped by date).
    TLibraryBrowseTree(IDatabase* iDatabase, IDBAccess* iAccess, const QString& iStation, bool iHasAdvertising,
                       const IStandardAttributeList* iStandardAttributes);

    // Adds the children of iParent by iParentData's node type; other node
    // types add nothing. Raises ENotConnected "Not connected" without an
    // access.
    void Fill(IDatabaseTree* iTree, quint32 iParent, const TDatabaseNodeData& iParentData);

    // The value nodes or date groups of the values that iPattern matches
    // (group 1 the prefix, group 2 the caption), one node per caption; the
    // matching values leave ioValues.
    void AddGroupedValueNodes(IDatabaseTree* iTree, quint32 iParent, QStringList& ioValues, const QString& iPattern,
                              const QString& iAttribute, qint32 iStage, TDatabaseTreeNodeType iNodeType);

private:
    TRef<IPersistentStorage> Get(const QString& iPath, const QStringList& iParameters);
    quint32 Add(IDatabaseTree* iTree, quint32 iParent, TDatabaseTreeNodeType iType, const QString& iCaption,
                const QString& iData = {}, const QString& iData2 = {}, qint32 iSubType = 0);
    void AddFolderNodes(IDatabaseTree* iTree, quint32 iParent, const QString& iParentID);
    void AddItemNodes(IDatabaseTree* iTree, quint32 iParent, QStringList iParameters, bool iWithArtist);
    QStringList StringValues(const QStringList& iParameters);
    void AddAttributeValues(IDatabaseTree* iTree, quint32 iParent, const QString& iAttribute);
    void AddDateGroupChildren(IDatabaseTree* iTree, quint32 iParent, const TDatabaseNodeData& iGroup);

    IDatabase* fDatabase;
    IDBAccess* fAccess;
    QString fStation;
    bool fHasAdvertising;
    const IStandardAttributeList* fStandardAttributes;
};
