/*
 * Connects an encoder to an Icecast or Shoutcast server, feeds it the encoded stream, and keeps
 * the connection, the listener count and the stream title up to date. Three threads per connection
 * do the waiting work: the connect loop turns the state ecsConnecting into a running cast, the
 * listeners loop polls the statistics page, and the title loop sends the newest title. DoConnect,
 * DoDisconnect and SetStreamTitle only change shared state and wake those threads. Settings, fCast
 * and the connection state belong to the object's lock (RunInRead, RunInUpdate); the wake flags
 * and the pending title belong to fWakeMutex, and network waits hold neither lock. The audio takes
 * its own path: the encoder stage hands blocks to TCast::Send, which passes them to libshout and
 * reports a lost server through its status.
 */
#include "modules/Encoder/ShoutcastEncoderConnection.h"

#include "modules/Encoder/CastSendWatch.h"
#include "modules/Encoder/EncoderServerTexts.h"
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/TextTools.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/Encoding/BassStreamEncoder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <shout/shout.h>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

// The quoted names are the keys the settings are stored under, next to their defaults. Renaming a
// key cuts the setting off from values already saved, while renaming the member does not.
KV_DEFINE_CLASS(TBaseBassEncEncoderConnection, [](TClassInfoBuilder<TBaseBassEncEncoderConnection>& b) {
    b.Implements<IBassEncEncoderConnection>();
    using C = TBaseBassEncEncoderConnection;
    b.Field("fHostname", &C::fHostname, PersistentStringAttribute(QStringLiteral("Hostname"), QString()));
    b.Field("fPort", &C::fPort, PersistentIntegerAttribute(QStringLiteral("Port"), 8000));
    b.Field("fAudioFormat", &C::fAudioFormat, PersistentEnumAttribute(QStringLiteral("Format"), QStringLiteral("MP3")));
    b.Field("fBitrate", &C::fBitrate, PersistentIntegerAttribute(QStringLiteral("Bitrate"), 128));
    b.Field("fMode", &C::fMode, PersistentEnumAttribute(QStringLiteral("Mode"), QStringLiteral("JointStereo")));
    b.Field("fEncoderOptions", &C::fEncoderOptions, PersistentStringAttribute(QStringLiteral("EncoderOptions"), QString()));
    b.Field("fMimeType", &C::fMimeType, PersistentStringAttribute(QStringLiteral("MIMEType"), QString()));
    b.Field("fTitle", &C::fTitle, PersistentStringAttribute(QStringLiteral("Title"), QString()));
    b.Field("fURL", &C::fURL, PersistentStringAttribute(QStringLiteral("URL"), QString()));
    b.Field("fGenre", &C::fGenre, PersistentStringAttribute(QStringLiteral("Genre"), QString()));
    b.Field("fAIM", &C::fAIM, PersistentStringAttribute(QStringLiteral("AIM"), QString()));
    b.Field("fIRC", &C::fIRC, PersistentStringAttribute(QStringLiteral("IRC"), QString()));
    b.Field("fICQ", &C::fICQ, PersistentStringAttribute(QStringLiteral("ICQ"), QString()));
    b.Field("fDescription", &C::fDescription, PersistentStringAttribute(QStringLiteral("Description"), QString()));
    b.Field("fCountListeners", &C::fCountListeners, PersistentOnOffAttribute(QStringLiteral("CountListeners"), true));
})

KV_DEFINE_CLASS(TBaseShoutcastEncoderConnection, [](TClassInfoBuilder<TBaseShoutcastEncoderConnection>& b) {
    b.Implements<IBaseShoutcastEncoderConnection>();
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
    using C = TBaseShoutcastEncoderConnection;
    b.Field("fUser", &C::fUser, PersistentStringAttribute(QStringLiteral("User"), QString()));
    b.Field("fPassword", &C::fPassword, PersistentPasswordAttribute(QStringLiteral("Password"), QString()));
    b.Field("fLogFormat", &C::fLogFormat, PersistentStringAttribute(QStringLiteral("LogFormat"), QStringLiteral("%a - %b")));
    b.Field("fNotPlayingLogFormat", &C::fNotPlayingLogFormat,
            PersistentStringAttribute(QStringLiteral("NotPlayingLogFormat"), QString()));
    b.Field("fForwardMetadata", &C::fForwardMetadata, PersistentOnOffAttribute(QStringLiteral("ForwardMetadata"), true));
    b.Field("fTitleUpdateDelay", &C::fTitleUpdateDelay, PersistentIntegerAttribute(QStringLiteral("TitleUpdateDelay"), 0));
    b.Field("fIncludeItemTypes", &C::fIncludeItemTypes,
            PersistentEnumSetListAttribute(QStringLiteral("IncludeItemTypes"), QStringLiteral("All"), false, 0, 1));
    b.Field("fCharset", &C::fCharset, PersistentEnumAttribute(QStringLiteral("Charset"), QStringLiteral("Auto")));
    b.Field("fPublic", &C::fPublic, PersistentOnOffAttribute(QStringLiteral("Public"), true));
    b.Field("fConnectDelay", &C::fConnectDelay, PersistentIntegerAttribute(QStringLiteral("ConnectDelay"), 5));
    b.Field("fReconnectDelay", &C::fReconnectDelay, PersistentIntegerAttribute(QStringLiteral("ReconnectDelay"), 10));
    b.Field("fNoStreaming", &C::fNoStreaming, PersistentOnOffAttribute(QStringLiteral("NoStreaming"), false));
    // One default, the constructor's and the stored one.
    b.Field("fFetchListenersInterval", &C::fFetchListenersInterval,
            PersistentIntegerAttribute(QStringLiteral("FetchListenersInterval"), 30));
    b.Field("fFlipBitSupport", &C::fFlipBitSupport, PersistentOnOffAttribute(QStringLiteral("FlipBitSupport"), false));
})

KV_DEFINE_CLASS(TShoutcastEncoderConnection, [](TClassInfoBuilder<TShoutcastEncoderConnection>& b) {
    b.Implements<IShoutcastEncoderConnection>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Shoutcast")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Shoutcast")));
    b.Field("fStreamID", &TShoutcastEncoderConnection::fStreamID,
            PersistentStringAttribute(QStringLiteral("StreamID"), QString()));
})

KV_DEFINE_CLASS(TIcecastEncoderConnection, [](TClassInfoBuilder<TIcecastEncoderConnection>& b) {
    b.Implements<IIcecastEncoderConnection>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Icecast")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Icecast")));
    b.Field("fMount", &TIcecastEncoderConnection::fMount, PersistentStringAttribute(QStringLiteral("Mount"), QString()));
})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Caps the replies to title updates as well as the statistics pages, so a server that keeps
// sending cannot fill memory.
constexpr qint64 cMaxStatisticsReply = 256 * 1024;
// The statistics request passes this on as it is and allows twice as much, 20 seconds, for the
// transfer.
constexpr qint32 cStatisticsTimeoutMs = 10000;
// A title update waits on the title thread only: a short wait all the same,
// so a newer title is not held up long.
constexpr qint32 cTitleTimeoutMs = 3000;
// An open (connect, request and answer) that has not finished by then fails.
constexpr int cConnectTimeoutMs = 10000;
// The pause between two looks at an open in progress. Within the ten-second deadline this gives at
// most about 500 looks.
constexpr int cConnectPollMs = 20;
// The least send queue a cast may build before it counts as lost, bytes.
constexpr qint64 cMinSendQueue = 512 * 1024;
// A server that has taken nothing of a waiting queue for this long is gone.
constexpr auto cCastWriteTimeout = std::chrono::seconds(5);


// libshout's global set-up must run once per process, before any handle is made; whichever
// connection is constructed first does it.
std::once_flag gShoutInit;

} // namespace

// An empty result means the status is not worth a log line; the notify callback in
// StartCastEncoder relies on that.
QString EncoderNotifyText(int iStatus)
{
    // Not translated: these name the stage's own states.
    switch (iStatus) {
    case TBassStreamEncoder::cNotifyEncoderDied:
        return QStringLiteral("Encoder process died");
    case TBassStreamEncoder::cNotifyOutputDied:
        return QStringLiteral("Encoder connection died");
    case TBassStreamEncoder::cNotifyWriteTimeout:
        return QStringLiteral("Encoder write timeout");
    case TBassStreamEncoder::cNotifyQueueOverflow:
        return QStringLiteral("Encoder queue overflow");
    default:
        return QString();
    }
}

namespace {

// Linux takes thread names of at most 15 characters plus the terminator and refuses longer ones
// outright, which would leave the thread unnamed. The copy cuts the name first:
// "EncoderFetchListenersThread" shows up as "EncoderFetchLis".
void NameThread(const char* iName)
{
    char name[16] = {};
    qstrncpy(name, iName, sizeof(name));
    pthread_setname_np(pthread_self(), name);
}

} // namespace

// ---------------------------------------------------------------- command lines

QString StreamingEncoderCommandLine(TBassStreamingFormat iFormat, TAudioMode iMode, int iSampleRate, int iBitrate,
                                    const QString& iOptions)
{
    // Each built-in command reads raw 16-bit stereo from standard input. Joint stereo MP3 at 44100
    // Hz and 128 kbit/s without options gives "lame -m j -r -s 44100 -b 128  -". The options are
    // put in last, or in the same pass as the last value, so a "%1" typed there is not taken for a
    // placeholder.
    switch (iFormat) {
    case sfMP3: {
        // The input has two channels even for mono, so "-a" has lame mix them down. A mode other
        // than mono or stereo becomes joint stereo.
        const char* mode = iMode == amMono ? "m -a" : iMode == amStereo ? "s" : "j";
        return QStringLiteral("lame -m %1 -r -s %2 -b %3 %4 -")
            .arg(QLatin1String(mode)).arg(iSampleRate).arg(iBitrate).arg(iOptions);
    }
    // The same figure is passed as minimum and maximum, which holds Vorbis to the set bitrate.
    case sfOggVorbis:
        return QStringLiteral("oggenc -r -R %1 -m %2 -M %3 %4 %5 -")
            .arg(iSampleRate).arg(iBitrate).arg(iBitrate)
            .arg(iMode == amMono ? QStringLiteral("--downmix") : QString(), iOptions);
    case sfOpus:
        return QStringLiteral("opusenc --raw --raw-bits 16 --raw-rate %1 --raw-chan 2 --bitrate %2 %3 %4 - -")
            .arg(iSampleRate).arg(iBitrate)
            .arg(iMode == amMono ? QStringLiteral("--downmix-mono") : QString(), iOptions);
    // FLAC is lossless, so the bitrate plays no part. "--ogg" wraps the stream in Ogg, which
    // GetContentType and the Ogg setting of the cast count on.
    case sfFLAC:
        return QStringLiteral("flac --force-raw-format --endian=little --sign=signed --channels=2 --bps=16 "
                              "--sample-rate=%1 %2 --ogg - -")
            .arg(iSampleRate).arg(iOptions);
    // For the custom format the options are the whole command line; mode, rate and bitrate must be
    // written into it by the user.
    case sfCustom:
        return iOptions;
    }
    return iOptions;
}

QStringList StreamingEncoderArguments(const QString& iCommandLine)
{
    // Splits at spaces but keeps double-quoted text together. The double space that an empty mode
    // or options text leaves behind does not produce an empty argument.
    return QProcess::splitCommand(iCommandLine);
}

// ---------------------------------------------------------------- encoding-library base

TBaseBassEncEncoderConnection::TBaseBassEncEncoderConnection(IInstanceData* iInstance)
    : TBaseEncoderConnection(iInstance)
{
    // The command lines describe two-channel input and leave the mix to mono to the encoder, so
    // the audio has to arrive in stereo whatever fMode says.
    fForcedChannelCount = 2;
}

TBaseBassEncEncoderConnection::~TBaseBassEncEncoderConnection() = default;

TBassStreamingFormats TBaseBassEncEncoderConnection::GetAllowedAudioFormats() const
{
    return TBassStreamingFormats{sfMP3, sfOggVorbis, sfOpus, sfFLAC, sfCustom};
}

// Throws when there is no downmix or its format cannot be read. During a connection attempt the
// exception ends that attempt with a log line, and the connect loop tries again later.
int TBaseBassEncEncoderConnection::GetEncoderSamplerate() const
{
    TAlChannelInfo info;
    if (fDownmix == 0 || !AlChannelGetInfo(fDownmix, info))
        throw Exception(Tr("Error determining stream samplerate for encoder %1: %2")
                            .arg(GetDefaultCaption(), BassErrorToText(AlGetLastError())));
    return int(info.Rate);
}

QString TBaseBassEncEncoderConnection::GetEncoderCommandLine() const
{
    // A custom command line carries its own rate, so a missing downmix does not throw here;
    // OpenCast then refuses it.
    const int rate = fAudioFormat == sfCustom ? 0 : GetEncoderSamplerate();
    return StreamingEncoderCommandLine(fAudioFormat, fMode, rate, fBitrate, fEncoderOptions);
}

// ---------------------------------------------------------------- streaming-server base

// One cast: the libshout handle and the encoder stage that feeds it. The
// handle is non-blocking, so no call on it waits for the server.
struct TBaseShoutcastEncoderConnection::TCast
{
    // Owned by the cast, which closes and frees it in its destructor.
    shout_t* Shout = nullptr;
    // The stage's output: one send at a time.
    std::mutex Mutex;
    // Its output callback holds a plain pointer to this cast, so the encoder must not outlive it.
    std::unique_ptr<TBassStreamEncoder> Encoder;
    // The copyright-bit flip's copy of the block being sent.
    std::vector<char> FlipBuffer;
    // Set up by the first send, with the limit of the stage's output.
    std::optional<TCastSendWatch> Watch;

    // On the stage's thread: the stage's status once the server is gone
    // (output died), has taken nothing for a while (write time-out) or
    // takes the stream too slowly (more than iMaxQueued bytes wait).
    int Send(const char* iData, qint64 iLength, TFlipBitState* iFlip, qint64 iMaxQueued)
    {
        std::lock_guard lock(Mutex);
        const auto* data = reinterpret_cast<const unsigned char*>(iData);
        // Without the flip the block goes out directly from the encoder's buffer and the copy is
        // saved.
        if (iFlip) {
            // The walk marks frames in place: a copy of the block, kept for the next one.
            FlipBuffer.assign(iData, iData + iLength);
            iFlip->Process(FlipBuffer.data(), iLength);
            data = reinterpret_cast<const unsigned char*>(FlipBuffer.data());
        }
        const int result = shout_send(Shout, data, size_t(iLength));
        // Busy is no failure on a non-blocking handle: libshout keeps what the socket would not
        // take and sends it later. Any other error means the connection is gone.
        if (result != SHOUTERR_SUCCESS && result != SHOUTERR_BUSY)
            return TBassStreamEncoder::cNotifyOutputDied;
        if (!Watch)
            Watch.emplace(iMaxQueued, cCastWriteTimeout);
        // Measured after the send, so the queue length includes what this block left waiting. The
        // watch sees each block's size together with the queue and can tell a stalled server from
        // a slow one.
        switch (Watch->Check(iLength, qint64(shout_queuelen(Shout)), TCastSendWatch::TClock::now())) {
        case TCastSendWatch::cvGoing:
            break;
        case TCastSendWatch::cvWriteTimeout:
            return TBassStreamEncoder::cNotifyWriteTimeout;
        case TCastSendWatch::cvQueueOverflow:
            return TBassStreamEncoder::cNotifyQueueOverflow;
        }
        return TBassStreamEncoder::cOutputTaken;
    }

    ~TCast()
    {
        // The encoder (and its output into the cast) ends first.
        Encoder.reset();
        // Null when shout_new failed.
        if (Shout) {
            // Also after a failed or abandoned open: without the close the
            // handle's socket stays open.
            shout_close(Shout);
            shout_free(Shout);
        }
    }
};

TBaseShoutcastEncoderConnection::TBaseShoutcastEncoderConnection(IInstanceData* iInstance)
    : TBaseBassEncEncoderConnection(iInstance), fIncludeItemTypes(TPlaylistItemTypes::FromMask(0xFFFFFFFFu))
{
    std::call_once(gShoutInit, [] { shout_init(); });
}

TBaseShoutcastEncoderConnection::~TBaseShoutcastEncoderConnection() = default;

// The threads start here and not in the constructor, because the loops call virtual methods such
// as GetServerAddress that only the finished derived object can answer.
void TBaseShoutcastEncoderConnection::AfterConstruction()
{
    TBaseBassEncEncoderConnection::AfterConstruction();
    fRemoteController = Query<IObservable>(Instance()->GetRemoteController());
    if (fRemoteController)
        fRemoteController->AddObserver(GetMessageHandle());
    fConnectThread = std::thread([this] {
        NameThread("EncoderConnectThread");
        ConnectLoop();
    });
    fFetchListenersThread = std::thread([this] {
        NameThread("EncoderFetchListenersThread");
        ListenersLoop();
    });
    fTitleThread = std::thread([this] {
        NameThread("EncoderTitleThread");
        TitleLoop();
    });
}

// The order matters: first no new notifications, then the stop flag, then the joins, and the base
// teardown last, since the loops use the object until they return. The caller must not hold the
// object's lock, because a loop may need it before it can see the flag.
void TBaseShoutcastEncoderConnection::BeforeDestroy()
{
    if (fRemoteController)
        fRemoteController->RemoveObserver(GetMessageHandle());
    {
        // Set under the mutex the waits use. Otherwise the flag could change between a thread's
        // check and its sleep, and the wake-up would be lost.
        std::lock_guard lock(fWakeMutex);
        fStopThreads = true;
    }
    fWakeCondition.notify_all();
    // OpenCast looks at the flag at each polling step, but a thread inside an HTTP request sees it
    // only once the request ends or times out, so a join can take that long.
    if (fConnectThread.joinable())
        fConnectThread.join();
    if (fFetchListenersThread.joinable())
        fFetchListenersThread.join();
    if (fTitleThread.joinable())
        fTitleThread.join();
    TBaseBassEncEncoderConnection::BeforeDestroy();
}

// Without a system log the text is dropped.
void TBaseShoutcastEncoderConnection::Log(TLogCategory iCategory, const QString& iText) const
{
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(iCategory, iText);
}

// ioSignal must be one of the flags guarded by fWakeMutex. The three loops share one condition
// variable, so all of them are notified and each goes back to sleep unless its own flag is set.
void TBaseShoutcastEncoderConnection::Wake(bool& ioSignal)
{
    {
        std::lock_guard lock(fWakeMutex);
        ioSignal = true;
    }
    fWakeCondition.notify_all();
}

// Waits for the time, the signal or the stop, whichever comes first. A signal raised while the
// loop was busy is still set on entry and ends the wait at once, so it is not missed; several
// raised meanwhile count as one. Negative seconds count as zero.
void TBaseShoutcastEncoderConnection::WaitFor(int iSeconds, bool& ioSignal)
{
    std::unique_lock lock(fWakeMutex);
    fWakeCondition.wait_for(lock, std::chrono::seconds(qMax(0, iSeconds)), [&] { return fStopThreads || ioSignal; });
    ioSignal = false;
}

QString TBaseShoutcastEncoderConnection::GetDefaultCaption() const
{
    return QStringLiteral("%1 - %2").arg(GetObjectClassID(), GetServerAddress());
}

// Used for the server's description fields as well as for titles, so both follow one charset rule.
// Auto is resolved by the derived class; a charset other than UTF-8 goes through the ANSI
// conversion.
QByteArray TBaseShoutcastEncoderConnection::EncodeMetadata(const QString& iText) const
{
    TEncoderConnectionCharset charset = LockedRead(fCharset);
    if (charset == eccsAuto)
        charset = GetDefaultCharset();
    const QString text = WithoutControls(iText);
    return charset == eccsUTF8 ? text.toUtf8() : StringToAnsiBytes(text);
}

// Vorbis, Opus and FLAC all travel in an Ogg container and share its type. The configured MIME
// type counts for the custom format only.
QString TBaseShoutcastEncoderConnection::GetContentType() const
{
    return RunInRead([&] {
        switch (fAudioFormat) {
        case sfMP3:
            return QStringLiteral("audio/mpeg");
        case sfOggVorbis:
        case sfOpus:
        case sfFLAC:
            return QStringLiteral("audio/ogg");
        case sfCustom:
            break;
        }
        return fMimeType;
    });
}

// Does not connect by itself: the signal cuts the connect loop's wait short, and the loop opens
// the cast if it finds the state ecsConnecting. The caller never waits for the server.
void TBaseShoutcastEncoderConnection::DoConnect()
{
    Wake(fConnectSignal);
}

void TBaseShoutcastEncoderConnection::DoDisconnect()
{
    {
        // A title not yet sent is for the cast that ends here.
        std::lock_guard lock(fWakeMutex);
        // fTitleSignal may stay set; the title loop then wakes, finds no title and waits again.
        fPendingTitle.reset();
    }
    // Letting go of the last reference ends the encoder and then closes the connection, in that
    // order. If the connect thread is still announcing this cast, it holds a reference too and the
    // close happens when it lets go.
    if (fCast) {
        fCast.reset();
        Log(lcInfo, Tr("Encoder disconnected from %1").arg(GetServerAddress()));
    }
    SetListeners(0);
}

// Each pass decides under the object's lock what to do, acts without it and then sleeps. Only the
// state ecsConnecting leads to an attempt. A failed attempt leaves that state alone, so the next
// pass tries again after fConnectDelay, by default 5 seconds.
void TBaseShoutcastEncoderConnection::ConnectLoop()
{
    for (;;) {
        {
            std::lock_guard lock(fWakeMutex);
            if (fStopThreads)
                return;
        }
        int wait = 0;
        bool attempt = false;
        RunInUpdate([&] {
            wait = fConnectDelay;
            if (IsDeleting())
                return;
            // A cast gets into fCast only after its encoder was made, so Encoder is not null here.
            // The encoder's notify callback wakes the loop into this branch, which drops the cast
            // and sets the state back; with a reconnect delay of 10 the next attempt follows ten
            // seconds later, or sooner if a connect signal arrives.
            if (GetState() == ecsConnected && !fNoStreaming && fCast && !fCast->Encoder->IsActive()) {
                fCast.reset();
                SetListeners(0);
                SetState(ecsConnecting);
                Log(lcError, Tr("Lost encoder connection: error code %1. Reconnect in %2 seconds.")
                                 .arg(0).arg(fReconnectDelay));
                wait = fReconnectDelay;
                return;
            }
            if (GetState() != ecsConnecting)
                return;
            // With streaming switched off the state becomes connected although no cast exists.
            // Code that needs a server must therefore test fCast and not just the state.
            if (fNoStreaming)
                SetState(ecsConnected);
            else
                attempt = true;
        });
        // Runs outside the update above, because opening may take ten seconds and other threads
        // need the object's lock meanwhile.
        if (attempt)
            ConnectAttempt();
        WaitFor(wait, fConnectSignal);
    }
}

// What one cast is made with, read under the lock at the attempt's start:
// the steps after it run without the lock.
struct TBaseShoutcastEncoderConnection::TCastSettings
{
    QString Server;
    // Not empty means that no cast may be tried; apart from Server the other settings then keep
    // their defaults.
    QString Refusal;
    QString CommandLine;
    QString Host;
    int Port = 0;
    QString User;
    QString Password;
    QString Mount;
    // ICY knows neither a user nor a mount, so those two settings are used for HTTP only.
    bool ICY = false;
    // Already encoded in the connection's charset, ready to be handed to libshout as bytes.
    QByteArray Name, URL, Genre, Description, AIM, IRC, ICQ;
    int Bitrate = 0;
    bool Public = true;
    bool Ogg = false;
    TBassHandle Downmix = 0;
    bool FlipBit = false;
};

// Reads the settings, opens the server, starts the encoder and then hands the cast over. An
// exception is logged and leaves the state connecting, so it is tried again; a refusal sets the
// error state and ends the attempts.
void TBaseShoutcastEncoderConnection::ConnectAttempt()
{
    TCastSettings settings;
    try {
        settings = ReadCastSettings();
    } catch (const Exception& e) {
        Log(lcError, e.Message());
        return;
    }
    if (!settings.Refusal.isEmpty()) {
        RefuseCast(settings.Refusal);
        return;
    }
    Log(lcInfo, Tr("Encoder connecting to %1").arg(settings.Server));
    // Each cast starts at a frame header: a flip state of its own.
    const std::shared_ptr<TFlipBitState> flipState =
        settings.FlipBit ? std::make_shared<TFlipBitState>() : std::shared_ptr<TFlipBitState>();
    std::shared_ptr<TCast> cast;
    try {
        cast = OpenCast(settings);
        if (!cast)
            return; // told to stop meanwhile
        StartCastEncoder(*cast, settings, flipState);
    } catch (const Exception& e) {
        Log(lcError, e.Message());
        return;
    }
    // If the user disconnected meanwhile, the cast is not taken. The local reference is then the
    // last one, and leaving this method ends the encoder and closes the connection.
    if (TakeCast(cast, settings.FlipBit, flipState))
        AnnounceCast(settings.Server);
}

TBaseShoutcastEncoderConnection::TCastSettings TBaseShoutcastEncoderConnection::ReadCastSettings() const
{
    TCastSettings settings;
    RunInRead([&] {
        // GetServerAddress enters the read lock a second time on this thread, as EncodeMetadata
        // does below; code called from here must not ask for the update lock.
        settings.Server = GetServerAddress();
        settings.Refusal = CastRefusal();
        // Comes before the command line, which can throw: a refusal must reach the caller as a
        // refusal and not as an error that is tried again.
        if (!settings.Refusal.isEmpty())
            return;
        settings.CommandLine = GetEncoderCommandLine();
        // A host name typed with a scheme, port or path is reduced to the bare host; text in which
        // no host is found is used as typed.
        const QUrl hostUrl = QUrl::fromUserInput(fHostname);
        settings.Host = hostUrl.host().isEmpty() ? fHostname : hostUrl.host();
        settings.Port = fPort;
        // Icecast's customary source user. The title and listener requests fall back to the same
        // name.
        settings.User = fUser.isEmpty() ? QStringLiteral("source") : fUser;
        settings.Password = fPassword;
        settings.Mount = GetCastMount();
        settings.ICY = UsesICY();
        settings.Name = EncodeMetadata(fTitle);
        settings.URL = EncodeMetadata(fURL);
        settings.Genre = EncodeMetadata(fGenre);
        settings.Description = EncodeMetadata(fDescription);
        settings.AIM = EncodeMetadata(fAIM);
        settings.IRC = EncodeMetadata(fIRC);
        settings.ICQ = EncodeMetadata(fICQ);
        settings.Bitrate = fBitrate;
        settings.Public = fPublic;
        // For a custom command only the MIME type tells the container: "application/ogg" is sent
        // as Ogg, "audio/mpeg" as MP3. The comparison is case-sensitive.
        settings.Ogg = fAudioFormat == sfOggVorbis || fAudioFormat == sfOpus || fAudioFormat == sfFLAC
                       || (fAudioFormat == sfCustom && fMimeType.contains(QLatin1String("ogg")));
        settings.Downmix = fDownmix;
        settings.FlipBit = fFlipBitSupport;
    });
    return settings;
}

// The state is changed only if it is still connecting, so a disconnect in the meantime is not
// overwritten. The connect loop ignores ecsError, hence no further attempts until something sets
// the state to connecting again.
void TBaseShoutcastEncoderConnection::RefuseCast(const QString& iRefusal)
{
    RunInUpdate([&] {
        if (GetState() == ecsConnecting)
            SetState(ecsError);
    });
    Log(lcError, iRefusal);
}

// Returns the open cast, or null when the object is being stopped, and throws on failure. On the
// way out of a failed open the cast's destructor closes and frees the handle.
std::shared_ptr<TBaseShoutcastEncoderConnection::TCast>
TBaseShoutcastEncoderConnection::OpenCast(const TCastSettings& iSettings)
{
    const auto failure = [&](const QString& iReason) {
        return Exception(Tr("Error connecting to streaming server %1: %2").arg(iSettings.Server, iReason));
    };
    if (iSettings.Downmix == 0)
        throw failure(Tr("the connection has no audio"));
    auto cast = std::make_shared<TCast>();
    cast->Shout = shout_new();
    if (!cast->Shout)
        throw failure(Tr("out of memory"));
    ConfigureShout(cast->Shout, iSettings);
    // Non-blocking, so that the open has a deadline and a stop ends it:
    // a blocking open waits for ever on a server that answers garbage.
    if (shout_set_nonblocking(cast->Shout, SHOUT_BLOCKING_NONE) != SHOUTERR_SUCCESS)
        throw failure(QString::fromUtf8(shout_get_error(cast->Shout)));
    // The steady clock keeps the deadline right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(cConnectTimeoutMs);
    int result = shout_open(cast->Shout);
    // A non-blocking open reports busy while connection, request and answer are under way. Asking
    // shout_get_connected again is also what moves it forward, so the loop must keep calling it.
    while (result == SHOUTERR_BUSY) {
        if (std::chrono::steady_clock::now() >= deadline)
            throw failure(Tr("no answer within %1 seconds").arg(cConnectTimeoutMs / 1000));
        {
            std::unique_lock lock(fWakeMutex);
            // Only the stop ends this pause early. The condition variable is shared, so a wake-up
            // meant for another loop fails the test and the pause goes on.
            if (fWakeCondition.wait_for(lock, std::chrono::milliseconds(cConnectPollMs), [&] { return fStopThreads; }))
                return nullptr;
        }
        result = shout_get_connected(cast->Shout);
    }
    // An open that completes at once returns success, one completed by polling returns connected;
    // both count.
    if (result != SHOUTERR_SUCCESS && result != SHOUTERR_CONNECTED)
        throw failure(QString::fromUtf8(shout_get_error(cast->Shout)));
    return cast;
}

// Must run before shout_open, as libshout refuses such changes on a connected handle.
void TBaseShoutcastEncoderConnection::ConfigureShout(shout_t* iShout, const TCastSettings& iSettings)
{
    // libshout keeps copies of the strings, so the temporary byte arrays may go at the end of each
    // call.
    shout_set_host(iShout, iSettings.Host.toUtf8().constData());
    // A Shoutcast version 1 server takes its source on the port after its listeners'.
    shout_set_port(iShout, static_cast<unsigned short>(iSettings.Port));
    shout_set_password(iShout, iSettings.Password.toUtf8().constData());
    // Plain: the automatic mode first probes with a request whose garbage
    // answer makes libshout loop for ever (or crash).
    shout_set_tls(iShout, SHOUT_TLS_DISABLED);
    if (iSettings.ICY) {
        shout_set_protocol(iShout, SHOUT_PROTOCOL_ICY);
    } else {
        shout_set_protocol(iShout, SHOUT_PROTOCOL_HTTP);
        shout_set_user(iShout, iSettings.User.toUtf8().constData());
        shout_set_mount(iShout, iSettings.Mount.toUtf8().constData());
    }
    // Whatever is not Ogg is announced as MP3, a custom format included.
    shout_set_content_format(iShout, iSettings.Ogg ? SHOUT_FORMAT_OGG : SHOUT_FORMAT_MP3, SHOUT_USAGE_AUDIO, nullptr);
    shout_set_public(iShout, iSettings.Public ? 1 : 0);
    const std::pair<const char*, const QByteArray*> metas[] = {
        {SHOUT_META_NAME, &iSettings.Name}, {SHOUT_META_URL, &iSettings.URL}, {SHOUT_META_GENRE, &iSettings.Genre},
        {SHOUT_META_DESCRIPTION, &iSettings.Description}, {SHOUT_META_AIM, &iSettings.AIM},
        {SHOUT_META_IRC, &iSettings.IRC}, {SHOUT_META_ICQ, &iSettings.ICQ}};
    // An empty field is left out altogether and not sent as an empty value.
    for (const auto& [key, value] : metas)
        if (!value->isEmpty())
            shout_set_meta(iShout, key, value->constData());
    shout_set_audio_info(iShout, SHOUT_AI_BITRATE, QByteArray::number(iSettings.Bitrate).constData());
}

void TBaseShoutcastEncoderConnection::StartCastEncoder(TCast& ioCast, const TCastSettings& iSettings,
                                                        const std::shared_ptr<TFlipBitState>& iFlipState)
{
    // A plain pointer, because a shared one in the encoder's callback would make cast and encoder
    // keep each other alive, and the connection would never close. It stays valid because the cast
    // ends its encoder first.
    TCast* raw = &ioCast;
    // A server that stops taking the stream fills the send queue: past ten
    // seconds of audio the cast counts as lost.
    const qint64 maxQueued = std::max<qint64>(cMinSendQueue, qint64(iSettings.Bitrate) * 1000 / 8 * 10);
    // The server must be open by now, as the encoder's output goes straight into it. Ten seconds
    // at 128 kbit/s are 128 * 1000 / 8 * 10 = 160000 bytes, below the minimum of 524288, which
    // therefore applies; from 420 kbit/s (525000 bytes) the bitrate sets the limit.
    ioCast.Encoder = std::make_unique<TBassStreamEncoder>(
        StreamingEncoderArguments(iSettings.CommandLine), iSettings.CommandLine, iSettings.Downmix,
        [raw, flip = iFlipState, maxQueued](const char* iData, qint64 iLength) {
            // The callback shares ownership of the flip state, so the state lives as long as the
            // encoder can send, even after fFlipBitState was replaced.
            return raw->Send(iData, iLength, flip.get(), maxQueued);
        },
        [this](int iStatus) {
            const QString text = EncoderNotifyText(iStatus);
            if (!text.isEmpty())
                Log(lcWarning, text);
            // Only wakes the connect loop. Dropping the cast here would destroy the encoder from
            // inside its own callback.
            Wake(fConnectSignal);
        });
}

// Returns false when the connection was ended or is being deleted while the server was opened.
// Cast, flip state and connected state change in one update, so a reader never sees the flip state
// of one cast beside another cast.
bool TBaseShoutcastEncoderConnection::TakeCast(const std::shared_ptr<TCast>& iCast, bool iFlipBit,
                                               const std::shared_ptr<TFlipBitState>& iFlipState)
{
    bool taken = false;
    RunInUpdate([&] {
        if (IsDeleting() || GetState() != ecsConnecting)
            return;
        fCast = iCast;
        fFlipBitEnabled = iFlipBit;
        fFlipBitState = iFlipState;
        taken = true;
        SetState(ecsConnected);
    });
    return taken;
}

void TBaseShoutcastEncoderConnection::AnnounceCast(const QString& iServer)
{
    // The last title a server accepted is sent again, so a reconnect in the middle of a song does
    // not leave the stream untitled. If the cast has ended since, SendTitle does nothing.
    const QString remembered = LockedRead(fMetadata);
    if (!remembered.isEmpty())
        RunInUpdate([&] { SendTitle(remembered); });
    // Fetches a first listener count now and not only after the current interval.
    Wake(fListenersSignal);
    Log(lcInfo, Tr("Encoder established connection to %1").arg(iServer));
}

// Polls only while connected and counting is switched on; otherwise the count is left alone,
// because ending or losing a cast has already set it to zero.
void TBaseShoutcastEncoderConnection::ListenersLoop()
{
    for (;;) {
        {
            std::lock_guard lock(fWakeMutex);
            if (fStopThreads)
                return;
        }
        int interval = 30;
        bool due = false;
        QString url;
        QString server;
        RunInRead([&] {
            // At least one second, so an interval of 0 does not turn the loop into a busy one.
            interval = qMax(1, fFetchListenersInterval);
            due = GetState() == ecsConnected && fCountListeners && !IsDeleting();
            if (due) {
                url = GetListenersURL();
                // Kept for the log text: the listeners URL contains the password.
                server = GetServerAddress();
            }
        });
        qint32 count = 0;
        if (due) {
            try {
                TIdHTTPEx http(Instance(), false, cStatisticsTimeoutMs);
                http.SetMaxContentSize(cMaxStatisticsReply);
                http.SetTransferTimeout(cStatisticsTimeoutMs * 2);
                // An exception from the request or the parser is logged as a warning and counts as
                // no listeners.
                count = ParseListeners(http.Get(url));
            } catch (const Exception& e) {
                Log(lcWarning, Tr("Error fetching listener data for %1: %2").arg(server, e.Message()));
                count = 0;
            }
            // The state is read again, because the connection may have ended during the request. A
            // late count must not replace the zero set then.
            RunInUpdate([&] {
                if (!IsDeleting())
                    SetListeners(GetState() == ecsConnected ? count : 0);
            });
        }
        WaitFor(interval, fListenersSignal);
    }
}

// Holds one pending title, not a queue: a newer title replaces one that has not been sent yet, so
// a slow server receives the latest and skips those between.
void TBaseShoutcastEncoderConnection::TitleLoop()
{
    for (;;) {
        TPendingTitle request;
        {
            std::unique_lock lock(fWakeMutex);
            fWakeCondition.wait(lock, [&] { return fStopThreads || fTitleSignal; });
            if (fStopThreads)
                return;
            fTitleSignal = false;
            // Happens when a disconnect withdrew the title after the signal was set.
            if (!fPendingTitle)
                continue;
            // Taken out before the request starts, so a title arriving meanwhile finds the slot
            // free and is sent in the next round.
            request = std::move(*fPendingTitle);
            fPendingTitle.reset();
        }
        try {
            TIdHTTPEx http(Instance(), true, cTitleTimeoutMs);
            http.SetMaxContentSize(cMaxStatisticsReply);
            http.SetTransferTimeout(cTitleTimeoutMs);
            http.Get(request.URL);
        } catch (const Exception& e) {
            Log(lcWarning, Tr("Error updating the stream title on %1: %2").arg(request.Server, e.Message()));
            // A failed title is neither repeated nor remembered; fMetadata keeps the last one the
            // server accepted.
            continue;
        }
        RunInUpdate([&] {
            // A cast ended meanwhile keeps what its server was told last.
            if (fCast && !IsDeleting())
                fMetadata = request.Title;
        });
    }
}

// Callers hold the update lock, since fCast and the settings are read directly. Without a cast the
// title is dropped.
void TBaseShoutcastEncoderConnection::SendTitle(const QString& iTitle)
{
    if (!fCast)
        return;
    const QByteArray song = EncodeMetadata(iTitle);
    // Resolved by the same rule as in EncodeMetadata, because the URL has to name the charset the
    // song bytes are really in.
    const TEncoderConnectionCharset charset = fCharset == eccsAuto ? GetDefaultCharset() : fCharset;
    // The request may take its whole time-out: the title thread sends it,
    // so the lock is never held while it waits (libshout's own metadata
    // call would wait under it, and crashes on ICY connections).
    {
        // Here fWakeMutex is taken inside the object's lock. The loops release it before they
        // enter RunInRead or RunInUpdate, and that order must stay, or two threads could block
        // each other.
        std::lock_guard lock(fWakeMutex);
        // The title is kept as text beside the URL, so a later cast can encode it anew under its
        // own charset.
        fPendingTitle = TPendingTitle{GetTitleURL(song, charset), iTitle, GetServerAddress()};
        fTitleSignal = true;
    }
    fWakeCondition.notify_all();
}

void TBaseShoutcastEncoderConnection::SetStreamTitle(const QString& iTitle, bool iImmediately)
{
    RunInUpdate([&] {
        // The delay is set in seconds and posted in milliseconds, 5 becoming 5000. The message
        // comes back through DoProcessMessage, which calls SendTitle directly and so does not
        // delay it again.
        if (!iImmediately && fTitleUpdateDelay > 0) {
            PostMessageDelayedEx(GetMessageHandle(), fTitleUpdateDelay * 1000, MSG_ENCODERCONNETION_TITLEUPDATE,
                                 TVariantArray{iTitle}, TRef<IInterface>());
            return;
        }
        SendTitle(iTitle);
    });
}

void TBaseShoutcastEncoderConnection::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseBassEncEncoderConnection::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_ENCODERCONNETION_TITLEUPDATE && !iMessage.Data.isEmpty())
        RunInUpdate([&] { SendTitle(iMessage.Data.value(0).toString()); });
    // The read lock keeps the cast and its flip state in place during the call; the encoder thread
    // then marks the next frame header it meets.
    if (iMessage.MessageType == MSG_EXECUTE && !iMessage.Data.isEmpty() &&
        iMessage.Data.value(0).toString() == QLatin1String("FLIPBIT TRIGGER")) {
        RunInRead([&] {
            if (fCast && fCast->Encoder && fFlipBitEnabled && fFlipBitState)
                fFlipBitState->Trigger();
        });
    }
}

// Returns the whole frame's length in bytes, header included, or 0 if the four bytes are no usable
// header. Example: 0xFFFB9000 is MPEG-1 Layer III, bitrate index 9 (128 kbit/s), 44100 Hz, no
// padding: 144 * 128000 / 44100 = 417, and 418 with the padding bit set.
int GetMP3FrameLength(quint32 iHeader)
{
    if ((iHeader & 0xFFE00000u) != 0xFFE00000u)
        return 0;
    const int version = int((iHeader >> 19) & 3); // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int layerBits = int((iHeader >> 17) & 3); // 3 Layer I, 2 Layer II, 1 Layer III
    const int bitrateIndex = int((iHeader >> 12) & 15);
    const int rateIndex = int((iHeader >> 10) & 3);
    // Reserved values are refused, and so is bitrate index 0, the free format, whose length the
    // header does not tell. This also keeps the indexes below inside their tables.
    if (version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return 0;
    const int padding = int((iHeader >> 9) & 1);
    const int layer = 4 - layerBits;
    static constexpr int cMPEG1Rates[3][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
    // Below MPEG-1, Layers II and III share the second row.
    static constexpr int cMPEG2Rates[2][15] = {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    static constexpr int cSampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    const bool mpeg1 = version == 3;
    const int bitrate = 1000 * (mpeg1 ? cMPEG1Rates[layer - 1][bitrateIndex]
                                      : cMPEG2Rates[layer == 1 ? 0 : 1][bitrateIndex]);
    const int sampleRate = cSampleRates[mpeg1 ? 0 : version == 2 ? 1 : 2][rateIndex];
    if (layer == 1)
        return (12 * bitrate / sampleRate + padding) * 4;
    // These frames hold 576 samples instead of 1152, hence half the factor: 64 kbit/s at 22050 Hz
    // gives 72 * 64000 / 22050 = 208 bytes.
    if (layer == 3 && !mpeg1)
        return 72 * bitrate / sampleRate + padding;
    return 144 * bitrate / sampleRate + padding;
}

// Walks from frame header to frame header and rewrites one bit in each. The skip count and the
// header bytes read so far stay in the object, so a frame or header split between two blocks is
// followed across them. The blocks must therefore arrive complete and in order.
void TFlipBitState::Process(char* ioData, qint64 iLength)
{
    qint64 position = 0;
    while (position < iLength) {
        if (fSkipBytes > 0) {
            // A frame longer than the rest of the block leaves its remainder for the next call.
            const qint64 skip = std::min(fSkipBytes, iLength - position);
            position += skip;
            fSkipBytes -= skip;
            continue;
        }
        const auto byte = quint8(ioData[position]);
        switch (fHeaderBytesRead) {
        case 0:
            // While looking for a header, bytes other than 0xFF are passed over unchanged.
            if (byte == 0xFF) {
                fHeader[0] = byte;
                fHeaderBytesRead = 1;
            }
            break;
        case 1:
            // The second byte must carry the last three of the eleven sync bits; otherwise the
            // search starts over.
            if ((byte & 0xE0) == 0xE0) {
                fHeader[1] = byte;
                fHeaderBytesRead = 2;
            } else {
                fHeaderBytesRead = 0;
            }
            break;
        case 2:
            fHeader[2] = byte;
            fHeaderBytesRead = 3;
            break;
        default: {
            fHeaderBytesRead = 0;
            int expected = 1;
            // Swapping 1 for 0 in one atomic step lets a single trigger mark a single frame. The
            // plain read before it spares the costlier exchange on ordinary frames.
            const bool mark = fSetBitFrameCount.load(std::memory_order_relaxed) > 0 &&
                              fSetBitFrameCount.compare_exchange_strong(expected, 0, std::memory_order_relaxed);
            const quint8 marked = mark ? quint8(byte | 0x08) : quint8(byte & ~0x08);
            // Only this last header byte is changed, so it does not matter if the first three went
            // out with an earlier block.
            ioData[position] = char(marked);
            fHeader[3] = marked;
            const quint32 header = (quint32(fHeader[0]) << 24) | (quint32(fHeader[1]) << 16) |
                                   (quint32(fHeader[2]) << 8) | quint32(fHeader[3]);
            const int length = GetMP3FrameLength(header);
            // The four header bytes are already behind: a 417-byte frame leaves 413 to skip. A
            // length of 0 skips nothing, and the search goes on with the next byte.
            fSkipBytes = length > 4 ? length - 4 : 0;
            break;
        }
        }
        ++position;
    }
}

void TBaseShoutcastEncoderConnection::ItemStarted(const TLoggingEventAndStats& iEvent)
{
    // An empty format switches item titles off and leaves the stream's current title standing.
    if (fLogFormat.isEmpty())
        return;
    const TRef<IPlaylist> upcoming = GetUpcomingItems(Instance(), iEvent.Event.Item.Get(), fIncludeItemTypes);
    SetStreamTitle(ExpandPlaylistVariables(Instance(), TExpandVariablesContext::FromLoggingEvent(iEvent.Event),
                                           upcoming.Get(), fLogFormat),
                   false);
}

// Passes the title on as it came, without expanding a format.
void TBaseShoutcastEncoderConnection::CurrentTitleChanged(const TLoggingEventAndStats& iEvent)
{
    if (fForwardMetadata)
        SetStreamTitle(iEvent.Event.CurrentTitle, false);
}

// Works like ItemStarted with its own format, but passes no upcoming items to the expansion.
void TBaseShoutcastEncoderConnection::NotPlaying(const TLoggingEventAndStats& iEvent)
{
    if (fNotPlayingLogFormat.isEmpty())
        return;
    SetStreamTitle(ExpandPlaylistVariables(Instance(), TExpandVariablesContext::FromLoggingEvent(iEvent.Event),
                                           nullptr, fNotPlayingLogFormat),
                   false);
}

// ---------------------------------------------------------------- Shoutcast and Icecast

QString NormalizedMount(const QString& iMount)
{
    // "live" becomes "/live", an empty mount becomes "/", and "/live" stays as it is.
    if (iMount.startsWith(u'/'))
        return iMount;
    return u'/' + iMount;
}

QString StatisticsHost(const QString& iHost)
{
    // Removes the scheme only, in any letter case. A port or path after the host stays; the
    // Icecast URLs cut those off themselves.
    for (const QLatin1String prefix : {QLatin1String("http://"), QLatin1String("https://")})
        if (iHost.startsWith(prefix, Qt::CaseInsensitive))
            return iHost.mid(prefix.size());
    return iHost;
}

TShoutcastEncoderConnection::~TShoutcastEncoderConnection() = default;

TBassStreamingFormats TShoutcastEncoderConnection::GetAllowedAudioFormats() const
{
    // Narrower than the base class, which also offers the Ogg formats.
    return TBassStreamingFormats{sfMP3, sfCustom};
}

QString TShoutcastEncoderConnection::GetServerAddress() const
{
    // With a stream ID the result has the form "host:8000,1", otherwise "host:8000". It serves
    // captions and log lines, not requests.
    return RunInRead([&] {
        if (!fStreamID.isEmpty())
            return QStringLiteral("%1:%2,%3").arg(fHostname).arg(fPort).arg(fStreamID);
        return QStringLiteral("%1:%2").arg(fHostname).arg(fPort);
    });
}

QString TShoutcastEncoderConnection::GetListenersURL() const
{
    return RunInRead([&] {
        QString url = QStringLiteral("http://%1:%2/admin.cgi?pass=%3&mode=viewxml")
                          .arg(StatisticsHost(fHostname))
                          .arg(fPort)
                          .arg(QString::fromLatin1(PercentEncodeAnsi(fPassword)));
        if (!fStreamID.isEmpty())
            url += QStringLiteral("&sid=") + QString::fromLatin1(PercentEncodeUTF8(fStreamID));
        return url;
    });
}

QString TShoutcastEncoderConnection::GetTitleURL(const QByteArray& iSong, TEncoderConnectionCharset) const
{
    // The song bytes are already in the stream's charset, and percent-encoding them byte by byte
    // leaves plain ASCII: "é" becomes %E9 from Latin-1 and %C3%A9 from UTF-8. Password and song go
    // in during one pass, so percent codes in the password are not mistaken for placeholders.
    return QStringLiteral("http://%1:%2/admin.cgi?mode=updinfo&pass=%3&song=%4")
        .arg(StatisticsHost(fHostname))
        .arg(fPort)
        .arg(QString::fromLatin1(PercentEncodeAnsi(fPassword)), QString::fromLatin1(iSong.toPercentEncoding()));
}

qint32 TShoutcastEncoderConnection::ParseListeners(const QString& iReply) const
{
    return ParseShoutcastListeners(iReply);
}

TEncoderConnectionCharset TShoutcastEncoderConnection::GetDefaultCharset() const
{
    // A stream ID stands for a version 2 server, as in CastRefusal, and selects UTF-8; without one
    // Latin-1 applies.
    return LockedRead(fStreamID).isEmpty() ? eccsLatin1 : eccsUTF8;
}

// An empty text lets the cast go ahead. Any other text puts the connection in the error state,
// since trying again would not change the answer. The caller holds the read lock.
QString TShoutcastEncoderConnection::CastRefusal() const
{
    if (fStreamID.isEmpty())
        return QString();
    return Tr("Shoutcast version 2 streams (stream ID %1 on %2) cannot be cast: connect to the server's version 1 "
              "source port instead")
        .arg(fStreamID, GetServerAddress());
}

TIcecastEncoderConnection::TIcecastEncoderConnection(IInstanceData* iInstance)
    : TBaseShoutcastEncoderConnection(iInstance)
{
    fAudioFormat = sfMP3;
}

TIcecastEncoderConnection::~TIcecastEncoderConnection() = default;

QString TIcecastEncoderConnection::GetCastMount() const
{
    return NormalizedMount(fMount);
}

QString TIcecastEncoderConnection::GetTitleURL(const QByteArray& iSong, TEncoderConnectionCharset iCharset) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // Cuts a path and then a port from the configured host, so "host:8000/x" leaves "host"; the
    // port comes from fPort.
    url.setHost(StatisticsHost(fHostname).section(u'/', 0, 0).section(u':', 0, 0));
    url.setPort(fPort);
    url.setPath(QStringLiteral("/admin/metadata"));
    url.setUserName(fUser.isEmpty() ? QStringLiteral("source") : fUser);
    url.setPassword(fPassword);
    // The parts are already percent-encoded, and strict mode takes them as they stand without
    // trying to repair them. The mount is always encoded as UTF-8, the song in the charset named
    // at the end.
    url.setQuery(QStringLiteral("mount=%1&mode=updinfo&song=%2&charset=%3")
                     .arg(QString::fromLatin1(PercentEncodeUTF8(NormalizedMount(fMount))),
                          QString::fromLatin1(iSong.toPercentEncoding()),
                          iCharset == eccsUTF8 ? QStringLiteral("UTF-8") : QStringLiteral("ISO-8859-1")),
                 QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

QString TIcecastEncoderConnection::GetServerAddress() const
{
    return RunInRead([&] { return QStringLiteral("%1:%2%3").arg(fHostname).arg(fPort).arg(NormalizedMount(fMount)); });
}

QString TIcecastEncoderConnection::GetListenersURL() const
{
    return RunInRead([&] {
        QUrl url;
        url.setScheme(QStringLiteral("http"));
        url.setHost(StatisticsHost(fHostname).section(u'/', 0, 0).section(u':', 0, 0));
        url.setPort(fPort);
        url.setPath(QStringLiteral("/admin/listclients"));
        // The listener list is an administration page, so the request carries the same user and
        // password as the source.
        url.setUserName(fUser.isEmpty() ? QStringLiteral("source") : fUser);
        url.setPassword(fPassword);
        url.setQuery(QStringLiteral("mount=") + QString::fromLatin1(PercentEncodeUTF8(NormalizedMount(fMount))));
        return url.toString(QUrl::FullyEncoded);
    });
}

qint32 TIcecastEncoderConnection::ParseListeners(const QString& iReply) const
{
    return ParseIcecastListeners(iReply);
}

TEncoderConnectionCharset TIcecastEncoderConnection::GetDefaultCharset() const
{
    const TBassStreamingFormat format = GetAudioFormat();
    // A custom format counts as Latin-1, even if its command produces Ogg; the Charset setting can
    // override that.
    return format == sfOggVorbis || format == sfOpus || format == sfFLAC ? eccsUTF8 : eccsLatin1;
}
