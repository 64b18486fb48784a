/*
 * Hands out file data for local files and URLs and lets requests for the same name, size and date
 * share one underlying object. CreateFileDataForFile rewrites and classifies the name, forms the
 * share's ID and asks the process-wide table, which builds the data on the first request and
 * counts the later ones. Each caller gets a TFileManagerFileData of its own that forwards to the
 * shared data and gives its share back when destroyed. If monitoring is asked for, that object
 * also polls the local file and notifies its observers once a change has settled.
 */
#include "Classes/FileAccess/FileManager.h"

#include "Classes/FileAccess/CachedFileData.h"
#include "Classes/FileAccess/CachedHTTPFileData.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Classes/FileAccess/HTTPURLTools.h"
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/FileAccess/StreamFileData.h"
#include "Classes/FileAccess/TempFileStream.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PathTools.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

KV_DEFINE_CLASS(TFileManager, [](TClassInfoBuilder<TFileManager>& b) { b.Implements<IFileManager>(); })
KV_DEFINE_CLASS(TFileManagerFileData, [](TClassInfoBuilder<TFileManagerFileData>&) {})

namespace {

const QString cMainCategory = QStringLiteral("Kestrova");
const QString cSection = QStringLiteral("FileManagement");

QString Translate(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

struct TFileManagerCacheInfo
{
    // Null until Ready is set, and moved out again when the last share is released.
    TRef<IFileData> FileData;
    TDateTime Created;
    qint64 OrigSize = 0;
    TDateTime OrigDate;
    // The number of successful Acquire calls not yet matched by a Release.
    int RefCount = 0;
    // False while the first requester builds the data (the table's lock is
    // not held then); others for the same ID wait.
    bool Ready = false;
    // Set when the entry leaves the table. Waiting threads still hold the entry itself and read
    // the error from it.
    bool Failed = false;
    QString Error;
};

// The process-wide share table; created with the first request, lives
// until the program ends.
class TShareTable
{
public:
    template <class F>
    TRef<IFileData> Acquire(const QString& iCacheID, qint64 iSize, TDateTime iDate, F&& iBuild)
    {
        // Each successful call must be matched by one Release with the same ID. The lock is held
        // except while waiting and while iBuild runs.
        std::unique_lock lock(fLock);
        // Looks the ID up again after every wait, since the entry may have been released and
        // erased before this thread got the lock back. In that case the thread leaves the loop and
        // builds the data itself.
        for (;;) {
            const auto found = fEntries.find(iCacheID);
            if (found == fEntries.end())
                break;
            // A copy of the pointer, so the entry survives its removal from the map while this
            // thread waits on it.
            const std::shared_ptr<TFileManagerCacheInfo> entry = found->second;
            if (entry->Ready) {
                ++entry->RefCount;
                return entry->FileData;
            }
            fChanged.wait(lock, [&] { return entry->Ready || entry->Failed; });
            // Waiters get the builder's error text as an EMessage and do not retry. A later
            // request finds no entry and builds afresh.
            if (entry->Failed)
                throw EMessage(entry->Error);
        }
        const auto entry = std::make_shared<TFileManagerCacheInfo>();
        // The unfinished entry goes into the map before the lock is given up, so a second request
        // for the ID waits for it instead of building the data twice.
        fEntries.emplace(iCacheID, entry);
        lock.unlock();

        TRef<IFileData> data;
        try {
            // Runs without the lock: a slow file or download holds up only requests for the same
            // ID.
            data = iBuild();
        } catch (const Exception& e) {
            // The entry has to be marked as failed before the exception travels on, or the waiting
            // threads would not wake. The builder's own caller receives the original exception.
            Fail(iCacheID, entry, e.Message());
            throw;
        } catch (const std::exception& e) {
            Fail(iCacheID, entry, QString::fromUtf8(e.what()));
            throw;
        }
        // The fields are filled under the lock, so no other thread sees Ready together with
        // half-set values. The count starts at 1 for the builder itself.
        lock.lock();
        entry->FileData = data;
        entry->Created = TDateTime::Now();
        entry->OrigSize = iSize;
        entry->OrigDate = iDate;
        entry->RefCount = 1;
        entry->Ready = true;
        lock.unlock();
        // One condition variable serves all IDs, so all waiters are woken and each checks its own
        // entry.
        fChanged.notify_all();
        return data;
    }

    void Release(const QString& iCacheID)
    {
        // Declared outside the locked block so that it outlives the lock.
        TRef<IFileData> last;
        {
            std::lock_guard lock(fLock);
            const auto found = fEntries.find(iCacheID);
            // An entry still being built has no shares to give back, so it is treated like an
            // unknown one. The ID begins with the file name, which can be a URL with a user and
            // password, hence the redaction in the message.
            if (found == fEntries.end() || !found->second->Ready)
                throw EMessage(QStringLiteral("Attempt to free unknown FileManager stream: %1").arg(RedactURL(iCacheID)));
            TFileManagerCacheInfo& entry = *found->second;
            Q_ASSERT(entry.RefCount > 0);
            if (--entry.RefCount > 0)
                return;
            last = std::move(entry.FileData);
            fEntries.erase(found);
        }
        // Freed outside the lock: ending a download waits for its thread.
        last = nullptr;
    }

    QString Report()
    {
        QString text = QStringLiteral("File Manager Cache: \r\n\r\n");
        std::lock_guard lock(fLock);
        for (const auto& [id, entry] : fEntries) {
            // Entries still being built have no file data to ask for a summary.
            if (!entry->Ready)
                continue;
            text += QStringLiteral("Created %1 for %2, size %3, date %4\r\n")
                        .arg(DateTimeToISO(entry->Created, true), entry->FileData->GetSummary())
                        .arg(entry->OrigSize)
                        .arg(DateTimeToISO(entry->OrigDate, true));
        }
        return text;
    }

    int Count()
    {
        std::lock_guard lock(fLock);
        // Counts the entries still being built too, so the number can exceed the lines of the
        // report.
        return int(fEntries.size());
    }

private:
    void Fail(const QString& iCacheID, const std::shared_ptr<TFileManagerCacheInfo>& iEntry, const QString& iError)
    {
        {
            // Flag, text and removal happen under one lock: a new request either finds the entry
            // before the failure and waits, or does not find it at all.
            std::lock_guard lock(fLock);
            iEntry->Failed = true;
            iEntry->Error = iError;
            fEntries.erase(iCacheID);
        }
        fChanged.notify_all();
    }

    std::mutex fLock;
    std::condition_variable fChanged;
    // Sorted, so the report lists the entries in a stable order.
    std::map<QString, std::shared_ptr<TFileManagerCacheInfo>> fEntries;
};

TShareTable& ShareTable()
{
    // A local static is initialized once even if several threads arrive together.
    static TShareTable table;
    return table;
}

TDateTime FileDate(const QString& iFilename)
{
    const QFileInfo info(iFilename);
    // The value 0 stands for a missing file; CheckFile therefore sees a deletion as a change of
    // date.
    if (!info.exists())
        return TDateTime(0);
    return TDateTime::FromQDateTime(info.lastModified());
}

// Size and date of a local file; false when it cannot be opened.
bool MeasureFile(const QString& iFilename, qint64& oSize, TDateTime& oDate, QString* oError = nullptr)
{
    QFile file(iFilename);
    const bool opened = file.open(QIODevice::ReadOnly);
    // A file that exists but cannot be opened reports size 0 together with its real date, so
    // callers must look at the result before they use the size.
    oSize = opened ? file.size() : 0;
    if (!opened && oError)
        *oError = file.errorString();
    file.close();
    oDate = FileDate(iFilename);
    return opened;
}

// A name with a scheme of two or more letters before "://" (so no drive letter).
QString URLScheme(const QString& iName)
{
    static const QRegularExpression cScheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+)://"));
    const QRegularExpressionMatch match = cScheme.match(iName);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

// ---- TFileManager ----

TFileManager::TFileManager(IInstanceData* iInstance)
    : TUpdateObject(iInstance)
{
    // These values hold when there is no instance or no configuration; the options and the
    // download limit also serve as defaults for the reads below.
    fCacheDir = GetTempFolder();
    fOptions = TFileManagementOptions{fmoCacheNetworkFiles};
    fMaxDownloadSize = qint64(cDefaultMaxDownloadSize) * 1048576;
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    if (!config)
        return;
    fOptions = TEnumSetConfig<TFileManagementOptions>::FromConfig(config, cMainCategory, cSection, fOptions, QString(),
                                                                  QString());
    fEnabled = config->ReadOnOff(cMainCategory, cSection, QStringLiteral("Enabled"), true);
    fMemoryFileLimit = config->ReadInteger(cMainCategory, cSection, QStringLiteral("MemoryFileLimit"), 0);
    fCacheDir = IncludeTrailingPathDelimiterOrEmpty(
        config->ReadString(cMainCategory, cSection, QStringLiteral("CacheDirectory"), GetTempFolder()));
    const int maxDownload =
        config->ReadInteger(cMainCategory, cSection, QStringLiteral("MaxDownloadSize"), cDefaultMaxDownloadSize);
    // The setting counts in units of 1048576 bytes and is raised to at least 1, so 0 or a negative
    // number does not block every download. The product is formed in 64 bits, as 4096 units
    // already make 4294967296.
    fMaxDownloadSize = qint64(std::max(maxDownload, 1)) * 1048576;
    // The numbering must start at 0 and have no gaps: with entries 0 and 2 only entry 0 is read.
    for (int i = 0;; ++i) {
        const QString from = config->ReadString(cMainCategory, cSection, QStringLiteral("ReplacePathFrom%1").arg(i), QString());
        if (from.isEmpty())
            break;
        fPathReplacements.push_back(
            {from, config->ReadString(cMainCategory, cSection, QStringLiteral("ReplacePathTo%1").arg(i), QString())});
    }
}

bool TFileManager::GetEnabled() const
{
    return LockedRead(fEnabled);
}

void TFileManager::SetEnabled(bool iValue)
{
    LockedWrite(fEnabled, iValue);
}

TFileManagementOptions TFileManager::GetOptions() const
{
    return LockedRead(fOptions);
}

void TFileManager::SetOptions(TFileManagementOptions iValue)
{
    LockedWrite(fOptions, iValue);
}

int TFileManager::GetMemoryFileLimit() const
{
    return LockedRead(fMemoryFileLimit);
}

void TFileManager::SetMemoryFileLimit(int iValue)
{
    // Counted in units of 1024 bytes and used for data built afterwards; existing shares keep
    // their form. Values below 1 switch the limit off.
    LockedWrite(fMemoryFileLimit, iValue);
}

QString TFileManager::GetCacheDir() const
{
    return LockedRead(fCacheDir);
}

TPathReplacementArray TFileManager::GetPathReplacements() const
{
    return LockedRead(fPathReplacements);
}

qint64 TFileManager::GetMaxDownloadSize() const
{
    return LockedRead(fMaxDownloadSize);
}

qint32 TFileManager::GetMonitorInterval() const
{
    return LockedRead(fMonitorInterval);
}

void TFileManager::SetMonitorInterval(qint32 iValue)
{
    // Reaches only file data created from now on, because each object copies the interval when it
    // is constructed.
    LockedWrite(fMonitorInterval, iValue);
}

TFileManager::TSettings TFileManager::CopySettings() const
{
    // Copies the four values under one read lock, so a request works with a consistent set even if
    // a setter runs in the meantime.
    return RunInRead([&] { return TSettings{fOptions, fMemoryFileLimit, fPathReplacements, fMaxDownloadSize}; });
}

QString TFileManager::MakeCacheID(const QString& iFilename, qint64 iSize, TDateTime iDate)
{
    // A file that was changed gets another size or date and so another ID: new requests build new
    // data while earlier holders keep theirs. The purpose and the monitor flag are not part of the
    // ID, so the first request decides how the shared data is built.
    return QStringLiteral("%1_%2_%3").arg(iFilename).arg(iSize).arg(DateTimeToISO(iDate, true));
}

TRef<IFileData> TFileManager::CreateFileDataForFile(const QString& iFilename, TAudioPurpose iPurpose, bool iMonitor)
{
    const TSettings settings = CopySettings();
    QString name = iFilename;
    // The rules run in order, each on the result of the one before, and before the name is
    // classified, so the rewritten name decides the kind.
    for (const TPathReplacement& replacement : settings.PathReplacements)
        name = RebasePath(replacement.FromPath, replacement.ToPath, name);

    qint64 size = 0;
    TDateTime date(0);
    const TFileNameKind kind = ClassifyFileName(name);
    switch (kind) {
    case fnkEmpty:
        throw EMessage(Translate("No filename given"));
    case fnkRAM:
        throw EMessage(QStringLiteral("Cannot access RAM data from here."));
    case fnkDBServer: {
        QString resolved;
        if (!ResolveDBServerURL(Instance(), name, iPurpose, resolved))
            throw EMessage(Translate("Cannot resolve URL: %1").arg(RedactURL(name)));
        // The resolved name passes through the whole method again, including the path
        // replacements, and the share is stored under the resolved name.
        return CreateFileDataForFile(resolved, iPurpose, iMonitor);
    }
    case fnkRemoteURL: {
        const QString protocol = ParseURL(name).Protocol;
        if (protocol != QLatin1String("http") && protocol != QLatin1String("https") && protocol != QLatin1String("ftp"))
            throw EMessage(Translate("Invalid protocol: %1").arg(URLScheme(name)));
        break;
    }
    case fnkLocal: {
        // A URL of another protocol is not a local path.
        if (const QString scheme = URLScheme(name); !scheme.isEmpty())
            throw EMessage(Translate("Invalid protocol: %1").arg(scheme));
        QString error;
        // Opening the file here reports an unreadable one before the table is involved and
        // supplies the size and date for the ID.
        if (!MeasureFile(name, size, date, &error))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(name, error));
        break;
    }
    }

    // For URLs size and date are still 0, so requests for one URL share their data as long as
    // someone holds it.
    const QString cacheID = MakeCacheID(name, size, date);
    // The lambda may capture by reference because Acquire runs it, if at all, before returning.
    // When a share exists, nothing is built.
    const TRef<IFileData> shared = ShareTable().Acquire(cacheID, size, date, [&] {
        return kind == fnkLocal ? BuildLocal(name, settings, iMonitor, size) : BuildURL(name, settings);
    });
    // From here on the share belongs to the new object, which releases it when it goes.
    return MakeInstanceObject<TFileManagerFileData>(Instance(), TRef<TFileManager>(this), cacheID, name, iMonitor, size,
                                                    date, shared);
}

TRef<IFileData> TFileManager::BuildLocal(const QString& iFilename, const TSettings& iSettings, bool iMonitor,
                                         qint64 iSize)
{
    // The lock is passed on only for files that are not monitored, as monitoring expects others to
    // change the file.
    const bool lockFiles = iSettings.Options.Contains(fmoLockFiles);
    // The limit is inclusive: 64 admits files of up to 65536 bytes. This test comes first, so a
    // small file takes this branch even if it is monitored or lies on a network path.
    if (iSettings.MemoryFileLimit >= 1 && iSize <= qint64(iSettings.MemoryFileLimit) * 1024)
        return MakeInstanceObject<TCachedFileData>(Instance(), iFilename, true, true, lockFiles && !iMonitor);
    const bool copy = iMonitor || iSettings.Options.Contains(fmoCacheAllFiles)
        || (iSettings.Options.Contains(fmoCacheNetworkFiles) && IsUNCPath(iFilename));
    // A copy larger than the cap would fill the temporary folder: read it directly.
    if (copy && iSize <= iSettings.MaxDownloadSize)
        return MakeInstanceObject<TCachedFileData>(Instance(), iFilename, true, false, lockFiles && !iMonitor);
    // Reached when no copy is asked for or the file exceeds the cap, even if it is monitored.
    return MakeInstanceObject<TCachedFileData>(Instance(), iFilename, false, false, lockFiles && !iMonitor);
}

TRef<IFileData> TFileManager::BuildURL(const QString& iFilename, const TSettings& iSettings)
{
    const TURLParts url = ParseURL(iFilename);
    // The caller has already rejected other protocols, so whatever is not http or https below is
    // ftp.
    if (url.Protocol == QLatin1String("http") || url.Protocol == QLatin1String("https"))
        return MakeInstanceObject<TCachedHTTPFileData>(Instance(), iFilename, 0, iSettings.MaxDownloadSize);
    // Until release() the pointer owns the stream, so a failed download or seek destroys it.
    std::unique_ptr<TTempFileStream> file = TTempFileStream::Create(Instance()->GetTempFilename(QStringLiteral(".tmp")));
    DownloadFTPFile(Instance(), url.Host, url.Port.isEmpty() ? QStringLiteral("21") : url.Port, url.Path, file.get(),
                    url.User, url.Password, iSettings.MaxDownloadSize);
    // Writing leaves the position at the end of the data, and reading has to begin at the start.
    if (!file->seek(0))
        throw EInOutError(QStringLiteral("Seek error: %1").arg(file->errorString()));
    return MakeInstanceObject<TStreamFileData>(Instance(), file.release(), true);
}

void TFileManager::ReleaseFileData(const QString& iCacheID)
{
    ShareTable().Release(iCacheID);
}

QString TFileManager::GetCacheReport()
{
    // Covers the shares of all managers in the process, not just those of one instance.
    return ShareTable().Report();
}

int TFileManager::GetCacheEntryCount()
{
    return ShareTable().Count();
}

// ---- TFileManagerFileData ----

TFileManagerFileData::TFileManagerFileData(IInstanceData* iInstance, TRef<TFileManager> iFileManager,
                                           const QString& iCacheID, const QString& iFilename, bool iMonitor,
                                           qint64 iOriginalSize, TDateTime iOriginalDate,
                                           TRef<IFileData> iChildFileData)
    : TUpdateObject(iInstance)
    , fFileManager(std::move(iFileManager))
    , fCacheID(iCacheID)
    , fFilename(iFilename)
    , fMonitor(iMonitor && ClassifyFileName(iFilename) == fnkLocal)
    , fOriginalSize(iOriginalSize)
    , fOriginalDate(iOriginalDate)
    , fMonitorInterval(fFileManager->GetMonitorInterval())
    , fChildFileData(std::move(iChildFileData))
{
}

TFileManagerFileData::~TFileManagerFileData()
{
    try {
        // Gives back the one share that CreateFileDataForFile acquired for this object. The member
        // fChildFileData still holds its own reference during the call. An error is only logged,
        // because an exception must not leave a destructor.
        fFileManager->ReleaseFileData(fCacheID);
    } catch (const Exception& e) {
        qWarning("%s", e.what());
    }
}

TMessageQueueType TFileManagerFileData::GetMessageQueueType() const
{
    return fMonitor ? mqtThread : TUpdateObject::GetMessageQueueType();
}

void TFileManagerFileData::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    // Posts the first check. Each check posts the next one itself, so no more than one is pending
    // per object.
    if (fMonitor)
        PostMessageDelayedEx(GetMessageHandle(), fMonitorInterval, MSG_FILEMANAGER_MONITOR, {}, {});
}

void TFileManagerFileData::DoProcessMessage(const TMessageRec& iMessage)
{
    TUpdateObject::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_FILEMANAGER_MONITOR)
        CheckFile();
}

void TFileManagerFileData::CheckFile()
{
    qint64 size = 0;
    TDateTime date(0);
    const bool opened = MeasureFile(fFilename, size, date);
    // The size counts only if the file could be opened, since a file locked by its writer reports
    // 0. The date is compared in either case.
    const bool changed = (opened && size != fOriginalSize) || date.Value() != fOriginalDate.Value();
    if (!changed) {
        PostMessageDelayedEx(GetMessageHandle(), fMonitorInterval, MSG_FILEMANAGER_MONITOR, {}, {});
        return;
    }
    // Reports a change only when two checks in a row see the same size and date. If a file of 1000
    // bytes shows 1500, that is remembered; 1700 at the next check is remembered in turn, and a
    // second 1700 with an unchanged date notifies. No further check is posted then, so the polling
    // ends with the notification.
    if (size == fLastSize && date.Value() == fLastDate.Value()) {
        // The date travels as its day value.
        NotifyObservers(MSG_FILEDATA_FILECHANGE, TVariantArray{fFilename, size, date.Value()}, {});
        return;
    }
    // The file may still be being written, so this state is kept for comparison with the next
    // check.
    fLastSize = size;
    fLastDate = date;
    PostMessageDelayedEx(GetMessageHandle(), fMonitorInterval, MSG_FILEMANAGER_MONITOR, {}, {});
}

qint64 TFileManagerFileData::GetSize() const
{
    return fChildFileData->GetSize();
}

qint64 TFileManagerFileData::GetDownloadPosition() const
{
    return fChildFileData->GetDownloadPosition();
}

void TFileManagerFileData::WaitForPosition(qint64 iPosition)
{
    fChildFileData->WaitForPosition(iPosition);
}

qint32 TFileManagerFileData::Read(qint64 iOffset, void* iBuffer, qint32 iCount)
{
    // The offset comes with each call, so objects sharing the same data do not disturb each other
    // through a common read position.
    return fChildFileData->Read(iOffset, iBuffer, iCount);
}

bool TFileManagerFileData::IsIncomplete() const
{
    return fChildFileData->IsIncomplete();
}

QString TFileManagerFileData::GetSummary() const
{
    // The suffix marks the wrapper. The cache report asks the shared data directly and shows the
    // summary without it.
    return fChildFileData->GetSummary() + QStringLiteral(" (cached)");
}
