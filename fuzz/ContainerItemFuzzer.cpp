// Feeds arbitrary bytes to the stored forms of items as the playlist files
// hold them: the XML element and the JSON object of containers, region
// containers (region numbers, filler), hook and advertising containers and
// embedded playlists, nested as deep as the input likes. Whatever loads is
// laid out, walked, copied and written again.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/JsonText.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemMetadata.h"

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
        RegisterPlaylistItemMetadataEnumerations();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors;
        AddPlaylistConstructors(constructors);
        AddPlaylistItemConstructors(constructors);
        Factory = std::make_unique<TFactory>(&Instance, std::move(constructors));
        Instance.SetFactory(Factory.get());
        RegisterPlaylistItemClasses(*Factory);
        Instance.SetRegionalization({}, ParseByteMap(QStringLiteral("2,1,3")), 3);
    }

    TFakeInstanceData Instance;
    std::unique_ptr<TFactory> Factory;
};

TFuzzEnvironment& Environment()
{
    static TFuzzEnvironment* environment = new TFuzzEnvironment();
    return *environment;
}

void Exercise(const TRef<IPlaylistItem>& iItem)
{
    if (!iItem)
        return;
    try {
        iItem->GetXML(false);
        iItem->Save(0);
        iItem->Clone();
        iItem->Traverse([](IPlaylistItem*) {}, true);
        iItem->GetRegions(0);
        iItem->IsContentEmpty(true);
        if (const TRef<IAggregatedPlaylistItem> aggregated = Query<IAggregatedPlaylistItem>(iItem))
            aggregated->GetCachedMultiPlaylist();
    } catch (const std::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    TFuzzEnvironment& environment = Environment();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(iData), static_cast<qsizetype>(iSize));
    try {
        Exercise(environment.Factory->CreatePlaylistItemFromXMLString(text));
    } catch (const std::exception&) {
    }
    try {
        const TRef<IPersistentStorage> value = ParseJSONText(text);
        if (const TRef<IPersistentObject> object = value ? value->AsObject() : TRef<IPersistentObject>())
            Exercise(environment.Factory->CreatePlaylistItemFromPersistentObject(object.Get()));
    } catch (const std::exception&) {
    }
    return 0;
}
