#pragma once

// One monitored stream and the list of them.
//
// A running stream (active and enabled) keeps a thread, "StreamMonitor
// MonitorThread", that opens its URL as an endless stream item on the
// playback node "StreamMonitor" and keeps it open but silent (available);
// Start makes it audible (on air), Stop silent again. When the stream ends
// (the connection is lost, whether it was on air or not) it is dropped and
// opened again at once; an address that cannot be opened is tried again
// every CheckInterval seconds, one attempt at a time. A failed open is
// logged (a warning with the reason) when it fails otherwise than the
// attempt before.
//
// Lock: the list's, shared by its streams. DoTurnOn and DoTurnOff run with
// it held; the monitor thread never waits for it without limit (it takes it
// in short slices and leaves as soon as it is told to stop), so turning a
// stream off never waits for a thread that waits for the lock. Opening the
// stream happens outside the lock.

#include "Classes/Config/ConfigObject.h"
#include "Classes/Config/ConfigObjectList.h"
#include "modules/StreamMonitor/StreamMonitorIntf.h"

#include <QString>

#include <atomic>
#include <memory>

class ISourceControl;
class TSimpleThread;

class TMonitoredStream : public TConfigObject, public virtual IMonitoredStream
{
    KV_CLASS(TMonitoredStream, TConfigObject)

public:
    explicit TMonitoredStream(IInstanceData* iInstance);

    QString GetURL() const override { return LockedRead(fURL); }
    void SetURL(const QString& iValue) override { LockedWrite(fURL, iValue); }
    QString GetDescription() const override { return LockedRead(fDescription); }
    void SetDescription(const QString& iValue) override { LockedWrite(fDescription, iValue); }
    qint32 GetPriority() const override { return LockedRead(fPriority); }
    // Only the on-air choice changes: a running stream is not reopened.
    void SetPriority(qint32 iValue) override { LockedWrite(fPriority, iValue, cdMonitoredStreamPriority); }
    qint32 GetCheckInterval() const override { return LockedRead(fCheckInterval); }
    void SetCheckInterval(qint32 iValue) override { LockedWrite(fCheckInterval, iValue); }
    TMonitoredStreamState GetState() const override { return LockedRead(fState); }
    void Start() override;
    void Stop() override;

    // The description, else the URL.
    QString GetCaption() const override;
    // How many attempts to open the stream were made (tests).
    int GetAttemptCount() const { return fAttemptCount.load(); }
    // The length of a second of the check interval, ms (tests that run the
    // loop through many attempts).
    static void SetSecondForTests(quint32 iMs);

    static constexpr quint32 cdMonitoredStreamState = 0x1;
    static constexpr quint32 cdMonitoredStreamPriority = 0x10;

protected:
    ~TMonitoredStream() override;

    void DoTurnOn() override;
    void DoTurnOff() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    void MonitorThreadProc(TSimpleThread& iThread);
    // The update lock in short slices; false when iThread is told to stop first.
    bool LockFromThread(const TSimpleThread& iThread);
    // Inside an update.
    void SetState(TMonitoredStreamState iState);
    // On the monitor thread, without the lock: a failed open of the stream
    // iName, logged when it differs from the last one.
    void LogFailure(const QString& iName, const QString& iMessage);
    void DropSourceControl();

    QString fURL;
    QString fDescription;
    qint32 fPriority = 1;
    qint32 fCheckInterval = 5;

    TMonitoredStreamState fState = mssDisabled;
    std::unique_ptr<TSimpleThread> fMonitorThread;
    TRef<ISourceControl> fSourceControl;
    // The object ID of the kept control's audio source (0: none).
    TObjectID fSourceID = 0;
    // The kept stream ended: set by the messages of its control and source.
    std::atomic<bool> fStreamEnded{false};
    std::atomic<int> fAttemptCount{0};
    // The monitor thread's: the last failure logged, cleared by a successful open.
    QString fLastFailure;
    static std::atomic<quint32> sSecondMs;
};

class TMonitoredStreamList : public TConfigObjectList, public virtual IMonitoredStreamList
{
    KV_CLASS(TMonitoredStreamList, TConfigObjectList)

public:
    using TConfigObjectList::TConfigObjectList;

    TRef<IMonitoredStream> GetItem(int iIndex) const override;

protected:
    ~TMonitoredStreamList() override;

    // Every item is a monitored stream.
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    // A stream's state change goes on to the list's observers with the stream's ID.
    void DoProcessMessage(const TMessageRec& iMessage) override;
};
