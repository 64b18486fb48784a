/*
 * Shares one network download per address among its players. GetHTTPStreamData finds or opens the
 * object; each client is a mixer fed by a split of the download, and one more split feeds the
 * no-audio mixer. Syncs from the audio layer only post messages, and DoProcessMessage acts on
 * them: new title, end of stream, progress look, reconnection. A lost download is freed while the
 * client mixers stay, so that a reconnection thread can open a new one and split it to them again.
 * The update lock guards the object's state, the list's lock the address map.
 */
#include "BassHTTPStreamData.h"

#include "Classes/FileAccess/HTTPURLTools.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Foundation/TickCount.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/BassErrors.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringDecoder>

#include <condition_variable>
#include <map>
#include <mutex>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Between two looks at a download's progress, ms, and the timer's name.
constexpr quint32 cWatchMs = 1000;
const QString cWatchTimer = QStringLiteral("StreamProgress");

// The process-wide list: one entry per address, null while it is being opened.
struct TStreamList
{
    // Recursive, because Release holds it around the base's Release, and a last release that
    // reaches BeforeDestroy on the same thread locks it again. The condition variable has to be
    // the "any" kind to wait on such a mutex.
    std::recursive_mutex Lock;
    std::condition_variable_any Opened;
    std::map<QString, TBassHTTPStreamData*> Entries;
};

TStreamList& StreamList()
{
    // Never deleted, so a stream released during static destruction still finds the lock and the
    // map.
    static TStreamList* list = new TStreamList; // lives to the end of the process
    return *list;
}

QString DecodeMetaText(const std::string& iMeta)
{
    const QByteArray bytes = QByteArray::fromStdString(iMeta);
    bool ascii = true;
    for (const char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Pure ASCII reads the same either way. The bytes C3 A9 are valid UTF-8 and give one accented
    // letter; a lone E9 before the closing quote is an error in UTF-8 and falls through to
    // Latin-1, which gives the same letter.
    if (!ascii) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
    }
    // Older servers send Windows-1252/Latin-1.
    return QString::fromLatin1(bytes);
}

} // namespace

KV_DEFINE_CLASS(TBassHTTPStreamData, [](TClassInfoBuilder<TBassHTTPStreamData>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtAudio));
    b.template Implements<IStreamData>();
    b.template Implements<IBassHTTPStreamData>();
})

TBassHTTPStreamData::TBassHTTPStreamData(IInstanceData* iInstance, const QString& iURL)
    : TUpdateObject(iInstance), fURL(iURL)
{
    // Without such a device fNoAudioMixer stays null, and ConnectDownloadChannel leaves its split
    // out.
    if (const TRef<IPlaybackDevice> device = GetBassAudioModule(iInstance)->GetNoPlaybackDevice())
        fNoAudioMixer = device->Open();
    const TBassHandle channel = AlStreamCreateUrl(fURL.toStdString(), kAlStreamDecode);
    BassCheck(QStringLiteral("BASS_StreamCreateURL"), channel != 0);
    fDownloadChannel = channel;
}

TBassHTTPStreamData::~TBassHTTPStreamData()
{
    // The download goes first and takes its splits along, so the client mixers are freed with no
    // source attached.
    FreeDownloadChannel();
    for (const TBassHandle client : fClientStreams)
        AlStreamFree(client);
}

void TBassHTTPStreamData::Release() const noexcept
{
    TStreamList& list = StreamList();
    std::lock_guard lock(list.Lock);
    TUpdateObject::Release();
}

void TBassHTTPStreamData::BeforeDestroy()
{
    // Set before anything else: from here on syncs post nothing, messages are dropped, and a
    // reconnection that still gets the lock frees its new channel instead of using it.
    fDeleting = true;
    {
        TStreamList& list = StreamList();
        std::lock_guard lock(list.Lock);
        const auto entry = list.Entries.find(fURL);
        // An entry that is still null belongs to the open in progress, and GetHTTPStreamData
        // erases it itself when that open fails.
        if (entry != list.Entries.end() && entry->second == this)
            list.Entries.erase(entry);
    }
    std::thread reconnect;
    // The thread is taken out under the lock but joined outside it: TryReconnect ends in
    // RunInUpdate, so a join with the lock held would never return.
    RunInUpdate([&] { reconnect = std::move(fReconnectThread); });
    if (reconnect.joinable())
        reconnect.join();
    MarkDeleting();
    fOwnHandle = 0;
    TUpdateObject::BeforeDestroy();
}

void TBassHTTPStreamData::PostToSelf(TMessageType iMessageType) const noexcept
{
    // Runs inside the audio layer's callbacks, so it reads atomics instead of taking the object's
    // lock and lets no exception out; a message that cannot be posted is dropped.
    try {
        const TMessageHandle handle = fOwnHandle.load();
        if (handle != 0 && !fDeleting)
            Instance()->GetMessageDispatcher()->PostMessage(handle, GetObjectID(), iMessageType, {}, nullptr);
    } catch (...) {
    }
}

void TBassHTTPStreamData::HTTPMetaSyncProc(TAlHandle, TAlHandle, int64_t, void* iUser)
{
    // The handler reads the text: a sync never waits for the object's lock.
    static_cast<const TBassHTTPStreamData*>(iUser)->PostToSelf(MSG_DATA_READY);
}

void TBassHTTPStreamData::HTTPEndSyncProc(TAlHandle, TAlHandle, int64_t, void* iUser)
{
    static_cast<const TBassHTTPStreamData*>(iUser)->PostToSelf(MSG_BASS_EOF);
}

void TBassHTTPStreamData::AddSplit(TBassHandle iMixer, quint32 iFlags)
{
    const TBassHandle split = AlSplitCreate(fDownloadChannel, kAlStreamDecode, nullptr);
    BassCheck(QStringLiteral("BASS_Split_StreamCreate"), split != 0);
    if (!AlMixerAddChannel(iMixer, split, iFlags)) {
        // The code is saved before the free, which may replace it. Once the split has joined the
        // mixer it needs no owner here, since it is freed with the download.
        const int code = AlGetLastError();
        AlStreamFree(split);
        RaiseBassError(QStringLiteral("BASS_Mixer_StreamAddChannel"), code);
    }
}

void TBassHTTPStreamData::ConnectDownloadChannel()
{
    // Stored before the syncs are set, because one may fire at once and PostToSelf drops messages
    // while the handle is 0.
    fOwnHandle = GetMessageHandle();
    const TBassHandle download = fDownloadChannel;
    BassCheck(QStringLiteral("BASS_ChannelGetInfo"), AlChannelGetInfo(download, fChannelInfo));
    BassCheck(QStringLiteral("BASS_ChannelSetSync"),
              AlChannelSetSync(download, alsMeta, 0, &HTTPMetaSyncProc, this) != 0);
    BassCheck(QStringLiteral("BASS_ChannelSetSync"), AlChannelSetSync(download, alsEnd, 0, &HTTPEndSyncProc, this) != 0);
    UpdateMetaData();
    // Clients that waited silently hear the stream again.
    for (const TBassHandle client : fClientStreams)
        AddSplit(client, 0);
    // Consumed at playback speed even when nobody listens.
    if (fNoAudioMixer)
        AddSplit(fNoAudioMixer->GetHandle(), 0);
    // No look has happened on this download yet: the next one takes its position as new, and the
    // stall time counts from the connection rather than from the old download.
    fWatchedPosition = -1;
    fStillSince = TickCount64();
}

void TBassHTTPStreamData::WatchProgress()
{
    const TBassHandle download = fDownloadChannel;
    // While the stream is down there is nothing to watch; the reconnection has its own messages.
    if (download == 0)
        return;
    const qint64 position = AlChannelGetPosition(download);
    const quint64 now = TickCount64();
    if (position != fWatchedPosition) {
        fWatchedPosition = position;
        fStillSince = now;
        return;
    }
    // With the last movement seen at 5000 ms, a look at 14000 finds 9000 ms and waits on, and one
    // at 15000 finds 10000 ms and gives the download up. The no-audio split keeps the position
    // moving without listeners, so standing still does not just mean that nobody plays.
    if (now - fStillSince < cStallMs)
        return;
    Instance()->GetSystemLog()->Log(lcWarning, Translated("Stream %1 has given no audio for %2 seconds")
                                                   .arg(RedactURL(fURL))
                                                   .arg((now - fStillSince) / 1000));
    ConnectionLost();
}

void TBassHTTPStreamData::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    // The constructor has already opened the channel; only the syncs, splits and first title wait
    // until there is a message handle to post to.
    RunInUpdate([&] { ConnectDownloadChannel(); });
    PostMessageDelayedEx(GetMessageHandle(), cWatchMs, MSG_TIMER, {QVariant(cWatchTimer)}, nullptr);
}

quint32 TBassHTTPStreamData::CreateClientStream()
{
    // The format outlives a lost download, so a client can be created while the stream is down.
    TAlChannelInfo format = RunInRead([&] { return fChannelInfo; });
    const TBassHandle mixer =
        AlMixerCreate(format.Rate, format.Channels, kAlStreamDecode | kAlMixerNonStop | kAlSampleFloat);
    BassCheck(QStringLiteral("BASS_StreamCreate"), mixer != 0);
    TBassStreamOwner owner(mixer);
    // Checking for a download and listing the client happen under one lock, so a reconnection
    // cannot slip between them: the mixer gets its split either here or later in
    // ConnectDownloadChannel. If AddSplit raises, the client is not listed and the owner frees the
    // mixer.
    RunInUpdate([&] {
        if (fDownloadChannel != 0)
            AddSplit(mixer, 0);
        fClientStreams.append(owner.Release());
    });
    return mixer;
}

void TBassHTTPStreamData::FreeClientStream(quint32 iHandle)
{
    bool listed = false;
    // Removal from the list decides who frees the mixer, so an unknown handle or a second call
    // does nothing.
    RunInUpdate([&] { listed = fClientStreams.removeOne(iHandle); });
    if (listed)
        AlStreamFree(iHandle);
}

QString TBassHTTPStreamData::GetDynamicTitle() const
{
    return RunInRead([&] { return fErrorMessage.isEmpty() ? fSongTitle : fErrorMessage; });
}

bool TBassHTTPStreamData::IsActive() const
{
    return RunInRead([&] { return fDownloadChannel.load() != 0; });
}

int TBassHTTPStreamData::GetReconnectInterval() const
{
    return LockedRead(fReconnectInterval);
}

void TBassHTTPStreamData::UpdateMetaData()
{
    const TBassHandle download = fDownloadChannel;
    if (fDeleting || download == 0)
        return;
    QString title;
    // Metadata without a title keeps the old one, and a repeated title does not notify the
    // observers again.
    if (!ParseStreamTitle(AlChannelGetMeta(download), title) || title == fSongTitle)
        return;
    fSongTitle = title;
    NotifyObservers(MSG_STREAMDATA_SONGTITLE, {QVariant(title)}, nullptr);
}

void TBassHTTPStreamData::FreeDownloadChannel()
{
    // The exchange hands the handle to one caller only, so a second call finds 0 and frees
    // nothing.
    const TBassHandle download = fDownloadChannel.exchange(0);
    // Its splits go with it.
    if (download != 0)
        AlStreamFree(download);
}

void TBassHTTPStreamData::DoProcessMessage(const TMessageRec& iMessage)
{
    TUpdateObject::DoProcessMessage(iMessage);
    if (fDeleting)
        return;
    switch (iMessage.MessageType) {
    case MSG_DATA_READY:
        UpdateMetaData();
        break;
    case MSG_BASS_EOF:
        // A download already given up by WatchProgress may still have its end message queued;
        // acting on it would start a second chain of reconnections.
        if (fDownloadChannel != 0)
            ConnectionLost();
        break;
    case MSG_TIMER:
        // One chain of looks: only its own timer posts the next.
        if (iMessage.Data.value(0).toString() != cWatchTimer)
            break;
        WatchProgress();
        // Posted even when the look has just lost the download, so the watch goes on after a
        // reconnection.
        PostMessageDelayedEx(GetMessageHandle(), cWatchMs, MSG_TIMER, {QVariant(cWatchTimer)}, nullptr);
        break;
    // Moving the old thread into the capture empties the member before the assignment; assigning
    // to a std::thread that is still joinable would terminate the program.
    case MSG_TRY_RECONNECT:
        // The previous attempt is joined by the new thread, outside this
        // object's lock: one still connecting ends in RunInUpdate, which
        // waits for the lock this handler holds.
        fReconnectThread = std::thread([this, previous = std::move(fReconnectThread)]() mutable {
            if (previous.joinable())
                previous.join();
            TryReconnect();
        });
        break;
    default:
        break;
    }
}

void TBassHTTPStreamData::ConnectionLost()
{
    FreeDownloadChannel();
    fDisconnectTime = TickCount64();
    // Each loss starts the back-off afresh, whatever the previous outage had reached.
    fReconnectInterval = 1000;
    NotifyObservers(MSG_STREAMDATA_CONNECTIONLOST, {QVariant(quint64(0))}, nullptr);
    PostMessageDelayedEx(GetMessageHandle(), fReconnectInterval, MSG_TRY_RECONNECT, {}, nullptr);
    fErrorMessage = Translated("Connection lost");
    Instance()->GetSystemLog()->Log(lcWarning, Translated("Stream connection to %1 lost").arg(RedactURL(fURL)));
}

void TBassHTTPStreamData::TryReconnect()
{
    // The open blocks while connecting: no lock is held meanwhile.
    const TBassHandle channel = AlStreamCreateUrl(fURL.toStdString(), kAlStreamDecode);
    // Read at once, before another call to the layer can replace it; the value counts only when no
    // channel came back.
    const int openError = AlGetLastError();
    RunInUpdate([&] {
        if (fDeleting) {
            if (channel != 0)
                AlStreamFree(channel);
            return;
        }
        // Nothing may escape, since an exception leaving a thread's function ends the program.
        // Either handler schedules the next attempt.
        try {
            if (channel == 0)
                RaiseBassError(QStringLiteral("BASS_StreamCreateURL"), openError);
            // Stored first because ConnectDownloadChannel works on the member. If that raises
            // halfway, ReconnectFailed frees the download together with the splits already made.
            fDownloadChannel = channel;
            ConnectDownloadChannel();
            fErrorMessage.clear();
            fReconnectInterval = 1000;
            Instance()->GetSystemLog()->Log(lcWarning, Translated("Reconnected to %1 after %2 milliseconds")
                                                           .arg(RedactURL(fURL))
                                                           .arg(TickCount64() - fDisconnectTime));
        } catch (const Exception& e) {
            ReconnectFailed(e.Message());
        } catch (const std::exception& e) {
            ReconnectFailed(QString::fromUtf8(e.what()));
        }
    });
}

void TBassHTTPStreamData::ReconnectFailed(const QString& iMessage)
{
    fErrorMessage = iMessage;
    FreeDownloadChannel();
    const quint64 elapsed = TickCount64() - fDisconnectTime;
    NotifyObservers(MSG_STREAMDATA_CONNECTIONLOST, {QVariant(elapsed)}, nullptr);
    // Posted with the current interval, which is doubled only afterwards. From the loss on, the
    // waits before the attempts are 1000, 1000, 2000, 4000, 8000, 16000 and then 30000 ms, where
    // 32000 is capped.
    PostMessageDelayedEx(GetMessageHandle(), fReconnectInterval, MSG_TRY_RECONNECT, {}, nullptr);
    // Backs off, so a server that stays away is not hammered.
    fReconnectInterval = qMin(fReconnectInterval * 2, cMaxReconnectInterval);
    Instance()->GetSystemLog()->Log(lcWarning, Translated("Unable to reconnect to %1 after %2 milliseconds: %3")
                                                   .arg(RedactURL(fURL))
                                                   .arg(elapsed)
                                                   .arg(iMessage));
}

bool ParseStreamTitle(const std::string& iMeta, QString& oTitle)
{
    // The title ends at a quote followed by a semicolon, so "StreamTitle='It's on';" gives "It's
    // on". An empty title also matches and returns true; without a match oTitle is left as it was.
    static const QRegularExpression cTitle(QStringLiteral("StreamTitle='(.*?)';"));
    const QRegularExpressionMatch match = cTitle.match(DecodeMetaText(iMeta));
    if (!match.hasMatch())
        return false;
    oTitle = match.captured(1);
    return true;
}

TRef<IStreamData> GetHTTPStreamData(IInstanceData* iInstance, const QString& iURL)
{
    TStreamList& list = StreamList();
    std::unique_lock lock(list.Lock);
    // Looked up again after each wait, since the open waited for may have failed and erased the
    // entry. The waiter then leaves the loop and opens the address itself.
    for (;;) {
        const auto entry = list.Entries.find(iURL);
        if (entry == list.Entries.end())
            break;
        if (entry->second)
            return TRef<IStreamData>(entry->second);
        list.Opened.wait(lock);
    }
    // The null entry reserves the address while the lock is released for the open, which may block
    // for long; later requests for it wait on Opened.
    list.Entries.emplace(iURL, nullptr);
    lock.unlock();
    TRef<TBassHTTPStreamData> data;
    try {
        data = MakeInstanceObject<TBassHTTPStreamData>(iInstance, iURL);
    } catch (...) {
        // The reservation must go before the waiters wake, or they would find it still null and
        // sleep again.
        lock.lock();
        list.Entries.erase(iURL);
        list.Opened.notify_all();
        throw;
    }
    lock.lock();
    // Listed only when fully constructed, so a lookup cannot return an object that is not yet
    // connected.
    list.Entries[iURL] = data.Get();
    list.Opened.notify_all();
    return data;
}

int GetHTTPStreamDataCount()
{
    TStreamList& list = StreamList();
    std::lock_guard lock(list.Lock);
    // Addresses still being opened are counted too.
    return int(list.Entries.size());
}
