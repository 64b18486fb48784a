#pragma once

// The Nexus benchmarks' instance: the playlist item and playlist classes
// and the Nexus enumeration tables on the tests' fake instance.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "modules/Nexus/NexusEnumerationTables.h"

#include <memory>

struct TNexusBenchEnvironment
{
    TNexusBenchEnvironment()
    {
        BuildEnumerationTables();
        RegisterPlaylistItemEnumerations();
        RegisterNexusEnumerationTables();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors;
        AddPlaylistItemConstructors(constructors);
        AddPlaylistConstructors(constructors);
        Factory = std::make_unique<TFactory>(&Instance, std::move(constructors));
        Instance.SetFactory(Factory.get());
        RegisterPlaylistItemClasses(*Factory);
    }

    TFakeInstanceData Instance;
    std::unique_ptr<TFactory> Factory;
};
