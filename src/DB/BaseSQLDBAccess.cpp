/*
 * Opens SQL connections for a library database, turns them into back ends once the schema version
 * has passed, and stores uploaded files beside their library entries. CreateBackend is the hub: it
 * takes a back end from the settings' pool, else from the access's own idle pool, else makes a new
 * one, and GetStorageFiles reads through it. Openings on one connection string share a lock that
 * outlives any single access. An upload settles its target path and the library entry to use
 * first, then creates folders, writes the file and changes the library last.
 */
#include "DB/BaseSQLDBAccess.h"

#include "DB/DBExceptions.h"
#include "DB/DBSchemaVersion.h"
#include "DB/Backend/SQLDBBackendPool.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/PathTools.h"
#include "Playlist/Items/EnvelopeIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <memory>
#include <mutex>

KV_DEFINE_CLASS(TBaseSQLDBAccess, [](TClassInfoBuilder<TBaseSQLDBAccess>& b) { b.Implements<ISQLDBAccess>(); })

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// One lock per connection string for the life of the process.
class TConnectionLocks
{
public:
    static TConnectionLocks& Instance()
    {
        static TConnectionLocks locks;
        return locks;
    }

    // Hands out a shared pointer so that the caller can hold the string's mutex after fLock is
    // released. A slow opening on one string then doesn't block lookups for others.
    std::shared_ptr<std::mutex> LockOf(const QString& iConnectionString)
    {
        // Covers the use of the reference below as well: an insertion by another thread may move
        // the hash's entries, while the mutex itself stays put on the heap.
        const std::lock_guard guard(fLock);
        std::shared_ptr<std::mutex>& lock = fLocks[iConnectionString];
        if (!lock)
            lock = std::make_shared<std::mutex>();
        return lock;
    }

private:
    std::mutex fLock;
    // Entries are never removed, so two threads can't end up with different mutexes for the same
    // string.
    QHash<QString, std::shared_ptr<std::mutex>> fLocks;
};

// A comparison of text only, so both paths must already be cleaned or canonical. The folder itself
// counts as inside.
bool IsInside(const QString& iPath, const QString& iFolder)
{
    // The closing slash keeps siblings out: "/srv/music2/a.mp3" starts with "/srv/music" but not
    // with "/srv/music/". A root folder "/" already ends with one and gets no second.
    const QString folder = iFolder.endsWith(QLatin1Char('/')) ? iFolder : iFolder + QLatin1Char('/');
    return iPath == iFolder || iPath.startsWith(folder);
}

// The deepest folder of iPath's parents (iPath itself included) that exists.
QString DeepestExisting(const QString& iPath)
{
    // With only "/srv/music" present, "/srv/music/new/cd1" goes to "/srv/music/new" and then stops
    // at "/srv/music". The walk also ends where a path is its own parent, as "/" is, which would
    // otherwise loop forever.
    QString path = iPath;
    while (!path.isEmpty() && !QFileInfo::exists(path)) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    return path;
}

[[noreturn]] void RaiseOutside(const QString& iTarget, const QString& iLocation)
{
    throw EMessage(Tr("Destination filename %1 is outside storage location %2").arg(iTarget, iLocation));
}

} // namespace

// Opens nothing: a virtual call from a constructor doesn't reach a derived class, so the
// DoOpenSQLConnection and DoCreateSQLBackend hooks can't be used yet.
TBaseSQLDBAccess::TBaseSQLDBAccess(IInstanceData* iInstance, bool iPersistentBackend,
                                   const TSQLDBBackendSettings& iSettings, const QString& iConnectionString,
                                   const TDBAccessConfig& iConfig)
    : TDBAccess(iInstance, iConfig, iPersistentBackend)
    , fSettings(iSettings)
    , fConnectionString(iConnectionString)
{
    // A MariaDB back end that served many requests answers later ones ever
    // more slowly (an export of 100,000 items fell to a tenth of its
    // speed): there every request keeps a back end of its own.
    if (!fSettings.BackendPool && !iPersistentBackend && !IsMySQL(fSettings.ServerType))
        fIdleBackends = std::make_shared<TSQLDBBackendPool>(cIdleBackends, cIdleBackendMs);
}

TBaseSQLDBAccess::~TBaseSQLDBAccess() = default;

TRef<TBaseSQLDBAccess> TBaseSQLDBAccess::Create(IInstanceData* iInstance, bool iPersistentBackend,
                                                const TSQLDBBackendSettings& iSettings,
                                                const QString& iConnectionString, const TDBAccessConfig& iConfig)
{
    const TRef<TBaseSQLDBAccess> access =
        MakeInstanceObject<TBaseSQLDBAccess>(iInstance, iPersistentBackend, iSettings, iConnectionString, iConfig);
    // When this raises, the caller gets no access at all rather than one that isn't open.
    access->Open();
    return access;
}

TRef<ISQLConnection> TBaseSQLDBAccess::DoOpenSQLConnection(const QString& iConnectionString)
{
    // The leading "::" is needed: inside the class the name would find the member
    // CreateSQLConnection, which takes no argument and calls this hook.
    return ::CreateSQLConnection(iConnectionString);
}

TRef<ISQLConnection> TBaseSQLDBAccess::CreateSQLConnection()
{
    // The table's lock is let go before the string's lock is taken.
    const std::shared_ptr<std::mutex> lock = TConnectionLocks::Instance().LockOf(fConnectionString);
    // Held until the function returns, so the next opening on this string starts only after the
    // lock wait is set here. A raise from the hook releases it too.
    const std::lock_guard guard(*lock);
    const TRef<ISQLConnection> connection = DoOpenSQLConnection(fConnectionString);
    connection->SetLockWait(true);
    return connection;
}

// Outside compatibility mode only DBSchemaVersion itself passes; with it, everything from
// MinDBSchemaVersion up to DBSchemaVersion does. The mode lowers the bottom limit only, so a newer
// schema is refused either way.
void TBaseSQLDBAccess::CheckSchemaVersion(int iFound, bool iCompatibilityMode)
{
    const int required = iCompatibilityMode ? MinDBSchemaVersion : DBSchemaVersion;
    if (iFound < required)
        throw EMessage(Tr("Invalid schema version (found %1, need %2). Please upgrade your database.")
                           .arg(iFound)
                           .arg(required));
    if (iFound > DBSchemaVersion)
        throw EMessage(Tr("Invalid schema version (found %1, need %2). Please upgrade the %3 software on this "
                          "computer.")
                           .arg(iFound)
                           .arg(DBSchemaVersion)
                           .arg(QStringLiteral("Kestrova")));
}

TRef<IDBBackend> TBaseSQLDBAccess::CreateBackend()
{
    // Shared by the three ways below. The version check sits between connecting and
    // DoCreateSQLBackend, so the hook never sees a connection with a refused schema, and the check
    // runs once for each connection made here.
    const auto create = [this] {
        const TRef<ISQLConnection> connection = CreateSQLConnection();
        CheckSchemaVersion(GetSchemaVersion(*connection), GetOptions().Contains(dboCompatibilityMode));
        return DoCreateSQLBackend(connection);
    };
    // The settings' pool goes first; the constructor makes no idle pool when there is one, so at
    // most one of the two is set.
    if (fSettings.BackendPool)
        return fSettings.BackendPool->Acquire(fSettings.AuthData, create);
    if (fIdleBackends)
        return fIdleBackends->Acquire(fSettings.AuthData, create);
    // Reached with a persistent back end or a MySQL-type server when the settings bring no pool.
    return create();
}

TRef<IDBBackend> TBaseSQLDBAccess::DoCreateSQLBackend(TRef<ISQLConnection> iConnection)
{
    return TRef<IDBBackend>(TSQLDBBackend::Create(Instance(), fSettings, std::move(iConnection)).Get());
}

// The ID must be a whole number: " 12 " is accepted as 12, while an empty text or "12a" raises
// EConvertError before a back end is requested.
TDBStorageFileArray TBaseSQLDBAccess::GetStorageFiles(const QString& iStorageID)
{
    bool isNumber = false;
    const qint64 storage = iStorageID.trimmed().toLongLong(&isNumber);
    if (!isNumber)
        throw EConvertError(QStringLiteral("\"%1\" is not a valid storage ID").arg(iStorageID));
    // Kept in a local for the whole read, because the statement and the rows work on this back
    // end's connection.
    const TRef<ISQLDBBackend> backend = QueryForced<ISQLDBBackend>(CreateBackend().Get());
    const TRef<ISQLPreparedStatement> select = backend->GetConnection()->PrepareStatement(
        QStringLiteral("SELECT idx, filename FROM items WHERE storage=:storage ORDER BY filename"));
    select->SetIntByName(QStringLiteral("storage"), storage);
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    TDBStorageFileArray files;
    while (rows->Next()) {
        // Columns count from 1 in the order of the SELECT: 1 is idx, 2 is filename. The rows are
        // sorted by the name as stored, before its slashes are turned.
        QString filename = rows->GetString(2);
        filename.replace(QLatin1Char('/'), QLatin1Char('\\'));
        files.append({QString::number(rows->GetInt64(1)), filename});
    }
    return files;
}

// Doesn't test iPath itself, so the result always carries a number; callers decide beforehand
// whether one is needed.
QString TBaseSQLDBAccess::NumberedFilename(const QString& iPath)
{
    const QFileInfo info(iPath);
    const QString folder = info.path();
    const QString suffix = info.suffix();
    // Only the last extension is split off: "live.set.mp3" gives the base "live.set" and ".mp3",
    // hence "live.set (1).mp3". The extra 1 is the dot; a name without a suffix stays whole and
    // gets the number at its end.
    const QString base = suffix.isEmpty() ? info.fileName() : info.fileName().chopped(suffix.size() + 1);
    const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    constexpr int cMaxNumber = 100000;
    for (int number = 1; number <= cMaxNumber; ++number) {
        const QString candidate = QStringLiteral("%1/%2 (%3)%4").arg(folder, base).arg(number).arg(extension);
        // exists() follows links and answers false for one that points nowhere, so isSymLink is
        // asked as well to treat such a name as taken.
        if (!QFileInfo(candidate).exists() && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
    throw EMessage(Tr("No free file name for %1").arg(iPath));
}

// Raises on the first rule broken and returns the cleaned target. oLocation receives the storage's
// location as configured, which the caller needs for its second check after the folders are made.
QString TBaseSQLDBAccess::CheckedUploadTarget(const QString& iStorageID, const QString& iFilename,
                                              QString& oLocation)
{
    if (iFilename.isEmpty())
        throw EMessage(Tr("Filename was not specified"));
    if (iStorageID.isEmpty())
        throw EMessage(Tr("Storage was not specified"));
    bool known = false;
    for (const TDBStorageInfo& storage : GetStorages()) {
        if (storage.ID == iStorageID) {
            known = true;
            oLocation = storage.Location;
        }
    }
    if (!known)
        throw EMessage(Tr("Unknown storage: %1").arg(iStorageID));
    if (oLocation.isEmpty() || ClassifyFileName(oLocation) != fnkLocal)
        throw EMessage(Tr("Invalid location for storage %1: %2").arg(iStorageID, oLocation));

    // Names from other systems may separate folders with back slashes.
    QString relative = iFilename;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Cleaning resolves ".." in the text before the comparison: in "/srv/music", the name
    // "..\x.mp3" becomes "/srv/x.mp3" and is refused. A leading slash does no harm, since the name
    // is appended: "/a.mp3" becomes "/srv/music/a.mp3".
    const QString location = QDir::cleanPath(oLocation);
    const QString target = QDir::cleanPath(location + QLatin1Char('/') + relative);
    // Compared as this computer's file system compares names: with case.
    if (!IsInside(target, location) || target == location)
        RaiseOutside(target, oLocation);

    // The same once symbolic links are resolved: the deepest existing folder
    // on the way must lie in the storage's real folder, and so must an
    // existing target (a link that points elsewhere or nowhere is refused).
    const QString existing = DeepestExisting(QFileInfo(target).path());
    // False while the storage's folder doesn't exist yet, as the deepest existing folder then lies
    // above it. UploadFileFromStream compares the real paths once it has created the folders.
    if (IsInside(existing, location)) {
        const QString realLocation = QFileInfo(location).canonicalFilePath();
        const QString realExisting = QFileInfo(existing).canonicalFilePath();
        if (realLocation.isEmpty() || realExisting.isEmpty() || !IsInside(realExisting, realLocation))
            RaiseOutside(target, oLocation);
        const QFileInfo targetInfo(target);
        if (targetInfo.exists() || targetInfo.isSymLink()) {
            // Empty for a link that leads nowhere. An existing folder of that name is refused too,
            // since a file is to take the place.
            const QString realTarget = targetInfo.canonicalFilePath();
            if (realTarget.isEmpty() || !IsInside(realTarget, realLocation) || targetInfo.isDir())
                RaiseOutside(target, oLocation);
        }
    }
    return target;
}

TRef<IFilePlaylistItem> TBaseSQLDBAccess::UploadFileFromStream(QIODevice& iStream, qint64 iLength,
                                                               IPlaylistItem* iItem, const QString& iStorageID,
                                                               const QString& iFilename, const QString& iFolder,
                                                               const QString& iReplaceID, TDBOverwritePolicy iPolicy,
                                                               IProgressIndicator*)
{
    if (!iItem)
        throw EInvalidRequest(QStringLiteral("No item to upload"));
    if (iLength < 0)
        throw EInvalidRequest(QStringLiteral("Invalid upload length"));
    // Works on a clone, so the file name, database and ID set below don't go into the caller's
    // item.
    TRef<IFilePlaylistItem> result = QueryForced<IFilePlaylistItem>(iItem->Clone().Get());

    QString location;
    QString target = CheckedUploadTarget(iStorageID, iFilename, location);
    QString replaceID = iReplaceID;
    bool moveToFolder = false;
    bool numbered = false;

    // An explicit replace ID takes precedence: neither the file name nor the external ID is then
    // looked up. The ID must name a Dummy or Error item; a null item gives an empty class ID and
    // is refused as well.
    if (!replaceID.isEmpty()) {
        const TRef<IPlaylistItem> replaced = CreatePlaylistItem(replaceID, false);
        const QString classID = replaced ? replaced->GetObjectClassID() : QString();
        if (classID != QLatin1String("Dummy") && classID != QLatin1String("Error"))
            throw EMessage(QStringLiteral("In \"%1\" mode, target must by a Dummy or Error item.")
                               .arg(QStringLiteral("replace ID")));
        if (iPolicy != opRename)
            throw EMessage(QStringLiteral("In \"%1\" mode, only the \"%2\" policy is currently supported.")
                               .arg(QStringLiteral("replace ID"), QStringLiteral("rename")));
        // Here a number is added only if the name is taken on disk, whereas opRename below adds
        // one because the library already knows the file.
        numbered = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
    } else if (const TRef<IPlaylistItem> existing = ReverseLookup(target)) {
        switch (iPolicy) {
        case opSkip:
            throw EFileExists(Tr("File already exists in database: %1 (ID %2)").arg(target, existing->GetDatabaseID()));
        case opReplace: {
            // opReplace keeps the library's own metadata: the item written back is a clone of the
            // existing entry, and only values tied to the audio change. opReplaceMetadata instead
            // leaves result as the uploaded item's clone and takes over just the ID.
            const TRef<IFilePlaylistItem> kept = QueryForced<IFilePlaylistItem>(existing->Clone().Get());
            if (!kept->GetOptions().Contains(pioDontUpdateDuration))
                kept->SetDuration(iItem->GetDuration());
            // Walks the enum by number, both ends included, so the cue types from ptCueIn to
            // ptAnchor must stay consecutive.
            for (int position = static_cast<int>(ptCueIn); position <= static_cast<int>(ptAnchor); ++position) {
                const auto type = static_cast<TCuePositionType>(position);
                kept->SetCuePosition(type, iItem->GetCuePosition(type));
            }
            kept->GetVolumeEnvelope()->Clear();
            result = kept;
            replaceID = existing->GetDatabaseID();
            break;
        }
        case opReplaceMetadata:
            replaceID = existing->GetDatabaseID();
            break;
        case opRename:
            // replaceID stays empty, so the upload becomes a new entry beside the existing one.
            numbered = true;
            break;
        }
    } else if (!iItem->GetExternalID().isEmpty()) {
        TRef<IPlaylistItem> byExternalID;
        try {
            // Reached only without a replace ID and when no entry has the target's file name. A
            // lookup that raises counts as nothing found, and the upload goes on as a new entry.
            byExternalID = CreatePlaylistItem(iItem->GetExternalID(), true);
        } catch (const std::exception&) {
            byExternalID = nullptr;
        }
        if (byExternalID) {
            // Only an error item may be taken over; another item with this external ID ends the
            // upload before anything is written.
            if (!Query<IErrorPlaylistItem>(byExternalID.Get()))
                throw EFileExists(Tr("Item with External ID already exists in database: %1 (ID %2)")
                                      .arg(iItem->GetExternalID(), byExternalID->GetDatabaseID()));
            replaceID = byExternalID->GetDatabaseID();
            // Remembered because the update path below takes no folder, unlike AddPlaylistItem.
            // Other replaced entries stay in the folders they are in.
            moveToFolder = true;
        }
    }
    if (numbered)
        target = NumberedFilename(target);

    // The folders first, checked again once they exist (nothing in them may
    // lead out of the storage), then the file under a temporary name.
    const QString folder = QFileInfo(target).path();
    if (!QDir().mkpath(folder))
        throw EFCreateError(QStringLiteral("Cannot create folder \"%1\"").arg(folder));
    // Resolved afresh, since the location may have come into being with mkpath just now. A folder
    // that can't be resolved gives an empty path, which isn't inside and is refused.
    const QString realLocation = QFileInfo(QDir::cleanPath(location)).canonicalFilePath();
    if (realLocation.isEmpty() || !IsInside(QFileInfo(folder).canonicalFilePath(), realLocation))
        RaiseOutside(target, location);
    // Must come before the library calls: if writing raises, no entry has been added or changed.
    WriteFileFromStream(target, iStream, iLength);
    result->SetFilename(target);

    result->SetDatabase(GetDatabaseUniqueID());
    if (!replaceID.isEmpty()) {
        result->SetDatabaseID(replaceID);
        UpdatePlaylistItem(result.Get());
        if (moveToFolder && !iFolder.isEmpty())
            MoveItemToFolder(replaceID, iFolder);
    } else {
        result->SetDatabaseID(AddPlaylistItem(result.Get(), iFolder));
    }
    return result;
}
