// The facade's item operations: items read, created, changed and deleted
// through requests, and the mapping of their file names between the
// storage form the database keeps ("/storages/<id>/files/<path>") and the
// names this computer reaches the storages by.

#include "DB/DBAccess.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/Backend/DBBackendIntf.h"
#include "DB/DBExceptions.h"
#include "DB/DBItemLocation.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PathTools.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QHash>
#include <QRegularExpression>

#include <vector>

namespace {

const QString cGet = QStringLiteral("GET");

// Group 1 is the storage ID and group 2 the path inside the storage: "/storages/3/files/pop/a.mp3"
// gives "3" and "pop/a.mp3". The pattern is built on the first call and shared by later ones.
const QRegularExpression& StorageForm()
{
    static const QRegularExpression pattern(QStringLiteral("^/storages/(\\S+)/files/(.*)$"));
    return pattern;
}

// A location written with back slashes (a Windows drive or share) gets its
// paths with back slashes; every other one with "/".
QString JoinLocation(const QString& iLocation, const QString& iRelative)
{
    QString relative = iRelative;
    // With location "D:\Audio\" the path "pop/a.mp3" gives "D:\Audio\pop\a.mp3". A location
    // holding both kinds of slash counts as one with "/", so its path stays as it is.
    if (iLocation.contains(QLatin1Char('\\')) && !iLocation.contains(QLatin1Char('/')))
        relative.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return iLocation + relative;
}

// A local path ends in a delimiter before a path is put after it; a URL,
// a database server name or nothing is used as it is.
QString PathBase(const QString& iLocation)
{
    if (ClassifyFileName(iLocation) != fnkLocal || iLocation.endsWith(QLatin1Char('/'))
        || iLocation.endsWith(QLatin1Char('\\')))
        return iLocation;
    // "D:\Audio" becomes "D:\Audio\" and "/srv/audio" becomes "/srv/audio/". A location with
    // neither kind of slash gets "/".
    return iLocation + (iLocation.contains(QLatin1Char('\\')) && !iLocation.contains(QLatin1Char('/'))
                            ? QLatin1Char('\\')
                            : QLatin1Char('/'));
}

// Builds the parameter list of one request, one string per parameter, usually as "name=value".
TRef<IStrings> Lines(std::initializer_list<QString> iLines)
{
    const TRef<IStrings> lines = MakeRef<TStringsAdapter>();
    for (const QString& line : iLines)
        lines->Add(line);
    return lines;
}

// The item and every item it contains.
std::vector<TRef<IPlaylistItem>> ItemsOf(IPlaylistItem* iItem)
{
    std::vector<TRef<IPlaylistItem>> items;
    // The references are collected first, so callers change the items only after the traversal has
    // ended, and each item stays alive while they work on it.
    iItem->Traverse([&items](IPlaylistItem* iEntry) { items.emplace_back(iEntry); }, true);
    return items;
}

} // namespace

// ---- file names ----

QString TDBAccess::AdjustSingleFilenameForward(const QString& iFilename)
{
    const QRegularExpressionMatch match = StorageForm().match(iFilename);
    // A name that is not in storage form comes back unchanged, an empty one included. An empty
    // result for a non-empty name therefore means that its storage is unknown or its path is not
    // allowed.
    if (!match.hasMatch())
        return iFilename;
    // This only reads the kept storages and does not load them. A caller must have run
    // LoadCachedStorages before, as DeletePlaylistItem does, or the ID is looked up in whatever is
    // there.
    return RunInRead([&] {
        const auto storage = fCachedStoragesDict.constFind(match.captured(1));
        if (storage == fCachedStoragesDict.constEnd() || !IsDBStorageRelativePath(match.captured(2)))
            return QString();
        return JoinLocation(storage->Location, match.captured(2));
    });
}

// Replaces the location of a storage at the start of the name with the storage form. A name under
// no storage comes back unchanged, so callers have to check the prefix if they need to know
// whether it was mapped.
QString TDBAccess::AdjustSingleFilenameBackward(const QString& iFilename)
{
    QString result = iFilename;
    RunInUpdate([&] {
        LoadCachedStorages();
        // The first storage that fits wins, so the order of the kept list decides when locations
        // overlap.
        for (const TDBStorageInfo& storage : std::as_const(fCachedStorages)) {
            // An empty location would begin every name.
            if (storage.Location.isEmpty() || !iFilename.startsWith(storage.Location, Qt::CaseInsensitive))
                continue;
            // The prefix is compared without regard to case, but the rest keeps the case it was
            // given in. With storage 3 at "D:\Audio\", the name "d:\audio\Pop\a.mp3" leaves
            // "Pop\a.mp3" and ends as "/storages/3/files/Pop/a.mp3".
            QString rest = iFilename.mid(storage.Location.size());
            rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
            // What leads out of the storage is under no storage.
            if (!IsDBStorageRelativePath(rest))
                continue;
            // Both values go into a single arg call, so a "%1" or "%2" that is part of a file name
            // is not taken for a placeholder.
            result = QStringLiteral("/storages/%1/files/%2").arg(storage.ID, rest);
            // This leaves only the lambda; the name reaches the caller through the captured
            // result.
            return;
        }
    });
    return result;
}

void TDBAccess::TranslateFilenamesForward(IPlaylistItem* iItem)
{
    if (!iItem)
        return;
    // Loading the storages and mapping all the entries happen in one update, so the whole item
    // tree is mapped with the same set of storages.
    RunInUpdate([&] {
        LoadCachedStorages();
        for (const TRef<IPlaylistItem>& entry : ItemsOf(iItem)) {
            const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(entry.Get());
            if (!file)
                continue;
            const QRegularExpressionMatch match = StorageForm().match(file->GetFilename());
            // Entries whose name is not in storage form keep all three of their names, which also
            // makes a second pass over names already mapped to local paths harmless.
            if (!match.hasMatch() || !IsDBStorageRelativePath(match.captured(2)))
                continue;
            const auto storage = fCachedStoragesDict.constFind(match.captured(1));
            if (storage == fCachedStoragesDict.constEnd())
                continue;
            const QString relative = match.captured(2);
            // A storage without a backup or cache location must give an empty name, not a bare
            // relative path. With Location "D:\Audio", BackupLocation "/mnt/b" and no
            // CacheLocation, "pop/a.mp3" gives "D:\Audio\pop\a.mp3", "/mnt/b/pop/a.mp3" and an
            // empty cache name.
            const auto mapped = [&relative](const QString& iLocation) {
                return iLocation.isEmpty() ? QString() : JoinLocation(PathBase(iLocation), relative);
            };
            const TUpdateScope update(*file);
            file->SetFilename(JoinLocation(PathBase(storage->Location), relative));
            file->SetBackupFilename(mapped(storage->BackupLocation));
            file->SetCacheFilename(mapped(storage->CacheLocation));
        }
    });
}

void TDBAccess::TranslateFilenamesBackwards(IPlaylistItem* iItem)
{
    if (!iItem)
        return;
    for (const TRef<IPlaylistItem>& entry : ItemsOf(iItem)) {
        const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(entry.Get());
        if (!file)
            continue;
        // The name is worked out before the item's update scope opens, so the storages are not
        // being loaded while the item is in the middle of a change.
        const QString filename = AdjustSingleFilenameBackward(file->GetFilename());
        const TUpdateScope update(*file);
        file->SetFilename(filename);
        // The backup and cache names follow from the storage and are built again by
        // TranslateFilenamesForward. They are cleared even when the file lies under no storage and
        // its main name stays as it was.
        file->SetBackupFilename(QString());
        file->SetCacheFilename(QString());
    }
}

TRef<IPlaylistItem> TDBAccess::CloneForDatabase(IPlaylistItem* iItem)
{
    if (!iItem)
        throw EInvalidRequest(QStringLiteral("No item"));
    // The translation changes items in place. Working on a clone lets the caller's item keep the
    // names this computer can open.
    const TRef<IPlaylistItem> copy = QueryForced<IPlaylistItem>(iItem->Clone().Get());
    TranslateFilenamesBackwards(copy.Get());
    return copy;
}

// ---- reading items ----

TRef<IPlaylistItem> TDBAccess::DeserializePlaylistItem(IPersistentObject* iObject)
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!factory || !iObject)
        throw EInvalidRequest(QStringLiteral("Invalid item document"));
    const TRef<IPlaylistItem> item = factory->CreatePlaylistItemFromPersistentObject(iObject);
    if (!item)
        throw EInvalidRequest(QStringLiteral("Invalid item document"));
    item->SetDatabase(GetDatabaseUniqueID());
    // Documents carry names in storage form, so every item made here has to pass through this step
    // before a caller can use its file.
    TranslateFilenamesForward(item.Get());
    return item;
}

TRef<IPersistentArray> TDBAccess::GetPlaylistItemDataMulti(IStrings* iIDs, bool iWithIcons,
                                                           IProgressIndicator* iProgressIndicator)
{
    const TRef<IPersistentArray> result = CreatePersistentArray();
    // No IDs means no request. The same path without an "ids" parameter is how
    // GetPlaylistItemDataAll asks for all items.
    if (!iIDs || iIDs->GetCount() == 0)
        return result;
    QStringList ids;
    for (int i = 0; i < iIDs->GetCount(); ++i)
        ids.append(iIDs->GetItem(i));
    // IDs 7, 3 and 9 with icons become the two parameters "ids=7,3,9" and "icons=true".
    const TRef<IStrings> parameters =
        Lines({QStringLiteral("ids=") + ids.join(QLatin1Char(',')),
               QStringLiteral("icons=") + (iWithIcons ? QStringLiteral("true") : QStringLiteral("false"))});
    const TRef<IPersistentStorage> reply =
        ProcessRequest(cGet, QStringLiteral("/items"), parameters.Get(), nullptr, iProgressIndicator);
    // Indexing the reply by ID makes the result independent of the order in which the back end
    // answers. Elements that are not objects are passed over, and of two objects with the same ID
    // the later one stays.
    QHash<QString, TRef<IPersistentObject>> byID;
    if (reply && reply->GetType() == ptArray) {
        const TRef<IPersistentArray> objects = reply->AsArray();
        for (int i = 0; i < objects->GetCount(); ++i) {
            const TRef<IPersistentStorage> element = objects->GetItem(i);
            if (element && element->GetType() == ptObject) {
                const TRef<IPersistentObject> object = element->AsObject();
                byID.insert(object->FindString(QStringLiteral("DatabaseID"), QString()), object);
            }
        }
    }
    // Walking the requested IDs restores their order and keeps repeats: for 7, 3, 7, 9 and a reply
    // holding 3 and 7, the result is 7, 3, 7, with both sevens being the same object.
    for (const QString& id : std::as_const(ids))
        if (const TRef<IPersistentObject> object = byID.value(id))
            result->Add(TRef<IPersistentStorage>(object.Get()));
    return result;
}

TRef<IPersistentArray> TDBAccess::GetPlaylistItemDataAll(bool iWithIcons, IProgressIndicator* iProgressIndicator)
{
    const TRef<IStrings> parameters =
        Lines({QStringLiteral("icons=") + (iWithIcons ? QStringLiteral("true") : QStringLiteral("false"))});
    const TRef<IPersistentStorage> reply =
        ProcessRequest(cGet, QStringLiteral("/items"), parameters.Get(), nullptr, iProgressIndicator);
    if (reply && reply->GetType() == ptArray)
        return reply->AsArray();
    // Any other reply counts as no items. PlaylistOf uses the array without a null check, so this
    // must not return null.
    return CreatePersistentArray();
}

TRef<IPlaylist> TDBAccess::PlaylistOf(IPersistentArray* iObjects)
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!factory)
        throw EMessage(QStringLiteral("No factory"));
    const TRef<IPlaylist> playlist = factory->CreateTemporaryPlaylist();
    const TUpdateScope update(*playlist);
    for (int i = 0; i < iObjects->GetCount(); ++i) {
        const TRef<IPersistentStorage> element = iObjects->GetItem(i);
        // Elements that are not objects are skipped, but an object that cannot be turned into an
        // item raises and no playlist is returned.
        if (element && element->GetType() == ptObject)
            playlist->Add(DeserializePlaylistItem(element->AsObject().Get()).Get());
    }
    return playlist;
}

TRef<IPlaylist> TDBAccess::CreatePlaylistItemMulti(IStrings* iIDs, bool iWithIcons,
                                                   IProgressIndicator* iProgressIndicator)
{
    // Unknown IDs leave no gap, so a position in the playlist need not match the position in iIDs.
    return PlaylistOf(GetPlaylistItemDataMulti(iIDs, iWithIcons, iProgressIndicator).Get());
}

TRef<IPlaylist> TDBAccess::CreatePlaylistItemAll(bool iWithIcons, IProgressIndicator* iProgressIndicator)
{
    return PlaylistOf(GetPlaylistItemDataAll(iWithIcons, iProgressIndicator).Get());
}

TRef<IPlaylistItem> TDBAccess::CreatePlaylistItem(const QString& iID, bool iExternal)
{
    if (!iExternal) {
        const TRef<IPersistentStorage> reply =
            ProcessRequest(cGet, QStringLiteral("/items/%1").arg(iID), nullptr, nullptr, nullptr);
        // A missing or unexpected reply is reported as not found, so callers never receive a null
        // item from here.
        if (!reply || reply->GetType() != ptObject)
            throw EDBBackendException404(QStringLiteral("The requested resource was not found."));
        return DeserializePlaylistItem(reply->AsObject().Get());
    }
    if (iID.isEmpty())
        throw Exception(QStringLiteral("External ID must not be empty"));
    // Several items may match an external ID; only one is requested, and the first element of the
    // reply is used.
    const TRef<IStrings> parameters = Lines({QStringLiteral("externalid=") + iID, QStringLiteral("limit=1")});
    const TRef<IPersistentStorage> reply =
        ProcessRequest(cGet, QStringLiteral("/items"), parameters.Get(), nullptr, nullptr);
    // A reply that is not an array is treated as an empty one and so ends in the not found
    // exception below.
    const TRef<IPersistentArray> items =
        reply && reply->GetType() == ptArray ? reply->AsArray() : CreatePersistentArray();
    const TRef<IPersistentStorage> first = items->GetCount() > 0 ? items->GetItem(0) : TRef<IPersistentStorage>();
    if (!first || first->GetType() != ptObject) {
        const QString message = QStringLiteral("External ID %1 not found").arg(iID);
        throw EDBBackendException(404, message, message);
    }
    return DeserializePlaylistItem(first->AsObject().Get());
}

TRef<IPlaylistItem> TDBAccess::ReverseLookup(const QString& iFilename)
{
    try {
        const QString filename = AdjustSingleFilenameBackward(iFilename);
        // A name under no storage came back unchanged and cannot belong to an item, so no request
        // is made. A name given in storage form already passes this check.
        if (!filename.startsWith(QLatin1String("/storages/")))
            return nullptr;
        const TRef<IStrings> parameters =
            Lines({QStringLiteral("filename=") + filename, QStringLiteral("icons=true")});
        const TRef<IPersistentStorage> reply =
            ProcessRequest(cGet, QStringLiteral("/items"), parameters.Get(), nullptr, nullptr);
        // With a "filename" parameter the reply has to be a single object, unlike the arrays the
        // other queries on this path expect.
        if (!reply || reply->GetType() != ptObject)
            return nullptr;
        return DeserializePlaylistItem(reply->AsObject().Get());
    } catch (const std::exception&) {
        // Whatever goes wrong, the file is not known as an item.
        return nullptr;
    }
}

// ---- changing items ----

QString TDBAccess::AddPlaylistItem(IPlaylistItem* iItem, const QString& iFolder)
{
    const TRef<IPlaylistItem> copy = CloneForDatabase(iItem);
    const TRef<IPersistentStorage> reply =
        ProcessRequest(QStringLiteral("POST"), QStringLiteral("/items"), nullptr, copy->Save(0).Get(), nullptr);
    // The new ID may arrive as a string or as another JSON value. A string is taken without
    // quotes, and a number such as 4711 becomes the text "4711".
    const QString id = reply && reply->GetType() == ptString ? reply->AsString()->GetValue()
                       : reply                               ? reply->AsJSon(false, false)
                                                             : QString();
    // An empty folder and "unsorted" need no filing. Any other folder takes a second request,
    // which must follow the first because it sends the ID just received.
    if (!iFolder.isEmpty() && iFolder != QLatin1String("unsorted")) {
        const TRef<IPersistentArray> ids = CreatePersistentArray();
        ids->AddString(id);
        ProcessRequest(QStringLiteral("POST"), QStringLiteral("/folders/%1/items").arg(iFolder),
                       Lines({QStringLiteral("add")}).Get(), ids.Get(), nullptr);
    }
    return id;
}

void TDBAccess::UpdatePlaylistItem(IPlaylistItem* iItem)
{
    const TRef<IPlaylistItem> copy = CloneForDatabase(iItem);
    // The path uses the ID of the clone, so this relies on Clone carrying the database ID over.
    ProcessRequest(QStringLiteral("PUT"), QStringLiteral("/items/%1").arg(copy->GetDatabaseID()), nullptr,
                   copy->Save(0).Get(), nullptr);
}

void TDBAccess::UpdatePlaylistItems(IPlaylist* iItems, IProgressIndicator* iProgressIndicator)
{
    if (!iItems)
        return;
    const TRef<IPersistentArray> documents = CreatePersistentArray();
    // Each item is cloned and put into storage form separately, and null entries are left out. All
    // documents then travel in one array, where AddPlaylistItem posts a single document to the
    // same path.
    for (int i = 0; i < iItems->GetCount(); ++i)
        if (const TRef<IPlaylistItem> item = iItems->GetItem(i))
            documents->Add(TRef<IPersistentStorage>(CloneForDatabase(item.Get())->Save(0).Get()));
    ProcessRequest(QStringLiteral("POST"), QStringLiteral("/items"), nullptr, documents.Get(), iProgressIndicator);
}

QString TDBAccess::DeletePlaylistItem(const QString& iID)
{
    const TRef<IPersistentStorage> reply =
        ProcessRequest(QStringLiteral("DELETE"), QStringLiteral("/items/%1").arg(iID), nullptr, nullptr, nullptr);
    const QString filename = reply && reply->GetType() == ptObject
                                 ? reply->AsObject()->FindString(QStringLiteral("Filename"), QString())
                                 : QString();
    // The storages are needed to name the file on this computer.
    RunInUpdate([&] { LoadCachedStorages(); });
    // Without a file name in the reply, the empty string passes through unchanged, so an empty
    // result means there is no file to name.
    return AdjustSingleFilenameForward(filename);
}

// ---- IItemLookup ----

TRef<IPlaylistItem> TDBAccess::LookupByID(const QString& iID)
{
    // The database's options decide which kind of ID iID is; the two lookups below fix the kind
    // regardless of that option.
    return CreatePlaylistItem(iID, GetOptions().Contains(dboUseExternalIDs));
}

TRef<IPlaylistItem> TDBAccess::LookupByInternalID(const QString& iID)
{
    return CreatePlaylistItem(iID, false);
}

TRef<IPlaylistItem> TDBAccess::LookupByExternalID(const QString& iID)
{
    return CreatePlaylistItem(iID, true);
}

TRef<IPlaylistItem> TDBAccess::LookupByFilename(const QString& iFilename)
{
    // Unlike the lookups by ID, which raise when nothing is found, this one returns null.
    return ReverseLookup(iFilename);
}
