/*
 * Connects the item model to the program's start-up in three separate steps: the enumeration
 * tables, the class list given to the factory, and the direct constructors that make an item
 * without a lookup by class name. No step calls another, so the caller has to run the enumeration
 * step before items are stored or loaded. The class list is the wider set: it also holds cue data
 * items and envelope points, and kinds such as the error item that get no direct constructor here.
 * A new kind therefore needs an entry in the list to be loadable, and a constructor only where
 * code makes it directly.
 */
#include "Playlist/Items/PlaylistItemClasses.h"

#include "Playlist/PlaylistEnumerationTables.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/Module.h"
#include "Foundation/EnumHelpers.h"
#include "Playlist/Containers/AdContainerPlaylistItem.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/CueData/ActionsCueDataItem.h"
#include "Playlist/Containers/AutoFileContainerPlaylistItem.h"
#include "Playlist/Items/BreakPlaylistItem.h"
#include "Playlist/Items/CartwallPagePlaylistItem.h"
#include "Playlist/Items/CommandPlaylistItem.h"
#include "Playlist/Containers/ContainerPlaylistItem.h"
#include "Playlist/Items/DummyPlaylistItem.h"
#include "Playlist/Containers/EmbeddedPlaylistPlaylistItem.h"
#include "Playlist/Items/Envelope.h"
#include "Playlist/Items/ErrorPlaylistItem.h"
#include "Playlist/Items/FilePlaylistItem.h"
#include "Playlist/Items/FiniteLiveFeedPlaylistItem.h"
#include "Playlist/Items/InfiniteLiveFeedPlaylistItem.h"
#include "Playlist/Items/InfiniteSilencePlaylistItem.h"
#include "Playlist/Items/InfiniteStreamPlaylistItem.h"
#include "Playlist/Containers/MultiTrackContainerPlaylistItem.h"
#include "Playlist/Containers/NewsContainerPlaylistItem.h"
#include "Playlist/Items/SilencePlaylistItem.h"
#include "Playlist/Items/StreamPlaylistItem.h"
#include "Playlist/Containers/HookContainerPlaylistItem.h"
#include "Playlist/Containers/RegionContainerPlaylistItem.h"
#include "Playlist/Items/CueData/TrackCueDataItem.h"

namespace {

void RegisterEnumerations()
{
    RegisterPlaylistEnumerationTables();
    // Capability values such as picPlayable carry this prefix. So does picOther of
    // TPlaylistItemCategory, which is a different enumeration with its own table.
    RegisterEnum<TPlaylistItemCapability>(QStringLiteral("pic"));
}

// Serves the entries whose callers need no more than IPlaylistItem. Entries typed to a narrower
// interface spell out their own lambda below, because this return type would lose that interface.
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
    // The variable exists only for its initialiser: the comma expression runs the registration and
    // then yields true. Threads arriving during the first call wait until it is done.
    Q_UNUSED(registered);
}

QList<TClass> ItemModelClasses()
{
    // Builds a new list on each call, so a caller may change its copy.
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
    // If providing one class raises, the loop ends there and the classes before it stay provided.
    for (const TClass itemClass : ItemModelClasses())
        ProvideClass(&iFactory, itemClass, 0);
}

// Assigns only the entries named here and leaves others in ioConstructors as they were.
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
    // Typed as container-like: an embedded playlist has an inner playlist but is not an aggregated
    // item, so IContainerPlaylistItem would not fit.
    ioConstructors.EmbeddedPlaylistPlaylistItem = [](IInstanceData* iInstance) -> TRef<IContainerLikePlaylistItem> {
        return MakeInstanceObject<TEmbeddedPlaylistPlaylistItem>(iInstance);
    };
    // The plain container interface is enough, as IHookContainerPlaylistItem adds no methods to
    // it.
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
            // Puts both setters inside one update, so the new item is changed as one step. The
            // inner block closes that update before the item is returned; otherwise the caller
            // could receive it with the update still open.
            const TUpdateScope update(*item);
            item->SetFilename(iFilename);
            item->SetTitle(iTitle);
        }
        return item;
    };
}
