// Feeds arbitrary text to the Nexus reply reader as a server would send it:
// the reply document, its errors, the schedule's elements and the songs
// found by their IDs, each read into song data and a playlist item as the
// schedule import does.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Foundation/DurationTools.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "modules/Nexus/NexusBackend.h"
#include "modules/Nexus/NexusEnumerationTables.h"
#include "modules/Nexus/NexusScheduleTools.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct TFuzzEnvironment
{
    TFuzzEnvironment()
    {
        BuildEnumerationTables();
        RegisterPlaylistItemEnumerations();
        RegisterNexusEnumerationTables();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors;
        AddPlaylistConstructors(constructors);
        AddPlaylistItemConstructors(constructors);
        Factory = std::make_unique<TFactory>(&Instance, std::move(constructors));
        Instance.SetFactory(Factory.get());
        RegisterPlaylistItemClasses(*Factory);
        const TRef<TNexusBackendSettings> settings = MakeInstanceObject<TNexusBackendSettings>(&Instance);
        TNexusStationConfig station = settings->GetStationConfig(nstDefault);
        station.FixedFields[nffMetadata] = 60;
        station.FixedFields[nffRamp1MMSS] = 61;
        station.FixedFields[nffRamp2Seconds] = 62;
        station.CuePositionFields[ptOutro] = 63;
        station.AttributeFields = {{QStringLiteral("Mood"), 64}};
        settings->SetStationConfig(nstDefault, station);
        Backend = std::make_unique<TNexusBackend>(&Instance, settings.Get());
    }

    TFakeInstanceData Instance;
    std::unique_ptr<TFactory> Factory;
    std::unique_ptr<TNexusBackend> Backend;
};

// Never destroyed: the objects' lock records are gone by the time static
// destructors would run.
TFuzzEnvironment& Environment()
{
    static TFuzzEnvironment* environment = new TFuzzEnvironment;
    return *environment;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    TFuzzEnvironment& environment = Environment();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(iData), qsizetype(iSize));
    try {
        const TNexusReply reply = ParseNexusReply(text);
        if (!reply.Contents)
            return 0;
        const TRef<ISXMLNodeList> elements = reply.Contents->SelectNodes(QStringLiteral("schedule/element"));
        for (int i = 0; i < elements->GetCount() && i < 64; ++i) {
            const TRef<ISXMLNode> element = elements->GetItem(i);
            ScheduleElementText(element.Get());
            const TRef<ISXMLNode> song =
                FindNexusSong(reply.Contents.Get(), element->GetAttribute(QStringLiteral("songId")));
            if (!song)
                continue;
            const TSong data = environment.Backend->CreateSongFromXML(song.Get(), nstDefault);
            ParseTimeValue(data.Data.Fixed(nffDuration), 0.0);
            bool hasMetadata = false;
            const TRef<IPlaylistItem> item = environment.Backend->SongDataToPlaylistItem(data.Data, hasMetadata);
            environment.Backend->PlaylistItemToSongData(item.Get());
        }
    } catch (const Exception&) {
        // Refused input is the expected outcome for most of it.
    }
    return 0;
}
