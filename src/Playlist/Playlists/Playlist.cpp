#include "Playlist/Playlists/Playlist.h"

#include "Classes/Config/AutoMixRuleList.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "Playlist/Playlists/ClipboardFileList.h"
#include "Playlist/Items/PlaylistItemMetadata.h"
#include "Playlist/Playlists/PlaylistTimeCalculation.h"
#include "Foundation/UpdateScope.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <unordered_set>

namespace {

const QString cSlotAttribute = QStringLiteral("$PLAYLISTSLOT");

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Each move of the balancing takes one item across a fixed item; a list
// needs a few per item at most.
constexpr int cMinBalanceMoves = 100;

// The timer message a playlist posts itself to have its times calculated.
const QString cCalculationRequest = QStringLiteral("CalculateTimes");
// Requests in a row that found the playlist changed (or busy) before the
// next one calculates under the lock, so the times never stay stale.
constexpr int cMaxRequestTries = 3;

// Raises the flag for the scope and lowers it however the scope is left.
class TFlagScope
{
public:
    explicit TFlagScope(bool& ioFlag)
        : fFlag(ioFlag)
    {
        fFlag = true;
    }
    ~TFlagScope() { fFlag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& fFlag;
};

bool IsPlayedOrSkipped(TPlaylistItemState iState)
{
    return iState == pisPlayed || iState == pisSkipped;
}

TSetOfByte AllRegions()
{
    return TSetOfByte().set();
}

// The audio files below a folder, breadth-first, in the order found.
QStringList AudioFilesBelow(IFactory& iFactory, const QString& iFolder)
{
    QStringList result;
    for (const QString& file : FindFiles(QDir(iFolder).filePath(QStringLiteral("*.*")), true)->ToStringArray()) {
        if (iFactory.IsAudioFile(file))
            result.append(file);
    }
    return result;
}

// Item IDs only need to differ, and a loaded day's playlist numbers every
// item: so they come from the cheap generator, not the system's source.
QString NewUniqueID()
{
    return CreateUniqueIDString();
}

void MarkError(IPlaylistItemMetadata* iMetadata, bool iHasError)
{
    TPlaylistItemStatusFlags flags = iMetadata->GetStatusFlags();
    if (iHasError)
        flags.Include(pisfError);
    else
        flags.Exclude(pisfError);
    iMetadata->SetStatusFlags(flags);
}

IFactory& FactoryOf(IInstanceData* iInstance)
{
    IFactory* factory = iInstance->GetFactory();
    if (!factory)
        throw EAssertionFailed(QStringLiteral("The playlist's instance has no factory"));
    return *factory;
}

} // namespace

bool IsTimesOnlyChange(const TMessageRec& iMessage)
{
    return iMessage.MessageType == MSG_PLAYLIST_CHANGE && iMessage.Data.value(0).toUInt() == cdPLBacktiming;
}

bool IsPlaylistContentChange(const TMessageRec& iMessage)
{
    return (iMessage.MessageType == MSG_PLAYLIST_CHANGE && !IsTimesOnlyChange(iMessage)) ||
           iMessage.MessageType == MSG_PLAYLIST_ITEMCHANGE;
}

// ---- TPlaylist ----

KV_DEFINE_CLASS(TPlaylist, [](TClassInfoBuilder<TPlaylist>& b) {
    b.Attribute(ListGUIDAttribute(IPlaylist::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IPlaylistItem::InterfaceID()));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("Playlist")));
    b.Attribute(ChangeMessageAttribute(MSG_PLAYLIST_CHANGE));
    b.Attribute(ReceivedItemChangeMessageAttribute(MSG_PLAYLISTITEM_CHANGE));
    b.Attribute(ForwardedItemChangeMessageAttribute(MSG_PLAYLIST_ITEMCHANGE));
    b.Attribute(ForwardedMetadataChangeMessageAttribute(MSG_PLAYLIST_METADATACHANGE));
    b.Field("fTitle", &TPlaylist::fTitle, PersistentStringAttribute(QStringLiteral("Title"), QString(), true));
    b.Field("fBaseTime", &TPlaylist::fBaseTime,
            PersistentDateTimeAttribute(QStringLiteral("BaseTime"), TDateTime(), true));
})

TPlaylist::TPlaylist(IInstanceData* iInstance)
    : TPlaylist(iInstance, false)
{
}

TPlaylist::TPlaylist(IInstanceData* iInstance, bool iOwnsObjects)
    : TSerializableList(iInstance, iOwnsObjects)
{
}

TPlaylist::~TPlaylist() = default;

IPlaylistItem* TPlaylist::DoGetPlaylistItem(int iIndex) const
{
    return DoGetEntry(iIndex).PlaylistItem;
}

IPlaylistItemMetadata* TPlaylist::DoGetPlaylistItemMetadata(int iIndex) const
{
    return DoGetEntry(iIndex).ItemMetadata;
}

TPlaylist::TPlaylistEntry& TPlaylist::DoGetEntry(int iIndex) const
{
    IInterface* item = ItemAt(iIndex);
    IInterface* metadata = MetadataAt(iIndex);
    // Entries past the end hold items the list let go of: dropped here.
    fEntries.resize(static_cast<size_t>(ItemCount()));
    TPlaylistEntry& entry = fEntries[static_cast<size_t>(iIndex)];
    if (entry.Item.Get() != item || entry.Metadata.Get() != metadata) {
        TPlaylistEntry fresh;
        fresh.Item = TRef<IInterface>(item);
        fresh.Metadata = TRef<IInterface>(metadata);
        fresh.PlaylistItem = QueryForced<IPlaylistItem>(item).Get();
        fresh.ItemMetadata = QueryForced<IPlaylistItemMetadata>(metadata).Get();
        fresh.ItemID = fresh.PlaylistItem->GetObjectID();
        fresh.IsBreak = Supports<IBreakPlaylistItem>(item);
        fresh.IsError = Supports<IErrorPlaylistItem>(item);
        entry = std::move(fresh);
    }
    return entry;
}

TPlaylistItemMetadata* TPlaylist::TimesOf(TPlaylistEntry& ioEntry)
{
    if (!ioEntry.TimesLooked) {
        ioEntry.Times = InterfaceQuery::Cast<TPlaylistItemMetadata>(ioEntry.ItemMetadata);
        ioEntry.TimesLooked = true;
    }
    return ioEntry.Times;
}

TRef<IPlaylistItem> TPlaylist::GetItem(int iIndex) const
{
    return RunInRead([&] { return TRef<IPlaylistItem>(DoGetPlaylistItem(iIndex)); });
}

TRef<IPlaylistItemMetadata> TPlaylist::GetMetadata(int iIndex) const
{
    return GetPlaylistItemMetadata(iIndex);
}

TRef<IPlaylistItemMetadata> TPlaylist::GetPlaylistItemMetadata(int iIndex) const
{
    return RunInRead([&] { return TRef<IPlaylistItemMetadata>(DoGetPlaylistItemMetadata(iIndex)); });
}

TRef<IPlaylistItemMetadata> TPlaylist::GetMetadataOfItem(const IPlaylistItem* iItem) const
{
    return RunInRead([&] {
        const int index = IndexOf(const_cast<IPlaylistItem*>(iItem));
        return index < 0 ? TRef<IPlaylistItemMetadata>() : TRef<IPlaylistItemMetadata>(DoGetPlaylistItemMetadata(index));
    });
}

TItemPlaybackInfo TPlaylist::GetItemPlaybackInfo(int iIndex) const
{
    return RunInRead([&] {
        // Raises outside the list.
        DoGetEntry(iIndex);
        return DoGetItemPlaybackInfo(iIndex);
    });
}

int TPlaylist::GetHistoryCount() const
{
    return RunInRead([&] {
        int count = 0;
        while (count < ItemCount() && IsPlayedOrSkipped(DoGetPlaylistItemMetadata(count)->GetState()))
            ++count;
        return count;
    });
}

int TPlaylist::GetTotalHistoryCount() const
{
    return RunInRead([&] {
        int count = 0;
        for (int index = 0; index < ItemCount(); ++index) {
            TPlaylistEntry& entry = DoGetEntry(index);
            const TPlaylistItemMetadata* times = TimesOf(entry);
            if (IsPlayedOrSkipped(times ? times->DoGetState() : entry.ItemMetadata->GetState()))
                ++count;
        }
        return count;
    });
}

double TPlaylist::GetDuration() const
{
    MakeTimesCurrent();
    return LockedRead(fTimes.Duration);
}

double TPlaylist::GetEffectiveDuration() const
{
    MakeTimesCurrent();
    return LockedRead(fTimes.EffectiveDuration);
}

double TPlaylist::GetActiveDuration() const
{
    MakeTimesCurrent();
    return LockedRead(fTimes.ActiveDuration);
}

int TPlaylist::InsertFile(int iIndex, const QString& iFilename, TFileImportTasks iTasks)
{
    IFactory& factory = FactoryOf(Instance());
    if (iTasks.Contains(fitUnpackPlaylists) && factory.IsPlaylistFile(iFilename)) {
        const TRef<IPlaylist> loaded = factory.CreatePlaylist();
        loaded->LoadFromFile(iFilename);
        InsertPlaylist(iIndex, loaded.Get());
        return loaded->GetCount();
    }
    const TRef<IPlaylistItem> item = factory.CreateFilePlaylistItem(iFilename, iTasks);
    Insert(iIndex, item.Get());
    return 1;
}

void TPlaylist::InsertPlaylist(int iIndex, IPlaylist* iSource)
{
    InsertList(iIndex, iSource, true);
}

int TPlaylist::InsertDirectory(int iIndex, const QString& iDirectory, TFileImportTasks iTasks)
{
    IFactory& factory = FactoryOf(Instance());
    QStringList files;
    for (const QString& file : FindFiles(QDir(iDirectory).filePath(QStringLiteral("*.*")), false)->ToStringArray()) {
        // Metadata sidecars sit beside the audio files they describe.
        if (factory.IsAudioFile(file) && !file.endsWith(QStringLiteral(".kmd"), Qt::CaseInsensitive))
            files.append(file);
    }
    files.sort(Qt::CaseInsensitive);
    return InsertFiles(iIndex, files, iTasks);
}

int TPlaylist::InsertFiles(int iIndex, const QStringList& iFiles, TFileImportTasks iTasks)
{
    return InsertFilesEx(iIndex, iFiles, iTasks, nullptr);
}

int TPlaylist::InsertFilesEx(int iIndex, const QStringList& iFiles, TFileImportTasks iTasks,
                             IProgressIndicator* iProgress)
{
    TRef<IProgressIndicator> progress(iProgress);
    EnsureProgressIndicator(progress);
    IFactory& factory = FactoryOf(Instance());
    QStringList names;
    for (const QString& name : iFiles) {
        if (QFileInfo(name).isDir())
            names.append(AudioFilesBelow(factory, name));
        else
            names.append(name);
    }

    // Built apart and inserted in one step: one change, one calculation, and
    // this playlist stays readable while the files are read.
    const TRef<IPlaylist> built = factory.CreatePlaylist();
    const TRef<ISimpleProgressIndicatorAccess> access = progress->StartSimpleProgress(names.size(), rmNumber);
    {
        const TUpdateScope update(*built);
        for (const QString& name : names) {
            access->SetCurrentItem(name);
            built->InsertFile(built->GetCount(), name, iTasks);
            access->StepIt();
        }
    }
    InsertPlaylist(iIndex, built.Get());
    return static_cast<int>(names.size());
}

QString TPlaylist::ErrorCheckItem(int iIndex)
{
    QString result;
    RunInUpdate([&] {
        result = DoGetPlaylistItem(iIndex)->ErrorCheck();
        MarkError(DoGetPlaylistItemMetadata(iIndex), !result.isEmpty());
    });
    return result;
}

int TPlaylist::ErrorCheck(IStrings* iMessages, IProgressIndicator* iProgress)
{
    TRef<IProgressIndicator> progress(iProgress);
    EnsureProgressIndicator(progress);
    return RunInRead([&] {
        const TRef<ISimpleProgressIndicatorAccess> access = progress->StartSimpleProgress(ItemCount(), rmNumber);
        int errors = 0;
        for (int index = 0; index < ItemCount(); ++index) {
            IPlaylistItem* item = DoGetPlaylistItem(index);
            const QString summary = item->GetSummary();
            access->SetCurrentItem(summary);
            const QString error = item->ErrorCheck();
            MarkError(DoGetPlaylistItemMetadata(index), !error.isEmpty());
            if (!error.isEmpty()) {
                if (iMessages)
                    iMessages->Add(QStringLiteral("%1: %2").arg(summary, error));
                ++errors;
            }
            access->StepIt();
        }
        return errors;
    });
}

void TPlaylist::SkipToTime(TDateTime iTime)
{
    RunInUpdate([&] {
        CalculateTimes(GetCalculationBaseTime());
        int index = ItemCount() - 1;
        while (index >= 0 && iTime < DoGetPlaylistItemMetadata(index)->GetStartTime(sttCalculated))
            --index;
        if (index < 0)
            return;
        const TDateTime start = DoGetPlaylistItemMetadata(index)->GetStartTime(sttCalculated);
        const TRef<IPlaylistItem> item(DoGetPlaylistItem(index));
        if (index > 0)
            DeleteRange(0, index - 1);
        if (item->IsCueable())
            item->SetCuePosition(ptCueIn, item->GetEffectiveCuePosition(ptCueIn) + DateTimeToSeconds(TDateTime(iTime - start)));
    });
}

TRef<IPlaylistItem> TPlaylist::GetNext(const IPlaylistItem* iItem) const
{
    return RunInRead([&] {
        const int index = IndexOf(const_cast<IPlaylistItem*>(iItem));
        if (index < 0 || index + 1 >= ItemCount())
            return TRef<IPlaylistItem>();
        return TRef<IPlaylistItem>(DoGetPlaylistItem(index + 1));
    });
}

TDateTime TPlaylist::GetStartTime(int iIndex, TStartTimeType iType) const
{
    return RunInRead([&] { return DoGetPlaylistItemMetadata(iIndex)->GetStartTime(iType); });
}

TDateTime TPlaylist::GetBaseTime() const
{
    return LockedRead(fBaseTime);
}

void TPlaylist::SetBaseTime(TDateTime iValue)
{
    LockedWrite(fBaseTime, iValue);
}

TDateTime TPlaylist::GetBacktimingBaseTime() const
{
    MakeTimesCurrent();
    return LockedRead(fTimes.BacktimingBaseTime);
}

TDateTime TPlaylist::GetEndTime() const
{
    MakeTimesCurrent();
    return LockedRead(fTimes.EndTime);
}

double TPlaylist::GetRemainingDuration() const
{
    MakeTimesCurrent();
    return LockedRead(fTimes.RemainingDuration);
}

int TPlaylist::GetErrorCount() const
{
    MakeTimesCurrent();
    return LockedRead(fErrorCount);
}

int TPlaylist::GetUnderrunCount() const
{
    MakeTimesCurrent();
    return LockedRead(fUnderrunCount);
}

int TPlaylist::IndexOfUniqueID(const QString& iID) const
{
    return RunInRead([&] {
        for (int index = 0; index < ItemCount(); ++index) {
            if (DoGetPlaylistItemMetadata(index)->GetUniqueID() == iID)
                return index;
        }
        return -1;
    });
}

QString TPlaylist::GetTitle() const
{
    return LockedRead(fTitle);
}

void TPlaylist::SetTitle(const QString& iValue)
{
    LockedWrite(fTitle, iValue);
}

bool TPlaylist::ContainsSlot(TDateTime iSlot) const
{
    const QString slot = DateTimeToISO(iSlot);
    return RunInRead([&] {
        for (int index = 0; index < ItemCount(); ++index) {
            if (DoGetPlaylistItem(index)->GetAttributes()->GetValue(cSlotAttribute) == slot)
                return true;
        }
        return false;
    });
}

bool TPlaylist::GetAutoAutoMix() const
{
    return LockedRead(fAutoAutoMix);
}

void TPlaylist::SetAutoAutoMix(bool iValue)
{
    LockedWrite(fAutoAutoMix, iValue, cdPLAutoAutoMix);
}

void TPlaylist::AutoMix()
{
    RunInUpdate([&] { AutoMixWithRules(DoGetAutoMixRules().Get()); });
}

void TPlaylist::AutoMixWithRules(IAutoMixRuleList* iRules)
{
    RunInUpdate([&] {
        const int count = ItemCount();
        for (int index = 0; index < count; ++index) {
            IPlaylistItem* item = DoGetPlaylistItem(index);
            if (!item->GetAutoMixLocked())
                item->RevertSnapshot();
        }
        if (!iRules)
            return;
        for (int index = 0; index + 1 < count; ++index) {
            IPlaylistItem* item = DoGetPlaylistItem(index);
            IPlaylistItem* next = DoGetPlaylistItem(index + 1);
            if (!item->GetAutoMixLocked() && !next->GetAutoMixLocked())
                iRules->Execute(item, next);
        }
    });
}

bool TPlaylist::HandleDynamicContent(bool iAllItems)
{
    QList<TRef<IPlaylistItem>> candidates;
    RunInRead([&] {
        for (int index = 0; index < ItemCount(); ++index) {
            IPlaylistItem* item = DoGetPlaylistItem(index);
            if (iAllItems || item->IsDynamicContent())
                candidates.append(TRef<IPlaylistItem>(item));
        }
    });
    // Updating may read files or the network: the playlist stays unlocked.
    QList<TRef<IPlaylistItem>> changed;
    for (const TRef<IPlaylistItem>& item : candidates) {
        if (item->UpdateDynamicContent())
            changed.append(item);
    }
    if (changed.isEmpty())
        return false;
    RunInUpdate([&] {
        for (const TRef<IPlaylistItem>& item : changed) {
            const int index = IndexOf(item.Get());
            if (index >= 0)
                DynamicContentUpdated(index);
        }
        if (IsAutoAutoMixActive())
            AutoMix();
    });
    return true;
}

int TPlaylist::GetRemainingCount() const
{
    MakeTimesCurrent();
    return LockedRead(fTimes.RemainingCount);
}

TSetOfByte TPlaylist::GetRegions(quint8 iDefault) const
{
    return RunInRead([&] {
        TSetOfByte result;
        for (int index = 0; index < ItemCount(); ++index)
            result |= DoGetPlaylistItem(index)->GetRegions(iDefault);
        return result;
    });
}

bool TPlaylist::IsContentEmpty(bool iUseRegionMapping) const
{
    return RunInRead([&] {
        for (int index = 0; index < ItemCount(); ++index) {
            if (!DoGetPlaylistItem(index)->IsContentEmpty(iUseRegionMapping))
                return false;
        }
        return true;
    });
}

void TPlaylist::LoadFromFileEx(const QString& iFilename, IItemLookup* iLookup, IProgressIndicator* iProgress)
{
    const TRef<IPlaylistImporter> importer = CreatePlaylistImporterForFile(Instance(), iFilename);
    importer->SetItemLookup(iLookup);
    const TRef<IPlaylist> loaded = importer->LoadPlaylist(iFilename, iProgress);
    // Last, so a failed load leaves the playlist as it was.
    Assign(loaded.Get());
}

void TPlaylist::LoadFromFile(const QString& iFilename)
{
    LoadFromFileEx(iFilename, nullptr, nullptr);
}

void TPlaylist::SaveToFileWithFilter(const QString& iFilename, const QString& iFilter) const
{
    try {
        const TRef<IPlaylist> copy = QueryForced<IPlaylist>(CloneList());
        const QString extension = QFileInfo(iFilename).suffix();
        TRef<IFactoryClass> exporterClass;
        for (const TRef<IFactoryClass>& cls : FactoryOf(Instance()).GetClasses(IPlaylistExporter::InterfaceID())) {
            TRef<IFileStorageClass> storage;
            const bool fits = iFilter.isEmpty()
                                  ? Supports<IFileStorageClass>(cls, storage) && storage->SupportsExtension(extension)
                                  : cls->GetClassID() == iFilter;
            if (fits) {
                exporterClass = cls;
                break;
            }
        }
        if (!exporterClass) {
            if (!iFilter.isEmpty())
                throw EMessage(Tr("Unknown file filter: %1").arg(iFilter));
            throw EMessage(Tr("Unknown file extension: %1").arg(extension.isEmpty() ? QString() : u'.' + extension));
        }
        const TRef<IPlaylistExporter> exporter = QueryForced<IPlaylistExporter>(exporterClass->CreateInstance(Instance()));
        exporter->SavePlaylist(copy.Get(), iFilename, MakeRef<TDummyProgressIndicator>().Get());
    } catch (const Exception& e) {
        throw Exception(Tr("Error saving playlist: %1").arg(e.Message()));
    }
}

void TPlaylist::SaveToFile(const QString& iFilename) const
{
    SaveToFileWithFilter(iFilename, QString());
}

void TPlaylist::WriteClipboardFormats() const
{
    TSerializableList::WriteClipboardFormats();
    QStringList filenames;
    QStringList exportNames;
    BuildExportFileList(Instance(), const_cast<TPlaylist*>(this), filenames, exportNames);
    SetClipboardFiles(MakeRef<TStringsAdapter>(filenames).Get());
    SetClipboardFileNameMap(MakeRef<TStringsAdapter>(exportNames).Get());
}

bool TPlaylist::CanPasteFromClipboard() const
{
    return TSerializableList::CanPasteFromClipboard() || ClipboardHasFiles();
}

bool TPlaylist::ReadClipboardFormats(IProgressIndicator* iProgressIndicator)
{
    if (TSerializableList::ReadClipboardFormats(iProgressIndicator))
        return true;
    if (!ClipboardHasFiles())
        return false;
    TRef<IStrings> files;
    GetClipboardFiles(files);
    IFactory& factory = FactoryOf(Instance());
    const TRef<IPlaylist> pasted = factory.CreatePlaylist();
    pasted->InsertFilesEx(0, files->ToStringArray(), factory.GetDefaultImportTasks(), iProgressIndicator);
    Assign(pasted.Get());
    return true;
}

void TPlaylist::UpdateBacktiming()
{
    RunInUpdate([&] {
        const quint64 countsRun = fCalculatedCountsRun;
        CalculateTimes(GetCalculationBaseTime());
        // The counts go with the times the run wrote: else an edit whose
        // own calculation this run took over keeps the counts of before it.
        if (fCalculatedCountsRun != countsRun)
            UseCalculatedCounts();
    });
}

// Pulling up and pushing down can undo each other: an item pulled up into
// a gap may overflow there and be pushed back below. So the balancing ends
// when an order of the items comes back, and in any case after a bounded
// number of moves; the times are those of the order it ends in. The
// playout balances after every pass, so the warning comes once until a
// balancing ends normally again.
void TPlaylist::BalanceFixTimes()
{
    RunInUpdate([&] {
        std::unordered_set<quint64> orders;
        const int moveLimit = std::max(cMinBalanceMoves, 4 * ItemCount());
        for (int moves = 0;; ++moves) {
            CalculateTimes(GetCalculationBaseTime());
            const bool repeated = !orders.insert(ItemOrderHash()).second;
            if (repeated || moves == moveLimit) {
                ISystemLog* log = fBalancingCutShort ? nullptr : Instance()->GetSystemLog();
                fBalancingCutShort = true;
                if (log)
                    log->LogFmt(lcWarning,
                                repeated ? Tr("Balancing the fixed times of playlist \"%1\" stopped after %2 moves: "
                                              "the moves undo each other")
                                         : Tr("Balancing the fixed times of playlist \"%1\" stopped after %2 moves"),
                                {GetTitle(), moves});
                break;
            }
            if (!PullUpFloatingItem() && !PushDownOverflowItem()) {
                fBalancingCutShort = false;
                break;
            }
        }
    });
}

// The order of the items, as far as balancing goes: which item is where.
quint64 TPlaylist::ItemOrderHash() const
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (int index = 0; index < ItemCount(); ++index) {
        hash ^= static_cast<quint64>(reinterpret_cast<quintptr>(DoGetPlaylistItem(index)));
        hash *= 0x100000001b3ULL;
        hash ^= hash >> 29;
    }
    return hash;
}

bool TPlaylist::PullUpFloatingItem()
{
    const int count = ItemCount();
    for (int index = 0; index < count; ++index) {
        IPlaylistItemMetadata* metadata = DoGetPlaylistItemMetadata(index);
        if (metadata->GetState() != pisNormal || metadata->GetCalculatedDuration(cdtUnderrun) <= 0.0)
            continue;
        for (int candidate = index + 1; candidate < count; ++candidate) {
            IPlaylistItem* item = DoGetPlaylistItem(candidate);
            if (item->GetOptions().Contains(pioPreventFloat))
                break;
            if (DoGetPlaylistItemMetadata(candidate)->GetState() != pisNormal || item->GetTiming() != timNormal)
                continue;
            Move(candidate, index);
            return true;
        }
    }
    return false;
}

bool TPlaylist::PushDownOverflowItem()
{
    const int count = ItemCount();
    for (int index = count - 1; index >= 0; --index) {
        IPlaylistItemMetadata* metadata = DoGetPlaylistItemMetadata(index);
        if (DoGetPlaylistItem(index)->GetTiming() != timNormal || metadata->GetState() != pisNormal ||
            !metadata->GetStatusFlags().Contains(pisfOverflow))
            continue;
        for (int below = index + 1; below <= count; ++below) {
            if (below == count) {
                Move(index, count);
                return true;
            }
            IPlaylistItem* item = DoGetPlaylistItem(below);
            if (item->GetOptions().Contains(pioPreventFloat))
                break;
            IPlaylistItemMetadata* belowMetadata = DoGetPlaylistItemMetadata(below);
            if (belowMetadata->GetStatusFlags().Contains(pisfOverflow) || belowMetadata->GetState() != pisNormal ||
                item->GetTiming() != timNormal)
                continue;
            // Just after item "below", which moves up by one when the item leaves.
            Move(index, below);
            return true;
        }
    }
    return false;
}

TDateTime TPlaylist::GetNextFixedTime() const
{
    MakeTimesCurrent();
    return LockedRead(fTimes.NextFixedTime);
}

TRef<IPlaylistItem> TPlaylist::GetNextFixedTimeItem() const
{
    MakeTimesCurrent();
    return LockedRead(fTimes.NextFixedTimeItem);
}

void TPlaylist::Traverse(const TItemCallback& iCallback)
{
    const TItemCallbackEx before = [&iCallback](IPlaylist*, int, IPlaylistItem* iItem, const TPlaylistItemPath&,
                                                int&) { iCallback(iItem); };
    TraverseEx(before, nullptr, TPlaylistItemPath(), AllRegions());
}

void TPlaylist::TraverseEx(const TItemCallbackEx& iBeforeCallback, const TItemCallbackEx& iAfterCallback,
                           const TPlaylistItemPath& iPath, const TSetOfByte& iRegions)
{
    RunInRead([&] {
        int index = 0;
        while (index < ItemCount()) {
            // Held here: a callback may take the item out of the list.
            const TRef<IPlaylistItem> item(DoGetPlaylistItem(index));
            int step = 1;
            {
                const TReadScope read(*item);
                if (iBeforeCallback)
                    iBeforeCallback(this, index, item.Get(), iPath, step);
                item->TraverseEx(iBeforeCallback, iAfterCallback, iRegions, false, iPath);
                if (iAfterCallback)
                    iAfterCallback(this, index, item.Get(), iPath, step);
            }
            index += step;
        }
    });
}

TRef<IPlaylistEnumerator> TPlaylist::GetPlaylistEnumerator() const
{
    QList<TRef<IPlaylistItem>> items;
    RunInRead([&] {
        for (int index = 0; index < ItemCount(); ++index)
            items.append(TRef<IPlaylistItem>(DoGetPlaylistItem(index)));
    });
    return MakeRef<TPlaylistEnumerator>(std::move(items));
}

void TPlaylist::IncrementUpdateState()
{
    // An update that only wrote calculated times leaves nothing to calculate,
    // and is no change of what the list holds: the change counter stays.
    const bool onlyTimesWritten = std::exchange(fTimesWritten, false) && Changes() == cdPLBacktiming;
    if (onlyTimesWritten)
        return;
    TSerializableList::IncrementUpdateState();
    if (IsAutoAutoMixActive() && (Changes() & (cdListMembership | cdPLAutoAutoMix)) != 0)
        AutoMix();
    if (CanRequestCalculation()) {
        fTimesStale.store(true, std::memory_order_release);
        RequestCalculation();
    } else if ((CalculatesTimesItself() && !fLoadedInUpdate) || TPlaylistTakeoverScope::IsActive()) {
        // (A load's first times are calculated here, where they report
        // nothing of their own: the load announces everything.)
        fTimesStale.store(true, std::memory_order_release);
    } else {
        CalculateTimesNow();
    }
    fTimesWritten = false;
    fLoadedInUpdate = false;
}

void TPlaylist::DoBeginUpdate()
{
    TSerializableList::DoBeginUpdate();
    fLoadedInUpdate = false;
}

void TPlaylist::CalculateTimesNow()
{
    CalculateTimesAndCounts(GetCalculationBaseTime());
}

void TPlaylist::CalculateTimesAndCounts(TDateTime iBaseTime)
{
    CalculateTimes(iBaseTime);
    CountErrorsAndUnderruns();
}

bool TPlaylist::CalculatesTimesItself() const
{
    return false;
}

void TPlaylist::CountErrorsAndUnderruns()
{
    int errors = 0;
    int underruns = 0;
    for (int index = 0; index < ItemCount(); ++index) {
        TPlaylistEntry& entry = DoGetEntry(index);
        if (entry.IsError)
            ++errors;
        // Read in place when the list made the metadata (it shares the lock).
        const TPlaylistItemMetadata* times = TimesOf(entry);
        const double underrun = times ? times->DoGetCalculatedDuration(cdtUnderrun)
                                      : entry.ItemMetadata->GetCalculatedDuration(cdtUnderrun);
        if (underrun > 0.0)
            ++underruns;
    }
    fErrorCount = errors;
    fUnderrunCount = underruns;
}

void TPlaylist::SetCalculatedCounts(int iErrors, int iUnderruns)
{
    fCalculatedErrorCount = iErrors;
    fCalculatedUnderrunCount = iUnderruns;
    ++fCalculatedCountsRun;
}

void TPlaylist::UseCalculatedCounts()
{
    fErrorCount = fCalculatedErrorCount;
    fUnderrunCount = fCalculatedUnderrunCount;
}

void TPlaylist::MakeTimesCurrent() const
{
    if (!fTimesStale.load(std::memory_order_acquire) || IsDeleting())
        return;
    auto* self = const_cast<TPlaylist*>(this);
    const TUpdateScope update(*self);
    // Decided under the lock: the request may have written them meanwhile,
    // and inside a calculation the metadata is read as it stands.
    if (!fTimesStale.load(std::memory_order_relaxed) || fCalculating || IsDeleting())
        return;
    self->CalculateTimesNow();
}

bool TPlaylist::CanRequestCalculation() const
{
    // A list that does not own its items reads items locked on their own,
    // which a thread holding one of them may be about to add to this list:
    // reading them from the dispatch thread would take the locks the other
    // way round. Such lists (views, lists built on the way) calculate at once.
    if (IsDeleting() || !OwnsObjects() || !DefersTimeCalculation() || !Instance()->GetMessageDispatcher())
        return false;
    // Only a shared dispatch thread's queue lets the handler's work go on
    // after the delivery let go of the lock.
    const TMessageQueue* queue = MessageQueue();
    return queue && queue->CanDestroyAfterDelivery();
}

bool TPlaylist::PostCalculationRequest()
{
    try {
        return PostMessageTo(GetMessageHandle(), MSG_TIMER, TVariantArray{QVariant(cCalculationRequest)}, nullptr);
    } catch (...) {
        return false;
    }
}

void TPlaylist::EndRequest()
{
    fRequestTries = 0;
    fCalculationRequested.store(false, std::memory_order_release);
}

void TPlaylist::RequestCalculation()
{
    if (fCalculationRequested.exchange(true, std::memory_order_acq_rel))
        return;
    if (!PostCalculationRequest()) {
        // Nobody will deliver it: calculate now (inside the update that asked).
        EndRequest();
        CalculateTimesNow();
    }
}

void TPlaylist::RequestAgain()
{
    ++fRequestTries;
    if (!PostCalculationRequest()) {
        // The queue went: readers calculate for themselves.
        EndRequest();
    }
}

// A request alone ends no delivery batch: what the list collected outside
// deliveries (the calculation's own metadata announcements among it) waits
// for the next batch of other messages, as it did before any request.
void TPlaylist::DoProcessMessageEx(const TMessageRec& iMessage, int iRemaining, bool iIsLast)
{
    const bool request =
        iMessage.MessageType == MSG_TIMER && iMessage.Data.value(0).toString() == cCalculationRequest;
    const bool batchEnd = iIsLast && (!request || fOtherMessagesInBatch);
    fOtherMessagesInBatch = !iIsLast && (fOtherMessagesInBatch || !request);
    TSerializableList::DoProcessMessageEx(iMessage, iRemaining, batchEnd);
}

void TPlaylist::DoTimer(const QString& iName)
{
    if (iName != cCalculationRequest) {
        TSerializableList::DoTimer(iName);
        return;
    }
    try {
        ReadForRequest();
    } catch (...) {
        // Readers calculate for themselves; the next edit asks again.
        EndRequest();
        throw;
    }
}

// In the handler, inside the delivery's update level.
void TPlaylist::ReadForRequest()
{
    TMessageQueue* queue = MessageQueue();
    const bool stale = fTimesStale.load(std::memory_order_relaxed);
    if (IsDeleting() || !stale || !queue || !queue->IsDeliveringOnThisThread() || fRequestTries >= cMaxRequestTries) {
        EndRequest();
        if (stale && !IsDeleting())
            CalculateTimesNow();
        return;
    }
    // Kept alive until the compute is done. A list whose last reference
    // another thread has just dropped is being destroyed there (which waits
    // for this delivery): it is not brought back for a calculation.
    if (!TryAddRef()) {
        EndRequest();
        return;
    }
    const TRef<TPlaylist> self = TRef<TPlaylist>::Adopt(this);
    const auto calculation = std::make_shared<TPlaylistTimeCalculation>(*this);
    {
        const TFlagScope calculating(fCalculating);
        calculation->Read(GetCalculationBaseTime());
    }
    const qint32 updateState = GetUpdateState();
    queue->DeferUntilDelivered(
        [self, calculation, updateState] { self->ComputeAndWriteRequested(calculation, updateState); });
}

// On the dispatch thread, after the delivery: no lock is held.
void TPlaylist::ComputeAndWriteRequested(const std::shared_ptr<TPlaylistTimeCalculation>& iCalculation,
                                         qint32 iUpdateState)
{
    if (IsDeleting())
        return;
    try {
        ComputingTimes();
        iCalculation->Compute();
        // Never waits on a shared thread: a playlist locked elsewhere is being
        // edited, so the request comes again.
        if (!BeginUpdateWithTimeout(0)) {
            RequestAgain();
            return;
        }
        const TUpdateScope<IUpdateObject> update(*this, cAdoptUpdate);
        if (IsDeleting() || !fTimesStale.load(std::memory_order_relaxed)) {
            // A reader calculated meanwhile.
            EndRequest();
            return;
        }
        if (GetUpdateState() != iUpdateState) {
            // Changed while computing: these results are not the list's.
            RequestAgain();
            return;
        }
        fTimesStale.store(false, std::memory_order_release);
        EndRequest();
        iCalculation->Write();
        CountErrorsAndUnderruns();
    } catch (const Exception& e) {
        EndRequest();
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcError, Tr("Calculating the times of playlist \"%1\" failed: %2").arg(GetTitle(), e.Message()));
    } catch (...) {
        EndRequest();
    }
}

void TPlaylist::ItemAdded(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TSerializableList::ItemAdded(iItem, iMetadata, iIndex);
    if (static_cast<size_t>(iIndex) <= fEntries.size())
        fEntries.insert(static_cast<size_t>(iIndex), TPlaylistEntry());
    if (fLoading || fUniqueIDsLeftToTaker)
        fUniqueIDsValid = false;
    else
        EnsureUniqueID(iIndex);
}

void TPlaylist::DoClear()
{
    // Invalid counts are not kept in step: the leaving entries are not
    // looked up one by one.
    fUniqueIDsValid = false;
    // Nor are the calculation's entries: dropped at once; an item the clear
    // keeps is looked up afresh.
    fEntries.clear();
    TSerializableList::DoClear();
    if (!fUniqueIDsValid)
        fUniqueIDs.clear();
}

void TPlaylist::ItemRemoved(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    if (fUniqueIDsValid) {
        if (const TRef<IPlaylistItemMetadata> metadata = Query<IPlaylistItemMetadata>(iMetadata))
            ForgetUniqueID(metadata->GetUniqueID());
    }
    TSerializableList::ItemRemoved(iItem, iMetadata, iIndex);
    if (static_cast<size_t>(iIndex) < fEntries.size())
        fEntries.erase(static_cast<size_t>(iIndex));
}

void TPlaylist::ItemMoved(IInterface* iItem, IInterface* iMetadata, int iOldIndex, int iNewIndex)
{
    TSerializableList::ItemMoved(iItem, iMetadata, iOldIndex, iNewIndex);
    const size_t oldIndex = static_cast<size_t>(iOldIndex);
    const size_t newIndex = static_cast<size_t>(iNewIndex);
    if (oldIndex >= fEntries.size() || newIndex >= fEntries.size())
        return;
    TPlaylistEntry moved = std::move(fEntries[oldIndex]);
    fEntries.erase(oldIndex);
    fEntries.insert(newIndex, std::move(moved));
}

template <class F>
void TPlaylist::LoadWithUniqueIDs(F&& iLoad)
{
    RunInUpdate([&] {
        fLoading = true;
        fLoadedInUpdate = true;
        try {
            iLoad();
        } catch (...) {
            fLoading = false;
            EnsureUniqueIDs();
            throw;
        }
        fLoading = false;
        EnsureUniqueIDs();
    });
}

void TPlaylist::LoadFieldsFromXML(ISXMLNode* iNode)
{
    LoadWithUniqueIDs([&] { TSerializableList::LoadFieldsFromXML(iNode); });
}

void TPlaylist::LoadFields(const IPersistentObject* iObject)
{
    LoadWithUniqueIDs([&] {
        const QList<TEntryCopy>* entries = std::exchange(fEntriesToTake, nullptr);
        if (!entries) {
            TSerializableList::LoadFields(iObject);
            return;
        }
        // The list's own fields as the stored form has them, the entries
        // for its items.
        TObservableList::LoadFields(iObject);
        Clear();
        ReserveForItems(int(entries->size()));
        // Their metadata is known to nobody else: read directly (see
        // LoadWithEntries).
        const TDetachedSourceScope direct(true);
        for (const TEntryCopy& entry : *entries)
            AddWithMetadata(entry.Item.Get(), entry.Metadata.Get());
    });
}

TRef<IPersistentObject> TPlaylist::SaveOwnFields(quint32 iFilter) const
{
    return RunInRead([&] { return TSerializableObject::SaveFields(iFilter); });
}

void TPlaylist::LoadWithEntries(const IPersistentStorage* iStored, const QList<TEntryCopy>& iEntries)
{
    RunInUpdate([&] {
        fEntriesToTake = &iEntries;
        try {
            Load(iStored);
        } catch (...) {
            fEntriesToTake = nullptr;
            throw;
        }
        fEntriesToTake = nullptr;
    });
}

void TPlaylist::EnsureUniqueIDs()
{
    fUniqueIDs.clear();
    if (fUniqueIDsLeftToTaker)
        return;
    fUniqueIDs.reserve(ItemCount());
    for (int index = 0; index < ItemCount(); ++index) {
        IPlaylistItemMetadata* metadata = DoGetEntry(index).ItemMetadata;
        QString id = metadata->GetUniqueID();
        if (!id.isEmpty()) {
            // Looked up once: a first one is counted where it was looked for.
            int& count = fUniqueIDs[id];
            if (count == 0) {
                count = 1;
                continue;
            }
        }
        id = NewUniqueID();
        if (auto* loaded = InterfaceQuery::Cast<TPersistentPlaylistItemMetadata>(metadata))
            loaded->SetLoadedUniqueID(id);
        else
            metadata->SetUniqueID(id);
        fUniqueIDs.insert(id, 1);
    }
    fUniqueIDsValid = true;
}

void TPlaylist::ForgetUniqueID(const QString& iID)
{
    const auto found = fUniqueIDs.find(iID);
    if (found != fUniqueIDs.end() && --found.value() <= 0)
        fUniqueIDs.erase(found);
}

void TPlaylist::AssignMetadata(IInterface* iSource, IInterface* iTarget)
{
    const TFlagScope filling(fFillingNewMetadata);
    TSerializableList::AssignMetadata(iSource, iTarget);
}

TRef<IInterface> TPlaylist::CreateMetadata(IInterface* /*iItem*/)
{
    if (fTakerMetadataMaker)
        return fTakerMetadataMaker(this);
    return MakeInstanceObject<TPlaylistItemMetadata>(Instance(), this);
}

void TPlaylist::LeaveUniqueIDsToTaker()
{
    fUniqueIDsLeftToTaker = true;
    fTakerMetadataMaker = TPlaylistTakeoverScope::MetadataMaker();
}

void TPlaylist::MetadataChanged(quint32 iChanges, bool iBroadcast, TObjectID iMetadataID)
{
    // The ID may have changed: the counts are taken again when needed. A new
    // entry's metadata filled before it is added is checked as it is added.
    if ((iChanges & cdMDGeneral) != 0 && !fFillingNewMetadata)
        fUniqueIDsValid = false;
    // A load announces everything at the end of its update: the metadata it
    // reads in, and the first times calculated for it, have no changes of
    // their own to report.
    if (fLoading || fLoadedInUpdate)
        return;
    quint32 changes = iChanges;
    if ((changes & cdMDBacktiming) != 0) {
        MarkChanged(cdPLBacktiming);
        changes &= ~cdMDBacktiming;
    }
    if (changes == 0)
        return;
    TSerializableList::MetadataChanged(changes, iBroadcast, iMetadataID);
    // State, flags and timing decide the times: recalculate at the end of the update.
    if ((changes & (cdMDState | cdMDFlags | cdMDTiming)) != 0)
        MarkChanged(cdForceUpdate);
}

void TPlaylist::CalculatedStatusChanged(std::vector<TObjectID> iItems, QList<TObjectID> iSingles)
{
    // As MetadataChanged: a load announces everything at its end.
    if (fLoading || fLoadedInUpdate)
        return;
    MetadataChangedInBulk(std::move(iItems), cdMDStatus, std::move(iSingles));
}

// The IDs of the other entries are counted once and then kept in step with
// every insertion and removal, so adding item after item (a load, an
// import) costs one look-up each rather than a pass over the list.
void TPlaylist::EnsureUniqueID(int iIndex)
{
    IPlaylistItemMetadata* metadata = DoGetEntry(iIndex).ItemMetadata;
    if (!fUniqueIDsValid) {
        fUniqueIDs.clear();
        fUniqueIDs.reserve(ItemCount());
        for (int index = 0; index < ItemCount(); ++index) {
            if (index != iIndex)
                ++fUniqueIDs[DoGetEntry(index).ItemMetadata->GetUniqueID()];
        }
        fUniqueIDsValid = true;
    }
    QString id = metadata->GetUniqueID();
    if (id.isEmpty() || fUniqueIDs.contains(id)) {
        id = NewUniqueID();
        // Reported back as a change of the metadata, which drops the counts;
        // this change is the one they already know of.
        metadata->SetUniqueID(id);
        fUniqueIDsValid = true;
    }
    ++fUniqueIDs[id];
}

TItemPlaybackInfo TPlaylist::DoGetItemPlaybackInfo(int /*iIndex*/) const
{
    return {};
}

void TPlaylist::DoGetPlayingItems(std::vector<TPlayingItem>& oItems) const
{
    oItems.clear();
}

void TPlaylist::CalculateTimes(TDateTime iBaseTime)
{
    // Current from here on, also when the run fails (the times then stay
    // those of the last run, and the failure goes to the caller).
    fTimesStale.store(false, std::memory_order_release);
    const TFlagScope calculating(fCalculating);
    ComputingTimes();
    TPlaylistTimeCalculation(*this).Run(iBaseTime);
}

void TPlaylist::SetTimes(TPlaylistTimes iTimes)
{
    if (iTimes == fTimes)
        return;
    fTimes = std::move(iTimes);
    fTimesWritten = true;
    MarkChanged(cdPLBacktiming);
}

TBacktimingOptions TPlaylist::DoGetBacktimingOptions() const
{
    return {btoWaitHard};
}

TDateTime TPlaylist::GetCalculationBaseTime() const
{
    return fBaseTime;
}

bool TPlaylist::IsExcludedFromTiming(IPlaylistItem* iItem, TPlaylistItemOptions /*iOptions*/) const
{
    return IsExcludedFromTiming(iItem);
}

bool TPlaylist::IsExcludedFromTiming(IPlaylistItem* /*iItem*/) const
{
    return false;
}

TRef<IAutoMixRuleList> TPlaylist::DoGetAutoMixRules() const
{
    return TRef<IAutoMixRuleList>(Instance()->GetAutoMixRules());
}

bool TPlaylist::IsAutoAutoMixActive() const
{
    return fAutoAutoMix;
}

void TPlaylist::DynamicContentUpdated(int /*iIndex*/)
{
}

bool TPlaylist::DefersTimeCalculation() const
{
    return true;
}

void TPlaylist::ComputingTimes() const
{
}

// ---- TPlaylistTakeoverScope ----

namespace {
thread_local TPlaylistTakeoverScope* tInnermostTakeover = nullptr;
} // namespace

TPlaylistTakeoverScope::TPlaylistTakeoverScope() : TPlaylistTakeoverScope(TMetadataMaker()) {}

TPlaylistTakeoverScope::TPlaylistTakeoverScope(TMetadataMaker iMetadataMaker)
    : fMetadataMaker(std::move(iMetadataMaker)), fOuter(tInnermostTakeover)
{
    tInnermostTakeover = this;
}

TPlaylistTakeoverScope::~TPlaylistTakeoverScope()
{
    tInnermostTakeover = fOuter;
}

bool TPlaylistTakeoverScope::IsActive()
{
    return tInnermostTakeover != nullptr;
}

TPlaylistTakeoverScope::TMetadataMaker TPlaylistTakeoverScope::MetadataMaker()
{
    return tInnermostTakeover ? tInnermostTakeover->fMetadataMaker : TMetadataMaker();
}

// ---- TTemporaryPlaylist ----

KV_DEFINE_CLASS(TTemporaryPlaylist, [](TClassInfoBuilder<TTemporaryPlaylist>&) {})

TTemporaryPlaylist::~TTemporaryPlaylist() = default;

void TTemporaryPlaylist::CalculateTimes(TDateTime /*iBaseTime*/)
{
}

bool TTemporaryPlaylist::DefersTimeCalculation() const
{
    return false;
}

// ---- TPlaylistEnumerator ----

TPlaylistEnumerator::TPlaylistEnumerator(QList<TRef<IPlaylistItem>> iItems)
    : fItems(std::move(iItems))
{
}

TRef<IInterface> TPlaylistEnumerator::GetCurrent() const
{
    return GetCurrentItem();
}

bool TPlaylistEnumerator::MoveNext()
{
    if (fIndex < fItems.size())
        ++fIndex;
    return fIndex < fItems.size();
}

TRef<IPlaylistItem> TPlaylistEnumerator::GetCurrentItem() const
{
    if (fIndex < 0 || fIndex >= fItems.size())
        throw EArgumentOutOfRangeException(QStringLiteral("Enumerator position out of range (%1)").arg(fIndex));
    return fItems.at(fIndex);
}
