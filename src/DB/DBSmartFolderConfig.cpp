#include "DB/DBSmartFolderConfig.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Playlists/ItemSearchQueryIntf.h"

KV_DEFINE_CLASS(TDBSmartFolderConfig, [](TClassInfoBuilder<TDBSmartFolderConfig>& b) {
    b.Implements<IDBSmartFolderConfig>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("SmartFolderConfig")));
    b.Field("fSearchQuery", &TDBSmartFolderConfig::fSearchQuery,
            PersistentSerializableAttribute(QStringLiteral("SearchQuery")));
})

TDBSmartFolderConfig::TDBSmartFolderConfig(IInstanceData* iInstance)
    : TSerializableObject(iInstance)
    , fSearchQuery(iInstance->GetFactory()->CreateItemSearchQuery(QString()))
{
    fSearchQuery->SetSharedLock(ObjectLock().Get());
}

TDBSmartFolderConfig::~TDBSmartFolderConfig() = default;

TRef<IItemSearchQuery> TDBSmartFolderConfig::GetSearchQuery() const
{
    return LockedRead(fSearchQuery);
}
