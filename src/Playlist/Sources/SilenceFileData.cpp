/*
 * Presents a given duration of silence as a virtual 16-bit stereo WAV file, computing its size up
 * front and producing the zero samples on demand instead of storing them.
 */
#include "Playlist/Sources/SilenceFileData.h"

#include "Classes/Instance/InstanceDataIntf.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr qint32 cChannelCount = 2;
// The 2 is the bytes of one sample and must match the sf16bit passed to the base.
constexpr qint64 cBytesPerFrame = cChannelCount * 2;

// Whole frames only: a trailing partial frame would be cut off by decoders
// anyway, and some treat it as a broken file.
qint64 SampleDataSize(qint32 iSampleRate, double iDuration)
{
    // Truncates: 0.5 s at 44100 Hz gives 22050 frames, so 88200 bytes; a negative duration gives
    // 0.
    const auto frames = qint64(double(iSampleRate) * iDuration);
    return std::max<qint64>(frames, 0) * cBytesPerFrame;
}

} // namespace

KV_DEFINE_CLASS(TSilenceFileData, [](TClassInfoBuilder<TSilenceFileData>&) {})

TSilenceFileData::TSilenceFileData(IInstanceData* iInstance, double iDuration)
    : TSilenceFileData(iInstance, iInstance->GetSystemSampleRate(),
                       SampleDataSize(iInstance->GetSystemSampleRate(), iDuration))
{
}

TSilenceFileData::TSilenceFileData(IInstanceData* iInstance, qint32 iSampleRate, qint64 iSampleDataSize)
    : TBaseVirtualWAVFile(iInstance, iSampleRate, cChannelCount, sf16bit, iSampleDataSize)
    , fSampleDataSize(iSampleDataSize)
{
}

qint64 TSilenceFileData::GetSampleDataSize() const
{
    return fSampleDataSize;
}

qint32 TSilenceFileData::ReadSampleData(qint64 iOffset, void* iBuffer, qint32 iCount)
{
    // Clears the whole buffer but counts only bytes before the end: with 100 left and 4096 asked,
    // it returns 100. iCount must not be negative.
    std::memset(iBuffer, 0, size_t(iCount));
    return qint32(std::clamp<qint64>(fSampleDataSize - iOffset, 0, iCount));
}
