#pragma once

// What the database dialogs' tests here share: the enumeration tables, the
// message dispatchers and an instance whose factory makes playlists, item
// search queries and standard attributes.

#include "DB/Support/TestDBEnvironment.h"
#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "DB/DatabaseEnumerationTables.h"
#include "Playlist/PlaylistEnumerationTables.h"
#include "Playlist/Playlists/PlaylistConstructors.h"

#include <memory>

class TDBDialogTestEnvironment
{
public:
    TDBDialogTestEnvironment()
    {
        BuildEnumerationTables();
        RegisterPlaylistEnumerationTables();
        RegisterDatabaseEnumerationTables();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors;
        AddPlaylistConstructors(constructors);
        fFactory = std::make_unique<TFactory>(&fInstance, std::move(constructors));
        fInstance.SetFactory(fFactory.get());
        fFactory->RegisterClass(IStandardAttribute::InterfaceID(),
                                TInstanceObject::CreateAdapter(ClassOf<TStandardAttribute>()), 0);
        // The import settings make their encoder settings, as the audio
        // module provides them in the program.
        fFactory->RegisterClass(IFileEncoderSettings::InterfaceID(),
                                TInstanceObject::CreateAdapter(ClassOf<TTestFileEncoderSettings>()), 0);
    }
    ~TDBDialogTestEnvironment()
    {
        fInstance.SetStandardAttributes(nullptr);
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        FinalizeSharedMessageDispatchers();
    }
    TDBDialogTestEnvironment(const TDBDialogTestEnvironment&) = delete;
    TDBDialogTestEnvironment& operator=(const TDBDialogTestEnvironment&) = delete;

    TFakeInstanceData& Instance() { return fInstance; }
    TFactory& Factory() { return *fFactory; }

private:
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
};
