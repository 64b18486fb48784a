/*
 * Turns the tick stamps, fader envelopes and samples of one recording into playlist items, and
 * later moves the samples from memory to disk. MakeVTTake thins the envelopes, works on clones of
 * A, B and the carts, and converts tick stamps to seconds from RecordStartTime before they become
 * cue points or track offsets. The voice item sits at offset 0 in the container, so recording time
 * and voice-track time agree. EncodeVoiceTrackRecording is a separate, later step that relies on
 * the "ram:" name given here.
 */
#include "modules/VoiceTracking/VTTake.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PathTools.h"
#include "Foundation/TextTools.h"
#include "GUI/VTModuleIntf.h"
#include "GUI/Windows/ProgressForm.h"
#include "Playlist/Containers/MultiTrackContainerPlaylistItem.h"
#include "Playlist/Items/EnvelopeIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Sources/FileDataIntf.h"
#include "Playlist/Sources/VirtualWAVFile.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The shortest start-next that still counts as set (0 means not set).
constexpr double cMinStartNext = 0.001;
// How much longer than heard a cart may play before it is cut.
constexpr double cCartCutTolerance = 0.1;

double TicksToSeconds(qint64 iTicks)
{
    return double(iTicks) / 1000.0;
}

// The merged result is assigned back into the item's own envelope rather than replacing that
// object. A recorder envelope that is null or empty, as it can be after thinning, leaves the
// item's envelope untouched.
void MergeEnvelope(IPlaylistItem* ioItem, const IEnvelope* iRecorderEnvelope)
{
    if (!iRecorderEnvelope || iRecorderEnvelope->GetCount() == 0)
        return;
    const TRef<IEnvelope> own = ioItem->GetVolumeEnvelope();
    const TRef<IEnvelope> merged = own->Merge(iRecorderEnvelope, ioItem->GetDuration());
    own->Assign(merged.Get());
}

// Items ignore a change of a millisecond or less, and the smallest set
// start-next is exactly that far from "not set": step through a value far
// off so the point lands where asked (inside the caller's update).
void SetCuePositionExactly(IPlaylistItem* ioItem, TCuePositionType iType, double iValue)
{
    ioItem->SetCuePosition(iType, iValue);
    if (ioItem->GetCuePosition(iType) != iValue) {
        // Going from 0 to 0.001, the first call is ignored; the point then moves to 1.001 and back
        // to 0.001, each step well over a millisecond.
        ioItem->SetCuePosition(iType, iValue + 1.0);
        ioItem->SetCuePosition(iType, iValue);
    }
}

} // namespace

// Works in place, comparing each point with the surviving one before it. Of four points at 0.5 the
// second and third go: the first differs from the 0 before it, the last from the 0 after it. If
// all points are 0 none remain, and MergeEnvelope then skips the envelope.
void ThinRecorderEnvelope(IEnvelope* ioEnvelope)
{
    int i = 0;
    while (i < ioEnvelope->GetCount()) {
        const double value = ioEnvelope->GetItem(i)->GetValue();
        const double previous = i > 0 ? ioEnvelope->GetItem(i - 1)->GetValue() : 0.0;
        const double next = i + 1 < ioEnvelope->GetCount() ? ioEnvelope->GetItem(i + 1)->GetValue() : 0.0;
        // After a deletion the following point has moved to i, so i must stay or that point would
        // go unchecked.
        if (value == previous && value == next)
            ioEnvelope->Delete(i);
        else
            ++i;
    }
}

TRef<IPlaylistItem> ClonePlaylistItem(const IPlaylistItem* iItem)
{
    const TRef<IPlaylistItem> clone = Query<IPlaylistItem>(iItem->Clone().Get());
    if (!clone)
        throw EMessage(QStringLiteral("Cannot copy %1").arg(iItem->GetTitle()));
    return clone;
}

void ApplyRecordingToItemA(IPlaylistItem* ioItemA, const IEnvelope* iRecorderEnvelope,
                           const TVTRecordingTimes& iTimes, bool iAutoFadeOut)
{
    // Without a start position there is nothing to measure from, so the clone keeps its envelope
    // and cue points.
    if (iTimes.RecordStartPos < 0)
        return;
    MergeEnvelope(ioItemA, iRecorderEnvelope);
    ioItemA->BeginUpdate();
    SetCuePositionExactly(ioItemA, ptStartNext, std::max(iTimes.RecordStartPos, cMinStartNext));
    // Ticks become item time by adding the seconds since the start to A's position at that moment:
    // a fade at tick 12500, in a recording begun at tick 10000 with A at 180 s, lands at 182.5 s.
    // This holds only while A plays on without a jump.
    if (iTimes.FadeOutTime > 0)
        ioItemA->SetCuePosition(ptFadeOut,
                                TicksToSeconds(iTimes.FadeOutTime - iTimes.RecordStartTime) + iTimes.RecordStartPos);
    else if (!iAutoFadeOut)
        ioItemA->SetCuePosition(ptFadeOut, 0.0);
    ioItemA->SetCuePosition(ptFadeEnd, 0.0);
    if (iTimes.StopTime > 0)
        ioItemA->SetCuePosition(ptCueOut,
                                TicksToSeconds(iTimes.StopTime - iTimes.RecordStartTime) + iTimes.RecordStartPos);
    ioItemA->EndUpdate();
}

void ApplyRecordingToItemB(IPlaylistItem* ioItemB, const IEnvelope* iRecorderEnvelope)
{
    MergeEnvelope(ioItemB, iRecorderEnvelope);
}

double ApplyRecordingToCart(IPlaylistItem* ioCart, const TVTCartInfo& iCart, qint64 iRecordStartTime)
{
    // A cart still playing at the end keeps its own cue points; only its offset is computed.
    if (iCart.StopTS != 0) {
        ioCart->BeginUpdate();
        ioCart->SetCuePosition(ptStartNext, 0.0);
        const double heard = TicksToSeconds(iCart.StopTS - iCart.StartTS);
        // After 4 s heard, a cart with 4.05 s audible stays whole and one with 4.2 s is cut.
        if (ioCart->GetAudibleDuration() > heard + cCartCutTolerance) {
            // Cue points are item times: the cut lies as far after the
            // cue-in as the cart was heard.
            const double end = ioCart->GetCuePosition(ptCueIn) + heard;
            // One end is set and the other cleared: with cue-in 1.5 and 4 s heard, a faded cart
            // gets its fade-out at 5.5 and no cue-out, a stopped one the reverse.
            ioCart->SetCuePosition(ptFadeOut, iCart.FadeOut ? end : 0.0);
            ioCart->SetCuePosition(ptCueOut, iCart.FadeOut ? 0.0 : end);
        }
        ioCart->EndUpdate();
    }
    // A cart fired 2 s into the recording with cue-in 1.5 gets offset 0.5, so its cue-in falls at
    // 2.0. The offset is negative when the cue-in exceeds the time elapsed.
    return TicksToSeconds(iCart.StartTS - iRecordStartTime) - ioCart->GetCuePosition(ptCueIn);
}

QString NewVoiceTrackFileName()
{
    return QStringLiteral("ram:VoiceTrack-") + CreateGUIDString() + QStringLiteral(".wav");
}

TRef<IFileData> VTRecordingAsWAV(IInstanceData* iInstance, qint32 iSampleRate, qint32 iChannelCount,
                                 TSampleFormat iFormat, TRef<IFileData> iSampleData)
{
    return TRef<IFileData>(
        MakeInstanceObject<TVirtualWAVFile>(iInstance, iSampleRate, iChannelCount, iFormat, std::move(iSampleData)));
}

TVTTake MakeVTTake(IInstanceData* iInstance, int iTakeNo, IPlaylistItem* iItemA, IEnvelope* iEnvelopeA,
                   IPlaylistItem* iItemB, IEnvelope* iEnvelopeB, const TVTRecordingTimes& iTimes,
                   const QList<TVTCartInfo>& iCarts, TRef<IFileData> iRecording, bool iAutoFadeOutA)
{
    // This changes the caller's envelopes, not copies, and must come before the merges below.
    if (iEnvelopeA)
        ThinRecorderEnvelope(iEnvelopeA);
    if (iEnvelopeB)
        ThinRecorderEnvelope(iEnvelopeB);
    TVTTake take;
    take.TakeNo = iTakeNo;
    if (iItemA) {
        take.ItemA = ClonePlaylistItem(iItemA);
        ApplyRecordingToItemA(take.ItemA.Get(), iEnvelopeA, iTimes, iAutoFadeOutA);
    }
    IFactory* factory = iInstance->GetFactory();
    const QString title = Tr("Voice Track");
    const QString fileName = NewVoiceTrackFileName();
    take.ItemMic = Query<IFilePlaylistItem>(factory->CreateFilePlaylistItem(fileName, {}).Get());
    if (!take.ItemMic)
        throw EMessage(QStringLiteral("Cannot create the voice item"));
    const TRef<IPlaylistItem> mic = Query<IPlaylistItem>(take.ItemMic.Get());
    mic->BeginUpdate();
    mic->SetTitle(title);
    mic->SetItemType(pitVoice);
    take.ItemMic->SetFilename(fileName);
    take.ItemMic->SetRAMFileData(iRecording);
    mic->EndUpdate();
    if (iItemB) {
        take.ItemB = ClonePlaylistItem(iItemB);
        ApplyRecordingToItemB(take.ItemB.Get(), iEnvelopeB);
    }
    if (iCarts.isEmpty()) {
        take.ItemVT = mic;
    } else {
        const TRef<TMultiTrackContainerPlaylistItem> container =
            MakeInstanceObject<TMultiTrackContainerPlaylistItem>(iInstance);
        container->SetTitle(title);
        const TRef<IMultiPlaylist> tracks = container->GetPlaylist();
        tracks->AddItem(mic.Get(), 0.0, false, 0, 0, nullptr);
        for (const TVTCartInfo& cart : iCarts) {
            const TRef<IPlaylistItem> clone = ClonePlaylistItem(cart.Item.Get());
            const double offset = ApplyRecordingToCart(clone.Get(), cart, iTimes.RecordStartTime);
            tracks->AddItem(clone.Get(), offset, false, 0, 0, nullptr);
        }
        take.ItemVT = TRef<IPlaylistItem>(container);
    }
    // B's start counted from the start of the recording: tick 15000 after 10000 gives 5.0. Without
    // carts ItemVT is the voice item itself, so ItemMic carries this point too.
    if (iTimes.PlayerBStartTime > 0)
        take.ItemVT->SetCuePosition(ptStartNext, TicksToSeconds(iTimes.PlayerBStartTime - iTimes.RecordStartTime));
    return take;
}

void EncodeVoiceTrackRecording(IInstanceData* iInstance, IFilePlaylistItem* ioItem)
{
    IModuleList* modules = iInstance->GetModules();
    const TRef<IVTModule> module = modules ? modules->Find<IVTModule>(false) : TRef<IVTModule>();
    if (!module)
        throw EMessage(QStringLiteral("Voice tracking is not available"));
    const QString folder =
        RebasePath(QStringLiteral("$ROOTFOLDER"), iInstance->GetRootFolder(), module->GetOutputFolder());
    const QString fileName = ioItem->GetFilename();
    if (!fileName.startsWith(QLatin1String("ram:")))
        throw Exception(QStringLiteral("Unexpected filename: %1").arg(fileName));
    if (!QDir().mkpath(folder))
        throw EMessage(QStringLiteral("Cannot create folder %1").arg(folder));
    // Only the GUID name reaches the file system, never a title.
    QString target = QDir(folder).filePath(QFileInfo(fileName.mid(4)).completeBaseName());
    const TRef<IFileData> data = ioItem->GetRAMFileData();
    if (!data)
        throw EMessage(QStringLiteral("No recording in memory: %1").arg(fileName));
    const TRef<TBassFileEncoder> encoder = MakeInstanceObject<TBassFileEncoder>(iInstance);
    const TRef<TProgressFormIndicator> progress =
        MakeRef<TProgressFormIndicator>(nullptr, true, acAlways, Tr("Encode audio"), nullptr, iInstance);
    encoder->EncodeFileData(module->GetFileEncoderSettings().Get(), data.Get(), target, progress.Get());
    // The item changes only once the encoder has returned; an exception before this point leaves
    // it with its "ram:" name and its samples.
    ioItem->SetFilename(target);
    ioItem->SetRAMFileData({});
}
