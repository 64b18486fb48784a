#pragma once

// A smart folder's definition: the item search that fills it, stored under
// the folder configuration key "SmartFolderConfig" as XML
// ("SmartFolderConfig" with the query under "SearchQuery").

#include "Classes/Persistence/SerializableIntf.h"
#include "Classes/Persistence/SerializableObject.h"
#include "Foundation/Interface.h"

class IItemSearchQuery;

class IDBSmartFolderConfig : public virtual ISerializable
{
    KV_INTERFACE_ID("{F897B8DD-5DE6-438C-A28E-64ED4468BF79}")
public:
    // The object's own query (not a copy), to be edited in place.
    virtual TRef<IItemSearchQuery> GetSearchQuery() const = 0;

protected:
    ~IDBSmartFolderConfig() override = default;
};

class TDBSmartFolderConfig : public TSerializableObject, public virtual IDBSmartFolderConfig
{
    KV_CLASS(TDBSmartFolderConfig, TSerializableObject)

public:
    // The query is the factory's, with an empty term, under this object's lock.
    explicit TDBSmartFolderConfig(IInstanceData* iInstance);

    TRef<IItemSearchQuery> GetSearchQuery() const override;

protected:
    ~TDBSmartFolderConfig() override;

private:
    TRef<IItemSearchQuery> fSearchQuery;
};
