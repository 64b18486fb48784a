#pragma once

// Routines every part of the audio engine needs around the audio layer:
// adding a channel to a multi-region sink, sub-mixers over a channel range,
// the level meter's installation, the byte-source callbacks over the
// program's own streams, the split-stream helpers of recordings, and the
// option texts of device summaries.

#include "AudioLayer/AudioLayer.h"
#include "modules/BassAudio/BassHandle.h"
#include "modules/BassAudio/Mixers/BassMatrix.h"

#include <QStringList>
#include <QtGlobal>

class IAudioSink;
class IFileData;
class IStream;
class TBassLevelData;

// The matrix of iChannel into region iRegion of iSink and the flags it is
// added with: ioAddFlags gets kAlMixerChanMatrix or kAlMixerChanDownmix
// added; a region the sink does not have leaves them as they are.
// Raises EBassAudio when the channel's format cannot be read.
TFloatArray BuildSinkMatrix(const IAudioSink& iSink, TBassHandle iChannel, int iRegion, quint32& ioAddFlags);

// A decoding mixer of iChannelCount channels at the parent's rate, mixed
// into the parent's channels from iChannelOffset on. Raises EBassAudio.
TBassHandle CreateChannelRangeMixer(TBassHandle iParentMixer, int iChannelOffset, int iChannelCount);

// Sets ioLevelData up for the channel's format (10 ms windows) and installs
// its DSP at iPriority; the DSP handle. ioLevelData must outlive the DSP.
// Raises EBassAudio.
TBassHandle InstallLevelMeter(TBassHandle iChannel, TBassLevelData& ioLevelData, int iPriority);

// The byte-source callbacks over an IStream given as user data; none lets
// an exception reach the layer.
const TAlFileProcs& FileDataProcs();

// How the layer is to read iData, from the data itself: data still arriving
// (a download, a file being written) waits in its reads, so it gets a
// decode worker of its own (alfsBuffer) and holds up no other stream.
TAlFileSystem FileSystemOf(const IFileData& iData);

// Gives a new listener of a split stream a running start: waits (polling
// every millisecond) until the source has buffered iLengthMs (at most the
// split buffer), giving up after iLengthMs * 4 polls without new data, then
// moves the split that far behind the newest data. Nothing for 0 or less.
void PrebufferSplitStream(TBassHandle iSplitStream, int iLengthMs);

// Pushes iLength bytes into iPushStream, then reads iDecodingChannel (fed by
// it) until a read comes back short, so it holds no stale data.
void PutDataAndDrain(TBassHandle iPushStream, TBassHandle iDecodingChannel, const void* iBuffer, quint32 iLength);

// The option set of a device summary: "-" without members, "All" when all
// iOptionCount options are members, else the members' keys joined by ",".
QString DeviceOptionText(const QStringList& iMembers, int iOptionCount);
