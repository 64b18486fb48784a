/*
 * Plays a set of playlist items as one timeline by mixing a decode channel per item into a private
 * mixer, which is in turn plugged into a sink. The multiplexer keeps one record per item, filled
 * in three steps that depend on each other: open the item, copy its offset and cue points, then
 * schedule it for a start position. Syncs on the channels fire inside the audio library and only
 * post messages; the message handler turns them into started and stopped events. The source
 * receives those events under a lock both objects share. Every seek, stop or playlist change
 * reschedules all items from scratch instead of moving them.
 */
#include "BassMultiAudioSource.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/LevelTools.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/Envelope.h"
#include "Playlist/Sources/FileDataIntf.h"
#include "Playlist/Sources/FileDataStream.h"
#include "Playlist/Items/ItemActions.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Sources/SilenceFileData.h"
#include "logging/LoggingTicketListIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Sources/BassCueData.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/Mixers/BassMixer.h"
#include "modules/BassAudio/BassTools.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

QString LastBassErrorText()
{
    // The library keeps only the latest error, so this has to be called before any other library
    // call can replace it.
    return BassErrorToText(AlGetLastError());
}

// Syncs only post to the multiplexer's queue, with the item's channel.
void PostFromSync(TBassStreamMultiplexer::TCallbackInfo& iInfo, TMessageType iType, TAlHandle iChannel) noexcept
{
    // Runs inside a library callback and is noexcept, so an exception leaving it would terminate
    // the process; a failed post is dropped instead.
    try {
        IInstanceData* instance = iInfo.Instance.load();
        const TMessageHandle handle = iInfo.MessageHandle.load();
        // The handle is 0 until AfterConstruction and again from BeforeDestroy on, so syncs firing
        // outside that span post nothing.
        if (instance && handle != 0)
            instance->GetMessageDispatcher()->PostMessage(handle, iInfo.Sender, iType, {QVariant(iChannel)}, nullptr);
    } catch (...) {
    }
}

// The channel posted here is the mixer's own, not an item's; the handler for this message does not
// look at it.
void MixerEndSyncProc(TAlHandle, TAlHandle iChannel, int64_t, void* iUser)
{
    PostFromSync(*static_cast<TBassStreamMultiplexer::TCallbackInfo*>(iUser), MSG_MULTIPLEXER_EOF, iChannel);
}

void ItemStartSyncProc(TAlHandle, TAlHandle iChannel, int64_t, void* iUser)
{
    PostFromSync(*static_cast<TBassStreamMultiplexer::TCallbackInfo*>(iUser), MSG_MULTIPLEXER_STARTSYNC, iChannel);
}

void ItemStopSyncProc(TAlHandle, TAlHandle iChannel, int64_t, void* iUser)
{
    // The mixer input's length already ends the item there.
    PostFromSync(*static_cast<TBassStreamMultiplexer::TCallbackInfo*>(iUser), MSG_MULTIPLEXER_STOPSYNC, iChannel);
}

void ItemEOFSyncProc(TAlHandle, TAlHandle iChannel, int64_t, void* iUser)
{
    PostFromSync(*static_cast<TBassStreamMultiplexer::TCallbackInfo*>(iUser), MSG_MULTIPLEXER_EOFSYNC, iChannel);
}

// Zeroing the handle makes a second call harmless, so callers need not know whether a sync was
// ever set.
void RemoveSync(TBassHandle iChannel, TBassHandle& ioSync)
{
    if (ioSync != 0)
        AlChannelRemoveSync(iChannel, ioSync);
    ioSync = 0;
}

// A copy of iItems to keep.
TRef<IMultiPlaylist> CopyOf(IInstanceData* iInstance, IMultiPlaylist* iItems)
{
    TRef<IMultiPlaylist> copy = iInstance->GetFactory()->CreateMultiPlaylist();
    copy->Assign(iItems);
    return copy;
}

} // namespace

// ---- TBassStreamMultiplexer ----

KV_DEFINE_CLASS(TBassStreamMultiplexer, [](TClassInfoBuilder<TBassStreamMultiplexer>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtAudio));
})

TBassStreamMultiplexer::TBassStreamMultiplexer(IInstanceData* iInstance, TRef<IAudioSink> iMixer,
                                               IMultiPlaylist* iItems, const TSetOfByte& iRegions,
                                               TAudioPurpose iPurpose, bool iFailsafe, TRef<IMutex> iSharedLock)
    : TUpdateObject(iInstance), fMixer(std::move(iMixer)), fRegions(iRegions)
{
    // Replaced before the lock is first used. With one lock for source and multiplexer, calls from
    // either into the other cannot take two locks in opposite orders.
    if (iSharedLock)
        ObjectLock().Replace(std::move(iSharedLock));
    fMixerChannel = fMixer->GetHandle();
    // The message handle stays 0 for now, since it is only taken in AfterConstruction.
    fCallbackInfo.Instance = iInstance;
    fCallbackInfo.Sender = GetObjectID();
    const TRef<IMultiPlaylist> view = CopyOf(iInstance, iItems);
    {
        TReadScope<IMultiPlaylist> read(*view);
        const int count = view->GetCount();
        if (count == 0)
            throw EMessage(QStringLiteral("Playlist must not be empty."));
        // Sized once and never resized afterwards, so references and pointers into the vector,
        // such as those from FindChannel, stay valid.
        fInfo.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            TItemInfo& info = fInfo[size_t(i)];
            info.Item = view->GetItem(i);
            const TRef<IMultiPlaylistItemMetadata> metadata = view->GetMultiPlaylistMetadata(i);
            info.Offset = metadata->GetOffset();
            // Clamped because the region is stored in a byte and indexes a set of bytes: -1
            // becomes 0 and 300 becomes 255.
            info.Region = quint8(qBound(0, metadata->GetRegion(), 255));
            // An item of a region that is not rendered keeps its slot, so indexes still match the
            // view and its end still counts towards the total duration. Its channel stays 0, which
            // the other methods take as nothing to play.
            if (!fRegions.test(info.Region)) {
                info.Duration = info.Item->GetDuration();
                continue;
            }
            try {
                OpenItem(info, iPurpose, iFailsafe);
            } catch (const Exception& e) {
                // Wraps the error with the item's summary, since the library's text alone would
                // not tell which item of the view failed.
                throw EMessage(Translated("Cannot handle item \"%1\": %2").arg(info.Item->GetSummary(), e.Message()));
            }
        }
    }
    // Must come before the reset: scheduling reads the cue points and PlayUntil that are filled in
    // here.
    SyncInfo(view.Get());
    ResetAllChannels(0);
}

TBassStreamMultiplexer::~TBassStreamMultiplexer()
{
    RemoveSync(fMixerChannel, fEndSync);
    for (TItemInfo& info : fInfo) {
        // The channel goes before the stream it reads.
        if (info.Channel != 0)
            AlStreamFree(info.Channel);
        info.Channel = 0;
    }
}

void TBassStreamMultiplexer::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    // From here on the syncs can post. The file data is observed too, so that a changed file
    // reaches DoProcessMessage.
    fCallbackInfo.MessageHandle = GetMessageHandle();
    for (const TItemInfo& info : fInfo) {
        if (const TRef<IObservable> observable = Query<IObservable>(info.FileData.Get()))
            observable->AddObserver(GetMessageHandle());
    }
}

void TBassStreamMultiplexer::BeforeDestroy()
{
    // The items are marked stopped first, while the stopped event is still connected, so each
    // started event gets its counterpart.
    RunInUpdate([&] {
        for (TItemInfo& info : fInfo)
            MarkItemStopped(info);
        for (const TItemInfo& info : fInfo) {
            if (const TRef<IObservable> observable = Query<IObservable>(info.FileData.Get()))
                observable->RemoveObserver(GetMessageHandle());
        }
    });
    MarkDeleting();
    // Syncs stay set until the channels are freed in the destructor; without a handle they no
    // longer post to an object that is going away.
    fCallbackInfo.MessageHandle = 0;
    TUpdateObject::BeforeDestroy();
}

// Serves both real silence items and, in failsafe mode, files that could not be opened. In the
// second case it replaces the file data and stream of the failed attempt, so the record holds only
// what the channel reads.
TBassHandle TBassStreamMultiplexer::CreateSilenceChannel(TItemInfo& ioInfo)
{
    ioInfo.FileData = MakeInstanceObject<TSilenceFileData>(Instance(), ioInfo.Item->GetDuration());
    ioInfo.Stream = MakeRef<TFileDataStream>(ioInfo.FileData);
    // The channel gets the stream as a bare pointer; the reference in the record is what keeps it
    // alive, and must do so for as long as the channel exists.
    return AlStreamCreateFileUser(alfsNoBuffer, kAlStreamDecode | kAlSampleFloat, FileDataProcs(), ioInfo.Stream.Get());
}

// Fills the record's file data, stream, channel, duration and channel count. An item is either a
// file or silence; other kinds raise. The order inside matters, because the automatic cue search
// and the normalizing change the item before its values are read.
void TBassStreamMultiplexer::OpenItem(TItemInfo& ioInfo, TAudioPurpose iPurpose, bool iFailsafe)
{
    IPlaylistItem& item = *ioInfo.Item;
    if (const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(&item)) {
        ioInfo.FileData = file->CreateFileData(iPurpose);
        ioInfo.Stream = MakeRef<TFileDataStream>(ioInfo.FileData);
        // Done before SyncInfo reads the cue points, so the positions found already apply to the
        // first schedule.
        if (item.GetOptions().Contains(pioAutoAutoCue))
            item.AutoSearchPositions({ptCueIn, ptFadeOut, ptCueOut});
        // Has to precede the reading of the item's amplification further down, or the channel
        // would start with the old gain.
        if (item.GetOptions().Contains(pioAutoNormalize) && iPurpose != apUpdateDynamicContent)
            NormalizeFileItem(Instance(), &item, nullptr);
        quint32 flags = GetBassAudioModule(Instance())->GetCreateFlags(&item) | kAlStreamDecode | kAlSampleFloat;
        // A mixdown's mixer takes each file at its own rate and resamples it
        // once, to the mix's rate, rather than twice by way of the layer's.
        if (iPurpose == apMixdown)
            flags |= kAlStreamNativeRate;
        ioInfo.Channel = AlStreamCreateFileUser(FileSystemOf(*ioInfo.FileData), flags, FileDataProcs(), ioInfo.Stream.Get());
        if (ioInfo.Channel == 0) {
            // Fetched first, because creating the silence channel below makes further library
            // calls.
            const QString error = LastBassErrorText();
            if (!iFailsafe)
                throw EBassAudio(QStringLiteral("BASS_StreamCreateFile: %1").arg(error));
            Instance()->GetSystemLog()->Log(
                lcWarning,
                Translated("Error opening item \"%1\": %2. Playing silence instead.").arg(item.GetSummary(), error));
            ioInfo.Channel = CreateSilenceChannel(ioInfo);
        }
    } else if (Supports<ISilencePlaylistItem>(&item)) {
        ioInfo.Channel = CreateSilenceChannel(ioInfo);
    } else {
        throw EMessage(Translated("Invalid item type"));
    }
    // Reached by all branches: it also catches a silence channel that could not be created, for
    // which there is no further fallback.
    if (ioInfo.Channel == 0)
        throw EBassAudio(QStringLiteral("BASS_StreamCreateFile: %1").arg(LastBassErrorText()));
    ioInfo.Duration = AlChannelBytesToSeconds(ioInfo.Channel, AlChannelGetLength(ioInfo.Channel));
    // The item learns its decoded length.
    item.SetDuration(ioInfo.Duration);
    // The amplification is in decibels while the channel takes a factor: 0 dB becomes 1.0. It is
    // separate from the envelope, which is applied on top.
    AlChannelSetAttribute(ioInfo.Channel, alaVolume, DBToLinear(float(item.GetAmplification())));
    TAlChannelInfo channelInfo;
    if (AlChannelGetInfo(ioInfo.Channel, channelInfo))
        ioInfo.ChannelCount = int(channelInfo.Channels);
}

// Refreshes offsets and cue points but leaves the mixer alone, so a caller must follow with
// ResetAllChannels for them to be heard. Records are matched by item, not by index, so a reordered
// view works; items that are new in the view get no record.
void TBassStreamMultiplexer::SyncInfo(IMultiPlaylist* iPlaylist)
{
    RunInUpdate([&] {
        fDuration = 0;
        const TRef<IMultiPlaylist> view = CopyOf(Instance(), iPlaylist);
        TReadScope<IMultiPlaylist> read(*view);
        for (TItemInfo& info : fInfo) {
            const int index = view->IndexOf(info.Item.Get());
            // An item missing from the view keeps its earlier offset.
            if (index >= 0)
                info.Offset = view->GetMultiPlaylistMetadata(index)->GetOffset();
            const TCuePositions positions =
                SanitizeCuePositions(info.Item->GetEffectiveCuePositions(), info.Item->GetDuration());
            info.CueIn = positions[ptCueIn];
            info.FadeIn = positions[ptFadeIn];
            info.FadeOut = positions[ptFadeOut];
            info.CueOut = positions[ptCueOut];
            info.PlayUntil = info.Item->GetFadeEnd();
            // The timeline ends with the item that ends last, not with the last one in the list.
            // An item at 10 playing until 30 ends at 40, one at 35 playing until 20 ends at 55, so
            // the duration is 55.
            fDuration = qMax(fDuration, info.Offset + info.PlayUntil);
        }
    });
}

// Takes every item out, rewinds the mixer to byte 0 and adds the items again with delays counted
// from there. The mixer's own position therefore says nothing about the timeline; fStartPosTV
// holds the difference.
void TBassStreamMultiplexer::ResetAllChannels(double iNewStartPos)
{
    RunInUpdate([&] {
        fStartPosTV = iNewStartPos;
        for (TItemInfo& info : fInfo) {
            // All items leave before the mixer is repositioned, so none is still attached with a
            // start from the previous schedule.
            if (info.Channel != 0)
                AlMixerRemoveChannel(info.Channel);
        }
        RemoveSync(fMixerChannel, fEndSync);
        AlChannelSetPosition(fMixerChannel, 0);
        fEnded = false;
        for (TItemInfo& info : fInfo)
            ScheduleItem(info);
        // The zero point for GetPosition, which adds the mixer's progress since here to
        // fStartPosTV.
        fStartChannelPos = AlChannelGetPosition(fMixerChannel);
        fEndSync = AlChannelSetSync(fMixerChannel, alsEnd, 0, &MixerEndSyncProc, &fCallbackInfo);
        // Makes the next PlaybackStarted do nothing: which items were audible before the reset no
        // longer matters, and the new start syncs report those that are now.
        fPaused = false;
    });
}

double TBassStreamMultiplexer::MixerBytesToSeconds(qint64 iBytes) const
{
    return AlChannelBytesToSeconds(fMixerChannel, iBytes);
}

// Chooses between waiting, in progress and over. Take offset 60, cue in 2 and PlayUntil 32, so the
// item is heard from 62 to 92. From position 0 it is added with a delay of 62 s and a length of 30
// s. From 70 it starts at once, 10 s into the item, for 22 s. From 95 it is not added at all.
void TBassStreamMultiplexer::ScheduleItem(TItemInfo& ioInfo)
{
    if (ioInfo.Channel == 0)
        return;
    const TBassHandle channel = ioInfo.Channel;
    quint32 flags = 0;
    // Also sets the flags for the add call below, so it has to run before it.
    const TFloatArray matrix = BuildSinkMatrix(*fMixer, channel, ioInfo.Region, flags);
    // Syncs belong to the channel and outlive its removal from the mixer; left in place, each
    // reschedule would add another set and report the item repeatedly.
    RemoveItemSyncs(ioInfo);
    // Delay and length are measured in the mixer's bytes, positions inside the item in the item
    // channel's bytes. The two formats can differ in rate and channel count, so the conversions
    // must not be swapped.
    const auto mixerBytes = [&](double iSeconds) { return AlChannelSecondsToBytes(fMixerChannel, qMax(0.0, iSeconds)); };
    double itemStart = -1;
    if (fStartPosTV < ioInfo.Offset + ioInfo.CueIn) {
        // A future item waits for its start.
        itemStart = ioInfo.CueIn;
        AlChannelSetPosition(channel, AlChannelSecondsToBytes(channel, itemStart));
        if (!AlMixerAddChannelEx(fMixerChannel, channel, flags, mixerBytes(ioInfo.Offset + ioInfo.CueIn - fStartPosTV),
                                 mixerBytes(ioInfo.PlayUntil - ioInfo.CueIn)))
            throw EBassAudio(QStringLiteral("BASS_Mixer_StreamAddChannelEx: %1").arg(LastBassErrorText()));
    } else if (fStartPosTV < ioInfo.Offset + ioInfo.PlayUntil) {
        // In progress: from the middle.
        itemStart = fStartPosTV - ioInfo.Offset;
        AlChannelSetPosition(channel, AlChannelSecondsToBytes(channel, itemStart));
        if (!AlMixerAddChannelEx(fMixerChannel, channel, flags, 0, mixerBytes(ioInfo.PlayUntil - itemStart)))
            throw EBassAudio(QStringLiteral("BASS_Mixer_StreamAddChannel: %1").arg(LastBassErrorText()));
    } else {
        // Over at this position.
        return;
    }
    BuildItemEnvelope(ioInfo);
    // The matrix belongs to the channel's place in the mixer, so it can only be set after the
    // channel was added.
    if ((flags & kAlMixerChanMatrix) != 0)
        AlMixerSetMatrix(channel, matrix.data());
    ioInfo.StartSync = AlChannelSetSync(channel, alsPos, AlChannelSecondsToBytes(channel, itemStart),
                                        &ItemStartSyncProc, &fCallbackInfo);
    ioInfo.StopSync = AlChannelSetSync(channel, alsPos, AlChannelSecondsToBytes(channel, ioInfo.Item->GetFadeEnd()),
                                       &ItemStopSyncProc, &fCallbackInfo);
    // Covers an item whose data runs out before its fade end. If both this and the stop sync fire,
    // MarkItemStopped ignores the second.
    ioInfo.EOFSync = AlChannelSetSync(channel, alsEnd, 0, &ItemEOFSyncProc, &fCallbackInfo);
}

// Combines the item's own volume envelope with ramps for fade-in and fade-out and sets the result
// on the channel. All points are in item time, so the curve is right even when playback begins in
// the middle of the item.
void TBassStreamMultiplexer::BuildItemEnvelope(TItemInfo& ioInfo)
{
    const TBassHandle channel = ioInfo.Channel;
    const double duration = ioInfo.Item->GetDuration();
    TRef<IEnvelope> envelope;
    {
        const TRef<IEnvelope> own = ioInfo.Item->GetVolumeEnvelope();
        TReadScope<IPlaylistItem> read(*ioInfo.Item);
        // Works on a clone, so that the ramps never end up in the item's own envelope.
        envelope = own ? QueryForced<IEnvelope>(own->Clone()) : MakeInstanceObject<TEnvelope>(Instance());
    }
    // With cue in 2 and fade in 5 the ramp stays at -200 dB, practically silence, until 2 s and
    // reaches 0 dB at 5 s. When both are equal there is no ramp and the item starts at full level.
    if (ioInfo.FadeIn > ioInfo.CueIn) {
        const TRef<TEnvelope> ramp = MakeInstanceObject<TEnvelope>(Instance());
        ramp->AddPoint(0, -200, QString());
        ramp->AddPoint(ioInfo.CueIn, -200, QString());
        ramp->AddPoint(ioInfo.FadeIn, 0, QString());
        envelope = envelope->Merge(ramp.Get(), duration);
    }
    // A fade-out of 0 means none. With fade out 25, PlayUntil 30 and duration 40 the level is 0 dB
    // at 25 s, -200 dB at 30 s and stays there up to 40 s.
    if (ioInfo.FadeOut > 0 && duration >= ioInfo.FadeOut) {
        const TRef<TEnvelope> ramp = MakeInstanceObject<TEnvelope>(Instance());
        ramp->AddPoint(ioInfo.FadeOut, 0, QString());
        ramp->AddPoint(ioInfo.PlayUntil, -200, QString());
        ramp->AddPoint(duration, -200, QString());
        envelope = envelope->Merge(ramp.Get(), duration);
    }
    TTimeValueArray positions;
    TEnvelopeValueArray values;
    envelope->GetSortedPoints(positions, values);
    // The envelope is rebuilt on each schedule, so the previous one is removed before its handle
    // is overwritten.
    if (ioInfo.Envelope != 0)
        AlChannelRemoveEnvelope(channel, ioInfo.Envelope);
    ioInfo.Envelope = 0;
    if (positions.isEmpty())
        return;
    // Item time in the channel's bytes; the envelope follows the channel.
    std::vector<TAlEnvelopeNode> nodes;
    // A node of full level is put at the start and another at the end, so the curve covers the
    // whole item even when the points do not.
    nodes.push_back({0, 1.0f});
    for (qsizetype k = 0; k < positions.size(); ++k)
        nodes.push_back({AlChannelSecondsToBytes(channel, qMax(0.0, double(positions[k]))), DBToLinear(float(values[k]))});
    nodes.push_back({AlChannelSecondsToBytes(channel, duration), 1.0f});
    // A point at position 0 takes precedence over the added start node. Since positions is not
    // empty here, the second node exists.
    if (nodes[1].Position == 0)
        nodes.erase(nodes.begin());
    // Likewise at the end: if a fade finishes exactly at the item's duration, the added node would
    // jump back to full level at that same position.
    if (nodes.size() >= 2 && nodes[nodes.size() - 1].Position == nodes[nodes.size() - 2].Position)
        nodes.pop_back();
    ioInfo.Envelope = AlChannelSetEnvelope(channel, nodes.data(), uint32_t(nodes.size()), true);
    if (ioInfo.Envelope == 0)
        throw Exception(LastBassErrorText());
}

void TBassStreamMultiplexer::RemoveItemSyncs(TItemInfo& ioInfo)
{
    RemoveSync(ioInfo.Channel, ioInfo.StartSync);
    RemoveSync(ioInfo.Channel, ioInfo.StopSync);
    RemoveSync(ioInfo.Channel, ioInfo.EOFSync);
}

TBassStreamMultiplexer::TItemInfo* TBassStreamMultiplexer::FindChannel(TBassHandle iChannel)
{
    for (TItemInfo& info : fInfo) {
        // Items that are not rendered all have channel 0, and a message without data also yields
        // 0; the second test keeps these from matching.
        if (info.Channel == iChannel && iChannel != 0)
            return &info;
    }
    return nullptr;
}

void TBassStreamMultiplexer::DoProcessMessage(const TMessageRec& iMessage)
{
    TUpdateObject::DoProcessMessage(iMessage);
    switch (iMessage.MessageType) {
    case MSG_MULTIPLEXER_EOF:
        // The end of the mixer is recorded and passed on to observers; the items report their own
        // stops separately.
        fEnded = true;
        NotifyObservers(MSG_STREAMMULTIPLEXER_EOF, nullptr);
        break;
    case MSG_MULTIPLEXER_STARTSYNC:
        if (TItemInfo* info = FindChannel(iMessage.Data.value(0).toUInt()))
            MarkItemStarted(*info);
        break;
    case MSG_MULTIPLEXER_STOPSYNC:
    case MSG_MULTIPLEXER_EOFSYNC:
        // The stop position and the end of the data count as the same event, whichever comes
        // first.
        if (TItemInfo* info = FindChannel(iMessage.Data.value(0).toUInt()))
            MarkItemStopped(*info);
        break;
    case MSG_FILEDATA_FILECHANGE:
        NotifyObservers(MSG_STREAMMULTIPLEXER_FILECHANGE, nullptr);
        break;
    default:
        break;
    }
}

// The Playing flag lets through only real changes, so started and stopped events alternate for
// each item however many syncs, pauses or teardowns ask for them.
void TBassStreamMultiplexer::MarkItemStarted(TItemInfo& ioInfo)
{
    if (ioInfo.Playing)
        return;
    ioInfo.Playing = true;
    if (fOnItemStarted)
        fOnItemStarted(ioInfo.Item.Get(), ioInfo.Region);
}

void TBassStreamMultiplexer::MarkItemStopped(TItemInfo& ioInfo)
{
    if (!ioInfo.Playing)
        return;
    ioInfo.Playing = false;
    if (fOnItemStopped)
        fOnItemStopped(ioInfo.Item.Get());
}

void TBassStreamMultiplexer::PlaybackPaused()
{
    RunInUpdate([&] {
        for (TItemInfo& info : fInfo) {
            // Saved before MarkItemStopped clears the flag; PlaybackStarted uses it to report the
            // same items again.
            info.PlayingWhenPaused = info.Playing;
            MarkItemStopped(info);
        }
        fPaused = true;
    });
}

// Acts only after a pause. On a first start, or after a reset, the start syncs report the items
// instead.
void TBassStreamMultiplexer::PlaybackStarted()
{
    RunInUpdate([&] {
        if (!fPaused)
            return;
        for (TItemInfo& info : fInfo) {
            if (info.PlayingWhenPaused)
                MarkItemStarted(info);
        }
        fPaused = false;
    });
}

int TBassStreamMultiplexer::GetItemCount() const
{
    return RunInRead([&] { return int(fInfo.size()); });
}

// Returns a copy made under the lock, whose references keep the item and its data alive for the
// caller. Later changes do not show in it.
TBassStreamMultiplexer::TItemInfo TBassStreamMultiplexer::GetItemInfo(int iIndex) const
{
    return RunInRead([&] {
        if (iIndex < 0 || iIndex >= int(fInfo.size()))
            throw EArgumentOutOfRangeException(QStringLiteral("Index out of range"));
        return fInfo[size_t(iIndex)];
    });
}

double TBassStreamMultiplexer::GetDuration() const
{
    return LockedRead(fDuration);
}

double TBassStreamMultiplexer::GetPosition() const
{
    // After a reset to 70 s with 5 s rendered since, this gives 75.
    return RunInRead(
        [&] { return MixerBytesToSeconds(AlChannelGetPosition(fMixerChannel) - fStartChannelPos) + fStartPosTV; });
}

bool TBassStreamMultiplexer::IsEnded() const
{
    return LockedRead(fEnded);
}

// ---- TBassMultiAudioSource ----

KV_DEFINE_CLASS(TBassMultiAudioSource, [](TClassInfoBuilder<TBassMultiAudioSource>& b) {
    b.template Implements<IMultiAudioSource>();
})

TBassMultiAudioSource::TBassMultiAudioSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem,
                                             TRef<IMultiPlaylist> iItems, const TSetOfByte& iRegions,
                                             TAudioPurpose iPurpose, bool iFailsafe)
    : TBaseBassCueableSource(iInstance, std::move(iItem))
    , fItems(std::move(iItems))
    , fRegions(iRegions)
    , fPurpose(iPurpose)
    , fFailsafe(iFailsafe)
{
    // One channel pair for each active region and one more: two active regions give three pairs,
    // so a mixer of six channels. A negative count is treated as 0.
    const int regions = qMax(0, iInstance->GetActiveRegionCount()) + 1;
    // A decode mixer produces sound only when something pulls from it, so unplugging it from the
    // sink freezes the timeline. The end flag lets it finish once its items have, which is what
    // triggers the end sync.
    fChannel = AlMixerCreate(uint32_t(iInstance->GetSystemSampleRate()), uint32_t(2 * regions),
                             kAlStreamDecode | kAlMixerEnd | kAlSampleFloat);
    BassCheck(QStringLiteral("BASS_Mixer_StreamCreate"), fChannel != 0);
    fChannelMixer = MakeInstanceObject<TBassMixer>(iInstance, fChannel, regions);
}

TBassMultiAudioSource::~TBassMultiAudioSource()
{
    // The items' channels and streams go before the mixer (freed by the base).
    fMultiplexer = nullptr;
}

void TBassMultiAudioSource::AfterConstruction()
{
    // The lock is final here: the multiplexer shares it.
    fMultiplexer = MakeInstanceObject<TBassStreamMultiplexer>(Instance(), TRef<IAudioSink>(fChannelMixer.Get()),
                                                              fItems.Get(), fRegions, fPurpose, fFailsafe,
                                                              ObjectLock().Get());
    // The multiplexer works from its own copy of the view, so this reference is not needed any
    // longer.
    fItems = nullptr;
    // The handlers hold a bare pointer to this source, so the multiplexer has to be released
    // before the source is gone; BeforeDestroy does that.
    fMultiplexer->SetOnItemStarted([this](IPlaylistItem* iItem, int iRegion) { HandleItemStarted(iItem, iRegion); });
    fMultiplexer->SetOnItemStopped([this](IPlaylistItem* iItem) { HandleItemStopped(iItem); });
    fMultiplexer->AddObserver(GetMessageHandle());
    TBaseBassCueableSource::AfterConstruction();
}

void TBassMultiAudioSource::BeforeDestroy()
{
    RunInUpdate([&] {
        // Turns a later DoStop into a no-op, which would otherwise use the multiplexer after it
        // has been released below.
        fDestroying = true;
        if (fPluggedIn)
            Unplug();
        if (fMultiplexer)
            fMultiplexer->RemoveObserver(GetMessageHandle());
    });
    // Reports the audible items stopped while the tickets can still go.
    fMultiplexer = nullptr;
    // Drops any ticket still held, which ends its log entry.
    RunInUpdate([&] { fLoggingTickets.clear(); });
    TBaseBassCueableSource::BeforeDestroy();
}

TAudioSourceCapabilities TBassMultiAudioSource::GetCapabilities() const
{
    TAudioSourceCapabilities capabilities = TBaseBassCueableSource::GetCapabilities();
    capabilities.Include(ascDynamicTitle);
    return capabilities;
}

void TBassMultiAudioSource::DoProcessMessage(const TMessageRec& iMessage)
{
    // Handled before the base class sees the message, so that the end of the mixer does not end
    // the source while it is looping.
    if (iMessage.MessageType == MSG_BASS_EOF && EffectiveOptions().Contains(asoLoop) && Playing()) {
        // Loops over the whole timeline without stopping.
        DoSetPosition(0);
        return;
    }
    TBaseBassCueableSource::DoProcessMessage(iMessage);
    // Observers are told about changed content once in the life of the source, however many files
    // change or however often.
    if (iMessage.MessageType == MSG_STREAMMULTIPLEXER_FILECHANGE && !fContentChangeNotified) {
        fContentChangeNotified = true;
        NotifyObservers(MSG_AUDIOSOURCE_CONTENTCHANGE, nullptr);
    }
}

// Plugs in only a source that is already playing; otherwise DoStart does it later. The sink's
// active count goes up with each plug and down with each unplug, and fPluggedIn keeps the two in
// balance.
void TBassMultiAudioSource::DoAttach(IAudioSink* iSink)
{
    // A playing source moves along.
    if (Playing() && !fPluggedIn) {
        AlMixerAddChannel(iSink->GetHandle(), fChannel, 0);
        iSink->IncActiveSourceCount(1);
        fPluggedIn = true;
    }
}

void TBassMultiAudioSource::DoDetach(IAudioSink* iSink)
{
    if (!fPluggedIn)
        return;
    iSink->DecActiveSourceCount(1);
    AlMixerRemoveChannel(fChannel);
    fPluggedIn = false;
}

void TBassMultiAudioSource::DoStart()
{
    // Back to full level, so that a volume set on the mixer earlier does not carry over into this
    // start.
    AlChannelSetAttribute(fChannel, alaVolume, 1.0f);
    fMultiplexer->PlaybackStarted();
    IAudioSink* sink = AttachedSink();
    // Without a sink the source counts as started but renders nothing; DoAttach plugs it in once a
    // sink arrives.
    if (!sink || fPluggedIn)
        return;
    // Two channels per region: the layout of region-capable sinks.
    AlMixerAddChannel(sink->GetHandle(), fChannel, 0);
    sink->IncActiveSourceCount(1);
    fPluggedIn = true;
}

// Safe to call when not plugged in: the sink's count is only lowered if this source had raised it.
void TBassMultiAudioSource::Unplug()
{
    if (IAudioSink* sink = AttachedSink(); sink && fPluggedIn)
        sink->DecActiveSourceCount(1);
    AlMixerRemoveChannel(fChannel);
    fPluggedIn = false;
}

// The items are reported stopped, then the mixer is taken from the sink. Its position is kept, so
// DoStart continues where it left off.
void TBassMultiAudioSource::DoPause()
{
    fMultiplexer->PlaybackPaused();
    Unplug();
}

void TBassMultiAudioSource::DoStop()
{
    if (fDestroying)
        return;
    // Pausing first reports the audible items stopped before the schedule is thrown away.
    DoPause();
    Reschedule(0);
    fLastStartedItem = nullptr;
}

// Keeps three positions in step: the multiplexer's schedule, the cue offset and, if there is cue
// data, its start position. A playing source must be paused by the caller first, as the channels
// are taken out and added again.
void TBassMultiAudioSource::Reschedule(double iPosition)
{
    fMultiplexer->ResetAllChannels(iPosition);
    SetCueOffset(iPosition);
    if (const TRef<IBassCueData> cueData = Query<IBassCueData>(CueData()))
        cueData->SetStartPos(iPosition);
}

void TBassMultiAudioSource::DoReset()
{
    DoSetPosition(0);
}

double TBassMultiAudioSource::DoGetDuration() const
{
    // There is no multiplexer before AfterConstruction or after BeforeDestroy; both then read as
    // 0.
    return fMultiplexer ? fMultiplexer->GetDuration() : 0.0;
}

double TBassMultiAudioSource::DoGetPosition() const
{
    return fMultiplexer ? fMultiplexer->GetPosition() : 0.0;
}

// Pausing around the change gives every audible item a stopped event at the old position, and the
// sink never pulls from a half-built schedule. The playing state is read once beforehand and
// decides whether to start again.
void TBassMultiAudioSource::DoSetPosition(double iValue)
{
    const bool playing = Playing();
    if (playing)
        DoPause();
    fLastStartedItem = nullptr;
    Reschedule(iValue);
    if (playing)
        DoStart();
}

// Does nothing, because volume curves apply per item and are set in BuildItemEnvelope.
void TBassMultiAudioSource::DoSetVolumeEnvelope(IEnvelope*) {}

void TBassMultiAudioSource::DoSetOptions(TAudioSourceOptions iValue)
{
    TBaseBassCueableSource::DoSetOptions(iValue);
    // The end of the mixer always ends (or loops) the source here.
    CallbackInfo().AutoLoop = false;
    // Clears the loop flag on the mixer. Looping is done in DoProcessMessage by going back to
    // position 0, which schedules all items again.
    AlChannelSetFlags(fChannel, 0, kAlStreamLoop);
}

QString TBassMultiAudioSource::DoGetDynamicTitle() const
{
    // The title stays after its item has ended and through a pause; a seek, stop or playlist
    // change clears it.
    return fLastStartedItem ? FormatTitleArtist(*fLastStartedItem) : QString();
}

// Applies moved offsets and cue points while keeping the timeline position, so a different item
// may be heard afterwards.
void TBassMultiAudioSource::SyncPlaylist(IMultiPlaylist* iPlaylist)
{
    RunInUpdate([&] {
        // Read before anything changes, because the reschedule sets the position anew.
        const double position = DoGetPosition();
        const bool playing = Playing();
        if (playing)
            DoPause();
        fMultiplexer->SyncInfo(iPlaylist);
        fLastStartedItem = nullptr;
        Reschedule(position);
        if (playing)
            DoStart();
    });
}

// Uses the current position, not the first argument. With items starting at 0, 60 and 120,
// position 130 and iBefore 5 the result is 115. An item starting exactly at the position does not
// count, and with none before it the result is 0.
double TBassMultiAudioSource::FindPreviousOffset(double, double iBefore)
{
    double result = 0;
    RunInUpdate([&] {
        const double position = DoGetPosition();
        double found = 0;
        for (int i = 0; i < fMultiplexer->GetItemCount(); ++i) {
            const TBassStreamMultiplexer::TItemInfo info = fMultiplexer->GetItemInfo(i);
            const double start = info.Offset + info.CueIn;
            if (start < position)
                found = qMax(found, start);
        }
        result = qMax(0.0, found - iBefore);
    });
    return result;
}

// The counterpart looking forward, also from the current position. With starts at 0, 60 and 120, a
// duration of 180 and iBefore 5, position 70 gives 115. From 130 no start follows, so the duration
// is used and the result is 175.
double TBassMultiAudioSource::FindNextOffset(double, double iBefore)
{
    double result = 0;
    RunInUpdate([&] {
        const double position = DoGetPosition();
        const double duration = fMultiplexer->GetDuration();
        double found = duration;
        for (int i = 0; i < fMultiplexer->GetItemCount(); ++i) {
            const TBassStreamMultiplexer::TItemInfo info = fMultiplexer->GetItemInfo(i);
            const double start = info.Offset + info.CueIn;
            if (start > position && start < duration)
                found = qMin(found, start);
        }
        result = qMax(0.0, found - iBefore);
    });
    return result;
}

// Indexes follow the view given at construction, even after SyncPlaylist was called with another
// order; one out of range raises.
double TBassMultiAudioSource::GetItemOffset(int iIndex) const
{
    return fMultiplexer->GetItemInfo(iIndex).Offset;
}

void TBassMultiAudioSource::HandleItemStarted(IPlaylistItem* iItem, int iRegion)
{
    RunInUpdate([&] {
        fLastStartedItem = TRef<IPlaylistItem>(iItem);
        const IAudioSink* sink = AttachedSink();
        // The log entry is started in any case; this only decides whether it is kept from being
        // forwarded: when logging is off for the source, the container item opts out, or the sink
        // is muted.
        const bool forceNoForward = !Options().Contains(asoLogging)
            || (Item() && Item()->GetOptions().Contains(pioNoLogging)) || (sink && sink->IsMuted());
        if (ILogger* logger = Instance()->GetLogger())
            fLoggingTickets.insert(iItem, logger->StartLog(iItem, quint8(iRegion), forceNoForward));
        // The same option is tested again when the item stops, so start and stop actions are
        // switched together.
        if (EffectiveOptions().Contains(asoWorkActionLists))
            RunItemActions(Instance(), iItem, true, 0, 0.0);
    });
}

void TBassMultiAudioSource::HandleItemStopped(IPlaylistItem* iItem)
{
    // A missing ticket is no problem, for instance when there was no logger at the start; removing
    // it then does nothing.
    RunInUpdate([&] {
        // Releasing the ticket ends the log entry.
        fLoggingTickets.remove(iItem);
        if (EffectiveOptions().Contains(asoWorkActionLists))
            RunItemActions(Instance(), iItem, false, 0, 0.0);
    });
}
