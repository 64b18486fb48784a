/*
 * Builds the fixture in two layers: an environment with enumeration tables, message dispatchers
 * and a factory, and on top of it a database with a back end. Items from NewItem and FileItem live
 * only in memory until Add creates a row and has the back end save them under its ID; Load reads
 * them back by ID through a temporary table. Folders, links and settings are written directly to
 * the database. Request goes through the back end's request processing instead, and IDsOf reduces
 * its array replies to comparable strings.
 */
#pragma once

// A library database on one test engine with a logged-in administrator's
// SQL back end on an instance whose factory knows the real item classes,
// and short ways to add items, folders and other rows.

#include "DB/Auth/DBSimpleAuthManager.h"
#include "DB/DatabaseEnumerationTables.h"
#include "DB/Backend/SQLDBBackend.h"
#include "DB/Support/TestLibraryDatabase.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Playlist/Fakes/FakeActionList.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Playlists/ItemSearchQuery.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

// An instance whose factory knows the real item classes and playlists.
class TItemTestEnvironment
{
public:
    TItemTestEnvironment()
    {
        BuildEnumerationTables();
        RegisterPlaylistItemEnumerations();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors = FakeItemFactoryConstructors();
        AddPlaylistConstructors(constructors);
        // Assigned after AddPlaylistConstructors so that this constructor is the one that counts,
        // whatever that call put there.
        constructors.ItemSearchQuery = [](IInstanceData* iInstance) -> TRef<IItemSearchQuery> {
            return MakeInstanceObject<TItemSearchQuery>(iInstance);
        };
        fFactory = std::make_unique<TFactory>(&fInstance, constructors);
        // The instance gets a plain pointer; fFactory keeps the ownership.
        fInstance.SetFactory(fFactory.get());
        RegisterPlaylistItemClasses(*fFactory);
    }
    ~TItemTestEnvironment()
    {
        // The instance must let go of the factory before it is freed, or it would keep a dangling
        // pointer. The dispatchers, set up before the factory, go last.
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        FinalizeSharedMessageDispatchers();
    }
    TItemTestEnvironment(const TItemTestEnvironment&) = delete;
    TItemTestEnvironment& operator=(const TItemTestEnvironment&) = delete;

    TFakeInstanceData& Instance() { return fInstance; }
    TRef<IPlaylistItem> Create(const QString& iClassID)
    {
        return QueryForced<IPlaylistItem>(fFactory->CreateObjectByClassID(IPlaylistItem::InterfaceID(), iClassID));
    }

private:
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
};

class TTestItemLibrary
{
public:
    explicit TTestItemLibrary(TSQLEngine iEngine)
        : fDatabase(iEngine)
    {
        RegisterDatabaseEnumerationTables();
        // Stored before the first back end is created. The password hashed here must stay the same
        // as the one NewBackend passes in its credentials.
        fDatabase.SetConfigValue(DB_ADMIN_PASSWORD_CONFIGKEY, TDBSimpleAuthManager::HashAdminPassword("secret"));
        fBackend = NewBackend({});
        for (int storage = 1; storage <= 3; ++storage)
            fDatabase.Execute(QStringLiteral("INSERT INTO storages (idx, name, description, defaultLocation) VALUES "
                                             "(%1, 'Storage %1', '', '')")
                                  .arg(storage));
        // Rows inserted with an explicit idx don't advance PostgreSQL's sequence, so the next
        // generated idx would be 1 again. With the sequence set to 3, it is 4.
        if (iEngine == sePostgreSQL)
            fDatabase.Execute(QStringLiteral("SELECT setval('storages_idx_seq', 3)"));
    }

    // Takes the settings by value and overwrites the server type and credentials; everything else
    // the caller set is kept. A test can create a second back end on the same database this way
    // and hand it to Request.
    TRef<TSQLDBBackend> NewBackend(TSQLDBBackendSettings iSettings)
    {
        iSettings.ServerType = fDatabase.ServerType();
        iSettings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, QStringLiteral("secret"));
        return TSQLDBBackend::Create(&fEnvironment.Instance(), iSettings, fDatabase.Open());
    }

    TTestLibraryDatabase& Database() { return fDatabase; }
    TSQLDBBackend& Backend() { return *fBackend; }
    TItemTestEnvironment& Environment() { return fEnvironment; }
    TDBSQLServerType ServerType() const { return fDatabase.ServerType(); }

    TRef<IPlaylistItem> NewItem(const char* iClass) { return fEnvironment.Create(QString::fromLatin1(iClass)); }

    TRef<IPlaylistItem> FileItem(const QString& iArtist, const QString& iTitle, const QString& iFilename = {})
    {
        const TRef<IPlaylistItem> item = NewItem("File");
        const TUpdateScope update(*item);
        item->SetArtist(iArtist);
        item->SetTitle(iTitle);
        // Without iFilename the path comes from the title: "Song" gives
        // "/storages/1/files/Song.mp3". Items with equal titles therefore share a path unless the
        // test names one.
        item->AsFile()->SetFilename(iFilename.isEmpty() ? QStringLiteral("/storages/1/files/%1.mp3").arg(iTitle)
                                                        : iFilename);
        return item;
    }

    // A new row holding iItem; its ID.
    qint32 Add(IPlaylistItem* iItem)
    {
        // The row starts with an empty title because it is needed first for its ID only; the
        // item's content comes with SaveItem.
        const TRef<ISQLPreparedInsertStatement> insert = fDatabase.Raw().PrepareInsertStatement(
            QStringLiteral("idx"), QStringLiteral("INSERT INTO items (title, created) VALUES ('', :created)"));
        insert->SetTimestampByName(QStringLiteral("created"), TDateTime::Now());
        qint32 id = 0;
        ExecuteInTransaction(*fBackend->GetConnection(), [&] {
            // The insert has to come first, as SaveItem needs the generated ID. The statement is
            // prepared outside, but runs inside the callback.
            id = static_cast<qint32>(insert->ExecuteInsert());
            fBackend->SaveItem(id, iItem->Save(0).Get());
        });
        return id;
    }
    qint32 AddFile(const QString& iArtist, const QString& iTitle) { return Add(FileItem(iArtist, iTitle).Get()); }

    // The loaded items of iIDs (requested only).
    TPlaylistItemDict Load(std::initializer_list<qint32> iIDs)
    {
        TPlaylistItemDict result;
        ExecuteInTransaction(*fBackend->GetConnection(), [&] {
            // LoadItemDict takes the wanted IDs from a table and not from a list, so they are
            // written there one row at a time.
            const QString table = fBackend->AcquireTempTable(TSQLDBBackend::ttkList);
            for (const qint32 id : iIDs)
                fBackend->GetConnection()
                    ->PrepareStatement(QStringLiteral("INSERT INTO %1 (idx) VALUES (%2)").arg(table).arg(id))
                    ->ExecuteUpdatePrepared();
            result = fBackend->LoadItemDict(table, true, nullptr);
            // Released only after the load, which still reads the IDs from the table.
            fBackend->ReleaseTempTable(table);
        });
        // Called once the transaction is over and the table has been handed back.
        fBackend->CommitTempTables();
        return result;
    }

    qint32 AddFolder(const QString& iName, qint32 iParent = 0)
    {
        const TRef<ISQLPreparedInsertStatement> insert = fDatabase.Raw().PrepareInsertStatement(
            QStringLiteral("idx"), QStringLiteral("INSERT INTO folders (name, parent) VALUES (:name, :parent)"));
        insert->SetStringByName(QStringLiteral("name"), iName);
        // Zero or a negative iParent means no parent and is stored as NULL, not as the number 0.
        // The null is bound with its integer type.
        if (iParent > 0)
            insert->SetIntByName(QStringLiteral("parent"), iParent);
        else
            insert->SetNullByName(QStringLiteral("parent"), SQLConnection::ftInteger);
        return static_cast<qint32>(insert->ExecuteInsert());
    }
    void Link(qint32 iItem, qint32 iFolder)
    {
        fDatabase.Execute(QStringLiteral("INSERT INTO item_folders (item, folder) VALUES (%1, %2)").arg(iItem).arg(iFolder));
    }

    // Alternative artist names in the attribute "Alias" of a new item.
    void SetAlternativeArtists()
    {
        // The setting names the attribute to look in, so it must match the name given to AddValue
        // below. The one value carries two names, separated by a semicolon.
        fDatabase.SetConfigValue(QStringLiteral("AlternativeArtistsAttribute"), QStringLiteral("AKA"));
        const TRef<IPlaylistItem> item = FileItem(QStringLiteral("Main"), QStringLiteral("Aliased"));
        item->GetAttributes()->AddValue(QStringLiteral("AKA"), QStringLiteral("Alias; Second Alias"));
        Add(item.Get());
    }

    // Returns the first column of the first row; columns count from 1. The result -1 means that
    // the query gave no row, which keeps it apart from a count of 0.
    int Count(const QString& iSQL)
    {
        const TRef<ISQLResultSet> rows = fDatabase.Raw().PrepareStatement(iSQL)->ExecuteQueryPrepared();
        return rows->Next() ? rows->GetInt(1) : -1;
    }

    // A request of the administrator; iParameters are name=value lines.
    TRef<IPersistentStorage> Request(const QString& iMethod, const QString& iPath, const QStringList& iParameters = {},
                                     TRef<IPersistentStorage> iUpload = {}, const QString& iStation = QStringLiteral("1"),
                                     TSQLDBBackend* iBackend = nullptr)
    {
        TDBRequest request;
        request.Method = iMethod;
        request.Document = iPath;
        request.Station = iStation;
        // Set even when there are no lines, so the request carries an empty list and not a null
        // reference.
        request.Parameters = MakeRef<TStringsAdapter>();
        for (const QString& line : iParameters)
            request.Parameters->Add(line);
        request.UploadDocument = std::move(iUpload);
        // Without iBackend the request goes to the fixture's own back end.
        return (iBackend ? iBackend : fBackend.Get())->ProcessRequest(request, nullptr);
    }

    // The "DatabaseID" (or the texts) of a reply array, in order.
    static QStringList IDsOf(const TRef<IPersistentStorage>& iReply)
    {
        QStringList ids;
        const TRef<IPersistentArray> array = iReply->AsArray();
        for (int i = 0; i < array->GetCount(); ++i) {
            const TRef<IPersistentStorage> entry = array->GetItem(i);
            // Entries may be objects or plain texts, even mixed: an object with DatabaseID "7"
            // followed by the text "9" gives "7", "9". An object without that field falls back to
            // the empty default, so positions still match the reply.
            ids.append(entry->GetType() == ptObject ? entry->AsObject()->FindString(QStringLiteral("DatabaseID"), {})
                                                    : entry->AsString()->GetValue());
        }
        return ids;
    }

private:
    // The order matters: members are destroyed in reverse, so the back end goes first, then the
    // database, and last the environment whose instance the back end was created with.
    TItemTestEnvironment fEnvironment;
    TTestLibraryDatabase fDatabase;
    TRef<TSQLDBBackend> fBackend;
};
