/*
 * Wraps audio layer calls so that a failure raises EBassAudio or, in the callbacks the layer
 * itself makes, becomes a plain failure value. Control-side functions read a channel's format
 * first and size matrices, sub-mixers and level data from it. The level meter's callback gets the
 * TBassLevelData that InstallLevelMeter passed as user data, and the byte-source callbacks get an
 * IStream the same way. The split-stream and push-stream helpers block their caller until data has
 * arrived or has been read out.
 */
#include "BassTools.h"

#include "Foundation/Exceptions.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Sources/FileDataIntf.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/Mixers/LevelMeter.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

// render path
void LevelMeterProc(TAlHandle, TAlHandle, float* ioSamples, uint32_t iFrames, uint32_t iChannels, void* iUser)
{
    // Process takes a count of single samples, not frames: 480 stereo frames are 960 samples.
    static_cast<TBassLevelData*>(iUser)->Process(ioSamples, qsizetype(iFrames) * qsizetype(iChannels));
}

// control side
TAlChannelInfo ChannelInfo(TBassHandle iChannel)
{
    TAlChannelInfo info;
    BassCheck(QStringLiteral("BASS_ChannelGetInfo"), AlChannelGetInfo(iChannel, info));
    return info;
}

// control side
IStream* StreamOf(void* iUser)
{
    return static_cast<IStream*>(iUser);
}

// control side
void CloseProc(void*) {}

// control side
uint64_t LengthProc(void* iUser)
{
    try {
        // A negative size would turn into a huge unsigned length, so it is reported as 0, as an
        // exception is.
        return static_cast<uint64_t>(qMax<qint64>(0, StreamOf(iUser)->GetSize()));
    } catch (...) {
        return 0;
    }
}

// control side
int64_t ReadProc(void* oBuffer, uint32_t iBytes, void* iUser)
{
    try {
        // The stream counts in signed 32 bits; a larger request is cut to INT32_MAX and simply
        // comes back as a shorter read.
        const qint32 read = StreamOf(iUser)->Read(oBuffer, static_cast<qint32>(qMin<uint32_t>(iBytes, INT32_MAX)));
        return read < 0 ? -1 : read;
    } catch (...) {
        return -1;
    }
}

// control side
bool SeekProc(uint64_t iOffset, void* iUser)
{
    try {
        const qint64 offset = static_cast<qint64>(iOffset);
        // A seek counts as done only when the stream lands exactly on the offset; one that stops
        // at another position is reported as failed.
        return StreamOf(iUser)->Seek(offset, soBeginning) == offset;
    } catch (...) {
        return false;
    }
}

} // namespace

// control side
TFloatArray BuildSinkMatrix(const IAudioSink& iSink, TBassHandle iChannel, int iRegion, quint32& ioAddFlags)
{
    const TAlChannelInfo info = ChannelInfo(iChannel);
    TSinkMatrix plan =
        PlanSinkMatrix(static_cast<int>(info.Channels), iSink.GetChannelCount(), iSink.GetRegionCount(), iRegion);
    if (plan.Mode == TSinkAddMode::Matrix)
        ioAddFlags |= kAlMixerChanMatrix;
    if (plan.Mode == TSinkAddMode::Downmix)
        ioAddFlags |= kAlMixerChanDownmix;
    // A member of a local is not moved implicitly on return, so without std::move the matrix would
    // be copied.
    return std::move(plan.Matrix);
}

// control side
TBassHandle CreateChannelRangeMixer(TBassHandle iParentMixer, int iChannelOffset, int iChannelCount)
{
    const TAlChannelInfo parent = ChannelInfo(iParentMixer);
    const int parentChannels = static_cast<int>(parent.Channels);
    // The range must lie wholly inside the parent: with 8 channels 6+2 passes and 7+2 raises.
    if (iChannelOffset < 0 || iChannelCount <= 0 || iChannelOffset + iChannelCount > parentChannels)
        throw EAssertionFailed(QStringLiteral("Channel range %1+%2 outside a mixer of %3 channels")
                                   .arg(iChannelOffset)
                                   .arg(iChannelCount)
                                   .arg(parentChannels));
    const TBassHandle mixer = AlMixerCreate(parent.Rate, static_cast<uint32_t>(iChannelCount),
                                            kAlStreamDecode | kAlMixerNonStop | kAlSampleFloat);
    BassCheck(QStringLiteral("BASS_Mixer_StreamCreate"), mixer != 0);
    // From here on a raise frees the mixer; Release at the end hands it to the caller.
    TBassStreamOwner owner(mixer);
    // The mixer joins paused, so the parent cannot mix it before its own matrix is set.
    BassCheck(QStringLiteral("BASS_Mixer_StreamAddChannel"),
              AlMixerAddChannel(iParentMixer, mixer, kAlMixerChanMatrix | kAlMixerChanPause));
    TFloatArray matrix(size_t(parentChannels) * size_t(iChannelCount), 0.0f);
    // There is one row per parent channel and one column per mixer channel. With 4 parent
    // channels, offset 2 and count 2, the 8 entries get 1.0 at 2*2+0 = 4 and 3*2+1 = 7, and the
    // other parent channels stay silent.
    for (int k = 0; k < iChannelCount; ++k)
        matrix[size_t(iChannelOffset + k) * size_t(iChannelCount) + size_t(k)] = 1.0f;
    BassCheck(QStringLiteral("BASS_Mixer_ChannelSetMatrix"), AlMixerSetMatrix(mixer, matrix.data()));
    AlMixerChannelFlags(mixer, 0, kAlMixerChanPause);
    return owner.Release();
}

// control side
TBassHandle InstallLevelMeter(TBassHandle iChannel, TBassLevelData& ioLevelData, int iPriority)
{
    const TAlChannelInfo info = ChannelInfo(iChannel);
    // The level data is set up before the DSP goes in, because the callback may run as soon as it
    // is installed.
    ioLevelData.Setup(static_cast<int>(info.Channels), static_cast<int>(info.Rate));
    const TBassHandle dsp = AlChannelSetDsp(iChannel, &LevelMeterProc, &ioLevelData, iPriority);
    BassCheck(QStringLiteral("BASS_ChannelSetDSP"), dsp != 0);
    return dsp;
}

// control side
const TAlFileProcs& FileDataProcs()
{
    static const TAlFileProcs procs{&CloseProc, &LengthProc, &ReadProc, &SeekProc};
    return procs;
}

// control side
TAlFileSystem FileSystemOf(const IFileData& iData)
{
    const bool arriving = iData.IsIncomplete() || iData.GetDownloadPosition() != iData.GetSize();
    return arriving ? alfsBuffer : alfsNoBuffer;
}

// control side
void PrebufferSplitStream(TBassHandle iSplitStream, int iLengthMs)
{
    if (iLengthMs <= 0)
        return;
    const TBassHandle source = AlSplitGetSource(iSplitStream);
    BassCheck(QStringLiteral("BASS_Split_StreamGetSource"), source != 0);
    const qint64 splitBuffer = AlGetConfig(alcSplitBuffer);
    // A wait for more than the split buffer's length could not be met, so the length is capped
    // when a limit is set.
    const qint64 lengthMs = splitBuffer > 0 ? qMin<qint64>(iLengthMs, splitBuffer) : iLengthMs;
    const qint64 target = AlChannelSecondsToBytes(source, double(lengthMs) / 1000.0);
    qint64 last = -1;
    qint64 unchangedPolls = 0;
    for (;;) {
        const qint64 available = AlSplitGetAvailable(source);
        if (available > target)
            break;
        // Any change in the amount starts the count again. For 500 ms the wait ends after 2000
        // unchanged polls in a row, at least two seconds of standstill.
        unchangedPolls = available == last ? unchangedPolls + 1 : 0;
        last = available;
        if (unchangedPolls >= lengthMs * 4)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // This runs after a timeout too, with the full target even though less may be buffered.
    AlSplitResetEx(iSplitStream, target);
}

// control side
void PutDataAndDrain(TBassHandle iPushStream, TBassHandle iDecodingChannel, const void* iBuffer, quint32 iLength)
{
    // With nothing pushed, the scratch buffer would be empty and wanted 0, which a read of 0 bytes
    // would match for ever.
    if (iLength == 0)
        return;
    AlStreamPutData(iPushStream, iBuffer, iLength);
    std::vector<char> scratch(size_t(iLength) * 2);
    const qint64 wanted = qint64(scratch.size());
    while (AlChannelGetData(iDecodingChannel, scratch.data(), uint32_t(wanted)) == wanted) {
    }
}

// control side
QString DeviceOptionText(const QStringList& iMembers, int iOptionCount)
{
    if (iMembers.isEmpty())
        return QStringLiteral("-");
    if (iMembers.size() == iOptionCount)
        return QStringLiteral("All");
    return iMembers.join(u',');
}
