#pragma once

// The connections that hand the bus to an outside command-line encoder
// (lame, oggenc, opusenc, flac, or a custom command; started without a
// shell and fed 16-bit PCM on a pipe) and the two streaming-server
// connections, which cast the encoded stream to an Icecast server (HTTP
// source) or a Shoutcast version 1 server (ICY) through libshout.
//
// A streaming-server connection runs three threads: "EncoderConnectThread"
// connects, watches the connection and reconnects after ReconnectDelay;
// "EncoderFetchListenersThread" polls the server's statistics and
// "EncoderTitleThread" sends the title updates (both through the program's
// HTTP client, with its size cap and time-outs). None of them holds the
// object's lock while it talks to the server, and every call has a
// deadline: libshout runs non-blocking (the open is given
// cConnectTimeoutMs, a send never waits, a server that stops taking the
// stream ends the cast once ten seconds of it are queued), so stopping a
// connection never waits long for its threads. Passwords reach libshout,
// the title and the statistics requests only: they are never logged or
// shown. Titles and header fields lose their control characters before
// they leave, so no CR or LF can split a request.

#include "Foundation/SystemLogEntry.h"
#include "modules/Encoder/EncoderConnection.h"

#include <QByteArray>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class IBassEncEncoderConnection : public virtual IEncoderConnection
{
    KV_INTERFACE_ID("{CC741C76-F7DB-45F0-92FB-2901DA6968EC}")
public:
    virtual QString GetHostname() const = 0;
    virtual void SetHostname(const QString& iValue) = 0;
    virtual qint32 GetPort() const = 0;
    virtual void SetPort(qint32 iValue) = 0;
    virtual TBassStreamingFormat GetAudioFormat() const = 0;
    virtual void SetAudioFormat(TBassStreamingFormat iValue) = 0;
    virtual qint32 GetBitrate() const = 0;
    virtual void SetBitrate(qint32 iValue) = 0;
    virtual TAudioMode GetMode() const = 0;
    virtual void SetMode(TAudioMode iValue) = 0;
    virtual QString GetEncoderOptions() const = 0;
    virtual void SetEncoderOptions(const QString& iValue) = 0;
    virtual QString GetMimeType() const = 0;
    virtual void SetMimeType(const QString& iValue) = 0;
    virtual QString GetTitle() const = 0;
    virtual void SetTitle(const QString& iValue) = 0;
    virtual QString GetURL() const = 0;
    virtual void SetURL(const QString& iValue) = 0;
    virtual QString GetGenre() const = 0;
    virtual void SetGenre(const QString& iValue) = 0;
    // The contact fields the server is told with the stream.
    virtual QString GetAIM() const = 0;
    virtual void SetAIM(const QString& iValue) = 0;
    virtual QString GetIRC() const = 0;
    virtual void SetIRC(const QString& iValue) = 0;
    virtual QString GetICQ() const = 0;
    virtual void SetICQ(const QString& iValue) = 0;
    virtual QString GetDescription() const = 0;
    virtual void SetDescription(const QString& iValue) = 0;
    virtual bool GetCountListeners() const = 0;
    virtual void SetCountListeners(bool iValue) = 0;
    virtual TBassStreamingFormats GetAllowedAudioFormats() const = 0;

protected:
    ~IBassEncEncoderConnection() override = default;
};

// The command line of the outside encoder as text ("lame -m j -r -s 44100
// -b 128  -") and as the argument list it is started with (split like a
// command line, double quotes grouping; no shell ever sees it).
QString StreamingEncoderCommandLine(TBassStreamingFormat iFormat, TAudioMode iMode, int iSampleRate, int iBitrate,
                                    const QString& iOptions);
QStringList StreamingEncoderArguments(const QString& iCommandLine);
// The system-log warning of an encoder stage that ended with iStatus
// (TBassStreamEncoder's notify statuses); empty for other values.
QString EncoderNotifyText(int iStatus);

class TBaseBassEncEncoderConnection : public TBaseEncoderConnection, public virtual IBassEncEncoderConnection
{
    KV_CLASS(TBaseBassEncEncoderConnection, TBaseEncoderConnection)

public:
    explicit TBaseBassEncEncoderConnection(IInstanceData* iInstance);

    QString GetHostname() const override { return LockedRead(fHostname); }
    void SetHostname(const QString& iValue) override { LockedWrite(fHostname, iValue, cdECConnectionDetails); }
    qint32 GetPort() const override { return LockedRead(fPort); }
    void SetPort(qint32 iValue) override { LockedWrite(fPort, iValue, cdECConnectionDetails); }
    TBassStreamingFormat GetAudioFormat() const override { return LockedRead(fAudioFormat); }
    void SetAudioFormat(TBassStreamingFormat iValue) override { LockedWrite(fAudioFormat, iValue, cdECConnectionDetails); }
    qint32 GetBitrate() const override { return LockedRead(fBitrate); }
    void SetBitrate(qint32 iValue) override { LockedWrite(fBitrate, iValue, cdECConnectionDetails); }
    TAudioMode GetMode() const override { return LockedRead(fMode); }
    void SetMode(TAudioMode iValue) override { LockedWrite(fMode, iValue, cdECConnectionDetails); }
    QString GetEncoderOptions() const override { return LockedRead(fEncoderOptions); }
    void SetEncoderOptions(const QString& iValue) override { LockedWrite(fEncoderOptions, iValue, cdECConnectionDetails); }
    QString GetMimeType() const override { return LockedRead(fMimeType); }
    void SetMimeType(const QString& iValue) override { LockedWrite(fMimeType, iValue, cdECConnectionDetails); }
    QString GetTitle() const override { return LockedRead(fTitle); }
    void SetTitle(const QString& iValue) override { LockedWrite(fTitle, iValue, cdECConnectionDetails); }
    QString GetURL() const override { return LockedRead(fURL); }
    void SetURL(const QString& iValue) override { LockedWrite(fURL, iValue, cdECConnectionDetails); }
    QString GetGenre() const override { return LockedRead(fGenre); }
    void SetGenre(const QString& iValue) override { LockedWrite(fGenre, iValue, cdECConnectionDetails); }
    QString GetAIM() const override { return LockedRead(fAIM); }
    void SetAIM(const QString& iValue) override { LockedWrite(fAIM, iValue, cdECConnectionDetails); }
    QString GetIRC() const override { return LockedRead(fIRC); }
    void SetIRC(const QString& iValue) override { LockedWrite(fIRC, iValue, cdECConnectionDetails); }
    QString GetICQ() const override { return LockedRead(fICQ); }
    void SetICQ(const QString& iValue) override { LockedWrite(fICQ, iValue, cdECConnectionDetails); }
    QString GetDescription() const override { return LockedRead(fDescription); }
    void SetDescription(const QString& iValue) override { LockedWrite(fDescription, iValue, cdECConnectionDetails); }
    bool GetCountListeners() const override { return LockedRead(fCountListeners); }
    void SetCountListeners(bool iValue) override { LockedWrite(fCountListeners, iValue, cdECConnectionDetails); }
    TBassStreamingFormats GetAllowedAudioFormats() const override;
    bool HasListeners() const override { return GetCountListeners(); }

protected:
    ~TBaseBassEncEncoderConnection() override;

    // Under the lock. Raises "Error determining stream samplerate for encoder %s: %s".
    QString GetEncoderCommandLine() const;
    int GetEncoderSamplerate() const;

    QString fHostname;
    qint32 fPort = 8000;
    TBassStreamingFormat fAudioFormat = sfMP3;
    qint32 fBitrate = 128;
    TAudioMode fMode = amJointStereo;
    QString fEncoderOptions;
    QString fMimeType;
    QString fTitle;
    QString fURL;
    QString fGenre;
    QString fAIM;
    QString fIRC;
    QString fICQ;
    QString fDescription;
    bool fCountListeners = true;
};

// The length in bytes of the MPEG audio frame a 32-bit big-endian header
// starts (MPEG-1, 2 and 2.5, Layers I to III, padding included); 0 for
// anything that is not a valid header.
int GetMP3FrameLength(quint32 iHeader);

// The copyright-bit flip of an outgoing MP3 stream: Trigger marks the next
// frame (triggers before it still mark only that one); Process walks the
// encoded data block by block, finds the frame headers (also across block
// borders), sets the copyright bit of a marked frame and clears it on all
// others. Trigger may run on any thread, Process on one thread at a time.
class TFlipBitState
{
public:
    void Trigger() { fSetBitFrameCount.store(1, std::memory_order_relaxed); }
    void Process(char* ioData, qint64 iLength);

private:
    std::atomic<int> fSetBitFrameCount{0};
    qint64 fSkipBytes = 0;
    int fHeaderBytesRead = 0;
    quint8 fHeader[4] = {0, 0, 0, 0};
};

class IBaseShoutcastEncoderConnection : public virtual IBassEncEncoderConnection
{
    KV_INTERFACE_ID("{BBF70F7E-308E-4480-ADA8-3F9EF34382DA}")
public:
    virtual qint32 GetTitleUpdateDelay() const = 0;
    virtual void SetTitleUpdateDelay(qint32 iValue) = 0;
    virtual TPlaylistItemTypes GetIncludeItemTypes() const = 0;
    virtual void SetIncludeItemTypes(TPlaylistItemTypes iValue) = 0;

protected:
    ~IBaseShoutcastEncoderConnection() override = default;
};

class TBaseShoutcastEncoderConnection : public TBaseBassEncEncoderConnection,
                                        public virtual IBaseShoutcastEncoderConnection
{
    KV_CLASS(TBaseShoutcastEncoderConnection, TBaseBassEncEncoderConnection)

public:
    explicit TBaseShoutcastEncoderConnection(IInstanceData* iInstance);

    qint32 GetTitleUpdateDelay() const override { return LockedRead(fTitleUpdateDelay); }
    void SetTitleUpdateDelay(qint32 iValue) override { LockedWrite(fTitleUpdateDelay, iValue, 0x1000); }
    TPlaylistItemTypes GetIncludeItemTypes() const override { return LockedRead(fIncludeItemTypes); }
    void SetIncludeItemTypes(TPlaylistItemTypes iValue) override { LockedWrite(fIncludeItemTypes, iValue, 0x1000); }
    void SetStreamTitle(const QString& iTitle, bool iImmediately) override;

    // The text libshout connects to and the statistics URL (with the
    // password: never shown), the listener count of a statistics reply
    // (raises when it has none), the character set of Auto.
    virtual QString GetServerAddress() const = 0;
    virtual QString GetListenersURL() const = 0;
    virtual qint32 ParseListeners(const QString& iReply) const = 0;
    virtual TEncoderConnectionCharset GetDefaultCharset() const = 0;

    // iText in the effective character set, control characters blanked.
    QByteArray EncodeMetadata(const QString& iText) const;
    QString GetContentType() const;
    // The last title that reached the server.
    QString GetSentTitle() const { return LockedRead(fMetadata); }

protected:
    ~TBaseShoutcastEncoderConnection() override;

    void AfterConstruction() override;
    // Stops both threads before the object goes.
    void BeforeDestroy() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    QString GetDefaultCaption() const override;
    void DoConnect() override;
    void DoDisconnect() override;
    TPlaylistItemTypes GetMetadataItemTypes() const override { return fIncludeItemTypes; }
    void ItemStarted(const TLoggingEventAndStats& iEvent) override;
    void CurrentTitleChanged(const TLoggingEventAndStats& iEvent) override;
    void NotPlaying(const TLoggingEventAndStats& iEvent) override;

    // Why a cast cannot be made with these settings (empty: it can).
    virtual QString CastRefusal() const { return QString(); }
    // Under the lock: "http" (Icecast) or "icy" (Shoutcast version 1), and the mount.
    virtual bool UsesICY() const = 0;
    virtual QString GetCastMount() const { return QString(); }
    // Under the lock: the request that sets the title (iSong already in the
    // metadata's character set iCharset).
    virtual QString GetTitleURL(const QByteArray& iSong, TEncoderConnectionCharset iCharset) const = 0;

    QString fUser;
    QString fPassword;

private:
    struct TCast;
    struct TCastSettings;

    void ConnectLoop();
    void ListenersLoop();
    // Sends the title requests SendTitle leaves to it, without the lock.
    void TitleLoop();
    // One attempt, in steps: the settings under the lock, then without it
    // the open (a deadline; null when told to stop), the encoder stage, and
    // under the lock again the hand-over of the cast.
    void ConnectAttempt();
    TCastSettings ReadCastSettings() const;
    void RefuseCast(const QString& iRefusal);
    std::shared_ptr<TCast> OpenCast(const TCastSettings& iSettings);
    static void ConfigureShout(struct shout* iShout, const TCastSettings& iSettings);
    void StartCastEncoder(TCast& ioCast, const TCastSettings& iSettings,
                          const std::shared_ptr<TFlipBitState>& iFlipState);
    bool TakeCast(const std::shared_ptr<TCast>& iCast, bool iFlipBit, const std::shared_ptr<TFlipBitState>& iFlipState);
    void AnnounceCast(const QString& iServer);
    void WaitFor(int iSeconds, bool& ioSignal);
    void Wake(bool& ioSignal);
    void SendTitle(const QString& iTitle);
    void Log(TLogCategory iCategory, const QString& iText) const;

    QString fLogFormat;
    QString fNotPlayingLogFormat;
    bool fForwardMetadata = true;
    qint32 fTitleUpdateDelay = 0;
    TPlaylistItemTypes fIncludeItemTypes;
    TEncoderConnectionCharset fCharset = eccsAuto;
    bool fPublic = true;
    qint32 fConnectDelay = 5;
    qint32 fReconnectDelay = 10;
    bool fNoStreaming = false;
    qint32 fFetchListenersInterval = 30;
    bool fFlipBitSupport = false;
    // The running cast's walk, shared with its output callback (which may outlive a stop).
    std::shared_ptr<TFlipBitState> fFlipBitState;
    // Whether the running cast walks its output (FlipBitSupport at its start).
    bool fFlipBitEnabled = false;
    TRef<IObservable> fRemoteController;

    std::shared_ptr<TCast> fCast;
    QString fMetadata;
    std::mutex fWakeMutex;
    std::condition_variable fWakeCondition;
    bool fConnectSignal = false;
    bool fListenersSignal = false;
    bool fTitleSignal = false;
    bool fStopThreads = false;
    // The next title request (under fWakeMutex): a newer title replaces one not yet sent.
    struct TPendingTitle
    {
        QString URL;
        QString Title;
        QString Server;
    };
    std::optional<TPendingTitle> fPendingTitle;
    std::thread fConnectThread;
    std::thread fFetchListenersThread;
    std::thread fTitleThread;
};

class IShoutcastEncoderConnection : public virtual IBaseShoutcastEncoderConnection
{
    KV_INTERFACE_ID("{1CF51524-B20E-41D1-9FC9-E2870E470311}")
protected:
    ~IShoutcastEncoderConnection() override = default;
};

class IIcecastEncoderConnection : public virtual IBaseShoutcastEncoderConnection
{
    KV_INTERFACE_ID("{6DE960F5-9A89-448C-88CE-47C2A2BDA1F7}")
protected:
    ~IIcecastEncoderConnection() override = default;
};

// A Shoutcast server: version 1 (no stream ID) over ICY to port + 1, as the
// server expects. Version 2 stream IDs speak a source protocol nothing here
// speaks: such a connection gives its server text and statistics URL but
// refuses to cast, with a clear error state.
class TShoutcastEncoderConnection : public TBaseShoutcastEncoderConnection, public virtual IShoutcastEncoderConnection
{
    KV_CLASS(TShoutcastEncoderConnection, TBaseShoutcastEncoderConnection)

public:
    using TBaseShoutcastEncoderConnection::TBaseShoutcastEncoderConnection;

    TBassStreamingFormats GetAllowedAudioFormats() const override;
    QString GetServerAddress() const override;
    QString GetListenersURL() const override;
    qint32 ParseListeners(const QString& iReply) const override;
    TEncoderConnectionCharset GetDefaultCharset() const override;
    QString GetStreamID() const { return LockedRead(fStreamID); }
    void SetStreamID(const QString& iValue) { LockedWrite(fStreamID, iValue, cdECConnectionDetails); }

protected:
    ~TShoutcastEncoderConnection() override;
    QString CastRefusal() const override;
    bool UsesICY() const override { return true; }
    QString GetTitleURL(const QByteArray& iSong, TEncoderConnectionCharset iCharset) const override;

private:
    QString fStreamID;
};

class TIcecastEncoderConnection : public TBaseShoutcastEncoderConnection, public virtual IIcecastEncoderConnection
{
    KV_CLASS(TIcecastEncoderConnection, TBaseShoutcastEncoderConnection)

public:
    explicit TIcecastEncoderConnection(IInstanceData* iInstance);

    QString GetServerAddress() const override;
    QString GetListenersURL() const override;
    qint32 ParseListeners(const QString& iReply) const override;
    TEncoderConnectionCharset GetDefaultCharset() const override;
    QString GetMount() const { return LockedRead(fMount); }
    void SetMount(const QString& iValue) { LockedWrite(fMount, iValue, cdECConnectionDetails); }

protected:
    ~TIcecastEncoderConnection() override;
    bool UsesICY() const override { return false; }
    QString GetCastMount() const override;
    // The server's metadata request for the mount, with the source's login.
    QString GetTitleURL(const QByteArray& iSong, TEncoderConnectionCharset iCharset) const override;

private:
    QString fMount;
};

// "/" in front unless there is one; empty gives "/".
QString NormalizedMount(const QString& iMount);
// iHost without a leading "http://" or "https://" (any case).
QString StatisticsHost(const QString& iHost);
