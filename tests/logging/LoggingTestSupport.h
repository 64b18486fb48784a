/*
 * Supplies the fixture base and the doubles for the logging tests. TLoggingTestBase wires a fake
 * instance to a factory and makes items and events. TRecordingLogInterface takes events through
 * the normal output path and appends them to a TLogJournal, which the test polls with WaitFor
 * because they arrive later. TExposed skips that path and lets a test call DoLog itself.
 * TClockedDispatcher passes immediate messages to a real bus and holds delayed ones until Advance
 * is called.
 */
#pragma once

// What the item logger and output tests share: an instance with the real
// playlists and the fake items, an output that records what reaches DoLog,
// a message bus whose delays run on a clock the test moves, and waiting.

#include "logging/LoggingEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Foundation/Exceptions.h"
#include "logging/BaseLogInterface.h"
#include "logging/Logger.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QThread>

#include <functional>
#include <map>
#include <mutex>
#include <ostream>

// Readable failure messages; found by argument-dependent lookup.
inline void PrintTo(const QString& iText, std::ostream* oStream)
{
    *oStream << '"' << iText.toStdString() << '"';
}
inline void PrintTo(const QByteArray& iBytes, std::ostream* oStream)
{
    *oStream << '"' << iBytes.toStdString() << '"';
}

// DoLog reached directly, without the queue in between.
template <class T>
class TExposed : public T
{
public:
    using T::T;
    using T::DoLog;
};

// Polls on the calling thread with 5 ms pauses and runs no event loop. The condition is tested
// before the time, so one that already holds returns at once, even with a timeout of 0. It is
// called repeatedly and must do its own locking for data that another thread changes.
inline bool WaitFor(const std::function<bool()>& iCondition, int iTimeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!iCondition()) {
        if (timer.elapsed() > iTimeoutMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// What an output was given, kept by the test so it outlives the output.
struct TLogJournal
{
    // Guards Events; mutable so that the const readers can take it.
    mutable std::mutex Lock;
    QList<TInternalLoggingEvent> Events;
    // Raised by Log (the logger's call), for the error tests.
    bool FailLog = false;

    int Count() const
    {
        std::lock_guard lock(Lock);
        return Events.size();
    }
    // Returns a copy, so the caller can go through it without the lock while further events
    // arrive. The journal itself is not emptied, and indexes stay the same between calls.
    QList<TInternalLoggingEvent> Taken() const
    {
        std::lock_guard lock(Lock);
        return Events;
    }
};

class TRecordingLogInterface : public TBaseLogInterface
{
    KV_CLASS(TRecordingLogInterface, TBaseLogInterface)

public:
    TRecordingLogInterface(IInstanceData* iInstance, TLogJournal* iJournal)
        : TBaseLogInterface(iInstance)
        , fJournal(iJournal)
    {
    }

    // Throws before the base class sees the event, so a failing output leaves its journal empty.
    // Otherwise the base takes the event on its way to DoLog.
    void Log(const TLoggingEventAndStats& iEvent) override
    {
        if (fJournal->FailLog)
            throw EMessage(QStringLiteral("output is broken"));
        TBaseLogInterface::Log(iEvent);
    }

protected:
    void DoLog(const TInternalLoggingEvent& iEvent) override
    {
        // The test reads the journal from its own thread while events are appended here.
        std::lock_guard lock(fJournal->Lock);
        fJournal->Events.append(iEvent);
    }

private:
    // Not owned. It must exist for as long as events can still arrive, so a test waits for its
    // last event before the journal goes out of scope.
    TLogJournal* fJournal;
};

inline KV_DEFINE_CLASS(TRecordingLogInterface, [](TClassInfoBuilder<TRecordingLogInterface>& b) {
    // The description is not mere decoration: the error test expects it in the system log line for
    // a failing output.
    b.Attribute(ClassIDAttribute(QStringLiteral("Recording")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Recording output")));
})

// The instance's bus, except that delayed posts wait for Advance: the
// clock starts at 0 and moves only when the test says.
class TClockedDispatcher final : public IMessageDispatcher
{
public:
    // Keeps a reference to the bus, which must outlive this object.
    explicit TClockedDispatcher(IMessageDispatcher& iBus) : fBus(iBus) {}

    // Reference counting does nothing here: whoever creates the object owns it, and a TRef to it
    // does not keep it alive.
    void AddRef() const noexcept override {}
    void Release() const noexcept override {}

    TMessageHandle CreateQueue(TMessageProc iProc, bool iCatchAll) override
    {
        return fBus.CreateQueue(std::move(iProc), iCatchAll);
    }
    void DeleteQueue(TMessageHandle iHandle) override { fBus.DeleteQueue(iHandle); }
    void SubscribeToMessage(TMessageHandle iHandle, TMessageType iMessage) override
    {
        fBus.SubscribeToMessage(iHandle, iMessage);
    }
    bool PostMessage(TMessageHandle iHandle, const TMessageRec& iMessage) override
    {
        return fBus.PostMessage(iHandle, iMessage);
    }
    bool PostMessage(TMessageHandle iHandle, TObjectID iSender, TMessageType iMessageType, const TVariantArray& iData,
                     const TRef<IInterface>& iExtData) override
    {
        return fBus.PostMessage(iHandle, iSender, iMessageType, iData, iExtData);
    }
    bool PostMessage(TMessageHandle iHandle, TObjectID iSender, TMessageType iMessageType,
                     const TRef<IInterface>& iExtData) override
    {
        return fBus.PostMessage(iHandle, iSender, iMessageType, iExtData);
    }
    // A positive delay is filed under its absolute due time: with the clock at 100, a delay of 50
    // is stored at 150. A delay of 0 or less goes to the bus at once. The inner block ends the
    // lock before that post, so the bus is not called with fLock held.
    void PostMessageDelayed(TMessageHandle iHandle, qint32 iDelay, const TMessageRec& iMessage) override
    {
        {
            std::lock_guard lock(fLock);
            if (iDelay > 0) {
                fPending.emplace(fNow + iDelay, std::make_pair(iHandle, iMessage));
                return;
            }
        }
        fBus.PostMessage(iHandle, iMessage);
    }
    void PostMessageDelayed(TMessageHandle iHandle, TObjectID iSender, qint32 iDelay, TMessageType iMessageType,
                            const TVariantArray& iData, const TRef<IInterface>& iExtData) override
    {
        // This overload and the next one only build the record, so the decision about waiting is
        // made in one place.
        PostMessageDelayed(iHandle, iDelay, TMessageRec::Create(iSender, iMessageType, iData, iExtData));
    }
    void PostMessageDelayed(TMessageHandle iHandle, TObjectID iSender, qint32 iDelay, TMessageType iMessageType,
                            const TRef<IInterface>& iExtData) override
    {
        PostMessageDelayed(iHandle, iDelay, TMessageRec::Create(iSender, iMessageType, iExtData));
    }
    void BroadcastMessage(const TMessageRec& iMessage) override { fBus.BroadcastMessage(iMessage); }

    // Moves the clock and posts what became due, in due order.
    void Advance(qint64 iMilliseconds)
    {
        // Due messages are collected under the lock and posted after it is released. std::mutex is
        // not recursive, so a delayed post made from within the bus call would otherwise block on
        // fLock.
        std::vector<std::pair<TMessageHandle, TMessageRec>> due;
        {
            std::lock_guard lock(fLock);
            fNow += iMilliseconds;
            // A message due exactly now counts as due. With entries at 100 and 150, Advance(100)
            // from 0 posts the first and keeps the second; messages with equal times leave in the
            // order they were added.
            while (!fPending.empty() && fPending.begin()->first <= fNow) {
                due.push_back(fPending.begin()->second);
                fPending.erase(fPending.begin());
            }
        }
        for (const auto& [handle, message] : due)
            fBus.PostMessage(handle, message);
    }
    int PendingCount() const
    {
        std::lock_guard lock(fLock);
        return static_cast<int>(fPending.size());
    }

private:
    IMessageDispatcher& fBus;
    mutable std::mutex fLock;
    qint64 fNow = 0;
    // Keyed by absolute due time, so begin() is the next one due; a multimap because several
    // messages may share a time.
    std::multimap<qint64, std::pair<TMessageHandle, TMessageRec>> fPending;
};

class TLoggingTestBase
{
protected:
    TLoggingTestBase()
    {
        RegisterLoggingEnumerationTables();
        fInstance.SetFactory(&fFactory);
    }
    // Clears the instance's pointer before the members are destroyed, since fFactory goes before
    // fInstance.
    ~TLoggingTestBase() { fInstance.SetFactory(nullptr); }

    TRef<TFakePlaylistItem> NewItem(const QString& iTitle, const QString& iArtist = QString(),
                                    TPlaylistItemType iType = pitMusic)
    {
        TRef<TFakePlaylistItem> item = MakeInstanceObject<TFakePlaylistItem>(&fInstance);
        item->SetTitle(iTitle);
        item->SetArtist(iArtist);
        item->SetItemType(iType);
        return item;
    }

    // An event of iScope for iItem, as a ticket makes it.
    static TLoggingEventAndStats EventFor(IPlaylistItem* iItem, TLoggingScopeOption iScope, quint8 iRegion = 0,
                                          bool iOnAir = true)
    {
        TLoggingEventAndStats record;
        record.Event.Scope = iScope;
        record.Event.Item = TRef<IPlaylistItem>(iItem);
        record.Event.Region = iRegion;
        record.Event.OnAir = iOnAir;
        // ID and times are fixed, so tests that compare text do not depend on the clock. Events
        // made here share one ID and cannot be told apart by it. Stats keep their defaults.
        record.Event.UniqueID = QStringLiteral("{ticket}");
        record.Event.CurrentTimestamp = TDateTime(45000.5);
        record.Event.StartTime = TDateTime(45000.5);
        return record;
    }

    const TRealPlaylistRuntime fRuntime;
    TFakeInstanceData fInstance;
    // Declared after fInstance because it is constructed with its address.
    TFactory fFactory{&fInstance, RealPlaylistConstructors()};
};
