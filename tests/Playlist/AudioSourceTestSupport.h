/*
 * Lets source tests check play logging and run without real audio output. The logger hands out a
 * ticket for each start, and the ticket reports back to the same logger on title changes and on
 * its destruction, so one journal shows starts and stops in the order they happened. A mutex
 * guards the journal and the type list, and the number of open tickets is atomic, so sources may
 * log from another thread while the test reads.
 */
#pragma once

// What source tests share: a play log that writes what happens to its
// tickets into a journal, and a sink that is only muted or not.

#include "Classes/Objects/UpdateObject.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "logging/LoggingTicketListIntf.h"

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <atomic>

// "start <title> r<region>" (" muted" when not forwarded) and "stop <title>"
// when the ticket's last reference goes.
class TRecordingLogger final : public TRefCounted, public ILogger
{
public:
    TRef<ILoggingTicket> StartLog(IPlaylistItem* iItem, quint8 iRegion, bool iForceNoForward) override;

    // Returns a copy made under the lock, so the caller can go through it while entries are still
    // being added.
    QStringList Journal() const
    {
        const QMutexLocker lock(&fLock);
        return fJournal;
    }
    void Clear()
    {
        const QMutexLocker lock(&fLock);
        fJournal.clear();
    }
    void Add(const QString& iEntry)
    {
        const QMutexLocker lock(&fLock);
        fJournal.append(iEntry);
    }
    // The types of the items logged, in order.
    QList<TPlaylistItemType> Types() const
    {
        const QMutexLocker lock(&fLock);
        return fTypes;
    }
    int OpenTickets() const { return fOpen.load(); }

private:
    friend class TRecordingTicket;

    mutable QMutex fLock;
    QStringList fJournal;
    QList<TPlaylistItemType> fTypes;
    std::atomic<int> fOpen{0};
};

// Holds a plain reference to its logger, so the logger has to outlive every ticket it gave out.
class TRecordingTicket final : public TRefCounted, public ILoggingTicket
{
public:
    // The title is read from fItem because iItem has been moved from by then, which relies on
    // fItem being declared before fTitle. It is read once, so "stop" names the title the ticket
    // started with.
    TRecordingTicket(TRecordingLogger& iLogger, TRef<IPlaylistItem> iItem)
        : fLogger(iLogger)
        , fItem(std::move(iItem))
        , fTitle(fItem->GetTitle())
    {
        ++fLogger.fOpen;
    }

    IPlaylistItem* GetItem() const override { return fItem.Get(); }
    QString GetUniqueID() const override { return fTitle; }
    void SetCurrentTitle(const QString& iValue) override { fLogger.Add(QStringLiteral("title ") + iValue); }

private:
    ~TRecordingTicket() override
    {
        // Counted down before the entry is written: whoever sees "stop" in the journal no longer
        // finds this ticket in the count.
        --fLogger.fOpen;
        fLogger.Add(QStringLiteral("stop ") + fTitle);
    }

    TRecordingLogger& fLogger;
    TRef<IPlaylistItem> fItem;
    QString fTitle;
};

// Defined down here because it needs the complete ticket class. An item titled "News" in region 2
// with forwarding off gives "start News r2 muted".
inline TRef<ILoggingTicket> TRecordingLogger::StartLog(IPlaylistItem* iItem, quint8 iRegion, bool iForceNoForward)
{
    {
        const QMutexLocker lock(&fLock);
        fJournal.append(QStringLiteral("start %1 r%2%3")
                            .arg(iItem->GetTitle())
                            .arg(iRegion)
                            .arg(iForceNoForward ? QStringLiteral(" muted") : QString()));
        fTypes.append(iItem->GetItemType());
    }
    return MakeRef<TRecordingTicket>(*this, TRef<IPlaylistItem>(iItem));
}

// Reports one stereo region at a fixed rate and ignores observers and source counts. Its muted
// state is set on construction and does not change.
class TFakeSink final : public TRefCounted, public IAudioSink
{
public:
    explicit TFakeSink(bool iMuted = false) : fMuted(iMuted) {}

    void AddObserver(TMessageHandle) override {}
    void RemoveObserver(TMessageHandle) override {}
    TObjectID GetObjectID() const override { return 0; }
    int GetChannelCount() const override { return 2; }
    int GetSamplerate() const override { return 44100; }
    int GetRegionCount() const override { return 1; }
    int GetChannelsPerRegion() const override { return 2; }
    quint32 GetHandle() const override { return 0; }
    bool IsMuted() const override { return fMuted; }
    void IncActiveSourceCount(int) override {}
    void DecActiveSourceCount(int) override {}

private:
    ~TFakeSink() override = default;

    bool fMuted;
};
