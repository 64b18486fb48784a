/*
 * Sets up the surroundings a Nexus test needs and takes them down again in a fixed order, and
 * builds the JSON pieces of a mock server scenario. A test holds one TNexusTestEnvironment, which
 * ties a fake instance and a factory to each other, and creates its objects through them. Song()
 * and Element() return plain JSON values, which the tests put together and pass to the server.
 */
#pragma once

// What the Nexus tests share: an instance with a factory of the real
// playlist items and playlists, the Nexus classes provided, a connection to
// the mock server, and readers of the requests the server received.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/Module.h"
#include "Foundation/SXMLDocument.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "modules/Nexus/MockNexusServer.h"
#include "modules/Nexus/NexusRequests.h"
#include "modules/Nexus/NexusBackendSettings.h"
#include "modules/Nexus/NexusEnumerationTables.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Lets failed expectations show a QString as readable text. It stands in the global namespace
// because GoogleTest finds it through the namespace of the argument's type.
inline void PrintTo(const QString& iText, std::ostream* oStream)
{
    *oStream << '"' << iText.toStdString() << '"';
}

class TNexusTestEnvironment
{
public:
    TNexusTestEnvironment()
    {
        BuildEnumerationTables();
        RegisterPlaylistItemEnumerations();
        RegisterNexusEnumerationTables();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors;
        AddPlaylistItemConstructors(constructors);
        AddPlaylistConstructors(constructors);
        // The constructors are moved into the factory, so everything has to be added to them
        // before this line.
        fFactory = std::make_unique<TFactory>(&fInstance, std::move(constructors));
        fInstance.SetFactory(fFactory.get());
        RegisterPlaylistItemClasses(*fFactory);
        // Provided here so that connections can be created by class ID even when no Nexus module
        // takes part in the test.
        ProvideClass(fFactory.get(), ClassOf<TNexusBackendSettings>(), 0);
    }
    ~TNexusTestEnvironment()
    {
        // Modules go first, while the factory still exists. The instance then lets go of the
        // factory before it is destroyed, so it never points to a dead one, and the message
        // dispatchers are finalized after both.
        fInstance.SetModules(nullptr);
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        FinalizeSharedMessageDispatchers();
    }
    // The factory holds the address of this object's instance, so a copy could not have a working
    // pair of its own.
    TNexusTestEnvironment(const TNexusTestEnvironment&) = delete;
    TNexusTestEnvironment& operator=(const TNexusTestEnvironment&) = delete;

    TFakeInstanceData& Instance() { return fInstance; }
    TFactory& Factory() { return *fFactory; }

    // A connection to iURL for the station iStation.
    TRef<TNexusBackendSettings> Connection(const QString& iURL, const QString& iStation = QStringLiteral("FM1"))
    {
        const TRef<TNexusBackendSettings> settings = MakeInstanceObject<TNexusBackendSettings>(&fInstance);
        settings->SetURL(iURL);
        // The station is edited in a local variable and takes effect when it is set again below.
        TNexusStationConfig station = settings->GetStationConfig(nstDefault);
        station.ID = iStation;
        settings->SetStationConfig(nstDefault, station);
        return settings;
    }

private:
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
};

// A song of the scenario: field ID to value.
inline QJsonObject Song(const QJsonObject& iFields, const QString& iCategory = QString())
{
    QJsonObject song{{QStringLiteral("fields"), iFields}};
    // An empty category is left out altogether, so the scenario has no such key instead of an
    // empty value.
    if (!iCategory.isEmpty())
        song.insert(QStringLiteral("category"), iCategory);
    return song;
}

// A schedule element of the scenario.
inline QJsonObject Element(const QString& iClass, const QString& iSongOrText, const QString& iHistoryID = QString(),
                           const QString& iProperties = QString())
{
    QJsonObject element{{QStringLiteral("class"), iClass}};
    // Class "M" refers to a song by its number; every other class carries its text. Element("M",
    // "1") gives songId "1", and Element("L", "BREAK") gives text "BREAK".
    if (iClass == QStringLiteral("M"))
        element.insert(QStringLiteral("songId"), iSongOrText);
    else
        element.insert(QStringLiteral("text"), iSongOrText);
    // The history ID and the properties appear only when given, so short calls describe elements
    // without them.
    if (!iHistoryID.isEmpty())
        element.insert(QStringLiteral("historyId"), iHistoryID);
    if (!iProperties.isEmpty())
        element.insert(QStringLiteral("properties"), iProperties);
    return element;
}
