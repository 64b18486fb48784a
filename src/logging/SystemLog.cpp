/*
 * Numbers, stores and distributes the entries of the system log. The four logging methods end in
 * Log, which adds the entry to fEntries under fEntriesLock, then notifies the observers and fills
 * the persistent queue with that lock released. The queue's worker runs HandleProcessItem, which
 * writes the daily file first and then serves the outputs. Settings exist twice: fSettings for the
 * getters, and fEffectiveSettings, behind a mutex of its own, for the logging paths. SetSettings
 * has to update both.
 */
#include "logging/SystemLog.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/PathTools.h"
#include "logging/SystemLogInterfaces.h"

#include <QDebug>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

const QString cConfigCategory = QStringLiteral("systemlog");
const QString cConfigSection = QStringLiteral("SystemLog");
constexpr qint32 cDefaultEntryLimit = 10000;
constexpr quint32 cWorkerPollMs = 10;
constexpr std::size_t cWakeThreshold = 256;
constexpr quint32 cDrainTimeoutMs = 2000;

// One pass, so an argument that itself holds "%2" is never filled in again.
QString FormatLogMessage(const QString& iFormat, const QVariantList& iArgs)
{
    // A placeholder is replaced only if its number names an argument. With two arguments "%2" is
    // filled in, while "%0", "%3" and a lone "%" stay in the text. "%12" is read as twelve, not as
    // "%1" followed by "2", so with two arguments it stays as well.
    QString result;
    result.reserve(iFormat.size());
    for (qsizetype i = 0; i < iFormat.size(); ++i) {
        const QChar c = iFormat[i];
        qsizetype end = i + 1;
        int number = 0;
        // At most two digits, as QString::arg reads them.
        while (c == u'%' && end < iFormat.size() && end - i <= 2 && iFormat[end].isDigit())
            number = number * 10 + iFormat[end++].digitValue();
        if (number >= 1 && number <= iArgs.size()) {
            result += iArgs[number - 1].toString();
            // The loop's own increment then moves on to the character after the last digit.
            i = end - 1;
        } else {
            result += c;
        }
    }
    return result;
}

QString DefaultLogFolder(IInstanceData* iInstance)
{
    return IncludeTrailingPathDelimiterOrEmpty(iInstance->GetRootFolder()) + QStringLiteral("Log");
}

// The separator belongs to the prefix: "web" becomes "web-", and an empty prefix adds nothing.
QString EffectivePrefix(const TSystemLogConfig& iConfig)
{
    return iConfig.PersistencyPrefix.isEmpty() ? QString() : iConfig.PersistencyPrefix + u'-';
}

} // namespace

TSystemLogSettings ReadSystemLogSettings(IConfiguration* iConfig)
{
    TSystemLogSettings settings;
    if (!iConfig)
        return settings;
    settings.EntryLimit = iConfig->ReadInteger(cConfigCategory, cConfigSection, QStringLiteral("Limit"),
                                               cDefaultEntryLimit);
    settings.FileLogEnabled = iConfig->ReadOnOff(cConfigCategory, cConfigSection, QStringLiteral("FileLogEnabled"),
                                                 true);
    settings.FileLogFolder = iConfig->ReadString(cConfigCategory, cConfigSection, QStringLiteral("FileLogFolder"),
                                                 QString());
    // The last argument is the fallback set handed to the parser, here and for the debug
    // categories below.
    settings.FileLogCategories = TEnumSet<TLogCategories>::FromString(
        iConfig->ReadString(cConfigCategory, cConfigSection, QStringLiteral("FileLogCategories"), QString()),
        cDefaultFileLogCategories);
    settings.DebugLogCategories = TEnumSet<TDebugLogCategories>::FromString(
        iConfig->ReadString(cConfigCategory, cConfigSection, QStringLiteral("DebugLogCategories"), QString()),
        cDefaultDebugLogCategories);
    return settings;
}

KV_DEFINE_CLASS(TSystemLog, [](TClassInfoBuilder<TSystemLog>&) {})

TSystemLog::TSystemLog(IInstanceData* iInstance, const TSystemLogConfig& iConfig)
    : TUpdateObject(iInstance)
    , fConfig(iConfig)
    , fSettings(ReadSystemLogSettings(iInstance->GetConfig()))
    , fEffectiveSettings(fSettings)
    , fDefaultLogFolder(DefaultLogFolder(iInstance))
    , fDailyFile(EffectivePrefix(iConfig))
    , fLogInterfaces(MakeInstanceObject<TSystemLogInterfaceList>(iInstance, true))
{
    // Without persistency fPersistentQueue stays null, which is what Log and the destructor test
    // for. The output list still exists, so GetLogInterfaces works, but it is not activated.
    if (!fConfig.PersistencyEnabled)
        return;
    // Outputs added later turn on as they join.
    fLogInterfaces->SetActive(true);
    fPersistentQueue = std::make_unique<TAsyncQueue<TSystemLogEntry>>(true, QStringLiteral("SystemLog PersistentQueue"),
                                                                      cWorkerPollMs);
    // The caller of Log never wakes the worker (and so is never preempted by
    // it) unless a burst waits; the worker looks every cWorkerPollMs.
    fPersistentQueue->SetWakeThreshold(cWakeThreshold);
    fPersistentQueue->SetOnProcessItem(
        [this](TAsyncQueue<TSystemLogEntry>&, const TSystemLogEntry& iEntry, bool&) { HandleProcessItem(iEntry); });
    // Started last: the handler is in place by now, and the members it uses are constructed.
    fPersistentQueue->Start();
}

TSystemLog::~TSystemLog()
{
    // The worker looks only now and then: what the last moments logged is
    // written before it stops, within a bound.
    if (fPersistentQueue)
        fPersistentQueue->Drain(cDrainTimeoutMs);
    // Freed in the destructor body, while the daily file and the outputs that the handler uses
    // still exist.
    fPersistentQueue.reset();
}

void TSystemLog::Log(TLogCategory iCategory, const QString& iMessage, IPersistentObject* iData, bool iLocalOnly)
{
    // Whoever logs is reporting something already: a failure here must not
    // become the caller's.
    try {
        // Below 0 counts as 0.
        const auto limit = static_cast<std::size_t>(std::max(0, EffectiveSettings().EntryLimit));
        TSystemLogEntry entry;
        {
            // Number, time and insertion share one lock, which keeps the numbers in fEntries
            // consecutive. GetEntries relies on that to turn a number into an index.
            std::lock_guard lock(fEntriesLock);
            entry.SeqNo = ++fLastSeqNo;
            entry.Timestamp = TDateTime::Now();
            entry.LogLevel = iCategory;
            entry.LogMessage = iMessage;
            entry.Data = TRef<IPersistentObject>(iData);
            // An empty deque occurs before the first entry and whenever the limit is 0. With limit
            // 0, entry 5 sets fFirstSeqNo to 5, is removed again below and leaves fFirstSeqNo at 6
            // with fLastSeqNo at 5, so a first number above the last one means that nothing is
            // stored.
            if (fEntries.empty())
                fFirstSeqNo = fLastSeqNo;
            fEntries.push_back(entry);
            // A loop rather than a single removal, because SetSettings may have lowered the limit:
            // going from 100 to 10 drops the surplus at the next Log call.
            while (fEntries.size() > limit) {
                fEntries.pop_front();
                ++fFirstSeqNo;
            }
        }
        // Runs outside fEntriesLock, which is not recursive: an observer that calls GetEntries
        // would otherwise block itself. Concurrent callers may therefore get here in another order
        // than their sequence numbers.
        NotifyObservers(MSG_SYSTEMLOG_LOG, TDataWrapper<TSystemLogEntry>::Create(entry));
        if (fPersistentQueue && !iLocalOnly)
            fPersistentQueue->Enqueue(entry);
    } catch (...) {
    }
}

void TSystemLog::LogFmt(TLogCategory iCategory, const QString& iMessage, const QVariantList& iArgs,
                        IPersistentObject* iData, bool iLocalOnly)
{
    Log(iCategory, FormatLogMessage(iMessage, iArgs), iData, iLocalOnly);
}

void TSystemLog::DebugLog(TDebugLogCategory iCategory, const QString& iMessage, IPersistentObject* iData,
                          bool iLocalOnly)
{
    if (DebugCategoryPasses(iCategory))
        Log(lcDebug, iMessage, iData, iLocalOnly);
}

// The category is tested before formatting, so a suppressed debug message costs no text work.
void TSystemLog::DebugLogFmt(TDebugLogCategory iCategory, const QString& iMessage, const QVariantList& iArgs,
                             IPersistentObject* iData, bool iLocalOnly)
{
    if (DebugCategoryPasses(iCategory))
        Log(lcDebug, FormatLogMessage(iMessage, iArgs), iData, iLocalOnly);
}

TSystemLogSettings TSystemLog::GetSettings() const
{
    return LockedRead(fSettings);
}

// The two copies are written one after the other under different locks, so for a moment a getter
// can already show the new settings while Log still uses the old ones. Stored entries are not
// trimmed here.
void TSystemLog::SetSettings(const TSystemLogSettings& iSettings)
{
    LockedWrite(fSettings, iSettings);
    std::lock_guard lock(fEffectiveSettingsLock);
    fEffectiveSettings = iSettings;
}

QString TSystemLog::GetDefaultFileLogFolder() const
{
    return fDefaultLogFolder;
}

// Both uses of FileLogFolder happen inside one read, so the test and the returned folder belong
// together. WriteToDailyFile makes the same choice from its own snapshot.
QString TSystemLog::GetEffectiveFileLogFolder() const
{
    return RunInRead([&] { return fSettings.FileLogFolder.isEmpty() ? fDefaultLogFolder : fSettings.FileLogFolder; });
}

TSystemLogEntryArray TSystemLog::GetEntries(qint64 iStartSeq) const
{
    std::lock_guard lock(fEntriesLock);
    if (fEntries.empty())
        return {};
    qint64 start = 0;
    // The start number becomes an index relative to the oldest entry. With 5 to 9 stored, 7 gives
    // index 2 and returns 7, 8 and 9; 3 is clamped to index 0 and returns everything; 12 is
    // clamped to the size and returns nothing. A start of 0 returns everything too.
    if (iStartSeq != 0)
        start = std::clamp<qint64>(iStartSeq - fEntries.front().SeqNo, 0, static_cast<qint64>(fEntries.size()));
    return TSystemLogEntryArray(fEntries.begin() + start, fEntries.end());
}

qint64 TSystemLog::GetFirstSeqNo() const
{
    std::lock_guard lock(fEntriesLock);
    return fFirstSeqNo;
}

qint64 TSystemLog::GetLastSeqNo() const
{
    std::lock_guard lock(fEntriesLock);
    return fLastSeqNo;
}

TRef<ISystemLogInterfaceList> TSystemLog::GetLogInterfaces() const
{
    return TRef<ISystemLogInterfaceList>(fLogInterfaces.Get());
}

TSystemLogSettings TSystemLog::EffectiveSettings() const
{
    std::lock_guard lock(fEffectiveSettingsLock);
    return fEffectiveSettings;
}

bool TSystemLog::DebugCategoryPasses(TDebugLogCategory iCategory) const
{
    // Values above dlcOther are refused before the set is asked about them.
    if (iCategory > dlcOther)
        return false;
    std::lock_guard lock(fEffectiveSettingsLock);
    return fEffectiveSettings.DebugLogCategories.Contains(iCategory);
}

void TSystemLog::HandleProcessItem(const TSystemLogEntry& iEntry)
{
    // The worker goes on with the next entry whatever happens to this one.
    try {
        // Read anew for each entry, so changed settings also apply to entries that were queued
        // before the change.
        const TSystemLogSettings settings = EffectiveSettings();
        if (settings.FileLogEnabled && settings.FileLogCategories.Contains(iEntry.LogLevel))
            WriteToDailyFile(settings, iEntry);
    } catch (...) {
    }
    // A block of its own, so an entry still reaches the outputs when the file part failed.
    try {
        // Outputs only queue the entry; one that fails does not stop the others.
        for (const TRef<ISystemLogInterface>& output : fLogInterfaces->Items()) {
            try {
                if (output->GetEnabled())
                    output->Log(iEntry);
            } catch (...) {
            }
        }
    } catch (...) {
    }
}

void TSystemLog::WriteToDailyFile(const TSystemLogSettings& iSettings, const TSystemLogEntry& iEntry)
{
    const QString folder = iSettings.FileLogFolder.isEmpty() ? fDefaultLogFolder : iSettings.FileLogFolder;
    try {
        fDailyFile.Append(folder, iEntry);
        // Success arms the warning again: with the results failure, failure, success, failure, the
        // first and the last failure are reported. An exception not derived from std::exception
        // skips the report and ends in HandleProcessItem.
        fFileFailureReported = false;
    } catch (const std::exception& e) {
        // Once per outage: a full disk would otherwise flood stderr with one line per entry.
        if (!std::exchange(fFileFailureReported, true))
            qWarning().noquote() << QStringLiteral("The system log cannot write its daily file; entries are kept "
                                                   "in memory only until a write succeeds. %1")
                                        .arg(QString::fromUtf8(e.what()));
    }
}
