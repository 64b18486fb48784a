/*
 * Turns one hour slot of the server's schedule into numbered playlists. GetPlaylist looks in
 * fPlaylistCache first and runs LoadSlot only for a slot not yet held; LoadSlot gets its
 * connection from ConnectionSettings, sends one request and walks the returned elements in order,
 * cutting blocks as it goes. The options are read while loading, so changing them later does not
 * alter slots already cached. Unscheduled items are only flagged during loading and become an
 * error when their block is asked for.
 */
#include "modules/Nexus/NexusExtPlaylistImporter.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/Nexus/NexusBackend.h"
#include "modules/Nexus/NexusBackendSettings.h"
#include "modules/Nexus/NexusScheduleTools.h"

#include <QCoreApplication>

KV_DEFINE_CLASS(TNexusExtPlaylistImporter, [](TClassInfoBuilder<TNexusExtPlaylistImporter>& b) {
    b.Implements<INexusExtPlaylistImporter>();
    b.Implements<IExtPlaylistImporter>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Nexus")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("MusicMaster Nexus")));
    b.Attribute(FactoryClassGUIDAttribute(IExtPlaylistImporter::InterfaceID()));
    using C = TNexusExtPlaylistImporter;
    b.Field("fBackendURL", &C::fBackendURL, PersistentStringAttribute(QStringLiteral("BackendURL"), QString()));
    b.Field("fBackendStation", &C::fBackendStation,
            PersistentStringAttribute(QStringLiteral("BackendStation"), QString()));
    // Has no default here: the constructor creates the nested object, so GetBackendSettings has
    // one to return from the start.
    b.Field("fBackendSettings", &C::fBackendSettings,
            PersistentBaseConfigObjectAttribute(QStringLiteral("BackendSettings")));
    b.Field("fSplitBlocks", &C::fSplitBlocks, PersistentBooleanAttribute(QStringLiteral("SplitBlocks"), false));
    b.Field("fSplitBlocksKeyword", &C::fSplitBlocksKeyword,
            PersistentStringAttribute(QStringLiteral("SplitBlocksKeyword"), QString()));
    b.Field("fErrorOnUnscheduled", &C::fErrorOnUnscheduled,
            PersistentBooleanAttribute(QStringLiteral("ErrorOnUnscheduled"), false));
    b.Field("fFilterLognotes", &C::fFilterLognotes,
            PersistentBooleanAttribute(QStringLiteral("FilterLognotes"), false));
    b.Field("fFilterNoExport", &C::fFilterNoExport,
            PersistentBooleanAttribute(QStringLiteral("FilterNoExport"), false));
})

TNexusExtPlaylistImporter::TNexusExtPlaylistImporter(IInstanceData* iInstance)
    : TBaseConfigObject(iInstance), fBackendSettings(MakeInstanceObject<TNexusBackendSettings>(iInstance))
{
}

TNexusExtPlaylistImporter::~TNexusExtPlaylistImporter() = default;

// The nested settings count only while URL and station are both empty. As soon as one is set, the
// pair is looked up in the module's list and must match exactly; a URL with an empty station finds
// only a connection whose Default station ID is empty too. A failed lookup raises and does not
// fall back to the nested settings.
TRef<INexusBackendSettings> TNexusExtPlaylistImporter::ConnectionSettings() const
{
    const QString url = GetBackendURL();
    const QString station = GetBackendStation();
    if (url.isEmpty() && station.isEmpty())
        return fBackendSettings;
    // No module list and no Nexus module in it end in the same error. That call has to raise,
    // because the lookup after it dereferences the module.
    IModuleList* modules = Instance()->GetModules();
    const TRef<INexusModule> module = modules ? modules->Find<INexusModule>(false) : TRef<INexusModule>();
    if (!module)
        RaiseUnknownNexusAPI(url, station);
    return module->GetBackends()->FindByURLAndStation(url, station);
}

// Blocks are numbered from 1 in schedule order. With splitting on, song A, marker, song B gives
// block 1 with A and block 2 with B; song A, two markers, song B gives an empty block 2 and puts B
// in block 3, so block numbers follow the markers.
TNexusExtPlaylistImporter::TSlotBlocks TNexusExtPlaylistImporter::LoadSlot(TDateTime iSlot, IItemLookup* iLookup)
{
    IFactory* factory = Instance()->GetFactory();
    TSlotBlocks blocks;
    int blockNumber = 1;
    bool blockOneHasContent = false;
    // Block 1 exists even for an empty schedule. The pointer to the current block stays valid
    // while blocks are added, since std::map does not move its elements.
    blocks[1].Playlist = factory->CreatePlaylist();
    TBlockInfo* current = &blocks[1];

    const TRef<INexusBackendSettings> settings = ConnectionSettings();
    TNexusBackend backend(Instance(), settings.Get());
    // Only the ID field is requested, as the items themselves come from iLookup.
    const TNexusReply reply = backend.PerformRequest(ScheduleRequest(backend, iSlot, TNexusFixedFields{nffID}, false), false);

    const bool splitBlocks = GetSplitBlocks();
    const QString keyword = GetSplitBlocksKeyword();
    const bool errorOnUnscheduled = GetErrorOnUnscheduled();
    const bool filterLognotes = GetFilterLognotes();
    const bool filterNoExport = GetFilterNoExport();

    const TRef<ISXMLNodeList> elements = reply.Contents->SelectNodes(QStringLiteral("schedule/element"));
    for (int i = 0; i < elements->GetCount(); ++i) {
        const TRef<ISXMLNode> element = elements->GetItem(i);
        // Tested before the class of the element, so a filtered marker cuts no block and a
        // filtered unscheduled element sets no flag.
        if (filterNoExport && element->GetAttribute(QStringLiteral("properties")).contains(u'E'))
            continue;
        const QString elementClass = element->GetAttribute(QStringLiteral("class"));
        const QString text = ScheduleElementText(element.Get());
        if (elementClass == QStringLiteral("M")) {
            const QString songID = element->GetAttribute(QStringLiteral("songId"));
            TRef<IPlaylistItem> item;
            // A song that is missing from the reply or from the library does not fail the slot. It
            // is logged, and a dummy item with the message as its title takes its place, so the
            // order and number of the items stay as scheduled.
            try {
                const TRef<ISXMLNode> songNode = FindNexusSong(reply.Contents.Get(), songID);
                if (!songNode)
                    throw EMessage(QStringLiteral("Song %1 not found in schedule").arg(songID));
                const TSong song = backend.CreateSongFromXML(songNode.Get(), nstDefault);
                item = iLookup->LookupByInternalID(song.Data.Fixed(nffID));
                if (!item)
                    throw EMessage(QStringLiteral("Item %1 not found").arg(song.Data.Fixed(nffID)));
            } catch (const Exception& e) {
                Instance()->GetSystemLog()->Log(lcWarning,
                                                QStringLiteral("Error loading song %1: %2").arg(songID, e.Message()));
                item = factory->CreateDummyPlaylistItem();
                item->SetTitle(e.Message());
                item->SetArtist(QCoreApplication::translate("Kestrova", "Error"));
            }
            current->Playlist->Add(item.Get());
            blockOneHasContent = true;
            continue;
        }
        // An empty keyword makes every log note a marker; otherwise the match is a case-sensitive
        // substring, so "Break" matches "Top Break 1" but not "break". A marker is not added to a
        // playlist itself, and a note that fails the test goes on to the note handling below.
        if (elementClass == QStringLiteral("L") && splitBlocks && (keyword.isEmpty() || text.contains(keyword))) {
            // Markers before the slot's first song start no empty block 1.
            if (blockNumber != 1 || blockOneHasContent) {
                ++blockNumber;
                blocks[blockNumber].Playlist = factory->CreatePlaylist();
                current = &blocks[blockNumber];
            }
            continue;
        }
        // Counts as content, so a marker that follows starts block 2 and the flag stays with block
        // 1. With the option off, such an element is treated like a log note.
        if (elementClass == QStringLiteral("U") && errorOnUnscheduled) {
            current->HasUnscheduled = true;
            blockOneHasContent = true;
            continue;
        }
        // Drops whatever reaches this point, not just class "L": unscheduled elements without the
        // error option go too.
        if (filterLognotes)
            continue;
        const TRef<IPlaylistItem> note = factory->CreateDummyPlaylistItem();
        note->SetTitle(text);
        current->Playlist->Add(note.Get());
    }
    return blocks;
}

// Each call builds a new playlist and fills it from the cached block. A block number the slot does
// not have, such as 3 when there are two, gives an empty playlist and no error.
TRef<IPlaylist> TNexusExtPlaylistImporter::GetPlaylist(TDateTime iSlot, int iBlock, int iRegion, IItemLookup* iLookup,
                                                       TFileImportTasks iImportTasks)
{
    Q_UNUSED(iRegion);
    Q_UNUSED(iImportTasks);
    auto slot = fPlaylistCache.find(iSlot.Value());
    // Stored only once loaded: a failed request leaves no empty hour behind.
    if (slot == fPlaylistCache.end())
        slot = fPlaylistCache.emplace(iSlot.Value(), LoadSlot(iSlot, iLookup)).first;
    const TRef<IPlaylist> result = Instance()->GetFactory()->CreatePlaylist();
    const auto block = slot->second.find(iBlock);
    if (block == slot->second.end())
        return result;
    // The flag is cached with the block, so each later request for this block raises again, while
    // the slot's other blocks stay available.
    if (block->second.HasUnscheduled)
        throw EMessage(QStringLiteral("There are unscheduled items in this block"));
    result->Append(block->second.Playlist.Get(), true);
    return result;
}
