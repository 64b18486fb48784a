// The facade's storage operations: uploads of local files, file deletion
// and dates, and the synchronisation of a storage's files with the items
// of the library.

#include "DB/DBAccess.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/FileAccess/FileImportTypes.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBImportSettings.h"
#include "DB/DBTools.h"
#include "Classes/Instance/ExpandVariables.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PathTools.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <deque>

namespace {

// Uploads local files as library items, deletes files inside registered storages, and compares the
// files on disk with the items of the library. The scan yields new files and missing items;
// AutoSyncStorage passes the first list to the adding code and deletes the items of the second.
// Both sides of the comparison use paths relative to the storage, with back slashes and case
// ignored, and LocalName turns such a path into a real file name. Paths on this computer are
// required throughout: URLs and database names are refused, or skipped when they are storage
// locations that a deletion is checked against.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Ends the scan at its folder: neither its files nor its subfolders are looked at.
const QString cExcludeMarker = QStringLiteral("Kestrova-exclude.txt");
// Leaves out the files of its folder only; subfolders are still walked.
const QString cExcludeThisMarker = QStringLiteral("Kestrova-exclude-this.txt");
// Holds one name mask per line. The masks apply to the entries of the folder the marker lies in
// and are not handed down to subfolders.
const QString cIncludeMarker = QStringLiteral("Kestrova-include.txt");

// A name of this computer's file system: no URL, no database server or
// in-memory name.
bool IsLocalPath(const QString& iPath)
{
    return ClassifyFileName(iPath) == fnkLocal && !iPath.contains(QStringLiteral("://"));
}

// The program's own exceptions give their message as it is; others have only the 8-bit text of
// what(), read in the local encoding.
QString ErrorText(const std::exception& iError)
{
    if (const auto* error = dynamic_cast<const Exception*>(&iError))
        return error->Message();
    return QString::fromLocal8Bit(iError.what());
}

// "a\b\c.mp3" below the location, with forward slashes.
QString LocalName(const QString& iLocation, const QString& iRelative)
{
    // The location must already end with a slash, which LocalStorageLocation sees to:
    // "/srv/media/" and "rock\a.mp3" give "/srv/media/rock/a.mp3".
    QString relative = iRelative;
    relative.replace(u'\\', u'/');
    return iLocation + relative;
}

// A name mask with * and ?, case ignored.
bool MatchesMask(const QString& iName, const QString& iMask)
{
    // Stands for every name, also one without a dot such as "README", which the pattern built
    // below would not match.
    if (iMask == QStringLiteral("*.*"))
        return true;
    // "*.mp?" becomes ".*\.mp.", which matches "song.MP3" but not "song.mp". Other characters are
    // escaped, so brackets or plus signs in a mask stand for themselves.
    QString pattern;
    for (const QChar ch : iMask) {
        if (ch == u'*')
            pattern += QStringLiteral(".*");
        else if (ch == u'?')
            pattern += u'.';
        else
            pattern += QRegularExpression::escape(QString(ch));
    }
    // The anchors make the mask cover the whole name; without them "a.mp3" would also match
    // "data.mp3.bak".
    const QRegularExpression expression(QStringLiteral("\\A(?:") + pattern + QStringLiteral(")\\z"),
                                        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return expression.match(iName).hasMatch();
}

// The non-empty lines of a marker file, of at most iMaxSize bytes (the rest
// is not read): UTF-8 with its byte-order mark, else Windows-1252.
QStringList ReadMarkerLines(const QString& iPath, qint64 iMaxSize)
{
    QFile file(iPath);
    // A missing marker, an unreadable one or a folder of that name gives no lines, which the scan
    // takes as no restriction.
    if (!QFileInfo(iPath).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.read(iMaxSize);
    QString text;
    // The mark itself is cut off, otherwise it would become part of the first mask.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = AnsiBytesToString(bytes);
    QStringList lines;
    // The two-character line end stands first in the pattern, so it counts as one break.
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString mask = line.trimmed();
        if (!mask.isEmpty())
            lines.append(mask);
    }
    return lines;
}

// Both paths must be canonical and without a trailing slash. The added slash keeps "/srv/media2"
// from counting as part of "/srv/media".
bool IsInside(const QString& iCanonicalPath, const QString& iCanonicalRoot)
{
    return iCanonicalPath == iCanonicalRoot || iCanonicalPath.startsWith(iCanonicalRoot + u'/');
}

void SortNatural(TDBSyncItemArray& ioItems)
{
    std::stable_sort(ioItems.begin(), ioItems.end(), [](const TDBSyncItem& iA, const TDBSyncItem& iB) {
        return CompareTextNatural(iA.Filename, iB.Filename) < 0;
    });
}

} // namespace

// Returns pairs of item ID and path relative to the storage, in the form ScanStorage builds for
// the files on disk.
TDBStorageFileArray TDBAccess::GetStorageFiles(const QString& iStorageID)
{
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
    parameters->Add(QStringLiteral("storage=") + iStorageID);
    const TRef<IPersistentStorage> reply =
        ProcessRequest(QStringLiteral("GET"), QStringLiteral("/items"), parameters.Get(), nullptr, nullptr);
    TDBStorageFileArray files;
    // No array means no known files, so a scan then reports the audio files it finds as new.
    if (!reply || reply->GetType() != ptArray)
        return files;
    // For storage 5, "/storages/5/files/rock/a.mp3" becomes "rock\a.mp3"; items whose name does
    // not start with this prefix are left out.
    const QString prefix = QStringLiteral("/storages/") + iStorageID + QStringLiteral("/files/");
    const TRef<IPersistentArray> items = reply->AsArray();
    for (int index = 0; index < items->GetCount(); ++index) {
        const TRef<IPersistentStorage> entry = items->GetItem(index);
        if (!entry || entry->GetType() != ptObject)
            continue;
        const TRef<IPersistentObject> item = entry->AsObject();
        QString filename = item->FindString(QStringLiteral("Filename"), QString());
        if (!filename.startsWith(prefix))
            continue;
        filename = filename.mid(prefix.size());
        filename.replace(u'/', u'\\');
        files.append({item->FindString(QStringLiteral("DatabaseID"), QString()), filename});
    }
    return files;
}

TRef<IFilePlaylistItem> TDBAccess::UploadFile(const QString& iLocalFilename, IPlaylistItem* iItem,
                                              const QString& iStorageID, const QString& iFilename,
                                              const QString& iFolder, const QString& iReplaceID,
                                              TDBOverwritePolicy iPolicy, IProgressIndicator* iProgressIndicator)
{
    // Opened first, so a file that cannot be read fails before any upload starts.
    QFile file(iLocalFilename);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(iLocalFilename, file.errorString()));
    // The file closes when it goes out of scope, also on failure.
    return UploadFileFromStream(file, 0, iItem, iStorageID, iFilename, iFolder, iReplaceID, iPolicy,
                                iProgressIndicator);
}

// Settles the settings, then the item, then converts the audio, and only then builds the target
// name and uploads. Settings and item can be passed in; what is null is created here.
TRef<IFilePlaylistItem> TDBAccess::ImportFile(const QString& iLocalFilename, IPlaylistItem* iItem,
                                              const QString& iStation, const QString& iFolder,
                                              const QString& iReplaceID, IDBImportSettings* iImportSettings,
                                              IProgressIndicator* iProgressIndicator)
{
    const TRef<IProgressIndicator> progress =
        iProgressIndicator ? TRef<IProgressIndicator>(iProgressIndicator) : MakeRef<TDummyProgressIndicator>();
    const TRef<IProgressIndicatorAccess> access = progress->StartProgress();
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!factory)
        throw EMessage(QStringLiteral("No factory to create items with"));

    // Settings passed in are used as they are; the folder's own are loaded only when none were
    // given and a folder is named.
    TRef<IDBImportSettings> settings(iImportSettings);
    if (!settings) {
        settings = MakeInstanceObject<TDBImportSettings>(Instance());
        if (!iFolder.isEmpty())
            settings->LoadForFolder(this, iStation, iFolder);
    }
    TRef<IPlaylistItem> item(iItem);
    if (!item) {
        // The tasks are taken out of a local copy, so the factory's defaults stay as they are for
        // other callers.
        TFileImportTasks tasks = factory->GetDefaultImportTasks();
        tasks.Exclude(fitUnpackPlaylists);
        tasks.Exclude(fitAutoSaveKMD);
        item = factory->CreateFilePlaylistItem(iLocalFilename, tasks);
    }
    // Checked before conversion and upload, since both need the file name that only a file item
    // has.
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(item.Get());
    if (!file)
        throw EMessage(Tr("%1 is not a file").arg(iLocalFilename));
    // Without a type in the settings the item keeps the one it has.
    if (settings->GetItemType() != pitUnknown)
        item->SetItemType(settings->GetItemType());

    // The temporary folder of a transcoded file goes, also on failure.
    TImportTranscoder transcoder(factory);
    // Must come before the name is built, since the item's file name is read again afterwards for
    // both the target name and the upload. The transcoder lives until the method returns, so a
    // temporary file still exists during the upload.
    transcoder.Convert(*settings, *file, [&] {
        return access ? access->CreateProgressIndicator(Tr("Transcode audio"), false, acAlways)
                      : TRef<IProgressIndicator>();
    });

    // A subfolder "news" and the file "/tmp/a.mp3" give "news/a.mp3". An empty subfolder adds no
    // slash, which leaves just "a.mp3".
    QString name = ExpandVariables(Instance(), settings->GetStorageSubfolder());
    if (!name.isEmpty() && !name.endsWith(u'/') && !name.endsWith(u'\\'))
        name += u'/';
    name += QFileInfo(file->GetFilename()).fileName();
    const TRef<IProgressIndicator> upload =
        access ? access->CreateProgressIndicator(Tr("Upload file"), false, acAlways) : TRef<IProgressIndicator>();
    const TRef<IFilePlaylistItem> result = UploadFile(file->GetFilename(), item.Get(), settings->GetStorage(), name,
                                                      iFolder, iReplaceID, settings->GetOverwritePolicy(), upload.Get());
    if (access && result)
        access->SetResult(Tr("Imported, ID: %1").arg(result->GetDatabaseID()));
    return result;
}

void TDBAccess::DeleteFile(const QString& iFilename)
{
    if (!IsLocalPath(iFilename))
        throw EMessage(QStringLiteral("Cannot access %1 from here").arg(iFilename));
    // Resolves ".." before the comparison: "/srv/media/../x.mp3" becomes "/srv/x.mp3" and no
    // longer starts with the storage's path.
    const QString full = QDir::cleanPath(QFileInfo(iFilename).absoluteFilePath());
    // Inside a storage as written and once the links of its folders are
    // resolved, so a linked folder cannot lead the deletion elsewhere (a
    // link itself is removed, not its target).
    const QString realFolder = QFileInfo(QFileInfo(full).path()).canonicalFilePath();
    bool inStorage = false;
    for (const TDBStorageInfo& storage : GetStorages()) {
        if (!IsLocalPath(storage.Location))
            continue;
        const QString root = QDir::cleanPath(QFileInfo(storage.Location).absoluteFilePath());
        const QString realRoot = QFileInfo(root).canonicalFilePath();
        // Folders that do not exist have an empty canonical path. Two empty paths would count as
        // equal in IsInside, so both are tested first.
        if (full.startsWith(root + u'/') && !realFolder.isEmpty() && !realRoot.isEmpty()
            && IsInside(realFolder, realRoot)) {
            inStorage = true;
            break;
        }
    }
    if (!inStorage)
        throw EMessage(
            Tr("The file %1 cannot be deleted because it is not located in one of the registered storages.").arg(iFilename));
    // Removes the cleaned path that was checked above, not the name as passed in.
    QFile file(full);
    if (!file.remove())
        throw EMessage(Tr("Error deleting %1: %2").arg(iFilename, file.errorString()));
}

// Returns false and leaves oDate alone if the file does not exist; a name that is not local throws
// instead.
bool TDBAccess::GetFileDate(const QString& iFilename, TDateTime& oDate)
{
    if (!IsLocalPath(iFilename))
        throw EMessage(QStringLiteral("Cannot access %1 from here").arg(iFilename));
    const QFileInfo info(iFilename);
    if (!info.exists())
        return false;
    oDate = TDateTime::FromQDateTime(info.lastModified());
    return true;
}

QString TDBAccess::LocalStorageLocation(const QString& iStorageID)
{
    QString location;
    // Kept apart from the location, so an unknown ID is told from a storage whose location cannot
    // be used.
    bool found = false;
    RunInUpdate([&] {
        for (const TDBStorageInfo& storage : GetStorages())
            if (storage.ID == iStorageID) {
                location = storage.Location;
                found = true;
            }
    });
    if (!found)
        throw EMessage(QStringLiteral("Invalid storage ID"));
    if (!IsLocalPath(location))
        throw EMessage(QStringLiteral("Cannot handle storage location: %1").arg(location));
    // Callers append relative names directly and depend on this slash.
    if (!location.endsWith(u'/'))
        location += u'/';
    return location;
}

// Starts with all library items of the storage as missing and strikes out those whose file turns
// up. Files without an item go to the new list, and what is left at the end is missing.
void TDBAccess::ScanStorage(const QString& iStorageID, TDBSyncItemArray& oNewFiles, TDBSyncItemArray& oMissingFiles,
                            IProgressIndicator* iProgressIndicator)
{
    // Cleared before anything can throw, so a failed scan leaves no old entries that a caller
    // might add or delete.
    oNewFiles.clear();
    oMissingFiles.clear();
    const TRef<IProgressIndicator> progress =
        iProgressIndicator ? TRef<IProgressIndicator>(iProgressIndicator) : MakeRef<TDummyProgressIndicator>();

    const QString location = LocalStorageLocation(iStorageID);

    // Keyed by the lower-case path, so an item "Rock\A.mp3" is found by the file "rock\a.mp3". The
    // entry keeps the spelling of the library.
    QHash<QString, TDBSyncItem> known;
    for (const auto& [id, filename] : GetStorageFiles(iStorageID))
        known.insert(filename.toLower(), TDBSyncItem{id, filename, {}});

    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    const QString root = QFileInfo(location).canonicalFilePath();
    // An unmounted or unreadable storage would list every item as missing,
    // all of them preselected for deletion: the scan fails instead.
    if (root.isEmpty() || !QFileInfo(root).isDir() || !QDir(root).isReadable())
        throw EMessage(Tr("The storage folder %1 is not reachable.").arg(QDir::toNativeSeparators(location)));
    // Starts with the root, so a link that leads back to it is not walked again.
    QSet<QString> walked{root};
    // The factory is asked once per extension: a storage holds a few kinds
    // of files, many thousands of each.
    QHash<QString, bool> audioExtensions;
    // The part after the last dot decides: "live.set.MP3" is asked about as "mp3". Names such as
    // ".mp3" or "song." have no usable extension and are no audio.
    const auto IsAudioName = [&](const QString& iName) {
        const qsizetype dot = iName.lastIndexOf(u'.');
        if (iName.startsWith(u'.') || dot < 0 || dot == iName.size() - 1)
            return false;
        const QString extension = iName.mid(dot + 1).toLower();
        // Inside this lambda the name means the cached answer for the extension and hides the map
        // of library items.
        const auto known = audioExtensions.constFind(extension);
        if (known != audioExtensions.constEnd())
            return known.value();
        return audioExtensions.insert(extension, factory->IsAudioFile(QStringLiteral("x.") + extension)).value();
    };
    const TRef<IProgressIndicatorAccess> access = progress->StartProgress();

    // Relative folder paths with a trailing back slash ("" is the location).
    std::deque<QString> queue{QString()};
    // New folders go to the front of the queue, where the next one is also taken, so a branch is
    // finished before its neighbours are begun.
    while (!queue.empty()) {
        const QString folder = queue.front();
        queue.pop_front();
        const QString full = LocalName(location, folder);
        // Leaves before any subfolder is queued, so the whole branch is skipped. Library items
        // below it are not struck out and therefore end up in the missing list.
        if (QFileInfo::exists(full + cExcludeMarker))
            continue;
        const bool excludeThis = QFileInfo::exists(full + cExcludeThisMarker);
        const QStringList masks = ReadMarkerLines(full + cIncludeMarker, cMaxMarkerFileSize);

        const TRef<IProgressIndicator> sub =
            access ? access->CreateProgressIndicator(full, false, acAlways) : TRef<IProgressIndicator>();
        const TRef<IProgressIndicatorAccess> subAccess = sub ? sub->StartProgress() : TRef<IProgressIndicatorAccess>();
        int count = 0;
        // Unsorted, straight from the directory: both lists are sorted in
        // natural order at the end.
        QDirIterator entries(full, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        while (entries.hasNext()) {
            entries.next();
            const QFileInfo entry = entries.fileInfo();
            const QString name = entry.fileName();
            // Applies to folders as well as files: with "*.mp3" as the only mask, a subfolder
            // "rock" is not walked.
            if (!masks.isEmpty()
                && std::none_of(masks.begin(), masks.end(), [&](const QString& iMask) { return MatchesMask(name, iMask); }))
                continue;
            // A link is followed only to a target inside the storage.
            QString target;
            if (entry.isSymLink()) {
                target = entry.canonicalFilePath();
                // The target is empty for a broken link. Both kinds of link are passed over
                // without an error.
                if (target.isEmpty() || !IsInside(target, root))
                    continue;
            }
            if (entry.isDir()) {
                const QString lower = name.toLower();
                if (lower == QStringLiteral(".appledouble") || lower == QStringLiteral("$recycle.bin"))
                    continue;
                // A folder reached a second time (a link loop) is not walked again.
                const QString canonical = target.isEmpty() ? entry.canonicalFilePath() : target;
                if (canonical.isEmpty() || walked.contains(canonical))
                    continue;
                // Noted when queued, not when walked, so two links to one folder in the same
                // directory queue it once.
                walked.insert(canonical);
                // The trailing back slash lets file names be appended directly: "rock\" and
                // "a.mp3" make "rock\a.mp3".
                queue.push_front(folder + name + u'\\');
                continue;
            }
            // Comes after the folder branch, which is why an excluded folder still has its
            // subfolders queued.
            if (!entry.isFile() || excludeThis || name.startsWith(QStringLiteral("._")))
                continue;
            if (!factory || !IsAudioName(name))
                continue;
            ++count;
            if (subAccess)
                subAccess->SetCurrentItem(name);
            const QString relative = folder + name;
            const auto knownFile = known.isEmpty() ? known.end() : known.find(relative.toLower());
            // Struck out means present in both places, so the file appears in neither list.
            if (knownFile != known.end())
                known.erase(knownFile);
            else
                oNewFiles.append(TDBSyncItem{{}, relative, {}});
        }
        if (subAccess)
            subAccess->SetResult(Tr("%1 files").arg(count));
    }
    oMissingFiles = TDBSyncItemArray(known.begin(), known.end());
    // The missing items come out of a hash in no fixed order, so sorting is what gives callers a
    // stable list.
    SortNatural(oNewFiles);
    SortNatural(oMissingFiles);
}

void TDBAccess::AddStorageItems(const QString& iStorageID, TDBSyncItemArray& ioItems,
                                IProgressIndicator* iProgressIndicator, const TDBSyncSettings& iSettings)
{
    AddStorageItemsWithCallback(iStorageID, ioItems, iProgressIndicator, {}, iSettings);
}

// Works on the entries in place: an item that was added gets its ID, one that failed gets its
// error text, and the run goes on. Errors in the settings or the storage throw before the first
// file is touched.
void TDBAccess::AddStorageItemsWithCallback(const QString& iStorageID, TDBSyncItemArray& ioItems,
                                            IProgressIndicator* iProgressIndicator,
                                            const TDBSyncItemCallback& iCallback, const TDBSyncSettings& iSettings)
{
    const TRef<IProgressIndicator> progress =
        iProgressIndicator ? TRef<IProgressIndicator>(iProgressIndicator) : MakeRef<TDummyProgressIndicator>();
    const QString location = LocalStorageLocation(iStorageID);

    const std::unique_ptr<TDBFolderTreeNode> tree = BuildFolderTree(GetFolders(), true);
    // An empty folder counts as "unsorted" too, and neither can have the storage's folders
    // recreated below it.
    const bool targetUnsorted = iSettings.Folder.isEmpty() || iSettings.Folder == QStringLiteral("unsorted");
    if (iSettings.PreserveFolderStructure && targetUnsorted)
        throw EMessage(Tr("Preserving the folder structure does not work with the \"Unsorted\" folder. Please "
                          "select a different one."));
    const TDBFolderTreeNode* target = nullptr;
    if (!tree->FindByID(iSettings.Folder, target) || !target)
        throw EMessage(Tr("Invalid folder ID: %1").arg(iSettings.Folder));

    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!factory)
        throw EMessage(QStringLiteral("No factory to create items with"));
    TFileImportTasks tasks = iSettings.ImportTasks;
    // Left out whatever the settings ask for; the change stays in this copy.
    tasks.Exclude(fitDatabaseLookup);

    // Relative folder (lower case) to the folder's ID.
    QHash<QString, QString> folderIDs;
    // Finds the library folder for a file and creates missing levels. For "Rock\80s\a.mp3" it goes
    // from the target folder to Rock and on to 80s, then stores the ID under "rock\80s".
    const auto folderOf = [&](const QString& iRelative) -> QString {
        if (!iSettings.PreserveFolderStructure)
            return iSettings.Folder;
        const qsizetype slash = iRelative.lastIndexOf(u'\\');
        // A file directly in the storage has no back slash, so the path is empty, the loop below
        // does not run and the target folder itself is used.
        const QString relativeFolder = slash < 0 ? QString() : iRelative.left(slash);
        const QString key = relativeFolder.toLower();
        if (folderIDs.contains(key))
            return folderIDs.value(key);
        // The search hands out a const pointer, but new folders must be added below it. The tree
        // was built for this call and is not const, so writing to it is allowed.
        auto* node = const_cast<TDBFolderTreeNode*>(target);
        for (const QString& part : relativeFolder.split(u'\\', Qt::SkipEmptyParts)) {
            TDBFolderTreeNode* next = nullptr;
            for (const auto& child : node->Subfolders)
                if (child->Name.compare(part, Qt::CaseInsensitive) == 0) {
                    next = child.get();
                    break;
                }
            if (!next) {
                auto created = std::make_unique<TDBFolderTreeNode>();
                // Throws if the folder cannot be created, before a node or a stored ID exists. The
                // error counts for the current file, and the next file from that folder tries
                // again.
                created->ID = CreateStorageSyncFolder(node->ID, part);
                created->Name = part;
                // The tree is kept in step with the database, so a later file finds the folder
                // instead of creating it twice.
                next = node->AddSubfolder(std::move(created));
            }
            node = next;
        }
        folderIDs.insert(key, node->ID);
        return node->ID;
    };

    const TRef<IProgressIndicatorAccess> access = progress->StartProgressWithCount(ioItems.size(), rmNumber);
    for (TDBSyncItem& syncItem : ioItems) {
        const TRef<IProgressIndicator> sub =
            access ? access->CreateProgressIndicator(syncItem.Filename, false, acAlways) : TRef<IProgressIndicator>();
        const TRef<IProgressIndicatorAccess> subAccess = sub ? sub->StartProgress() : TRef<IProgressIndicatorAccess>();
        try {
            const TRef<IPlaylistItem> item = factory->CreateFilePlaylistItem(LocalName(location, syncItem.Filename), tasks);
            if (!item)
                throw EMessage(Tr("Cannot create an item for %1").arg(syncItem.Filename));
            // Reading the file may have left a reference on the item; cleared, it goes to
            // AddPlaylistItem as a new one.
            item->SetDatabase(QString());
            item->SetDatabaseID(QString());
            if (iSettings.ItemType != pitUnknown)
                item->SetItemType(iSettings.ItemType);
            // The folder is looked up only after the item exists, so a file that cannot be read
            // creates no folders.
            syncItem.ID = AddPlaylistItem(item.Get(), folderOf(syncItem.Filename));
        } catch (const EAbort&) {
            // Must stand before the general handler, which would turn an abort into an error of
            // this one file. The callback is not run for the aborted item.
            throw;
        } catch (const std::exception& e) {
            syncItem.ErrorMessage = ErrorText(e);
            if (subAccess)
                subAccess->SetError(syncItem.ErrorMessage);
        }
        // Runs after success and failure alike, so the callback tells them apart by the error
        // text.
        if (iCallback) {
            try {
                iCallback(syncItem);
            } catch (...) {
                // A failing callback does not stop the run.
            }
        }
    }
}

// One scan feeds both steps, and if it throws, nothing is added or deleted. Either step can be
// switched off by its flag.
void TDBAccess::AutoSyncStorage(const QString& iStorageID, const TDBSyncSettings& iSettings, bool iAdd, bool iDelete)
{
    TDBSyncItemArray newFiles;
    TDBSyncItemArray missingFiles;
    ScanStorage(iStorageID, newFiles, missingFiles, nullptr);
    ISystemLog* log = Instance() ? Instance()->GetSystemLog() : nullptr;
    // Without a system log the run still does its work, only silently.
    const auto write = [&](const QString& iText) {
        if (log)
            log->Log(lcInfo, Tr("Synchronize") + QStringLiteral(": ") + iText);
    };
    if (iAdd)
        AddStorageItemsWithCallback(
            iStorageID, newFiles, nullptr,
            [&](TDBSyncItem& iItem) {
                // The scan delivers new files with an empty error text, so text in it comes from
                // the attempt just made.
                if (iItem.ErrorMessage.isEmpty())
                    write(Tr("Added new item: %1 (%2)").arg(iItem.Filename, iItem.ID));
                else
                    write(Tr("Error adding %1: %2").arg(iItem.Filename, iItem.ErrorMessage));
            },
            iSettings);
    if (iDelete) {
        for (const TDBSyncItem& missing : std::as_const(missingFiles)) {
            // One failed deletion is logged and the next item follows; an abort ends the loop.
            try {
                DeleteStorageSyncItem(missing.ID);
                write(Tr("Deleted item: %1 (%2)").arg(missing.Filename, missing.ID));
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception& e) {
                write(Tr("Error deleting %1 (%2): %3").arg(missing.Filename, missing.ID, ErrorText(e)));
            }
        }
    }
}

void TDBAccess::DeleteStorageSyncItem(const QString& iID)
{
    // The file is already gone: the returned name is not needed.
    DeletePlaylistItem(iID);
}

// Takes the parent first, while CreateFolder takes the name first.
QString TDBAccess::CreateStorageSyncFolder(const QString& iParentID, const QString& iName)
{
    const QString id = CreateFolder(iName, iParentID);
    // An empty ID must not get into the folder tree, where it would serve as the parent of further
    // folders and as the target of files.
    if (id.isEmpty())
        throw EMessage(Tr("Cannot create the folder %1").arg(iName));
    return id;
}
