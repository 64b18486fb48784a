#pragma once

// What the database dialogs' tests here share: the enumeration tables, the
// message dispatchers and an instance whose factory makes playlists, item
// search queries and standard attributes.

#include "DB/Support/TestDBEnvironment.h"
#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeDBAccessBase.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "DB/DatabaseEnumerationTables.h"
#include "Playlist/PlaylistEnumerationTables.h"
#include "Playlist/Playlists/PlaylistConstructors.h"

#include <memory>

// The database accesses of these tests: the playlist and item calls they
// never make answer nothing or raise "not implemented".
class TDialogTestDBAccess : public TFakeDBAccessBase
{
public:
    QString GetConfigValue(const QString&, const QString& iDefault) override { return iDefault; }
    QString GetDatabaseUniqueID() override { return QStringLiteral("fake"); }
    QString AddPlaylistItem(IPlaylistItem*, const QString&) override { throw EMessage(QStringLiteral("not implemented")); }
    TDBOptions GetOptions() override { return {}; }
    TPlaylistVersionInfo GetPlaylistVersionInfo(const QString&, TDateTime, int) override { return {}; }
    TRef<IPlaylist> GetPlaylist(TDateTime, const QString&, int, TPlaylistVersionInfo&) override
    {
        throw EMessage(QStringLiteral("not implemented"));
    }
    void SavePlaylist(const QString&, TDateTime, int, IPlaylist*) override {}
};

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
