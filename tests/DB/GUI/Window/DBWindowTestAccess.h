/*
 * Stands in for the database behind the window under test. The window's calls arrive at the
 * overridden methods of the access, which answer from public containers the test fills beforehand
 * and append what was asked to public string lists the test reads afterwards. Sets of IDs, sets of
 * file names and marker words in names make chosen operations throw, so error paths can be driven
 * as well. The small back end receives a copy of the storages and serves them as rows. Nothing
 * resets the lists between steps, and new IDs are derived from their lengths, so clearing a list
 * also restarts its numbering.
 */
#pragma once

// An access facade for the database window's tests: stations, storages,
// folders, items and the file operations are tables of the test, every
// request is recorded, and nothing reaches a back end.

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Lists/StandardAttributes.h"
#include "DB/Auth/DBPermissions.h"
#include "DB/Backend/DBBackendIntf.h"
#include "DB/DBAccess.h"
#include "DB/Support/TestItemLibrary.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>

// Answers only what the facade asks its back end itself: the storages.
class TWindowTestBackend final : public TRefCounted, public IDBBackend
{
public:
    explicit TWindowTestBackend(TDBStorageInfoArray iStorages)
        : fStorages(std::move(iStorages))
    {
    }
    TDBCapabilities GetCapabilities() const override { return {}; }
    TRef<IDBPermissions> GetPermissions() override { return {}; }
    // Throws instead of returning an empty answer, so a request that unexpectedly takes this path
    // shows up in the test.
    TRef<IPersistentStorage> ProcessRequest(const TDBRequest&, IProgressIndicator*) override
    {
        throw EMessage(QStringLiteral("no requests in this test"));
    }
    // Only the exact URL "/storages" yields rows, one per storage. Other URLs get an empty array
    // and no exception.
    TRef<IPersistentStorage> ProcessRequest2(const QString&, const QString& iURL, const QString&) override
    {
        const TRef<IPersistentArray> rows = CreatePersistentArray();
        if (iURL == QLatin1String("/storages"))
            for (const TDBStorageInfo& storage : fStorages) {
                const TRef<IPersistentObject> row = rows->AddObject();
                row->SetString(QStringLiteral("ID"), storage.ID);
                row->SetString(QStringLiteral("Name"), storage.Name);
                row->SetString(QStringLiteral("Location"), storage.Location);
            }
        return TRef<IPersistentStorage>(rows.Get());
    }
    bool IsConnectionAlive() override { return true; }

protected:
    ~TWindowTestBackend() override = default;

private:
    const TDBStorageInfoArray fStorages;
};

class TWindowTestAccess final : public TDBAccess
{
public:
    explicit TWindowTestAccess(IInstanceData* iInstance)
        : TDBAccess(iInstance, TDBAccessConfig{}, false)
        , Permissions(MakeRef<TDBPermissions>())
    {
        // Admin level with a single general permission. A test that needs other rights changes the
        // Permissions object, which GetPermissions() hands out itself and not as a copy.
        Permissions->SetUserLevel(dbulAdmin);
        Permissions->SetGeneralPermissions(TDBGeneralPermissions{gpDeleteFiles});
    }

    // The back end gets the storages as they are at this call. Later changes to Storages reach
    // GetStorages() but not a back end created earlier.
    TRef<IDBBackend> CreateBackend() override { return MakeRef<TWindowTestBackend>(Storages); }
    QString GetDatabaseID() override { return DatabaseID; }
    QString GetDatabaseCaption() override { return QStringLiteral("Library ") + DatabaseID; }
    // The first station is the default. With an empty table the ID "1" is returned, so a test
    // without stations still has one to name.
    QString GetDefaultStation() override { return Stations.isEmpty() ? QStringLiteral("1") : Stations.first().ID; }
    QString GetInboxFolder() override { return Inbox; }
    TDBCapabilities GetCapabilities() override { return {}; }
    TRef<IDBPermissions> GetPermissions() override { return TRef<IDBPermissions>(Permissions.Get()); }
    TDBStationInfoArray GetStations() override { return Stations; }
    TDBStorageInfoArray GetStorages() override { return Storages; }
    // An unknown ID gives a null string, and with duplicate IDs the first storage wins.
    QString GetStorageLocation(const QString& iID) override
    {
        for (const TDBStorageInfo& storage : std::as_const(Storages))
            if (storage.ID == iID)
                return storage.Location;
        return {};
    }
    TDBFolderInfoArray GetFolders() override { return Folders; }
    void InvalidateConfigCache(TDBAccessCachedConfigParts) override {}
    // The storage ID is ignored: the same files are returned for each storage.
    TDBStorageFileArray GetStorageFiles(const QString&) override { return Files; }
    TRef<IStandardAttributeList> GetStandardAttributes() override { return {}; }
    TRef<IConfigValues> GetAllConfigValues() override
    {
        // Built anew on each call, so a change to Global shows at the next one. QHash has no fixed
        // order, so tests must not rely on the order of the names.
        const TRef<TConfigStringList> values = MakeRef<TConfigStringList>();
        for (const auto& [name, value] : Global.asKeyValueRange())
            values->WriteString(name, value);
        return TRef<IConfigValues>(values.Get());
    }

    TRef<IPersistentStorage> ProcessRequestForStation(const QString& iMethod, const QString& iURL,
                                                      const QString& iStation, IStrings* iParameters,
                                                      IPersistentStorage* iUploadDocument,
                                                      IProgressIndicator*) override
    {
        // Builds the line to record, such as "PUT /x?a=1&b=2 {...}": method and URL, then the
        // parameters with their line breaks turned into "&", then the uploaded document as JSON.
        QString line = iMethod + u' ' + iURL;
        if (iParameters && iParameters->GetCount() > 0)
            line += u'?' + iParameters->GetText().trimmed().replace(QStringLiteral("\r\n"), QStringLiteral("&"));
        if (iUploadDocument)
            line += u' ' + iUploadDocument->AsJSon(false, false);
        // Recorded before anything can throw, so a refused delete still appears in Requests,
        // though not in Deleted.
        Requests << line;
        Q_UNUSED(iStation);
        if (iMethod == QLatin1String("DELETE") && iURL.startsWith(QStringLiteral("/items/"))) {
            // "/items/" has seven characters, so "/items/42" gives "42".
            const QString id = iURL.mid(7);
            if (FailingDeletes.contains(id)) {
                // The ID is removed before throwing, so a delete fails once and a retry of the
                // same item succeeds.
                FailingDeletes.remove(id);
                throw EMessage(QStringLiteral("locked"));
            }
            Deleted << id;
            const TRef<IPersistentObject> reply = JSONToPersistentStorage(QStringLiteral("{}"))->AsObject();
            // Reports the file that belonged to the item. An ID without an entry in ItemFiles
            // gives an empty name.
            reply->SetString(QStringLiteral("Filename"), ItemFiles.value(id));
            return TRef<IPersistentStorage>(reply.Get());
        }
        if (iMethod == QLatin1String("GET") && iURL.endsWith(QStringLiteral("/config"))) {
            const TRef<IPersistentObject> reply = CreatePersistentObject();
            // The whole URL is the key into Configs, and an unknown URL gives an empty object. The
            // range is taken from a temporary hash and keeps it alive for the loop.
            for (const auto& [name, value] : Configs.value(iURL).asKeyValueRange())
                reply->SetString(name, value);
            return TRef<IPersistentStorage>(reply.Get());
        }
        // Other requests succeed with nothing in them: an empty array for GET, an empty object for
        // the rest.
        return JSONToPersistentStorage(iMethod == QLatin1String("GET") ? QStringLiteral("[]") : QStringLiteral("{}"));
    }

    TRef<IPlaylistItem> CreatePlaylistItem(const QString& iID, bool) override
    {
        if (!Items.contains(iID))
            throw EMessage(QStringLiteral("Item not found: ") + iID);
        // Returns the stored object itself, so changes made to it by the caller are visible in
        // Items.
        return Items.value(iID);
    }
    void UpdatePlaylistItem(IPlaylistItem* iItem) override
    {
        const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iItem);
        // Records "ID=filename". An item that is not a file item leaves the part after "=" empty.
        Updated << iItem->GetDatabaseID() + u'=' + (file ? file->GetFilename() : QString());
    }
    void DeleteFile(const QString& iFilename) override
    {
        // Unlike FailingDeletes, the entry stays, so each attempt fails until the test removes it.
        if (FailingFiles.contains(iFilename))
            throw EMessage(QStringLiteral("cannot delete ") + iFilename);
        DeletedFiles << iFilename;
    }
    QString AddPlaylistItem(IPlaylistItem* iItem, const QString& iFolder) override
    {
        const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iItem);
        // File items are named by their bare file name, others by "title#database". The "bad"
        // check below applies to this name, so a folder called "bad" does not trigger it.
        const QString name = file ? QFileInfo(file->GetFilename()).fileName() : iItem->GetTitle() + u'#' + iItem->GetDatabase();
        if (name.startsWith(QStringLiteral("bad")))
            throw EMessage(QStringLiteral("cannot read ") + name);
        Added << name + u'@' + iFolder;
        // The size is read after the append, so the first added item gets "101" and the second
        // "102".
        return QString::number(100 + Added.size());
    }
    TRef<IFilePlaylistItem> UploadFileFromStream(QIODevice&, qint64, IPlaylistItem* iItem, const QString& iStorageID,
                                                 const QString& iFilename, const QString& iFolder,
                                                 const QString& iReplaceID, TDBOverwritePolicy,
                                                 IProgressIndicator*) override
    {
        // Looks anywhere in the name, folders included. It comes before the "abort" check, so a
        // name with both words raises EMessage and not EAbort.
        if (iFilename.contains(QStringLiteral("bad")))
            throw EMessage(QStringLiteral("upload refused: ") + iFilename);
        if (iFilename.contains(QStringLiteral("abort")))
            throw EAbort(QStringLiteral("Operation aborted"));
        // One arg() call with four values replaces all places in one pass, so a "%1" inside a file
        // name stays as it is.
        Uploads << QStringLiteral("%1|%2|%3|%4").arg(iStorageID, iFilename, iFolder, iReplaceID);
        // The new ID goes to a clone, so the caller's item keeps its own. The first upload gets
        // "501".
        const TRef<IFilePlaylistItem> result = QueryForced<IFilePlaylistItem>(iItem->Clone().Get());
        result->SetDatabaseID(QString::number(500 + Uploads.size()));
        return result;
    }

    QHash<QString, QHash<QString, QString>> Configs;
    QHash<QString, QString> Global;
    QString DatabaseID = QStringLiteral("DB1");
    QString Inbox;
    TRef<TDBPermissions> Permissions;
    TDBStationInfoArray Stations;
    TDBStorageInfoArray Storages;
    TDBFolderInfoArray Folders;
    TDBStorageFileArray Files;
    QHash<QString, TRef<IPlaylistItem>> Items;
    QHash<QString, QString> ItemFiles;
    QSet<QString> FailingDeletes;
    QSet<QString> FailingFiles;
    QStringList Requests;
    QStringList Deleted;
    QStringList DeletedFiles;
    QStringList Updated;
    QStringList Added;
    QStringList Uploads;

protected:
    ~TWindowTestAccess() override = default;
};
