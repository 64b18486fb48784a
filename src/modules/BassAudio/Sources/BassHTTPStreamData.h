#pragma once

// A network stream opened once per address, however many players play it.
// TBassHTTPStreamData holds the one download, hands each player a client
// mixer fed by a split copy of it, keeps the download flowing through the
// no-audio mixer when nobody listens, follows the "StreamTitle" metadata and
// reconnects by itself after a lost connection, backing off from 1 s to
// 30 s between attempts. A download whose audio stands still for
// cStallMs counts as lost, whatever its demuxer says: a server that
// trickles a byte now and then (never long enough apart for a read
// time-out), or data the decoder cannot make audio of, is dead air. Network opens never run on the shared dispatch
// thread nor under the process-wide list's lock.

#include "Classes/Objects/UpdateObject.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/BassHandle.h"

#include <QList>

#include <atomic>
#include <string>
#include <thread>

class IAudioSink;

class IBassHTTPStreamData : public virtual IInterface
{
    KV_INTERFACE_ID("{8B1E4C62-37A9-4F05-9D2E-6C0A5B7F1E93}")
public:
    virtual QString GetURL() const = 0;

protected:
    ~IBassHTTPStreamData() override = default;
};

class TBassHTTPStreamData : public TUpdateObject, public virtual IStreamData, public virtual IBassHTTPStreamData
{
    KV_CLASS(TBassHTTPStreamData, TUpdateObject)

public:
    // Opens the download; raises EBassAudio "BASS_StreamCreateURL: %s"
    // when it cannot (a failed first open does not retry).
    TBassHTTPStreamData(IInstanceData* iInstance, const QString& iURL);

    // Releases go through the process-wide list's lock, so a lookup never
    // takes a reference to an object on its way out.
    void Release() const noexcept override;

    QString GetDescription() const override { return fURL; }
    // A non-stop client mixer at the download's format; it sounds while
    // the stream is connected. Raises EBassAudio.
    quint32 CreateClientStream() override;
    void FreeClientStream(quint32 iHandle) override;
    bool HasDynamicTitle() const override { return true; }
    // The error while the stream is down, else the song title.
    QString GetDynamicTitle() const override;
    bool IsActive() const override;
    QString GetURL() const override { return fURL; }

    // Milliseconds before the next reconnection attempt.
    int GetReconnectInterval() const;

    // The longest wait between reconnection attempts, ms.
    static constexpr int cMaxReconnectInterval = 30000;
    // A download that has given no audio for this long is lost, ms.
    static constexpr quint64 cStallMs = 10000;

protected:
    ~TBassHTTPStreamData() override;
    // Connects the download once the queue its syncs post to exists.
    void AfterConstruction() override;
    void BeforeDestroy() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    // Under the update lock, after every successful open.
    void ConnectDownloadChannel();
    void AddSplit(TBassHandle iMixer, quint32 iFlags);
    void UpdateMetaData();
    void ConnectionLost();
    // Once a second: the download's position has moved since the last look.
    void WatchProgress();
    // On the reconnection thread: opens without any lock, then connects
    // under the update lock.
    void TryReconnect();
    void ReconnectFailed(const QString& iMessage);
    void FreeDownloadChannel();
    static void HTTPMetaSyncProc(TAlHandle, TAlHandle, int64_t, void* iUser);
    static void HTTPEndSyncProc(TAlHandle, TAlHandle, int64_t, void* iUser);
    void PostToSelf(TMessageType iMessageType) const noexcept;

    const QString fURL;
    TRef<IAudioSink> fNoAudioMixer;
    std::atomic<TBassHandle> fDownloadChannel{0};
    int fReconnectInterval = 1000;
    QString fSongTitle;
    QString fErrorMessage;
    QList<TBassHandle> fClientStreams;
    TAlChannelInfo fChannelInfo;
    quint64 fDisconnectTime = 0;
    // The download's position at the last look, and since when it stands.
    qint64 fWatchedPosition = -1;
    quint64 fStillSince = 0;
    std::atomic<bool> fDeleting{false};
    std::atomic<TMessageHandle> fOwnHandle{0};
    std::thread fReconnectThread;
};

// The title of a stream's metadata text ("StreamTitle='...';", the
// shortest title between the quotes): valid UTF-8 with bytes beyond ASCII
// is read as UTF-8, anything else as Latin-1. False without a title.
bool ParseStreamTitle(const std::string& iMeta, QString& oTitle);

// The listed stream data of iURL (exact text), or a new one: one download
// per address. Requests for an address being opened wait for that open;
// other addresses go on meanwhile. Raises as the constructor.
TRef<IStreamData> GetHTTPStreamData(IInstanceData* iInstance, const QString& iURL);
// How many network streams are open (tests, benchmarks).
int GetHTTPStreamDataCount();
