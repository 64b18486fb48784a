/*
 * Supplies the fixture and library double on which the form tests build. SetUp fills the global
 * tables, then creates factory, configuration and database in that order, since each is reached
 * through fInstance; TearDown undoes this in reverse. The double keeps station values in a hash
 * and logs requests in public fields, so a test prepares input and reads results there directly.
 */
#pragma once

// The advertising and reports forms' tests: an instance with the real
// playlist items, the report exporters and an ini configuration in a
// temporary folder, over a library double that keeps station values and
// answers the requests the forms make.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Fakes/FakeDBAccessBase.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Classes/Objects/Module.h"
#include "DB/Auth/DBPermissions.h"
#include "DB/DatabaseEnumerationTables.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "modules/DBReports/DBReportsModule.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Behaviour is steered through the public fields: Reply, FailStore, Permissions and Stations are
// set by a test, while Requests, MultiRequests and Invalidations collect what a form did.
class TFormsTestDB final : public TFakeDBAccessBase
{
public:
    explicit TFormsTestDB(IInstanceData* iInstance) : fInstance(iInstance) {}

    QString GetConfigValue(const QString&, const QString& iDefault) override { return iDefault; }
    QString GetDatabaseUniqueID() override { return QStringLiteral("{DB}"); }
    QString GetDatabaseID() override { return QStringLiteral("DB1"); }
    QString GetDefaultStation() override { return QStringLiteral("S1"); }
    QString AddPlaylistItem(IPlaylistItem*, const QString&) override { return QString(); }
    TDBOptions GetOptions() override { return {}; }
    TPlaylistVersionInfo GetPlaylistVersionInfo(const QString&, TDateTime, int) override { return {}; }
    TRef<IPlaylist> GetPlaylist(TDateTime, const QString&, int, TPlaylistVersionInfo&) override { return {}; }
    void SavePlaylist(const QString&, TDateTime, int, IPlaylist*) override {}
    TRef<IDBPermissions> GetPermissions() override { return Permissions; }
    int GetFirstDayOfWeek() override { return FirstDayOfWeek; }
    TDBStationInfoArray GetStations() override { return Stations; }

    // Station and name are joined to one key, such as "S1/AdvertisingConfig". A key that was never
    // stored gives the caller's default.
    QString GetStationConfigValue(const QString& iStation, const QString& iName, const QString& iDefault) override
    {
        return StationValues.value(iStation + u'/' + iName, iDefault);
    }
    void SetStationConfigValue(const QString& iStation, const QString& iName, const QString& iValue) override
    {
        // Thrown before the insert, so a failed store leaves the earlier value in place.
        if (FailStore)
            throw EMessage(QStringLiteral("Storing failed"));
        StationValues.insert(iStation + u'/' + iName, iValue);
    }
    void InvalidateConfigCache(TDBAccessCachedConfigParts) override { ++Invalidations; }

    TRef<IPersistentStorage> ProcessRequestForStation(const QString& iMethod, const QString& iURL,
                                                      const QString& iStation, IStrings* iParameters,
                                                      IPersistentStorage*, IProgressIndicator*) override
    {
        Requests.append(iMethod + u' ' + iURL + u' ' + iStation);
        // Overwritten by each request, unlike Requests, which grows. Null parameters are recorded
        // as an empty string.
        LastParameters = iParameters ? iParameters->Join(QStringLiteral("&")) : QString();
        // The same Reply answers every method, URL and station. A test that needs another answer
        // has to set it before the form asks.
        return JSONToPersistentStorage(Reply);
    }
    TRef<IPersistentArray> GetPlaylistItemDataMulti(IStrings* iIDs, bool, IProgressIndicator*) override
    {
        // One log entry per call, with the IDs joined by commas, as in "10,11". The result holds
        // one object per ID in the same order, duplicates included.
        MultiRequests.append(iIDs->Join(QStringLiteral(",")));
        const TRef<IPersistentArray> result = CreatePersistentArray();
        for (int index = 0; index < iIDs->GetCount(); ++index)
            result->AddObject()->SetString(QStringLiteral("ID"), iIDs->GetItem(index));
        return result;
    }
    TRef<IPlaylistItem> DeserializePlaylistItem(IPersistentObject* iObject) override
    {
        // Nothing is looked up, so any ID yields an item: "10" becomes a dummy titled "Title 10",
        // and an object without an ID gives an empty database ID.
        const TRef<IPlaylistItem> item = fInstance->GetFactory()->CreateDummyPlaylistItem();
        item->SetDatabaseID(iObject->FindString(QStringLiteral("ID"), QString()));
        item->SetTitle(QStringLiteral("Title ") + item->GetDatabaseID());
        return item;
    }
    TRef<IPlaylistItem> CreatePlaylistItem(const QString& iID, bool) override
    {
        // Wraps the ID in an object to reuse DeserializePlaylistItem, so both ways to an item give
        // the same title and ID.
        const TRef<IPersistentObject> object = CreatePersistentObject();
        object->SetString(QStringLiteral("ID"), iID);
        return DeserializePlaylistItem(object.Get());
    }

    TRef<TDBPermissions> Permissions = MakeRef<TDBPermissions>();
    int FirstDayOfWeek = 1;
    TDBStationInfoArray Stations;
    QHash<QString, QString> StationValues; // "station/name" -> value
    bool FailStore = false;
    int Invalidations = 0;
    QString Reply = QStringLiteral("[]");
    QStringList Requests;
    QString LastParameters;
    QStringList MultiRequests;

private:
    // Private, so a test can neither put the double on the stack nor delete it; it is held through
    // a TRef, as fDB does.
    ~TFormsTestDB() override = default;
    // Not owned. The instance must outlive the double and have its factory set before items are
    // requested.
    IInstanceData* fInstance;
};

class TAdvertisingFormsTestBase : public testing::Test
{
protected:
    void SetUp() override
    {
        BuildEnumerationTables();
        RegisterPlaylistItemEnumerations();
        RegisterDatabaseEnumerationTables();
        InitializeSharedMessageDispatchers();
        // Both groups of constructors must be added before the list is moved into the factory
        // below.
        TFactoryConstructors constructors;
        AddPlaylistItemConstructors(constructors);
        AddPlaylistConstructors(constructors);
        fFactory = std::make_unique<TFactory>(&fInstance, std::move(constructors));
        // The instance gets a plain pointer; fFactory stays the owner, which is why TearDown
        // clears this pointer before the reset.
        fInstance.SetFactory(fFactory.get());
        RegisterPlaylistItemClasses(*fFactory);
        for (const TClass exporter : DBReportExporterClasses())
            ProvideClass(fFactory.get(), exporter, 0);
        QDir().mkpath(fFolder.filePath(QStringLiteral("config")));
        fConfig = MakeRef<TIniFileConfiguration>(fFolder.filePath(QStringLiteral("config")));
        fInstance.SetConfig(fConfig.Get());
        fDB = MakeRef<TFormsTestDB>(&fInstance);
    }

    void TearDown() override
    {
        // Released first because it points to fInstance. The instance's pointers are then cleared
        // before the factory goes, so it is not left with a dangling one.
        fDB = nullptr;
        fInstance.SetConfig(nullptr);
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        FinalizeSharedMessageDispatchers();
    }

    QString Path(const QString& iName) const { return fFolder.filePath(iName); }

    // Declared first and therefore destroyed last: the configuration kept in this folder is
    // released before the folder is removed.
    QTemporaryDir fFolder;
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
    TRef<TIniFileConfiguration> fConfig;
    TRef<TFormsTestDB> fDB;
};
