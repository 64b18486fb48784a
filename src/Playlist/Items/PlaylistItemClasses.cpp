#include "Playlist/PlaylistItemClasses.h"

#include "Classes/EnumerationTables.h"
#include "Classes/FactoryConstructors.h"
#include "Classes/InstanceObject.h"
#include "Classes/Module.h"
#include "Foundation/EnumHelpers.h"
#include "Playlist/AdContainerPlaylistItem.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/ActionsCueDataItem.h"
#include "Playlist/AutoFileContainerPlaylistItem.h"
#include "Playlist/BreakPlaylistItem.h"
#include "Playlist/CartwallPagePlaylistItem.h"
#include "Playlist/CommandPlaylistItem.h"
#include "Playlist/ContainerPlaylistItem.h"
#include "Playlist/DummyPlaylistItem.h"
#include "Playlist/EmbeddedPlaylistPlaylistItem.h"
#include "Playlist/Envelope.h"
#include "Playlist/ErrorPlaylistItem.h"
#include "Playlist/FilePlaylistItem.h"
#include "Playlist/FiniteLiveFeedPlaylistItem.h"
#include "Playlist/InfiniteLiveFeedPlaylistItem.h"
#include "Playlist/InfiniteSilencePlaylistItem.h"
#include "Playlist/InfiniteStreamPlaylistItem.h"
#include "Playlist/MultiTrackContainerPlaylistItem.h"
#include "Playlist/NewsContainerPlaylistItem.h"
#include "Playlist/SilencePlaylistItem.h"
#include "Playlist/StreamPlaylistItem.h"
#include "Playlist/HookContainerPlaylistItem.h"
#include "Playlist/RegionContainerPlaylistItem.h"
#include "Playlist/TrackCueDataItem.h"

namespace {

void RegisterEnumerations()
{
    BuildEnumerationTables();
    RegisterEnum<TPlaylistItemCapability>(QStringLiteral("pic"));
}

template <class T>
TFactoryConstructors::TConstructor<IPlaylistItem> ConstructorOf()
{
    return [](IInstanceData* iInstance) -> TRef<IPlaylistItem> { return MakeInstanceObject<T>(iInstance); };
}

} // namespace

void RegisterPlaylistItemEnumerations()
{
    // A registration that raised is not marked done: later calls raise too.
    static const bool registered = (RegisterEnumerations(), true);
    Q_UNUSED(registered);
}

QList<TClass> ItemModelClasses()
{
    return {ClassOf<TDummyPlaylistItem>(), ClassOf<TErrorPlaylistItem>(), ClassOf<TBreakPlaylistItem>(),
            ClassOf<TCommandPlaylistItem>(), ClassOf<TFilePlaylistItem>(), ClassOf<TSilencePlaylistItem>(),
            ClassOf<TInfiniteSilencePlaylistItem>(), ClassOf<TStreamPlaylistItem>(),
            ClassOf<TInfiniteStreamPlaylistItem>(), ClassOf<TFiniteLiveFeedPlaylistItem>(),
            ClassOf<TInfiniteLiveFeedPlaylistItem>(), ClassOf<TTrackCueDataItem>(), ClassOf<TEnvelopePoint>(),
            ClassOf<TContainerPlaylistItem>(), ClassOf<TEmbeddedPlaylistPlaylistItem>(),
            ClassOf<THookContainerPlaylistItem>(), ClassOf<TAutoHookContainerPlaylistItem>(),
            ClassOf<TAutoHookContainerMarkerPlaylistItem>(), ClassOf<TRegionContainerPlaylistItem>(),
            ClassOf<TAdContainerPlaylistItem>(), ClassOf<TAdRegionContainerPlaylistItem>(),
            ClassOf<TCartwallPagePlaylistItem>(), ClassOf<TActionsCueDataItem>(),
            ClassOf<TNewsContainerPlaylistItem>(), ClassOf<TAutoFileContainerPlaylistItem>(),
            ClassOf<TMultiTrackContainerPlaylistItem>()};
}

void RegisterPlaylistItemClasses(IFactory& iFactory)
{
    for (const TClass itemClass : ItemModelClasses())
        ProvideClass(&iFactory, itemClass, 0);
}

void AddPlaylistItemConstructors(TFactoryConstructors& ioConstructors)
{
    ioConstructors.DummyPlaylistItem = ConstructorOf<TDummyPlaylistItem>();
    ioConstructors.BreakPlaylistItem = ConstructorOf<TBreakPlaylistItem>();
    ioConstructors.CommandPlaylistItem = ConstructorOf<TCommandPlaylistItem>();
    ioConstructors.StreamPlaylistItem = ConstructorOf<TStreamPlaylistItem>();
    ioConstructors.SilencePlaylistItem = [](IInstanceData* iInstance) -> TRef<ISilencePlaylistItem> {
        return MakeInstanceObject<TSilencePlaylistItem>(iInstance);
    };
    ioConstructors.FilePlaylistItem = [](IInstanceData* iInstance) -> TRef<IFilePlaylistItem> {
        return MakeInstanceObject<TFilePlaylistItem>(iInstance);
    };
    ioConstructors.ContainerPlaylistItem = [](IInstanceData* iInstance) -> TRef<IContainerPlaylistItem> {
        return MakeInstanceObject<TContainerPlaylistItem>(iInstance);
    };
    ioConstructors.EmbeddedPlaylistPlaylistItem = [](IInstanceData* iInstance) -> TRef<IContainerLikePlaylistItem> {
        return MakeInstanceObject<TEmbeddedPlaylistPlaylistItem>(iInstance);
    };
    ioConstructors.HookContainerPlaylistItem = [](IInstanceData* iInstance) -> TRef<IContainerPlaylistItem> {
        return MakeInstanceObject<THookContainerPlaylistItem>(iInstance);
    };
    ioConstructors.RegionContainerPlaylistItem = [](IInstanceData* iInstance) -> TRef<IRegionContainerPlaylistItem> {
        return MakeInstanceObject<TRegionContainerPlaylistItem>(iInstance);
    };
    ioConstructors.AdContainerPlaylistItem = [](IInstanceData* iInstance) -> TRef<IAdContainerPlaylistItem> {
        return MakeInstanceObject<TAdContainerPlaylistItem>(iInstance);
    };
    ioConstructors.AdRegionContainerPlaylistItem = [](IInstanceData* iInstance) -> TRef<IAdRegionContainerPlaylistItem> {
        return MakeInstanceObject<TAdRegionContainerPlaylistItem>(iInstance);
    };
    ioConstructors.CartwallPagePlaylistItem = [](IInstanceData* iInstance, const QString& iFilename,
                                                 const QString& iTitle) -> TRef<IPlaylistItem> {
        const TRef<TCartwallPagePlaylistItem> item = MakeInstanceObject<TCartwallPagePlaylistItem>(iInstance);
        {
            const TUpdateScope update(*item);
            item->SetFilename(iFilename);
            item->SetTitle(iTitle);
        }
        return item;
    };
}
