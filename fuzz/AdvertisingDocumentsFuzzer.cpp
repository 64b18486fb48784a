// Feeds arbitrary bytes, as the library database hands them out, to the
// advertising configuration of a station and to a campaign document:
// whatever loads is written again and read back.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "DB/DatabaseEnumerationTables.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Importers/PlaylistImportSettings.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "modules/DBAdvertising/DBAdvertisingConfig.h"
#include "modules/DBAdvertising/DBCampaign.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// The surroundings shared by all inputs: enumeration tables, message dispatchers and a factory for
// playlists and their items. The item classes come last because they are registered with the
// finished factory.
struct TFuzzEnvironment
{
    TFuzzEnvironment()
    {
        BuildEnumerationTables();
        RegisterPlaylistItemEnumerations();
        RegisterDatabaseEnumerationTables();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors;
        AddPlaylistConstructors(constructors);
        AddPlaylistItemConstructors(constructors);
        Factory = std::make_unique<TFactory>(&Instance, std::move(constructors));
        Instance.SetFactory(Factory.get());
        RegisterPlaylistItemClasses(*Factory);
    }

    TFakeInstanceData Instance;
    std::unique_ptr<TFactory> Factory;
};

// Created at the first input and never deleted, so the registrations run once per process.
TFuzzEnvironment& Environment()
{
    static TFuzzEnvironment* environment = new TFuzzEnvironment();
    return *environment;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    TFuzzEnvironment& environment = Environment();
    // Invalid UTF-8 becomes replacement characters here, so both readers get a valid QString
    // whatever the bytes were.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(iData), qsizetype(iSize));
    // A broken document gives the defaults; nothing may escape.
    const TDBAdvertisingConfig config(&environment.Instance, text);
    // Blocks are numbered from 1, so the count itself is a valid number and the loop includes it.
    for (int block = 1; block <= config.GetBlockCount(); ++block)
        config.GetBlockName(block, true);
    // Reads back what was saved. This stands outside the try block on purpose of the check: an
    // exception from either step would leave the function and end the run.
    const TDBAdvertisingConfig again(&environment.Instance, config.SaveJSON());
    try {
        const TRef<IPersistentStorage> value = JSONToPersistentStorage(text);
        // Valid JSON may also be an array or a plain value; a campaign is loaded only from an
        // object.
        if (value->GetType() != ptObject)
            return 0;
        TDBCampaign campaign;
        campaign.Load(*value->AsObject());
        // Nine weekday values are more than a week has, so the lookup also meets values outside
        // its days, on whatever entries the input produced.
        for (int weekday = 0; weekday <= 8; ++weekday)
            campaign.HasEntry(weekday, 8, 2);
        // Assign runs on the loaded campaign to exercise the copying; the copy is not compared
        // with its source.
        TDBCampaign copy;
        copy.Assign(campaign);
    } catch (const Exception&) {
    }
    return 0;
}
