/*
 * Connects the advertising scheduler to the rest of the program through the interfaces registered
 * for the module class. A playlist refresh is passed on to UpdatePlaylistAdvertising with the
 * module's instance, while CreateAdBlockScheduler hands out a reference-counted wrapper around a
 * scheduler for one database and station. The module itself keeps no scheduler between calls.
 */
#include "modules/DBAdvertising/DBAdvertisingModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/DBAdvertising/AdvertisingDBTemplateItem.h"
#include "modules/DBAdvertising/DBAdvertisingPlaylists.h"
#include "modules/DBAdvertising/DBAdvertisingScheduler.h"

#include <memory>

namespace {

// One station's scheduler as the library layer sees it.
class TAdBlockScheduler final : public TRefCounted, public virtual IAdBlockScheduler
{
public:
    TAdBlockScheduler(IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iStation,
                      TAdBlockLogEvent iOnLog)
        : fScheduler(iInstance, iDatabase, iStation)
    {
        // Attached in the constructor, so the callback is in place before a caller can ask for the
        // first block.
        fScheduler.SetOnLog(std::move(iOnLog));
    }

    TRef<IPlaylist> GetAdBlock(int iBlock, TDateTime iSlot) override { return fScheduler.GetAdBlock(iBlock, iSlot); }

private:
    // Private, so that the object cannot be put on the stack or deleted directly; its lifetime
    // follows its references.
    ~TAdBlockScheduler() override = default;

    TDBAdvertisingScheduler fScheduler;
};

} // namespace

KV_DEFINE_CLASS(TDBAdvertisingModule, [](TClassInfoBuilder<TDBAdvertisingModule>& b) {
    b.Implements<IDBAdvertisingModule>();
    b.Implements<IAdvertisingUpdater>();
    b.Implements<IAdBlockSchedulerFactory>();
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

TRef<IAdBlockScheduler> TDBAdvertisingModule::CreateAdBlockScheduler(IDBAccess* iDatabase, const QString& iStation,
                                                                     TAdBlockLogEvent iOnLog)
{
    // Each call makes a scheduler of its own, so two callers share no wrapper even for the same
    // station.
    return MakeRef<TAdBlockScheduler>(Instance(), iDatabase, iStation, std::move(iOnLog));
}
