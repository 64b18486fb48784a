/*
 * Keeps a folder's search as a query object that the instance's factory makes, and registers that
 * field so that the class's persistence stores it with the object.
 */
#include "DB/DBSmartFolderConfig.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Playlists/ItemSearchQueryIntf.h"

KV_DEFINE_CLASS(TDBSmartFolderConfig, [](TClassInfoBuilder<TDBSmartFolderConfig>& b) {
    b.Implements<IDBSmartFolderConfig>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("SmartFolderConfig")));
    b.Field("fSearchQuery", &TDBSmartFolderConfig::fSearchQuery,
            PersistentSerializableAttribute(QStringLiteral("SearchQuery")));
})

namespace {

// Runs in the constructor's initializer list, so without an instance or factory construction fails
// here and no definition without a query comes into being.
TRef<IItemSearchQuery> NewQuery(IInstanceData* iInstance)
{
    IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr;
    if (!factory)
        throw EAssertionFailed(QStringLiteral("A smart folder definition needs the instance's factory"));
    return factory->CreateItemSearchQuery(QString());
}

} // namespace

TDBSmartFolderConfig::TDBSmartFolderConfig(IInstanceData* iInstance)
    : TSerializableObject(iInstance)
    , fSearchQuery(NewQuery(iInstance))
{
    // Callers edit the query in place, so it has to work under the same lock as its owner.
    fSearchQuery->SetSharedLock(ObjectLock().Get());
}

TDBSmartFolderConfig::~TDBSmartFolderConfig() = default;

TRef<IItemSearchQuery> TDBSmartFolderConfig::GetSearchQuery() const
{
    return LockedRead(fSearchQuery);
}
