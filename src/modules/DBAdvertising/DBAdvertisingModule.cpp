#include "modules/DBAdvertising/DBAdvertisingModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/DBAdvertising/AdvertisingDBTemplateItem.h"
#include "modules/DBAdvertising/DBAdvertisingPlaylists.h"

KV_DEFINE_CLASS(TDBAdvertisingModule, [](TClassInfoBuilder<TDBAdvertisingModule>& b) {
    b.Implements<IDBAdvertisingModule>();
    b.Implements<IAdvertisingUpdater>();
    b.Attribute(ClassIDAttribute(QStringLiteral("DBAdvertising")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Advertising Scheduler")));
    for (const TClass templateClass : AdvertisingTemplateItemClasses())
        b.Attribute(ProvidesClassAttribute(templateClass, 0));
})

TDBAdvertisingModule::TDBAdvertisingModule(IInstanceData* iInstance)
    : TModule(iInstance)
{
}

TDBAdvertisingModule::~TDBAdvertisingModule() = default;

TAdvertisingUpdateResult TDBAdvertisingModule::UpdateAdvertising(IPlaylist* iPlaylist, IProgressIndicator* iProgress)
{
    return UpdatePlaylistAdvertising(Instance(), iPlaylist, iProgress);
}
