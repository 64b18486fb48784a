#pragma once

// The take of a voice-track recording: what the recorder turns a finished
// recording into (edited copies of items A and B, the recorded voice item,
// and a multitrack container when carts were fired), the voice item's name,
// and the encoding of a recording held in memory into the voice-tracking
// output folder.

#include "Foundation/Interface.h"
#include "Playlist/Sources/SampleFormatTypes.h"

#include <QList>
#include <QString>
#include <QtGlobal>

class IEnvelope;
class IFileData;
class IFilePlaylistItem;
class IInstanceData;
class IPlaylist;
class IPlaylistItem;
class IVTModule;

inline const QString cVTEndTag = QStringLiteral("VT_END");
inline const QString cVTBeginTag = QStringLiteral("VT_BEGIN");

// The moments of one recording, in milliseconds of the tick counter.
struct TVTRecordingTimes
{
    // A's position when the recording started; -1 without A.
    double RecordStartPos = -1;
    qint64 RecordStartTime = 0;
    // When A was faded out / stopped during the recording; -1 = not.
    qint64 FadeOutTime = -1;
    qint64 StopTime = -1;
    // When B was started; 0 = not.
    qint64 PlayerBStartTime = 0;
};

// A cart fired while recording.
struct TVTCartInfo
{
    // The cartwall's item the cart was fired from (its identity only).
    TRef<IInterface> CartwallItem;
    TRef<IPlaylistItem> Item;
    qint64 StartTS = 0;
    // 0: still playing at the end of the recording.
    qint64 StopTS = 0;
    // Faded rather than stopped.
    bool FadeOut = false;
};

struct TVTTake
{
    int TakeNo = 0;
    TRef<IPlaylistItem> ItemA;
    TRef<IPlaylistItem> ItemB;
    TRef<IFilePlaylistItem> ItemMic;
    // ItemMic itself, or a multitrack container holding it and the carts.
    TRef<IPlaylistItem> ItemVT;
};

// Deletes every point whose value equals both its neighbours' (0 before the
// first and after the last point), so a fader held still leaves only the
// points where it started and stopped moving.
void ThinRecorderEnvelope(IEnvelope* ioEnvelope);

// A clone of iItem with the same identity-free properties.
TRef<IPlaylistItem> ClonePlaylistItem(const IPlaylistItem* iItem);

// Item A of a take, from a clone of A: its envelope merged with the
// recorder's, start-next where the recording started (at least 1 ms, so it
// stays set), the fade-out where A was faded (cleared unless iAutoFadeOut),
// no fade end, the cue-out where A was stopped.
void ApplyRecordingToItemA(IPlaylistItem* ioItemA, const IEnvelope* iRecorderEnvelope,
                           const TVTRecordingTimes& iTimes, bool iAutoFadeOut);
// Item B of a take: its envelope merged with the recorder's.
void ApplyRecordingToItemB(IPlaylistItem* ioItemB, const IEnvelope* iRecorderEnvelope);
// A cart of a take: a cart that ended while recording plays only as long
// as it was heard (when it would play more than 0.1 s longer); returns the
// offset in the container that puts its cue-in where it was fired.
double ApplyRecordingToCart(IPlaylistItem* ioCart, const TVTCartInfo& iCart, qint64 iRecordStartTime);

// "ram:VoiceTrack-{GUID}.wav": the title of a recording never names its file.
QString NewVoiceTrackFileName();

// Makes the take of a recording: iSampleData holds the raw samples in the
// given format. iItemA, iItemB (either may be null) are the recorder's
// clones; the envelopes the points it wrote (thinned here).
TVTTake MakeVTTake(IInstanceData* iInstance, int iTakeNo, IPlaylistItem* iItemA, IEnvelope* iEnvelopeA,
                   IPlaylistItem* iItemB, IEnvelope* iEnvelopeB, const TVTRecordingTimes& iTimes,
                   const QList<TVTCartInfo>& iCarts, TRef<IFileData> iRecording, bool iAutoFadeOutA);

// The recording of iSampleData as a WAV file.
TRef<IFileData> VTRecordingAsWAV(IInstanceData* iInstance, qint32 iSampleRate, qint32 iChannelCount,
                                 TSampleFormat iFormat, TRef<IFileData> iSampleData);

// Encodes the in-memory recording of ioItem into the module's output folder
// in its file format; the item then names the file and lets its memory go.
// Raises Exception "Unexpected filename: %s" for a name that is not "ram:".
void EncodeVoiceTrackRecording(IInstanceData* iInstance, IFilePlaylistItem* ioItem);
