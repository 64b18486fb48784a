/*
 * Streams the downmix as MP3 to a server in one long HTTP PUT, whose chunks each carry one block
 * of audio encoded at every enabled bit rate, with metadata in the chunk extensions. DoConnect
 * copies the settings and starts a thread on StreamThreadProc, which repeats Connect, Handshake
 * and Stream until DoDisconnect stops it. Meanwhile ItemStarted and a repeating message queue
 * metadata events by stream position under fMetadataLock. Stream passes that queue to
 * TARAICYPMetadataState, which picks the fields that belong to each block.
 */
#include "modules/Encoder/ARAICYPEncoderConnection.h"

#include "modules/Encoder/EncoderServerTexts.h"
#include "modules/Encoder/LameEncoder.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/SimpleThread.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "Foundation/TickCount.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/PlayoutEngineIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/BassErrors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QUuid>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

KV_DEFINE_CLASS(TARAICYPEncoderConnection, [](TClassInfoBuilder<TARAICYPEncoderConnection>& b) {
    b.Implements<IARAICYPEncoderConnection>();
    b.Attribute(ClassIDAttribute(QStringLiteral("ARAICYP")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("AddRadio Advanced ICY Protocol (ARAICYP)")));
    b.Attribute(MessageQueueTypeAttribute(mqtThread));
    using C = TARAICYPEncoderConnection;
    // These fields are stored through their attributes. The bit rates and the item type names are
    // arrays, so DoGetConfig and DoSetConfig store them by hand.
    b.Field("fHost", &C::fHost, PersistentStringAttribute(QStringLiteral("Host"), QString()));
    b.Field("fPort", &C::fPort, PersistentIntegerAttribute(QStringLiteral("Port"), 8080));
    b.Field("fMountpoint", &C::fMountpoint, PersistentStringAttribute(QStringLiteral("Mountpoint"), QString()));
    b.Field("fUser", &C::fUser, PersistentStringAttribute(QStringLiteral("User"), QString()));
    b.Field("fPassword", &C::fPassword, PersistentPasswordAttribute(QStringLiteral("Password"), QString()));
    b.Field("fBlockDuration", &C::fBlockDuration, PersistentIntegerAttribute(QStringLiteral("BlockDuration"), 504));
    b.Field("fStationName", &C::fStationName, PersistentStringAttribute(QStringLiteral("StationName"), QString()));
    b.Field("fStationGenre", &C::fStationGenre, PersistentStringAttribute(QStringLiteral("StationGenre"), QString()));
    b.Field("fDumpStream", &C::fDumpStream, PersistentOnOffAttribute(QStringLiteral("DumpStream"), false));
})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

constexpr qint32 cNextItemInterval = 2000;
// Limits a connect to one address, and each single send or receive, not a whole transfer.
constexpr int cSocketTimeoutMs = 10000;
constexpr int cRetryWaitMs = 5000;
// Between two slices of waiting for the object's lock the stream thread checks whether it has been
// told to stop.
constexpr quint32 cLockSliceMs = 50;
// About ten seconds of 48 kHz stereo float: room for a slow server.
constexpr uint32_t cTapBytes = 4 * 1024 * 1024;
// A reply line or header longer than this is no HTTP reply.
constexpr int cMaxReplyLine = 8192;
// A hundred header lines and the closing empty line still pass; Handshake raises when it would
// have to read one more.
constexpr int cMaxReplyLines = 100;
// How long turning off waits for the last chunk before it breaks the connection.
constexpr int cLastChunkWaitMs = 2000;
const QString cUndefined = QStringLiteral("UNDEFINED");


// Wraps the text in quotes for a chunk extension. With iEscape an inner quote gets a backslash, so
// the title A "B" C becomes "A \"B\" C".
QString Quoted(const QString& iText, bool iEscape)
{
    QString text = WithoutControls(iText);
    if (iEscape)
        text.replace(u'"', QStringLiteral("\\\""));
    return u'"' + text + u'"';
}

} // namespace

// ---------------------------------------------------------------- metadata

TMetadataEvent TMetadataEvent::Create(qint64 iStreamPosition, TMetadataEventType iEventType, TRef<IPlaylistItem> iItem,
                                      qint64 iStartTime)
{
    TMetadataEvent event;
    event.StreamPosition = iStreamPosition;
    event.EventType = iEventType;
    event.StartTime = iStartTime;
    // The playback duration is in seconds and the event keeps milliseconds: 3.5 becomes 3500.
    // Without an item it is 0, which makes the field builders leave the duration out.
    event.EffectiveDuration = iItem ? qint64(iItem->GetEffectivePlaybackDuration() * 1000.0) : 0;
    event.PlaybackEnd = event.StartTime + event.EffectiveDuration;
    // Moved last, because the duration above is still read from iItem.
    event.Item = std::move(iItem);
    return event;
}

qint32 ARAICYPBlockDuration(qint32 iConfigured)
{
    // Limits the configured value without rounding it: 50 becomes 96, 504 stays and 5000 becomes
    // 3024.
    return qBound(96, iConfigured, 3024);
}

TARAICYPMetadataState::TARAICYPMetadataState(TARAICItemTypeMapping iMapping) : fMapping(std::move(iMapping))
{
    // Only this copy gets the filler. In the connection's own mapping an empty entry stays empty,
    // which is how GetMetadataItemTypes leaves a type out.
    for (QString& entry : fMapping)
        if (entry.isEmpty())
            entry = cUndefined;
}

QString TARAICYPMetadataState::TypeOf(const IPlaylistItem* iItem) const
{
    // A null item is looked up as type 0. The range test keeps an unexpected type number from
    // indexing past the mapping.
    const int type = iItem ? int(iItem->GetItemType()) : 0;
    return type >= 0 && type < cPlaylistItemTypeCount ? fMapping[size_t(type)] : cUndefined;
}

QString TARAICYPMetadataState::ItemFields(const TMetadataEvent& iEvent) const
{
    // An event without an item adds no fields, so the chunk goes out without them.
    const IPlaylistItem* item = iEvent.Item.Get();
    if (!item)
        return QString();
    QString text = QStringLiteral(";AR-MITy=%1").arg(WithoutControls(TypeOf(item)));
    text += QStringLiteral(";AR-MII=%1").arg(Quoted(item->GetDatabaseID(), false));
    text += QStringLiteral(";AR-MITi=%1").arg(Quoted(item->GetTitle(), true));
    text += QStringLiteral(";AR-MIDe=%1").arg(Quoted(item->GetComment(), true));
    text += QStringLiteral(";AR-MIA=%1").arg(Quoted(item->GetArtist(), true));
    if (iEvent.EffectiveDuration > 0)
        text += QStringLiteral(";AR-MIDu=%1").arg(iEvent.EffectiveDuration);
    return text;
}

QString TARAICYPMetadataState::NextItemFields(const TMetadataEvent& iEvent) const
{
    IPlaylistItem* item = iEvent.Item.Get();
    if (!item)
        return QString();
    const TRef<IStrings> attributes = item->GetAttributes();
    // The flag tells whether the attribute has any text at all; its content does not matter, so
    // even "no" gives true. An item without attributes gives false.
    const auto flag = [&](const char* iName) {
        return attributes && !attributes->GetValue(QLatin1String(iName)).isEmpty() ? QStringLiteral("true")
                                                                                   : QStringLiteral("false");
    };
    QString text = QStringLiteral(";AR-CNII=%1").arg(Quoted(item->GetDatabaseID(), false));
    text += QStringLiteral(";AR-CNIT=%1").arg(Quoted(item->GetTitle(), true));
    text += QStringLiteral(";AR-CNIA=%1").arg(Quoted(item->GetArtist(), true));
    text += QStringLiteral(";AR-CNITy=%1").arg(Quoted(TypeOf(item), false));
    text += QStringLiteral(";AR-CNIR=%1").arg(flag("ARAIC_REPLACEABLE"));
    text += QStringLiteral(";AR-CNIRv=%1").arg(flag("ARAIC_REMOVABLE"));
    if (iEvent.EffectiveDuration > 0)
        text += QStringLiteral(";AR-CNID=%1").arg(iEvent.EffectiveDuration);
    return text;
}

// Takes the events of one block off the queue and returns the extension text for its chunk. A
// start inside the block only sets the reference time; the item's fields and any next item wait in
// fItemStarted and fNextItem for the first later block in which no item starts. The caller must
// hold the lock that guards the queue and must pass the blocks in order.
QString TARAICYPMetadataState::TakeExtensions(std::deque<TMetadataEvent>& ioQueue, qint64 iBlockStart, qint64 iBlockBytes,
                                              qint64 iBlockTime)
{
    bool startedHere = false;
    while (!ioQueue.empty()) {
        // Positions are half-open: with a block of 1000 bytes from 5000, an event at 5999 belongs
        // to it and one at 6000 waits for the next. Stopping at the first later event relies on
        // the queue being in order of position.
        if (ioQueue.front().StreamPosition >= iBlockStart + iBlockBytes)
            break;
        TMetadataEvent event = std::move(ioQueue.front());
        ioQueue.pop_front();
        // An event from before this block is dropped, since its block has already gone.
        if (event.StreamPosition < iBlockStart)
            continue;
        // If several events of one kind fall into a block, the last one wins.
        if (event.EventType == metItemStarted) {
            startedHere = true;
            fItemStarted = std::move(event);
        } else {
            fNextItem = std::move(event);
        }
    }
    QString text;
    if (startedHere) {
        // The item's fields follow with the next chunk.
        fReference = fItemStarted->StartTime;
    } else {
        if (fItemStarted) {
            text += ItemFields(*fItemStarted);
            fItemStarted.reset();
        }
        // The next item's start replaces the reference, so from here on the countdown runs towards
        // that item.
        if (fNextItem) {
            text += NextItemFields(*fNextItem);
            fReference = fNextItem->StartTime;
            fNextItem.reset();
        }
    }
    // Milliseconds from the start of this block to the reference. An item starting at 1000200 in a
    // block at 1000000 gives 200. Once the reference has passed, the field is left out until a new
    // event sets a later one.
    if (fReference && *fReference > iBlockTime)
        text += QStringLiteral(";AR-CTTNI=%1").arg(*fReference - iBlockTime);
    return text;
}

// ---------------------------------------------------------------- socket

// A blocking TCP connection with time-outs; Shutdown (any thread) breaks a
// read or write in progress.
struct TARAICYPEncoderConnection::TSocket
{
    // Guards Fd between Shutdown on another thread and Close on the stream thread, so that
    // Shutdown cannot hit a descriptor number that was closed and given to something else. Write
    // and ReadLine read Fd without it, because they run on the thread that also opens and closes
    // it.
    std::mutex Mutex;
    int Fd = -1;
    // Set by Shutdown: a connect in progress gives up at its next slice.
    std::atomic<bool> Stopped{false};

    ~TSocket() { Close(); }

    // Raises Exception with the system's reason.
    void Connect(const QString& iHost, int iPort)
    {
        Close();
        addrinfo hints{};
        // Both IPv4 and IPv6 results are wanted; they are tried in the order the resolver gives,
        // and the first that connects is used.
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int resolved = getaddrinfo(iHost.toUtf8().constData(), QByteArray::number(iPort).constData(), &hints, &found);
        if (resolved != 0)
            throw Exception(QString::fromUtf8(gai_strerror(resolved)));
        // Holds the reason of the last failed address, which is the one raised when none of them
        // works.
        QString error = Tr("no address");
        for (addrinfo* address = found; address; address = address->ai_next) {
            const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
            if (fd < 0) {
                error = QString::fromLocal8Bit(strerror(errno));
                continue;
            }
            const int flags = fcntl(fd, F_GETFL, 0);
            // Non-blocking for the connect only, so that it can be waited for in slices and given
            // up.
            fcntl(fd, F_SETFL, flags | O_NONBLOCK);
            int result = ::connect(fd, address->ai_addr, address->ai_addrlen);
            if (result != 0 && errno == EINPROGRESS) {
                pollfd wait{fd, POLLOUT, 0};
                // Up to 100 slices of 100 ms make the ten seconds. Stopped is looked at before
                // each slice, so a Shutdown is noticed within about 100 ms although Fd is not set
                // yet.
                for (int waited = 0; waited < cSocketTimeoutMs && !Stopped.load(); waited += 100) {
                    result = poll(&wait, 1, 100);
                    if (result != 0)
                        break;
                }
                // No answer in time and a Shutdown both end as a time-out. This test must come
                // first, because result may still hold the value from connect when no slice ran.
                if (result == 0 || Stopped.load()) {
                    errno = ETIMEDOUT;
                    result = -1;
                } else if (result > 0) {
                    // A writable socket only means that the connect has finished. SO_ERROR tells
                    // whether it worked, and goes into errno so that the common error branch below
                    // can report it.
                    int socketError = 0;
                    socklen_t length = sizeof(socketError);
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &socketError, &length);
                    errno = socketError;
                    result = socketError == 0 ? 0 : -1;
                }
            }
            if (result != 0) {
                // The text is taken before close, which may change errno.
                error = QString::fromLocal8Bit(strerror(errno));
                ::close(fd);
                continue;
            }
            // Back to blocking mode, because the send and receive time-outs set next have no
            // effect on a non-blocking socket.
            fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            timeval timeout{cSocketTimeoutMs / 1000, 0};
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
            // Fd is set only after the connection is complete, so IsConnected stays false during
            // the attempt.
            std::lock_guard lock(Mutex);
            Fd = fd;
            freeaddrinfo(found);
            return;
        }
        freeaddrinfo(found);
        throw Exception(error);
    }

    bool IsConnected()
    {
        std::lock_guard lock(Mutex);
        return Fd >= 0;
    }

    void Shutdown()
    {
        // Set before the lock is taken and never cleared, so a socket that was shut down is not
        // used again; DoConnect makes a new one each time. The descriptor is shut down but not
        // closed here, since the stream thread may be inside a call on it and closes it itself.
        Stopped = true;
        std::lock_guard lock(Mutex);
        if (Fd >= 0)
            ::shutdown(Fd, SHUT_RDWR);
    }

    void Close()
    {
        std::lock_guard lock(Mutex);
        if (Fd >= 0)
            ::close(Fd);
        Fd = -1;
    }

    void Write(const QByteArray& iData)
    {
        const int fd = Fd;
        qint64 done = 0;
        while (done < iData.size()) {
            // send may take only part of the data, so the loop goes on from done. MSG_NOSIGNAL
            // turns a connection closed by the server into an error; otherwise SIGPIPE would end
            // the program by default.
            const ssize_t sent = ::send(fd, iData.constData() + done, size_t(iData.size() - done), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            // On this blocking socket EAGAIN means that SO_SNDTIMEO ran out.
            if (sent <= 0)
                throw Exception(sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)
                                    ? Tr("the server took no data for %1 seconds").arg(cSocketTimeoutMs / 1000)
                                    : QString::fromLocal8Bit(strerror(errno)));
            done += sent;
        }
    }

    // One line without its CR LF; raises on a closed connection, a time-out or an overlong line.
    QByteArray ReadLine()
    {
        QByteArray line;
        for (;;) {
            char c = 0;
            // Reads one byte at a time, so nothing beyond the line is taken from the socket and no
            // buffer has to be kept between calls.
            const ssize_t got = ::recv(Fd, &c, 1, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                throw Exception(got == 0 ? Tr("the server closed the connection")
                                         : QString::fromLocal8Bit(strerror(errno)));
            if (c == '\n')
                break;
            line += c;
            if (line.size() > cMaxReplyLine)
                throw Exception(Tr("reply line too long"));
        }
        // The CR is optional: a line ended by LF alone gives the same result.
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    }
};

// ---------------------------------------------------------------- connection

struct TARAICYPEncoderConnection::TSettings
{
    // Filled by DoConnect and only read by the thread, so changes to the connection's fields
    // cannot disturb a running stream.
    QString Host;
    int Port = 0;
    QString Mountpoint;
    // User and password joined by a colon, in Base64, as Basic authorization expects.
    QByteArray Token;
    QString StationName;
    QString StationGenre;
    qint32 BlockDuration = 504;
    TARAICItemTypeMapping Mapping;
    struct TBitrate
    {
        int Bitrate;
        TLameStereoMode2 Mode;
        int Quality;
    };
    QList<TBitrate> Bitrates;
    bool DumpStream = false;
    QString DumpFolder;
    TBassHandle Downmix = 0;
    int SampleRate = 0;
    int Channels = 0;
};

// What Handshake and Stream need from StreamThreadProc. The references point to that method's
// arguments and local variables, so a TRun must not outlive the call.
struct TARAICYPEncoderConnection::TRun
{
    TSimpleThread& Thread;
    const TSettings& Settings;
    TSocket& Socket;
    QString Target;
    QString UserAgent;
    QString BitrateList;
    // The size of one block of float samples in bytes, which is a whole number of frames.
    qint64 BlockBytes = 0;
    std::vector<std::unique_ptr<TLameEncoder>>& Encoders;
    std::vector<std::unique_ptr<QFile>>& Dumps;
    // Kept across reconnections, so a failing encoder is logged once per thread and not with every
    // block.
    bool ReportedEncoderError = false;
};

TARAICYPEncoderConnection::TARAICYPEncoderConnection(IInstanceData* iInstance) : TBaseEncoderConnection(iInstance)
{
    // By default only 128 is enabled. Rates below 96 are set to mono and the others to joint
    // stereo, which takes effect once they are enabled.
    for (size_t index = 0; index < cARAICBitrates.size(); ++index) {
        fBitrateConfig[index].Enabled = cARAICBitrates[index] == 128;
        fBitrateConfig[index].Mode = cARAICBitrates[index] < 96 ? smMono : smJointStereo;
        fBitrateConfig[index].Quality = 4;
    }
    fItemTypeMapping[size_t(pitMusic)] = QStringLiteral("MUSIC");
    fItemTypeMapping[size_t(pitVoice)] = QStringLiteral("VOICE");
    fItemTypeMapping[size_t(pitNews)] = QStringLiteral("NEWS");
    fItemTypeMapping[size_t(pitWeather)] = QStringLiteral("WEATHER");
    fItemTypeMapping[size_t(pitTraffic)] = QStringLiteral("TRAFFIC");
    fItemTypeMapping[size_t(pitAdvertising)] = QStringLiteral("ADVERTISEMENT");
    fItemTypeMapping[size_t(pitJingle)] = QStringLiteral("JINGLE");
}

TARAICYPEncoderConnection::~TARAICYPEncoderConnection() = default;

void TARAICYPEncoderConnection::AfterConstruction()
{
    TBaseEncoderConnection::AfterConstruction();
    // Starts the repeating check for the next item; DoProcessMessage posts each following message.
    PostMessageDelayedEx(GetMessageHandle(), cNextItemInterval, MSG_YBRID_UPDATE_NEXTITEM, {}, {});
}

QString TARAICYPEncoderConnection::GetServerAddress() const
{
    return RunInRead([&] {
        // The slash is added only where it is missing: host "radio", port 8080 and either "live"
        // or "/live" give "radio:8080/live".
        const QString mount = fMountpoint.startsWith(u'/') ? fMountpoint : u'/' + fMountpoint;
        return QStringLiteral("%1:%2%3").arg(fHost).arg(fPort).arg(mount);
    });
}

QString TARAICYPEncoderConnection::GetDefaultCaption() const
{
    return QStringLiteral("%1 - %2").arg(GetObjectClassID(), GetServerAddress());
}

void TARAICYPEncoderConnection::Log(TLogCategory iCategory, const QString& iText) const
{
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(iCategory, iText);
}

void TARAICYPEncoderConnection::SetBitrateConfig(const TARAICBitrateConfigArray& iValue)
{
    RunInUpdate([&] {
        // Equal values return before MarkChanged. A running stream keeps the copy that DoConnect
        // made, whatever is set here.
        if (fBitrateConfig == iValue)
            return;
        fBitrateConfig = iValue;
        MarkChanged(cdECConnectionDetails);
    });
}

void TARAICYPEncoderConnection::SetItemTypeMapping(const TARAICItemTypeMapping& iValue)
{
    RunInUpdate([&] {
        if (fItemTypeMapping == iValue)
            return;
        fItemTypeMapping = iValue;
        MarkChanged(cAllChanges);
    });
}

TRef<IConfigValues> TARAICYPEncoderConnection::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseEncoderConnection::DoGetConfig();
    for (size_t index = 0; index < cARAICBitrates.size(); ++index) {
        // The rate is part of the key, as in "Bitrate128Mode", so stored values do not depend on
        // the position in the table.
        const QString prefix = QStringLiteral("Bitrate%1").arg(cARAICBitrates[index]);
        config->WriteString(prefix + QStringLiteral("Enabled"),
                            fBitrateConfig[index].Enabled ? QStringLiteral("on") : QStringLiteral("off"));
        config->WriteString(prefix + QStringLiteral("Mode"), TEnum<TLameStereoMode2>::ToKey(fBitrateConfig[index].Mode));
        config->WriteString(prefix + QStringLiteral("Quality"), QString::number(fBitrateConfig[index].Quality));
    }
    for (int type = 0; type < cPlaylistItemTypeCount; ++type)
        config->WriteString(QStringLiteral("ItemType") + TEnum<TPlaylistItemType>::ToKey(static_cast<TPlaylistItemType>(type)),
                            fItemTypeMapping[size_t(type)]);
    return config;
}

void TARAICYPEncoderConnection::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseEncoderConnection::DoSetConfig(iConfig);
    for (size_t index = 0; index < cARAICBitrates.size(); ++index) {
        const QString prefix = QStringLiteral("Bitrate%1").arg(cARAICBitrates[index]);
        TARAICBitrateConfig& entry = fBitrateConfig[index];
        // A missing switch reads as off, not as the current value.
        const QString enabled = iConfig->ReadString(prefix + QStringLiteral("Enabled"), QStringLiteral("off"));
        entry.Enabled = enabled.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0
                        || enabled.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        const QString mode = iConfig->ReadString(prefix + QStringLiteral("Mode"), QString());
        // The stored name is compared with every known mode regardless of case. A missing or
        // unknown name matches none and leaves the current mode, just as a quality that is no
        // number leaves the current quality.
        for (int value = 0; value < TEnum<TLameStereoMode2>::Table().Count(); ++value)
            if (TEnum<TLameStereoMode2>::ToKey(static_cast<TLameStereoMode2>(value)).compare(mode, Qt::CaseInsensitive) == 0)
                entry.Mode = static_cast<TLameStereoMode2>(value);
        bool valid = false;
        const qint32 quality = iConfig->ReadString(prefix + QStringLiteral("Quality"), QString()).toInt(&valid);
        if (valid)
            entry.Quality = quality;
    }
    for (int type = 0; type < cPlaylistItemTypeCount; ++type) {
        const QString key =
            QStringLiteral("ItemType") + TEnum<TPlaylistItemType>::ToKey(static_cast<TPlaylistItemType>(type));
        // The current text is the default, so a missing key keeps the name set in the constructor
        // or by an earlier load.
        fItemTypeMapping[size_t(type)] = iConfig->ReadString(key, fItemTypeMapping[size_t(type)]);
    }
}

// A type takes part in the metadata exactly when its mapped name is not empty, so clearing the
// name switches the type off.
TPlaylistItemTypes TARAICYPEncoderConnection::GetMetadataItemTypes() const
{
    TPlaylistItemTypes types;
    for (int type = 0; type < cPlaylistItemTypeCount; ++type)
        if (!fItemTypeMapping[size_t(type)].isEmpty())
            types.Include(static_cast<TPlaylistItemType>(type));
    return types;
}

qint64 TARAICYPEncoderConnection::DownmixPosition() const
{
    if (fDownmix == 0)
        return 0;
    // A negative position counts as 0, as does a connection without a downmix, so callers need no
    // error case of their own.
    return qMax<qint64>(0, AlChannelGetPosition(fDownmix));
}

void TARAICYPEncoderConnection::QueueMetadataEvent(TMetadataEvent iEvent)
{
    if (!GetActive() || !GetEnabled())
        return;
    // Shared with the stream thread, which empties the queue in Stream, and with DoConnect, which
    // clears it. At 64 entries the oldest makes room for the new one.
    std::lock_guard lock(fMetadataLock);
    // A queue nobody takes from stays small.
    if (fMetadataEvents.size() >= 64)
        fMetadataEvents.pop_front();
    fMetadataEvents.push_back(std::move(iEvent));
}

void TARAICYPEncoderConnection::ItemStarted(const TLoggingEventAndStats& iEvent)
{
    // Read once, so that the event's position and time belong together. A next-item event queued
    // by CheckNextItem gets the same position and so falls into the same block, where
    // TakeExtensions holds both back for a later chunk.
    const qint64 position = DownmixPosition();
    QueueMetadataEvent(TMetadataEvent::Create(position, metItemStarted, iEvent.Event.Item, PositionToTimestamp(position)));
    CheckNextItem(position);
}

// Finds the item that will play next in the first playback control and queues an event if the item
// or its start time has changed. It returns quietly when there is no engine, control, playlist or
// suitable item.
void TARAICYPEncoderConnection::CheckNextItem(qint64 iPosition)
{
    TRef<IPlayoutEngine> engine;
    if (!TryGetPlayoutEngine(Instance(), engine) || !engine || engine->GetPlaybackControlCount() < 1)
        return;
    const TRef<IPlaybackControl> control = engine->GetPlaybackControl(0);
    const TRef<IPlaylist> list = Query<IPlaylist>(control.Get());
    if (!list)
        return;
    TRef<IPlaylistItem> next;
    TDateTime start;
    {
        // The list stays locked for reading during the search, so that indexes, items and start
        // times fit together. The scope ends before the event is queued.
        const TReadScope<IPlaylist> read(*list);
        // The next index may be negative, and the search then begins at 0.
        for (int index = qMax(0, control->GetNextIndex()); index < list->GetCount(); ++index) {
            const TRef<IPlaylistItemMetadata> metadata = list->GetMetadata(index);
            const TRef<IPlaylistItem> item = list->GetItem(index);
            if (!metadata || !item || metadata->GetState() != pisNormal)
                continue;
            const TPlaylistItemStatusFlags flags = metadata->GetStatusFlags();
            // Skips items flagged as overflow, those without the realtime flag and those excluded
            // from logging; the search goes on behind them.
            if (flags.Contains(pisfOverflow) || !flags.Contains(pisfRealtime) || item->GetOptions().Contains(pioNoLogging))
                continue;
            next = item;
            start = list->GetStartTime(index, sttCalculated);
            break;
        }
    }
    // Most checks end here, as the same item with the same start was already handled. A start that
    // has moved counts as a change.
    if (!next || (next == fPreviousNextItem && start == fPreviousNextItemStartTime))
        return;
    // Dates are counted in days and a day has 86400000 ms: a start 0.0005 days ahead gives 43200.
    // Adding this to the time of the current position puts the start on the stream's clock, which
    // TakeExtensions compares with.
    const qint64 untilStart = qint64(std::llround((start.Value() - Instance()->FakeNow().Value()) * 86400000.0));
    QueueMetadataEvent(TMetadataEvent::Create(iPosition, metNextItemChanged, next, PositionToTimestamp(iPosition) + untilStart));
    fPreviousNextItem = next;
    fPreviousNextItemStartTime = start;
}

void TARAICYPEncoderConnection::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseEncoderConnection::DoProcessMessage(iMessage);
    if (iMessage.MessageType != MSG_YBRID_UPDATE_NEXTITEM)
        return;
    // An exception must not leave this method, because the message that keeps the check going is
    // posted below.
    try {
        CheckNextItem(DownmixPosition());
    } catch (const Exception& e) {
        Log(lcError, e.Message());
    }
    PostMessageDelayedEx(GetMessageHandle(), cNextItemInterval, MSG_YBRID_UPDATE_NEXTITEM, {}, {});
}

void TARAICYPEncoderConnection::DoConnect()
{
    if (!LoadLameLibrary())
        throw EMessage(QStringLiteral("Error loading %1.").arg(QString::fromLatin1(LameLibraryName())));
    // Everything the thread needs is copied here, while the fields are at hand. The lambda shares
    // ownership, so the copy lives as long as the thread's function.
    auto settings = std::make_shared<TSettings>();
    settings->Host = fHost;
    if (fPort < 0 || fPort > 65535)
        throw EMessage(Tr("Invalid port %1").arg(fPort));
    settings->Port = fPort;
    settings->Mountpoint = fMountpoint.startsWith(u'/') ? fMountpoint : u'/' + fMountpoint;
    settings->Token = (fUser + u':' + fPassword).toUtf8().toBase64();
    settings->StationName = fStationName;
    settings->StationGenre = fStationGenre;
    settings->BlockDuration = ARAICYPBlockDuration(fBlockDuration);
    settings->Mapping = fItemTypeMapping;
    // The order of the table becomes the order of the encoders, of the announced rates and of the
    // offsets in each chunk.
    for (size_t index = 0; index < cARAICBitrates.size(); ++index)
        if (fBitrateConfig[index].Enabled)
            settings->Bitrates.append({cARAICBitrates[index], fBitrateConfig[index].Mode, fBitrateConfig[index].Quality});
    // Refused here, so the connection shows its error instead of connecting for ever.
    if (settings->Bitrates.isEmpty())
        throw EMessage(Tr("No bitrates configured"));
    settings->DumpStream = fDumpStream;
    settings->DumpFolder = Instance()->GetRootFolder();
    settings->Downmix = fDownmix;
    TAlChannelInfo info;
    // The rate and channel count size the blocks, and Stream divides by the channels, so neither
    // may be 0 when the thread starts.
    if (fDownmix == 0 || !AlChannelGetInfo(fDownmix, info) || info.Rate == 0 || info.Channels == 0)
        throw EMessage(Tr("Error connecting to streaming server %1: %2").arg(GetServerAddress(), Tr("the connection has no audio")));
    settings->SampleRate = int(info.Rate);
    settings->Channels = int(info.Channels);
    {
        // Events left from an earlier connection must not show up in the new stream.
        std::lock_guard lock(fMetadataLock);
        fMetadataEvents.clear();
    }
    fSocket = std::make_shared<TSocket>();
    // The thread's function needs the thread object, which does not exist until the constructor
    // returns. The holder is filled in before Start, so it is set when the function runs.
    auto holder = std::make_shared<TSimpleThread*>(nullptr);
    auto thread = std::make_unique<TSimpleThread>(
        true, [this, holder, settings, socket = fSocket] { StreamThreadProc(**holder, *settings, socket); },
        QStringLiteral("StreamThread ") + GetObjectClassID());
    *holder = thread.get();
    fStreamThread = std::move(thread);
    fStreamThread->Start();
}

void TARAICYPEncoderConnection::DoDisconnect()
{
    if (fStreamThread) {
        // The thread ends the request with its last chunk; a write that
        // hangs is broken by closing the connection.
        fStreamThread->Terminate();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(cLastChunkWaitMs);
        // Waits until the stream thread has written its last chunk and closed the socket. During a
        // connect or a retry pause IsConnected is already false, so there is no wait.
        while (fSocket && fSocket->IsConnected() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Comes before the thread is released, so that a connect, read or write still in progress
        // gives up.
        if (fSocket)
            fSocket->Shutdown();
        fStreamThread.reset();
    }
    fSocket.reset();
}

// Begins an update on the object, or returns false once the thread is told to stop. Waiting in
// slices matters when the lock's holder is itself waiting for this thread: both would hang
// otherwise. After true the caller must end the update.
bool TARAICYPEncoderConnection::LockFromThread(const TSimpleThread& iThread)
{
    for (;;) {
        if (iThread.IsTerminated())
            return false;
        if (BeginUpdateWithTimeout(cLockSliceMs))
            return true;
    }
}

void TARAICYPEncoderConnection::SetStateFromThread(const TSimpleThread& iThread, TEncoderConnectionState iState)
{
    // Once told to stop the state is the turning off's to set.
    if (!LockFromThread(iThread))
        return;
    // LockFromThread has already begun the update; the scope adopts it and ends it on leaving.
    const TUpdateScope<TARAICYPEncoderConnection> update(*this, cAdoptUpdate);
    if (!IsDeleting())
        SetState(iState);
}

void TARAICYPEncoderConnection::StreamThreadProc(TSimpleThread& iThread, const TSettings& iSettings,
                                                 const std::shared_ptr<TSocket>& iSocket)
{
    // Both lists live as long as the thread, so reconnecting goes on with the same encoders and
    // dump files.
    std::vector<std::unique_ptr<TLameEncoder>> encoders;
    std::vector<std::unique_ptr<QFile>> dumps;
    try {
        const QString startTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        const QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        for (const TSettings::TBitrate& bitrate : iSettings.Bitrates) {
            // Every chunk must decode on its own: no bits borrowed across blocks.
            encoders.push_back(std::make_unique<TLameEncoder>(iSettings.SampleRate, bitrate.Bitrate, iSettings.SampleRate,
                                                              iSettings.Channels, bitrate.Mode, bitrate.Quality, true));
            if (!iSettings.DumpStream)
                continue;
            // A diagnostic copy of what was sent, written as it streams.
            auto dump = std::make_unique<QFile>(QStringLiteral("%1Ybrid-%2-%3-%4.mp3")
                                                    .arg(iSettings.DumpFolder, startTime, guid)
                                                    .arg(bitrate.Bitrate));
            if (!dump->open(QIODevice::WriteOnly | QIODevice::Truncate))
                Log(lcWarning, Tr("Error writing %1: %2").arg(dump->fileName(), dump->errorString()));
            // A file that failed to open stays in the list, because Stream finds the dump of an
            // encoder by the same index. It checks isOpen before writing.
            dumps.push_back(std::move(dump));
        }
        TRun run{iThread, iSettings, *iSocket, {}, {}, {}, 0, encoders, dumps};
        run.Target = QStringLiteral("%1:%2%3").arg(iSettings.Host).arg(iSettings.Port).arg(iSettings.Mountpoint);
        const TProgramVersion version = GetProgramVersion();
        run.UserAgent = QStringLiteral("Kestrova/%1.%2.%3.%4").arg(version.Major).arg(version.Minor).arg(version.Patch).arg(version.Build);
        QStringList rates;
        for (const TSettings::TBitrate& bitrate : iSettings.Bitrates)
            rates << QString::number(bitrate.Bitrate);
        run.BitrateList = rates.join(u',');
        // Four bytes for each float sample.
        const qint64 frameBytes = qint64(iSettings.Channels) * 4;
        // At 48000 Hz, stereo and 504 ms this is 24192 frames of 8 bytes, or 193536 bytes.
        // Counting in frames first keeps a block from ending between two channels.
        run.BlockBytes = qMax<qint64>(1, qint64(iSettings.SampleRate) * iSettings.BlockDuration / 1000) * frameBytes;

        while (!iThread.IsTerminated()) {
            SetStateFromThread(iThread, ecsConnecting);
            Log(lcInfo, Tr("Encoder connecting to %1").arg(run.Target));
            try {
                iSocket->Connect(iSettings.Host, iSettings.Port);
            } catch (const Exception& e) {
                Log(lcError, Tr("Error connecting to streaming server %1: %2").arg(run.Target, e.Message()));
                // The state stays at connecting during this pause, while a failed handshake sets
                // it to disconnected.
                iThread.WaitForEvent(cRetryWaitMs);
                continue;
            }
            try {
                Handshake(run);
            } catch (const Exception& e) {
                Log(lcError, Tr("Handshake error on %1: %2").arg(run.Target, e.Message()));
                iSocket->Close();
                SetStateFromThread(iThread, ecsDisconnected);
                iThread.WaitForEvent(cRetryWaitMs);
                continue;
            }
            Log(lcInfo, Tr("Encoder connected to %1").arg(run.Target));
            SetStateFromThread(iThread, ecsConnected);
            // The error is kept and logged later, so that the closing steps below run in the same
            // way after a failure and after a normal stop.
            QString error;
            try {
                Stream(run);
            } catch (const Exception& e) {
                error = e.Message();
            }
            if (iSocket->IsConnected()) {
                try {
                    // The chunk of size 0 ends the body of a chunked request. After a failed
                    // stream the descriptor may still be open, so this write can fail too.
                    iSocket->Write(QByteArrayLiteral("0\r\n\r\n"));
                } catch (const Exception&) {
                    // The server went first.
                }
            }
            // DoDisconnect waits for exactly this, so the last chunk has to be written before it.
            iSocket->Close();
            SetStateFromThread(iThread, ecsDisconnected);
            if (!error.isEmpty()) {
                Log(lcError, Tr("Streaming error on %1: %2").arg(run.Target, error));
                // A server that drops every stream at once is not hammered.
                iThread.WaitForEvent(1000);
            }
        }
    } catch (const Exception& e) {
        Log(lcError, e.Message());
    }
    // Also reached when the setup or the loop raised; closing a socket that is already closed does
    // nothing.
    iSocket->Close();
}

// Sends the request header and waits for the server's consent to the body. It returns only after a
// 100 reply has been read to its empty line; anything else raises, and the caller closes the
// socket.
void TARAICYPEncoderConnection::Handshake(TRun& ioRun)
{
    const TSettings& settings = ioRun.Settings;
    QString head;
    const auto line = [&](const QString& iText) { head += WithoutControls(iText) + QStringLiteral("\r\n"); };
    line(QStringLiteral("PUT %1 HTTP/1.1").arg(settings.Mountpoint));
    line(QStringLiteral("Host: %1:%2").arg(settings.Host).arg(settings.Port));
    line(QStringLiteral("Authorization: Basic %1").arg(QString::fromLatin1(settings.Token)));
    line(QStringLiteral("User-Agent: %1").arg(ioRun.UserAgent));
    // Asks the server to accept or refuse the request before any audio is sent.
    line(QStringLiteral("Expect: 100-continue"));
    line(QStringLiteral("Content-Type: application/x-advanced-icy; charset=utf-8"));
    line(QStringLiteral("Transfer-Encoding: chunked"));
    if (!settings.StationName.isEmpty())
        line(QStringLiteral("AR-Meta-Station-Name: %1").arg(settings.StationName));
    if (!settings.StationGenre.isEmpty())
        line(QStringLiteral("AR-Meta-Station-Genre: %1").arg(settings.StationGenre));
    // With a single rate there is nothing to choose from, and Stream then leaves out the offsets
    // as well.
    if (settings.Bitrates.size() > 1)
        line(QStringLiteral("AR-CTRL-Available-Bit-Rates: %1").arg(ioRun.BitrateList));
    head += QStringLiteral("\r\n");
    ioRun.Socket.Write(head.toUtf8());
    const QString status = QString::fromUtf8(ioRun.Socket.ReadLine());
    // Needs HTTP/1.1, a number and some text after it: "HTTP/1.1 100 Continue" passes. "HTTP/1.1
    // 401 Unauthorized" matches too but fails the comparison with 100, and the status line becomes
    // the error text.
    static const QRegularExpression cStatus(QStringLiteral("^HTTP\\/1\\.1\\s+(\\d+)\\s+(.)"));
    const QRegularExpressionMatch match = cStatus.match(status);
    if (!match.hasMatch() || match.captured(1) != QLatin1String("100"))
        throw Exception(WithoutControls(status));
    for (int count = 0;; ++count) {
        if (count > cMaxReplyLines)
            throw Exception(Tr("reply header too long"));
        if (ioRun.Socket.ReadLine().isEmpty())
            break;
    }
}

// Sends blocks until the thread is told to stop, which is the only normal return; errors of the
// tap or the socket raise.
void TARAICYPEncoderConnection::Stream(TRun& ioRun)
{
    const TSettings& settings = ioRun.Settings;
    const TBassHandle tap = AlChannelSetTap(settings.Downmix, cTapBytes);
    if (tap == 0)
        throw Exception(BassErrorToText(AlGetLastError()));
    // Tap data is counted in bytes from here. Events carry downmix positions, so blockStart must
    // use the same scale for TakeExtensions to match them.
    const qint64 startPosition = qMax<qint64>(0, AlChannelGetPosition(settings.Downmix));
    qint64 blockStart = startPosition;
    // The downmix and its clock stay as they are while the connection runs.
    qint64 blockTime = PositionToTimestamp(startPosition);
    // Runs on every way out, including exceptions, so a reconnection does not leave the old tap
    // behind.
    const auto removeTap = qScopeGuard([&] { AlChannelRemoveTap(settings.Downmix, tap); });
    // New for each connection, so no item or countdown is carried over from a broken stream.
    TARAICYPMetadataState metadata(settings.Mapping);
    const qint64 blockBytes = ioRun.BlockBytes;
    // LAME's worst case is 1.25 bytes per sample of one channel plus 7200. For 193536 bytes of
    // stereo that is 24192 samples, so 30240 + 7200 = 37440.
    const int mp3Size = int(std::ceil(double(blockBytes) * 1.25 / 4.0 / settings.Channels)) + 7200;
    std::vector<unsigned char> mp3(static_cast<size_t>(mp3Size));
    QByteArray buffer;
    std::vector<float> read(16384);
    // The starting count, so that only audio lost from now on is replaced by silence.
    quint64 dropped = AlTapDropped(tap);
    while (!ioRun.Thread.IsTerminated()) {
        // A block is cut only when three are there. The two behind it keep the stream about two
        // blocks late, which leaves time for an event to be queued before its block is sent.
        if (buffer.size() < 3 * blockBytes) {
            // Reads at most 65536 bytes. A read that brings nothing goes round the loop, where the
            // stop request is checked again.
            const int64_t got = AlTapRead(tap, read.data(), uint32_t(read.size() * sizeof(float)), 50);
            if (got < 0)
                throw Exception(BassErrorToText(AlGetLastError()));
            // Audio the tap could not keep is silence here, so later blocks keep their positions.
            const quint64 nowDropped = AlTapDropped(tap);
            if (nowDropped > dropped)
                buffer.append(QByteArray(qsizetype(nowDropped - dropped), '\0'));
            dropped = nowDropped;
            buffer.append(reinterpret_cast<const char*>(read.data()), qsizetype(got));
            continue;
        }
        const QByteArray block = buffer.left(qsizetype(blockBytes));
        buffer.remove(0, qsizetype(blockBytes));
        QByteArray payload;
        QStringList offsets;
        for (size_t index = 0; index < ioRun.Encoders.size(); ++index) {
            // The offset is noted before encoding: outputs of 4032, 8064 and 12096 bytes give
            // 0,4032,12096. An encoder that fails keeps its entry but adds no bytes, so the list
            // still has one offset per rate.
            offsets << QString::number(payload.size());
            const int bytes = ioRun.Encoders[index]->EncodeBuffer(reinterpret_cast<const float*>(block.constData()),
                                                            qint32(block.size()), mp3.data(), qint32(mp3Size));
            if (bytes < 0) {
                if (!ioRun.ReportedEncoderError)
                    Log(lcError, QStringLiteral("%1: LAME Error %2").arg(ioRun.Target).arg(bytes));
                ioRun.ReportedEncoderError = true;
                continue;
            }
            payload.append(reinterpret_cast<const char*>(mp3.data()), bytes);
            if (index < ioRun.Dumps.size() && ioRun.Dumps[index]->isOpen())
                ioRun.Dumps[index]->write(reinterpret_cast<const char*>(mp3.data()), bytes);
        }
        // Chunk sizes are hexadecimal and count the payload alone, without extensions and line
        // ends: 12096 bytes are written as 2f40.
        QString sizeLine = QString::number(payload.size(), 16);
        if (ioRun.Encoders.size() > 1)
            sizeLine += QStringLiteral(";AR-CBRO=") + offsets.join(u',');
        {
            // Held only while the events are taken, not during the write, so a slow server does
            // not block the threads that queue events.
            std::lock_guard lock(fMetadataLock);
            sizeLine += metadata.TakeExtensions(fMetadataEvents, blockStart, blockBytes, blockTime);
        }
        QByteArray chunk = sizeLine.toUtf8();
        chunk += "\r\n";
        chunk += payload;
        chunk += "\r\n";
        ioRun.Socket.Write(chunk);
        // Moves on by exactly the bytes taken from the buffer, so the next block begins where this
        // one ended and no event position falls between them.
        blockStart += blockBytes;
        blockTime += settings.BlockDuration;
    }
}
