/*
 * Carries playlist events from the thread that plays an item to the log outputs. A ticket keeps
 * the start values of one item and passes copies of them to the logger's Inject, which writes the
 * system log entry, notifies observers and queues the event. The worker thread then updates the
 * counts of playing items and hands the event with those counts to the outputs. The outputs come
 * from a snapshot under its own mutex, and a ticket list releases its tickets outside its lock,
 * because that release may itself log a stop.
 */
#include "logging/Logger.h"

#include "Classes/Instance/BugReport.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Lists/SerializableList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/TextTools.h"
#include "Foundation/TickCount.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QVariant>

#include <cmath>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

QVariant ItemVariant(const TRef<IPlaylistItem>& iItem)
{
    // The variant holds a counted reference, so the item lives at least as long as the message
    // that carries it.
    return QVariant::fromValue(TRef<IInterface>(iItem.Get()));
}

} // namespace

// ---- TLogInterfaceList ----

KV_DEFINE_CLASS(TLogInterfaceList, [](TClassInfoBuilder<TLogInterfaceList>& b) {
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("LogInterfaces")));
    b.Attribute(SectionPrefixAttribute(QStringLiteral("LogInterface")));
    b.Attribute(ListGUIDAttribute(ILogInterfaceList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(ILogInterface::InterfaceID()));
    b.Implements<ILogInterfaceList>();
})

TLogInterfaceList::~TLogInterfaceList() = default;

TRef<ILogInterface> TLogInterfaceList::GetItem(int iIndex) const
{
    return RunInRead([&] { return QueryForced<ILogInterface>(ItemAt(iIndex)); });
}

QList<TRef<ILogInterface>> TLogInterfaceList::Snapshot() const
{
    // Copying the list shares its data and counts the outputs, so the lock is held briefly and an
    // output removed meanwhile stays alive for the caller.
    std::lock_guard lock(fSnapshotMutex);
    return fSnapshot;
}

void TLogInterfaceList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TConfigObjectList::CheckInsert(iItem, iMetadata, iIndex);
    // The result is dropped because just the check matters here: GetItem and IncrementUpdateState
    // make the same query on items already in the list.
    QueryForced<ILogInterface>(iItem);
}

void TLogInterfaceList::IncrementUpdateState()
{
    TConfigObjectList::IncrementUpdateState();
    QList<TRef<ILogInterface>> snapshot;
    snapshot.reserve(ItemCount());
    for (int index = 0; index < ItemCount(); ++index)
        snapshot.append(QueryForced<ILogInterface>(ItemAt(index)));
    // Declared after the local list, the lock is released before that list goes. References to
    // outputs from the old snapshot are therefore let go outside the mutex.
    std::lock_guard lock(fSnapshotMutex);
    fSnapshot.swap(snapshot);
}

// ---- TLoggingTicket ----

KV_DEFINE_CLASS(TLoggingTicket, [](TClassInfoBuilder<TLoggingTicket>& b) { b.Implements<ILoggingTicket>(); })

TLoggingTicket::TLoggingTicket(IInstanceData* iInstance, TLogger* iLogger, IPlaylistItem* iItem, quint8 iRegion,
                               bool iOnAir, bool iForceNoForward)
    : TInstanceObject(iInstance)
    , fLogger(iLogger)
{
    // The time played is measured with ticks, not with FakeNow, so a change of the clock while the
    // item plays doesn't alter it.
    fStartTS = iLogger->Ticks();
    fEvent.CurrentTimestamp = fEvent.StartTime = iInstance->FakeNow();
    fEvent.Item = TRef<IPlaylistItem>(iItem);
    fEvent.Region = iRegion;
    fEvent.OnAir = iOnAir;
    fEvent.UniqueID = CreateUniqueIDString();
    // Fixed for the ticket's life: with it set, Inject drops the start, title and stop events
    // alike, so the counts stay balanced.
    fEvent.NoForward = iForceNoForward || (iItem && iItem->GetOptions().Contains(pioNoLogging));
}

TLoggingTicket::~TLoggingTicket() = default;

void TLoggingTicket::AfterConstruction()
{
    TInstanceObject::AfterConstruction();
    TLoggingEvent event = fEvent;
    event.Scope = lsoOnStart;
    fLogger->Inject(event);
}

void TLoggingTicket::SetCurrentTitle(const QString& iValue)
{
    TLoggingEvent event = fEvent;
    event.CurrentTimestamp = Instance()->FakeNow();
    event.Scope = lsoCurrentTitle;
    // The title goes into the copy alone, so the later stop event doesn't carry it.
    event.CurrentTitle = iValue;
    fLogger->Inject(event);
}

void TLoggingTicket::BeforeDestroy()
{
    TLoggingEvent event = fEvent;
    event.CurrentTimestamp = Instance()->FakeNow();
    event.Scope = lsoOnStop;
    // Unsigned, so a tick count read on another core a moment earlier can never give a negative time.
    event.ActualDuration = static_cast<double>(static_cast<quint64>(fLogger->Ticks() - fStartTS)) / 1000.0;
    // Sent before the base class cleans up, while the instance and the logger reference are still
    // usable. With ticks 10000 at the start and 13250 now, the duration is 3.25 seconds.
    fLogger->Inject(event);
    TInstanceObject::BeforeDestroy();
}

// ---- TLoggingTicketList ----

KV_DEFINE_CLASS(TLoggingTicketList, [](TClassInfoBuilder<TLoggingTicketList>& b) {
    b.Implements<ILoggingTicketList>();
})

TLoggingTicketList::~TLoggingTicketList() = default;

void TLoggingTicketList::Add(ILoggingTicket* iTicket)
{
    if (!iTicket)
        return;
    TRef<ILoggingTicket> replaced;
    RunInUpdate([&] {
        // A new ID creates an empty slot, so nothing is replaced. Adding the same ticket again
        // merely swaps its reference and doesn't stop it.
        TRef<ILoggingTicket>& slot = fTickets[iTicket->GetUniqueID()];
        replaced = slot;
        slot = TRef<ILoggingTicket>(iTicket);
    });
    // A replaced ticket reports its stop outside the list's lock.
    replaced.Reset();
}

void TLoggingTicketList::RemoveByUniqueID(const QString& iUniqueID)
{
    TRef<ILoggingTicket> removed;
    // An unknown ID yields a null reference and changes nothing. A known ticket leaves the map
    // under the lock, but its stop event, if this was the last reference, follows after it.
    RunInUpdate([&] { removed = fTickets.take(iUniqueID); });
    removed.Reset();
}

int TLoggingTicketList::GetCount() const
{
    return RunInRead([&] { return static_cast<int>(fTickets.size()); });
}

// ---- TLogger ----

KV_DEFINE_CLASS(TLogger, [](TClassInfoBuilder<TLogger>& b) {
    b.Implements<ILogger>();
    b.Implements<IItemLogger>();
})

TLogger::TLogger(IInstanceData* iInstance)
    : TUpdateObject(iInstance)
{
}

TLogger::~TLogger() = default;

quint64 TLogger::DefaultTicks()
{
    return TickCount64();
}

void TLogger::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    // The list must exist before the worker starts, since HandleProcessItem uses it without a null
    // test.
    fLogInterfaces = MakeInstanceObject<TLogInterfaceList>(Instance(), true);
    fWorkerQueue = std::make_unique<TAsyncQueue<TLoggingEvent>>(true, QStringLiteral("Logger WorkerQueue"));
    fWorkerQueue->SetOnProcessItem([this](TAsyncQueue<TLoggingEvent>&, const TLoggingEvent& iEvent, bool&) {
        HandleProcessItem(iEvent);
    });
    fWorkerQueue->Start();
}

void TLogger::BeforeDestroy()
{
    // Set first, so that events still arriving are refused while the queue shuts down. The worker
    // ends here, with the output list and the counts it uses still in place.
    SetDeleting();
    fWorkerQueue.reset();
    TUpdateObject::BeforeDestroy();
}

TRef<ILogInterfaceList> TLogger::GetLogInterfaces() const
{
    return TRef<ILogInterfaceList>(fLogInterfaces.Get());
}

TRef<ILoggingTicket> TLogger::StartLog(IPlaylistItem* iItem, quint8 iRegion, bool iForceNoForward)
{
    // The on-air state is read once; the ticket's stop event reports this value even if the state
    // has changed by then.
    return StartLogEx(iItem, iRegion, Instance()->GetOnAir(), iForceNoForward);
}

TRef<ILoggingTicket> TLogger::StartLogEx(IPlaylistItem* iItem, quint8 iRegion, bool iOnAir, bool iForceNoForward)
{
    return MakeInstanceObject<TLoggingTicket>(Instance(), this, iItem, iRegion, iOnAir, iForceNoForward);
}

void TLogger::Inject(const TLoggingEvent& iEvent)
{
    if (IsDeleting() || iEvent.NoForward)
        return;
    ISystemLog* log = Instance()->GetSystemLog();
    const auto summary = [&] { return iEvent.Item ? iEvent.Item->GetSummary() : QString(); };
    switch (iEvent.Scope) {
    case lsoOnStart:
        if (log)
            log->Log(lcPlaylist, Translated("Start: %1").arg(summary()));
        NotifyObservers(MSG_ITEM_START,
                        {ItemVariant(iEvent.Item), iEvent.Region, iEvent.OnAir, iEvent.UniqueID}, {});
        break;
    case lsoOnStop: {
        // Cut, not rounded, for the log text: 59.9 shows as 59, while observers get the full
        // value.
        const double seconds = std::trunc(iEvent.ActualDuration);
        if (log)
            // In one pass, so a "%1" in the title stays text.
            log->Log(lcPlaylist, Translated("Stop: %1 (%2 seconds)")
                                     .arg(summary(), QString::number(static_cast<qint64>(seconds))));
        NotifyObservers(MSG_ITEM_STOP,
                        {ItemVariant(iEvent.Item), iEvent.Region, iEvent.OnAir, iEvent.UniqueID,
                         iEvent.ActualDuration},
                        {});
        break;
    }
    case lsoCurrentTitle:
        NotifyObservers(MSG_ITEM_CURRENTTITLE, {ItemVariant(iEvent.Item), iEvent.Region, iEvent.CurrentTitle}, {});
        break;
    // No log entry or item message, but the outputs still receive the event through the queue.
    case lsoNotPlaying:
        break;
    }
    // Queued last, so the item message above is issued before the worker can send MSG_LOG_EVENT
    // for the same event.
    Enqueue(iEvent);
}

void TLogger::ForwardEvent(const TLoggingEvent& iEvent)
{
    // Unlike Inject, this ignores NoForward and makes no log entry or item message.
    if (IsDeleting())
        return;
    Enqueue(iEvent);
}

void TLogger::Enqueue(const TLoggingEvent& iEvent)
{
    if (fWorkerQueue)
        fWorkerQueue->Enqueue(iEvent);
}

TLoggingStats TLogger::GetCurrentStats() const
{
    return RunInRead([&] { return fCurrentStats; });
}

void TLogger::HandleProcessItem(const TLoggingEvent& iEvent)
{
    if (IsDeleting())
        return;
    try {
        TUpdateScope scope(*this);
        const int type = iEvent.Item ? static_cast<int>(iEvent.Item->GetItemType()) : static_cast<int>(pitUnknown);
        // Guards the array index; an event with a type outside the range isn't counted but still
        // reaches observers and outputs.
        if (type >= 0 && type < cPlaylistItemTypeCount) {
            // Starts and stops alone change the count: two starts and one stop leave 1, and a stop
            // at 0 leaves 0.
            qint32& count = fCurrentStats[type][iEvent.Region];
            if (iEvent.Scope == lsoOnStart)
                ++count;
            else if (iEvent.Scope == lsoOnStop && count > 0)
                --count;
        }
        // Taken after counting, so a start event already includes itself and a stop event no
        // longer does. Observers and outputs see the same figures.
        const TLoggingEventAndStats record{iEvent, fCurrentStats};
        NotifyObservers(MSG_LOG_EVENT, TDataWrapper<TLoggingEventAndStats>::Create(record));

        // An output added or removed during this loop takes effect with the next event.
        for (const TRef<ILogInterface>& output : fLogInterfaces->Snapshot()) {
            try {
                output->Log(record);
            } catch (const Exception& error) {
                if (ISystemLog* log = Instance()->GetSystemLog())
                    log->Log(lcError, Translated("Logging error (%1): %2").arg(output->GetCaption(), error.Message()),
                             nullptr, true);
                SaveBugReport(Instance(), false);
            }
        }
    } catch (...) {
        // The worker keeps running whatever an event did.
    }
}
