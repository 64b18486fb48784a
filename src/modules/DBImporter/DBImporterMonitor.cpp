/*
 * Watches folders on its own thread and imports the files that appear there into the database,
 * deleting each source after its import. RunCycle copies the folder list, has ScanFolder match the
 * files on disk with the rows of the shared TDBImporterStatus, drops rows whose file is gone and
 * lets ImportReadyFiles work through the rest. A row waits until its size holds still, becomes
 * ready, is uploaded or converted, and ends as done, error or skipped. Rows are read and changed
 * under fStatus.Mutex, which is released before a hook is called.
 */
#include "modules/DBImporter/DBImporterMonitor.h"

#include "Classes/Instance/BugReport.h"
#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBAccess.h"
#include "DB/DBExceptions.h"
#include "DB/DBImportSettings.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/SimpleThread.h"
#include "Foundation/TextTools.h"
#include "Foundation/TickCount.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString cThreadName = QStringLiteral("DBImporter MonitorThread");

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The source's name with its extension replaced by iExtension ("a.mp3" ->
// "a.dbe"); a name without extension gets iExtension appended.
QString WithExtension(const QString& iFilename, const QString& iExtension)
{
    const QFileInfo info(iFilename);
    // Only the last extension counts: for "a.b.mp3", 7 - 3 - 1 leaves the 3 characters "a.b", so
    // ".dbe" gives "a.b.dbe".
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? iFilename : iFilename.left(iFilename.size() - suffix.size() - 1);
    return stem + iExtension;
}

// One file as the folder scan saw it. Name has no path, and TimeStamp is the modification time in
// nanoseconds, so two writes within the same second can still be told apart.
struct TScannedFile
{
    QString Name;
    qint64 Size = 0;
    qint64 TimeStamp = 0;
};

// The entries of a folder that are no directories (links followed) and
// whose names iTake accepts, in the folder's order. One read of the folder
// and one stat per entry; the answer per extension is asked once.
template <class F>
std::vector<TScannedFile> ListFiles(const QString& iPath, F iTake)
{
    std::vector<TScannedFile> files;
    DIR* dir = ::opendir(QFile::encodeName(iPath).constData());
    // A folder that cannot be opened gives an empty list, the same as an empty folder.
    if (!dir)
        return files;
    // Belongs to dir and is closed by closedir; it must not be closed on its own.
    const int dirFD = ::dirfd(dir);
    QHash<QString, bool> takeByExtension;
    while (const dirent* entry = ::readdir(dir)) {
        // Saves a stat for plain subfolders. A link, or an entry of a file system that reports no
        // type, passes here and is sorted out by the stat below.
        if (entry->d_type == DT_DIR)
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString extension = dot > 0 ? name.mid(dot) : QString();
        auto known = takeByExtension.find(extension);
        if (known == takeByExtension.end())
            known = takeByExtension.insert(extension, iTake(name));
        // A name that starts with a dot gives no extension above: ask for it.
        if (!(dot > 0 ? known.value() : iTake(name)))
            continue;
        struct stat info;
        // Uses the raw name relative to the open folder, so a name that does not survive decoding
        // is still found. A dangling link or a file deleted since the read fails here and is left
        // out.
        if (::fstatat(dirFD, entry->d_name, &info, 0) != 0 || S_ISDIR(info.st_mode))
            continue;
        files.push_back({name, qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec});
    }
    ::closedir(dir);
    return files;
}

} // namespace

// TDBImporterStatus

TImportInfo& TDBImporterStatus::Append(std::unique_ptr<TImportInfo> iRow)
{
    // Each row lives in its own allocation, so this reference stays valid when fRows grows or
    // closes gaps. The caller must hold Mutex, as for the other methods that touch the rows. If
    // the name is already indexed, Find gives the newer row from now on.
    TImportInfo& row = *iRow;
    row.Sequence = fNextSequence++;
    fIndex.insert(row.Filename, &row);
    fRows.push_back(std::move(iRow));
    return row;
}

void TDBImporterStatus::Remove(TImportInfo* iRow)
{
    RemoveIf([iRow](const TImportInfo& iCandidate) { return &iCandidate == iRow; });
}

// Removes the matching rows in one pass and keeps the order of the others. iRemove is called
// exactly once per row, from the oldest to the newest, and Prune counts on that. Pointers to
// removed rows are dangling afterwards.
void TDBImporterStatus::RemoveIf(const std::function<bool(const TImportInfo&)>& iRemove)
{
    auto keep = fRows.begin();
    for (auto it = fRows.begin(); it != fRows.end(); ++it) {
        if (iRemove(**it)) {
            const auto found = fIndex.constFind((*it)->Filename);
            // The index entry goes only if it points to this very row; a later row of the same
            // name may have taken it over.
            if (found != fIndex.cend() && found.value() == it->get())
                fIndex.erase(found);
            continue;
        }
        if (keep != it)
            *keep = std::move(*it);
        ++keep;
    }
    fRows.erase(keep, fRows.end());
}

// Drops the oldest finished rows until iMaxRows remain: with 105 rows and a limit of 100, the
// first 5 that are done, error or skipped go. Rows in any other state stay, even if the list then
// remains too long, because the monitor may be holding a reference to one during its import.
void TDBImporterStatus::Prune(int iMaxRows)
{
    int excess = Count() - iMaxRows;
    if (excess <= 0)
        return;
    RemoveIf([&excess](const TImportInfo& iRow) {
        if (excess <= 0)
            return false;
        const bool finished = iRow.State == isDone || iRow.State == isError || iRow.State == isSkipped;
        if (finished)
            --excess;
        return finished;
    });
}

QString TDBImporterStatus::StatusText(const TImportInfo& iRow)
{
    QString text = TEnum<TImportState>::ToCaption(iRow.State);
    if (iRow.State == isDone)
        text += QStringLiteral(", ID: ") + iRow.ID;
    else if (iRow.State == isError || iRow.State == isSkipped)
        text += QStringLiteral(": ") + iRow.ErrorMessage;
    return text;
}

// TDBImporterMonitor

TDBImporterMonitor::TDBImporterMonitor(IInstanceData* iInstance, IDBAccess* iAccess, TDBImporterStatus& iStatus,
                                       TDBImporterMonitorHooks iHooks)
    : fInstance(iInstance)
    , fAccess(iAccess)
    , fStatus(iStatus)
    , fHooks(std::move(iHooks))
{
}

TDBImporterMonitor::~TDBImporterMonitor()
{
    Stop();
}

void TDBImporterMonitor::SetTimings(qint64 iSettleMs, qint64 iRetryMs, quint32 iCycleMs)
{
    fSettleMs = iSettleMs;
    fRetryMs = iRetryMs;
    fCycleMs = iCycleMs;
}

const QStringList& TDBImporterMonitor::DerivedSidecarExtensions()
{
    static const QStringList extensions{QStringLiteral(".dbe"), QStringLiteral(".dbx"), QStringLiteral(".xml"),
                                        QStringLiteral(".txt")};
    return extensions;
}

void TDBImporterMonitor::Start()
{
    if (fThread)
        return;
    // Set before the thread exists, so that a Stop right after Start waits for the body and does
    // not take it for finished. Likewise fThread is assigned before its Start is called, because
    // the body reads it.
    fRunning = true;
    fThread = std::make_unique<TSimpleThread>(
        true,
        [this] {
            while (!fThread->IsTerminated()) {
                // A failed cycle is logged and the next one runs as usual; an exception that left
                // the body would end the monitoring and leave fRunning set, and Stop would wait
                // forever.
                try {
                    RunCycle();
                } catch (const Exception& e) {
                    Log(e.Message());
                } catch (const std::exception& e) {
                    Log(QString::fromUtf8(e.what()));
                }
                fThread->WaitForEvent(fCycleMs);
            }
            fRunning = false;
        },
        cThreadName);
    fThread->Start();
}

void TDBImporterMonitor::Stop(const std::function<void()>& iServe)
{
    if (!fThread)
        return;
    fThread->Terminate();
    // The thread may be in a synchronous call onto the waiting thread:
    // keep serving until it has left its body.
    while (fRunning.load()) {
        // iServe is called again and again without a pause, so any waiting between calls is up to
        // it. Without it this thread sleeps a millisecond at a time, which suits only hooks that
        // do not need the waiting thread.
        if (iServe)
            iServe();
        else
            QThread::msleep(1);
    }
    fThread.reset();
}

bool TDBImporterMonitor::IsRunning() const
{
    return fRunning.load();
}

qint64 TDBImporterMonitor::Tick() const
{
    return qint64(TickCount64());
}

void TDBImporterMonitor::Log(const QString& iLine) const
{
    if (fHooks.Log)
        fHooks.Log(iLine);
}

void TDBImporterMonitor::Refresh() const
{
    if (fHooks.Refresh)
        fHooks.Refresh();
}

// Logs a skipped folder once, not in every cycle. ScanFolder takes the path out of the set when
// the folder is there, so a folder that vanishes again is reported again.
void TDBImporterMonitor::SkipFolder(const QString& iKey, const QString& iLine)
{
    if (fSkippedFolders.contains(iKey))
        return;
    fSkippedFolders.insert(iKey);
    Log(iLine);
}

void TDBImporterMonitor::RunCycle()
{
    TRef<IDBImporterFolderList> snapshot;
    // The cycle works on a copy of the list, so folders edited or removed meanwhile do not disturb
    // the scan. Without a list nothing is marked, and the rows that are not done are dropped
    // below.
    if (fHooks.Folders)
        if (const TRef<IDBImporterFolderList> folders = fHooks.Folders())
            snapshot = Query<IDBImporterFolderList>(folders->CloneList().Get());

    {
        // First half of a mark and sweep: all marks are cleared, ScanFolder marks the rows whose
        // file it sees, and the sweep below removes the rest.
        const std::lock_guard lock(fStatus.Mutex);
        for (int index = 0; index < fStatus.Count(); ++index)
            fStatus.Row(index).Marked = false;
    }
    if (snapshot)
        for (int index = 0; index < snapshot->GetCount(); ++index) {
            const TRef<IDBImporterFolder> folder = snapshot->GetItem(index);
            if (folder && folder->GetEnabled())
                ScanFolder(*folder);
        }
    {
        const std::lock_guard lock(fStatus.Mutex);
        // Done rows stay although their source is deleted, so that the list still shows them. No
        // row is being imported at this point, because imports run later in this same thread.
        fStatus.RemoveIf([](const TImportInfo& iRow) { return !iRow.Marked && iRow.State != isDone; });
    }
    Refresh();
    ImportReadyFiles();
}

void TDBImporterMonitor::ScanFolder(IDBImporterFolder& iFolder)
{
    const QString path = iFolder.GetFolder();
    // An empty path would become "/" once the delimiter is added: never
    // scan (and delete in) a folder the user did not name.
    if (path.trimmed().isEmpty()) {
        SkipFolder(QString(), Tr("A monitored folder has no path; it is skipped"));
        return;
    }
    const QFileInfo folderInfo(path);
    if (!folderInfo.isDir()) {
        SkipFolder(path, Tr("Monitored folder %1 does not exist; it is skipped").arg(path));
        return;
    }
    fSkippedFolders.remove(path);
    fSkippedFolders.remove(QString());

    IFactory* factory = fInstance ? fInstance->GetFactory() : nullptr;
    const bool withPlaylists = iFolder.GetOptions().Contains(ifoEmbeddedPlaylists);
    // Without a factory no file is accepted. Playlist files are taken only if the folder's options
    // ask for them.
    const std::vector<TScannedFile> files = ListFiles(path, [&](const QString& iName) {
        return factory && (factory->IsAudioFile(iName) || (withPlaylists && factory->IsPlaylistFile(iName)));
    });

    QString prefix = path;
    if (!prefix.endsWith(u'/'))
        prefix += u'/';
    // Files go in the status list's order, new ones after them in natural
    // order of their names, so that rows are discovered (and imported) in
    // natural order; known files need no comparison of names.
    std::vector<std::pair<qint64, const TScannedFile*>> known;
    // Both lists point into files, which must not change until the loop below has ended.
    std::vector<const TScannedFile*> fresh;
    {
        const std::lock_guard lock(fStatus.Mutex);
        for (const TScannedFile& file : files)
            if (const TImportInfo* row = fStatus.Find(prefix + file.Name))
                known.emplace_back(row->Sequence, &file);
            else
                fresh.push_back(&file);
    }
    std::sort(known.begin(), known.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::sort(fresh.begin(), fresh.end(), [](const TScannedFile* a, const TScannedFile* b) {
        // Natural order puts "Track 2" before "Track 10".
        return CompareTextNatural(a->Name, b->Name) < 0;
    });
    std::vector<const TScannedFile*> ordered;
    ordered.reserve(files.size());
    for (const auto& entry : known)
        ordered.push_back(entry.second);
    ordered.insert(ordered.end(), fresh.begin(), fresh.end());

    QStringList lines;
    for (const TScannedFile* scanned : ordered) {
        const TScannedFile& file = *scanned;
        const QString filename = prefix + file.Name;
        const qint64 size = file.Size;
        const qint64 timeStamp = file.TimeStamp;
        lines.clear();
        {
            const std::lock_guard lock(fStatus.Mutex);
            const qint64 now = Tick();
            // Looked up again because the mutex was free since the sorting, and the row seen then
            // may have been removed.
            TImportInfo* row = fStatus.Find(filename);
            bool isNew = row == nullptr;
            if (row) {
                // Compares with the previous scan, as TimeStamp is updated at the end of every
                // pass.
                const bool unchanged = size == row->FileSize && timeStamp == row->TimeStamp;
                bool renew = false;
                switch (row->State) {
                case isDone:
                    // The source of a done row was deleted, so a file of that name is a new one
                    // and gets a new row.
                    renew = true;
                    break;
                case isError:
                    // A failed file gets another try after fRetryMs, or at once when its size or
                    // time has changed. A skipped file waits for such a change, because time alone
                    // would not remove the conflict.
                    renew = !unchanged || now - row->ErrorTickCount >= fRetryMs;
                    break;
                case isSkipped:
                    renew = !unchanged;
                    break;
                default:
                    break;
                }
                if (renew) {
                    fStatus.Remove(row);
                    row = nullptr;
                    isNew = true;
                }
            }
            // A new or renewed file starts as waiting at the end of the list, whatever its earlier
            // row had reached, and must settle again before it is imported.
            if (isNew) {
                lines << QStringLiteral("%1: discovered, %2 bytes").arg(filename).arg(size);
                auto added = std::make_unique<TImportInfo>();
                added->TimeFound = TDateTime::Now();
                added->Filename = filename;
                added->FileSize = size;
                added->FileSizeAt = now;
                added->State = isWaiting;
                row = &fStatus.Append(std::move(added));
            } else if (row->State == isWaiting) {
                // Guards against importing a file that is still being copied. With fSettleMs at
                // 5000, a size first seen at tick 1000 makes the file ready in the first scan at
                // tick 6000 or later; a different size at tick 4000 moves that to 9000. Only the
                // size counts here, not the time stamp.
                if (size == row->FileSize && now - row->FileSizeAt >= fSettleMs) {
                    lines << QStringLiteral("%1: ready, %2 bytes").arg(filename).arg(size);
                    row->State = isReady;
                    // The row keeps its own copy of the folder settings, so the import does not
                    // depend on the cycle's list.
                    row->Folder = QueryForced<IDBImporterFolder>(iFolder.Clone().Get());
                } else if (size != row->FileSize) {
                    lines << QStringLiteral("%1: changed, %2 bytes").arg(filename).arg(size);
                    row->FileSize = size;
                    row->FileSizeAt = now;
                }
            }
            row->Marked = true;
            row->TimeStamp = timeStamp;
        }
        // Logged only now, with the mutex released, so the hook is free to take it.
        for (const QString& line : lines)
            Log(line);
    }
}

// Imports ready rows one after the other in list order. Each round searches from the start, since
// the list may have been pruned during the last import. The row is set to uploading under the same
// lock that found it, which keeps Prune from removing it and the next round from taking it again.
void TDBImporterMonitor::ImportReadyFiles()
{
    for (;;) {
        TImportInfo* next = nullptr;
        {
            const std::lock_guard lock(fStatus.Mutex);
            for (int index = 0; index < fStatus.Count() && !next; ++index)
                if (fStatus.Row(index).State == isReady)
                    next = &fStatus.Row(index);
            if (next)
                next->State = isUploading;
        }
        if (!next)
            return;
        Refresh();
        ImportFile(*next);
        Refresh();
        // A stop request is noticed between files: the current import is finished, and the
        // remaining rows stay ready.
        if (fThread && fThread->IsTerminated())
            return;
    }
}

void TDBImporterMonitor::SetState(TImportInfo& iRow, TImportState iState)
{
    const std::lock_guard lock(fStatus.Mutex);
    iRow.State = iState;
}

// Runs one import and turns its outcome into the row's final state; exceptions derived from
// std::exception or Exception do not reach the caller. The name and folder are copied under the
// lock, so the long work can run without it.
void TDBImporterMonitor::ImportFile(TImportInfo& iRow)
{
    QString filename;
    TRef<IDBImporterFolder> folder;
    {
        const std::lock_guard lock(fStatus.Mutex);
        filename = iRow.Filename;
        folder = iRow.Folder;
    }
    try {
        if (!folder)
            throw EMessage(Tr("No folder settings"));
        const QString id = ImportFileData(iRow, filename, *folder);
        // Comes only after ImportFileData has returned, so a failed import leaves the source and
        // its sidecar files in place. If the deletion itself fails, the row ends as an error.
        DeleteSource(filename);
        // These two sidecars append to the full name ("a.mp3.kmd"), while the ones in the loop
        // replace the extension ("a.dbe"). The results of the removals are ignored: a missing or
        // stubborn sidecar does not undo the import.
        QFile::remove(filename + QStringLiteral(".kmd"));
        QFile::remove(filename + QStringLiteral(".pfmd"));
        for (const QString& extension : DerivedSidecarExtensions()) {
            const QString sidecar = WithExtension(filename, extension);
            // Happens when the source itself has one of these extensions, such as a playlist
            // "a.xml".
            if (sidecar == filename)
                continue;
            bool tracked;
            {
                // A file the monitor imports on its own (a playlist "a.xml"
                // beside "a.mp3") is no sidecar.
                const std::lock_guard lock(fStatus.Mutex);
                tracked = fStatus.Find(sidecar) != nullptr;
            }
            if (!tracked)
                QFile::remove(sidecar);
        }
        Log(QStringLiteral("%1: done, ID: %2").arg(filename, id));
        const std::lock_guard lock(fStatus.Mutex);
        iRow.ID = id;
        iRow.State = isDone;
        iRow.Folder = {};
        // Caught ahead of the general handler, so that a file the target already has ends as
        // skipped and not as an error that is retried by time.
        return;
    } catch (const EFileExists& e) {
        Log(QStringLiteral("%1: error: %2").arg(filename, e.Message()));
        const std::lock_guard lock(fStatus.Mutex);
        iRow.State = isSkipped;
        iRow.ErrorMessage = e.Message();
    } catch (const Exception& e) {
        Log(QStringLiteral("%1: error: %2").arg(filename, e.Message()));
        {
            const std::lock_guard lock(fStatus.Mutex);
            iRow.State = isError;
            iRow.ErrorMessage = e.Message();
            iRow.ErrorTickCount = Tick();
        }
        // Called after the inner block has released the mutex, so the status list is not blocked
        // while the report is written.
        SaveBugReport(fInstance, false);
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        Log(QStringLiteral("%1: error: %2").arg(filename, message));
        const std::lock_guard lock(fStatus.Mutex);
        iRow.State = isError;
        iRow.ErrorMessage = message;
        iRow.ErrorTickCount = Tick();
    }
    const std::lock_guard lock(fStatus.Mutex);
    iRow.Folder = {};
}

QString TDBImporterMonitor::ImportFileData(TImportInfo& iRow, const QString& iFilename, IDBImporterFolder& iFolder)
{
    IFactory* factory = fInstance ? fInstance->GetFactory() : nullptr;
    if (!factory || !fAccess)
        throw EMessage(Tr("No database to import into"));
    const TRef<IPlaylistItem> item = factory->CreatePlaylistItemFromFile(iFilename, iFolder.GetImportTasks(), nullptr);
    if (!item)
        throw EMessage(Tr("%1 gives no item").arg(iFilename));
    // Both fields are emptied so that no database link from the item's creation is carried into
    // the library.
    item->SetDatabase(QString());
    item->SetDatabaseID(QString());

    // A fresh object per file: either a copy of the folder's own settings or what the database
    // defines for the library folder at the default station. Nothing done to it here reaches the
    // folder's settings.
    const TRef<IDBImportSettings> settings = MakeInstanceObject<TDBImportSettings>(fInstance);
    if (iFolder.GetImportSettingsOverride())
        settings->Assign(iFolder.GetImportSettings().Get());
    else
        settings->LoadForFolder(fAccess.Get(), fAccess->GetDefaultStation(), iFolder.GetDBFolder());
    // pitUnknown means that the settings do not impose a type, and the item keeps the one it was
    // created with.
    if (settings->GetItemType() != pitUnknown)
        item->SetItemType(settings->GetItemType());

    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(item.Get());
    // An item that is no single file, such as one made from a playlist, goes straight into the
    // library. The error check, conversion and upload below do not apply to it.
    if (!file)
        return fAccess->AddPlaylistItem(item.Get(), iFolder.GetDBFolder());

    const QString problem = item->ErrorCheck();
    if (!problem.isEmpty())
        throw EMessage(problem);

    TImportTranscoder transcoder(factory);
    // The callback logs the conversion and shows it in the row; it returns a null progress
    // indicator.
    transcoder.Convert(*settings, *file,
                       [&] {
                           Log(QStringLiteral("%1: converting").arg(iFilename));
                           SetState(iRow, isConverting);
                           Refresh();
                           return TRef<IProgressIndicator>();
                       });

    // The subfolder may hold variables, filled in from the item. "Music" and "/in/a.mp3" give
    // "Music/a.mp3", an empty subfolder just "a.mp3". The name is read from the item after
    // Convert, not from iFilename, so that a file name set by the conversion counts.
    QString target = ExpandItemVariables(fInstance, item.Get(), settings->GetStorageSubfolder());
    if (!target.isEmpty() && !target.endsWith(u'/') && !target.endsWith(u'\\'))
        target += u'/';
    target += QFileInfo(file->GetFilename()).fileName();
    Log(QStringLiteral("%1: uploading: storage %2, filename %3, folder %4, policy %5")
            .arg(iFilename, settings->GetStorage(), target, iFolder.GetDBFolder(),
                 TEnum<TDBOverwritePolicy>::ToKey(settings->GetOverwritePolicy())));
    // Uploading needs the concrete class TDBAccess; a database access of another kind ends here
    // with a message.
    const TRef<TDBAccess> uploader = Query<TDBAccess>(fAccess.Get());
    if (!uploader)
        throw EMessage(Tr("This database takes no uploads"));
    const TRef<IFilePlaylistItem> uploaded =
        uploader->UploadFile(file->GetFilename(), item.Get(), settings->GetStorage(), target, iFolder.GetDBFolder(),
                             QString(), settings->GetOverwritePolicy(), nullptr);
    return uploaded ? uploaded->GetDatabaseID() : QString();
}

void TDBImporterMonitor::DeleteSource(const QString& iFilename)
{
    // A file that is already gone counts as deleted. For a symbolic link only the link is removed,
    // not the file it points to.
    if (::unlink(QFile::encodeName(iFilename).constData()) != 0 && errno != ENOENT)
        throw EMessage(Tr("Unable to delete file, error %1").arg(errno));
}
