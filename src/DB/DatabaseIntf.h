#pragma once

// The instance's databases as the object layer uses them.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/Set.h"

#include <QString>
#include <QtGlobal>

class IAutoMixRuleList;
class IPlaylistItem;
class IStandardAttributeList;

KV_ENUM(TDatabaseCapability, quint8, dcUpdateItem, dcReverseLookup)

using TDatabaseCapabilities = TSet<TDatabaseCapability>;

class IDatabase : public virtual IInterface
{
    KV_INTERFACE_ID("{66386898-74FF-40C7-AC37-95C3034B9214}")
public:
    virtual bool GetEnabled() const = 0;
    // Connects and returns when the connection is made or has failed.
    virtual void SetActiveSync() = 0;
    virtual QString GetUniqueID() const = 0;
    virtual TDatabaseCapabilities GetCapabilities() const = 0;
    // The database's item for the file, or none. May raise.
    virtual TRef<IPlaylistItem> ReverseLookup(const QString& iFilename) = 0;
    // A new item of the database's item iID; raises when there is none.
    virtual TRef<IPlaylistItem> CreatePlaylistItem(const QString& iID) = 0;
    // The database's own standard attributes and automix rules (empty lists
    // when it has none).
    virtual TRef<IStandardAttributeList> GetStandardAttributes() = 0;
    virtual TRef<IAutoMixRuleList> GetAutoMixRules() = 0;

protected:
    ~IDatabase() override = default;
};

// The configured databases in list order.
class IDatabaseList : public virtual IInterface
{
    KV_INTERFACE_ID("{3CB43F40-31DC-4DE8-8FD3-150C428AD0E0}")
public:
    virtual int GetCount() const = 0;
    // Raises EArgumentOutOfRangeException outside the list.
    virtual TRef<IDatabase> GetItem(int iIndex) const = 0;
    // Connects every enabled database in order, waiting for each, then
    // switches the list active.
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
