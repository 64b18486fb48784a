#pragma once

// The item logger (ILogger), its logging tickets, the list of tickets the
// factory makes and the list of item log outputs.
//
// A ticket reports its start when it is created and its stop, with the time
// played, when its last reference goes. Inject writes "Start: %s" and
// "Stop: %s (%d seconds)" to the system log and announces the event on the
// caller's thread, then queues it; the worker "Logger WorkerQueue" keeps the
// counts of what is playing per item type and region, sends MSG_LOG_EVENT
// with the counts and calls Log of every output in list order. An output
// that raises gives one local-only error entry; the others go on.
//
// The caller of StartLog and of the ticket's release never waits for an
// output: it pays for a log entry, a message and a queue insertion.

#include "Classes/Config/ConfigObjectList.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/AsyncQueue.h"
#include "logging/LoggerIntf.h"

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <QList>

#include <atomic>
#include <memory>
#include <mutex>

class TLogger;

class TLogInterfaceList : public TConfigObjectList, public virtual ILogInterfaceList
{
    KV_CLASS(TLogInterfaceList, TConfigObjectList)

public:
    using TConfigObjectList::TConfigObjectList;

    int GetCount() const override { return TConfigObjectList::GetCount(); }
    TRef<ILogInterface> GetItem(int iIndex) const override;
    // The outputs in list order after the last completed change; takes only
    // the snapshot's own lock, so the logger's worker never waits for an
    // output that is busy reporting (the outputs share the list's lock).
    QList<TRef<ILogInterface>> Snapshot() const;

protected:
    ~TLogInterfaceList() override;

    // Every item is an item log output.
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    void IncrementUpdateState() override;

private:
    mutable std::mutex fSnapshotMutex;
    QList<TRef<ILogInterface>> fSnapshot;
};

class TLoggingTicket : public TInstanceObject, public virtual ILoggingTicket
{
    KV_CLASS(TLoggingTicket, TInstanceObject)

public:
    TLoggingTicket(IInstanceData* iInstance, TLogger* iLogger, IPlaylistItem* iItem, quint8 iRegion, bool iOnAir,
                   bool iForceNoForward);

    IPlaylistItem* GetItem() const override { return fEvent.Item.Get(); }
    QString GetUniqueID() const override { return fEvent.UniqueID; }
    void SetCurrentTitle(const QString& iValue) override;

protected:
    ~TLoggingTicket() override;

    // The start event.
    void AfterConstruction() override;
    // The stop event.
    void BeforeDestroy() override;

private:
    // Counted, so a ticket held past the logger's life never reaches a freed logger.
    const TRef<TLogger> fLogger;
    // The start values, reused for the later events.
    TLoggingEvent fEvent;
    quint64 fStartTS = 0;
};

class TLoggingTicketList : public TUpdateObject, public virtual ILoggingTicketList
{
    KV_CLASS(TLoggingTicketList, TUpdateObject)

public:
    using TUpdateObject::TUpdateObject;

    void Add(ILoggingTicket* iTicket) override;
    void RemoveByUniqueID(const QString& iUniqueID) override;
    int GetCount() const override;

protected:
    ~TLoggingTicketList() override;

private:
    QHash<QString, TRef<ILoggingTicket>> fTickets;
};

class TLogger : public TUpdateObject, public virtual IItemLogger
{
    KV_CLASS(TLogger, TUpdateObject)

public:
    explicit TLogger(IInstanceData* iInstance);

    TRef<ILogInterfaceList> GetLogInterfaces() const override;
    TRef<ILoggingTicket> StartLog(IPlaylistItem* iItem, quint8 iRegion, bool iForceNoForward) override;
    TRef<ILoggingTicket> StartLogEx(IPlaylistItem* iItem, quint8 iRegion, bool iOnAir, bool iForceNoForward) override;
    void Inject(const TLoggingEvent& iEvent) override;
    void ForwardEvent(const TLoggingEvent& iEvent) override;

    // A copy of the counts, under the lock.
    TLoggingStats GetCurrentStats() const;

    // The millisecond tick count tickets measure the time played with
    // (TickCount64 unless a test sets its own clock).
    using TTickSource = quint64 (*)();
    void SetTickSource(TTickSource iSource) { fTickSource.store(iSource ? iSource : &DefaultTicks); }
    quint64 Ticks() const { return fTickSource.load()(); }

protected:
    ~TLogger() override;

    void AfterConstruction() override;
    // Drops events from now on and ends the worker after its current event.
    void BeforeDestroy() override;

private:
    // On the worker thread, one event at a time in queue order.
    void HandleProcessItem(const TLoggingEvent& iEvent);
    void Enqueue(const TLoggingEvent& iEvent);

    static quint64 DefaultTicks();

    std::atomic<TTickSource> fTickSource{&DefaultTicks};
    TRef<TLogInterfaceList> fLogInterfaces;
    std::unique_ptr<TAsyncQueue<TLoggingEvent>> fWorkerQueue;
    // Worker thread and GetCurrentStats, under the lock.
    TLoggingStats fCurrentStats{};
};
