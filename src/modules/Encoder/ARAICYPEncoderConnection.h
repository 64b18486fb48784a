#pragma once

// The Advanced ICY push: one long HTTP/1.1 PUT with chunked transfer
// encoding to a Ybrid server. Every chunk carries one block of the bus
// encoded to MP3 at every enabled bitrate (LAME in the process), the
// bitrates' offsets in the payload and the item metadata in the chunk
// extensions of its size line: an item's fields go with the chunk after the
// one in which it started, the reference time of the next start (AR-CTTNI)
// with every chunk once known.
//
// Threads: the connection's own message thread handles the play log and the
// next-item check (every 2 s); "StreamThread ARAICYP" connects, encodes and
// writes, reading the downmix through a tap. The stream thread takes the
// list's lock only in short slices and leaves once told to stop, so turning
// the connection off (which holds that lock) never waits for it without
// limit. The settings are copied when the connection turns on.

#include "Foundation/DateTimeTools.h"
#include "Foundation/SystemLogEntry.h"
#include "modules/Encoder/YbridInterfaces.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

class IPlaylistItem;
class TSimpleThread;

enum TMetadataEventType : quint8
{
    metItemStarted,
    metNextItemChanged
};

struct TMetadataEvent
{
    // Byte position in the downmix from which the event applies.
    qint64 StreamPosition = 0;
    TMetadataEventType EventType = metItemStarted;
    TRef<IPlaylistItem> Item;
    // On the connection's millisecond clock.
    qint64 StartTime = 0;
    qint64 EffectiveDuration = 0;
    qint64 PlaybackEnd = 0;

    static TMetadataEvent Create(qint64 iStreamPosition, TMetadataEventType iEventType, TRef<IPlaylistItem> iItem,
                                 qint64 iStartTime);
};

// 96 .. 3024 ms.
qint32 ARAICYPBlockDuration(qint32 iConfigured);
// The metadata part of the chunk-size lines: which events belong to which
// block and the extensions they add. One per connection run.
class TARAICYPMetadataState
{
public:
    explicit TARAICYPMetadataState(TARAICItemTypeMapping iMapping);

    // Takes the events of the block [iBlockStart, iBlockStart + iBlockBytes)
    // (earlier ones are dropped, later ones stay) and gives the extensions
    // of that block's chunk, which starts at iBlockTime (ms).
    QString TakeExtensions(std::deque<TMetadataEvent>& ioQueue, qint64 iBlockStart, qint64 iBlockBytes, qint64 iBlockTime);

private:
    QString ItemFields(const TMetadataEvent& iEvent) const;
    QString NextItemFields(const TMetadataEvent& iEvent) const;
    QString TypeOf(const IPlaylistItem* iItem) const;

    // Empty entries already read "UNDEFINED".
    TARAICItemTypeMapping fMapping;
    std::optional<TMetadataEvent> fItemStarted;
    std::optional<TMetadataEvent> fNextItem;
    std::optional<qint64> fReference;
};

class TARAICYPEncoderConnection : public TBaseEncoderConnection, public virtual IARAICYPEncoderConnection
{
    KV_CLASS(TARAICYPEncoderConnection, TBaseEncoderConnection)

public:
    explicit TARAICYPEncoderConnection(IInstanceData* iInstance);

    QString GetHost() const { return LockedRead(fHost); }
    void SetHost(const QString& iValue) { LockedWrite(fHost, iValue, cdECConnectionDetails); }
    qint32 GetPort() const { return LockedRead(fPort); }
    void SetPort(qint32 iValue) { LockedWrite(fPort, iValue, cdECConnectionDetails); }
    QString GetMountpoint() const { return LockedRead(fMountpoint); }
    void SetMountpoint(const QString& iValue) { LockedWrite(fMountpoint, iValue, cdECConnectionDetails); }
    qint32 GetBlockDuration() const { return LockedRead(fBlockDuration); }
    void SetBlockDuration(qint32 iValue) { LockedWrite(fBlockDuration, iValue, cdECConnectionDetails); }

    TARAICBitrateConfigArray GetBitrateConfig() const override { return LockedRead(fBitrateConfig); }
    void SetBitrateConfig(const TARAICBitrateConfigArray& iValue) override;
    TARAICItemTypeMapping GetItemTypeMapping() const override { return LockedRead(fItemTypeMapping); }
    void SetItemTypeMapping(const TARAICItemTypeMapping& iValue) override;

    // "host:port/mount", as the log names the server.
    QString GetServerAddress() const;

protected:
    ~TARAICYPEncoderConnection() override;

    void AfterConstruction() override;
    QString GetDefaultCaption() const override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    // Raises "Error loading libmp3lame.dll." and "No bitrates configured".
    void DoConnect() override;
    void DoDisconnect() override;
    TPlaylistItemTypes GetMetadataItemTypes() const override;
    void ItemStarted(const TLoggingEventAndStats& iEvent) override;

private:
    struct TSettings;
    struct TSocket;
    struct TRun;

    void StreamThreadProc(TSimpleThread& iThread, const TSettings& iSettings, const std::shared_ptr<TSocket>& iSocket);
    // The handshake, then one chunk per block until stopped; raises on failure.
    void Handshake(TRun& ioRun);
    void Stream(TRun& ioRun);
    bool LockFromThread(const TSimpleThread& iThread);
    void SetStateFromThread(const TSimpleThread& iThread, TEncoderConnectionState iState);
    void CheckNextItem(qint64 iPosition);
    void QueueMetadataEvent(TMetadataEvent iEvent);
    qint64 DownmixPosition() const;
    void Log(TLogCategory iCategory, const QString& iText) const;

    QString fHost;
    qint32 fPort = 8080;
    QString fMountpoint;
    QString fUser;
    QString fPassword;
    qint32 fBlockDuration = 504;
    QString fStationName;
    QString fStationGenre;
    bool fDumpStream = false;
    TARAICBitrateConfigArray fBitrateConfig;
    TARAICItemTypeMapping fItemTypeMapping;

    std::unique_ptr<TSimpleThread> fStreamThread;
    std::shared_ptr<TSocket> fSocket;
    std::mutex fMetadataLock;
    std::deque<TMetadataEvent> fMetadataEvents;
    TRef<IPlaylistItem> fPreviousNextItem;
    TDateTime fPreviousNextItemStartTime;
};
