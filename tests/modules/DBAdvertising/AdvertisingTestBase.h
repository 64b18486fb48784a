#pragma once

// The advertising tests' instance: its factory knows the real playlist
// items and playlists, with the database enumerations registered and the
// shared message dispatchers running for the test.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "DB/DatabaseEnumerationTables.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Playlists/PlaylistConstructors.h"

#include <gtest/gtest.h>

#include <memory>

class TAdvertisingTestBase : public testing::Test
{
protected:
    void SetUp() override
    {
        BuildEnumerationTables();
        RegisterPlaylistItemEnumerations();
        RegisterDatabaseEnumerationTables();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors;
        AddPlaylistItemConstructors(constructors);
        AddPlaylistConstructors(constructors);
        fFactory = std::make_unique<TFactory>(&fInstance, std::move(constructors));
        fInstance.SetFactory(fFactory.get());
        RegisterPlaylistItemClasses(*fFactory);
    }

    void TearDown() override
    {
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        FinalizeSharedMessageDispatchers();
    }

    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
};
