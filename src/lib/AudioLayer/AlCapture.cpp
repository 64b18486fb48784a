/*
 * Passes recorded audio between two sides through one ring. Write puts whole frames in for the
 * driver, and the stream made by CreateStream takes them out in StreamProc through the rate
 * matcher. The counters are relaxed because they report totals and order no other data.
 */
#include "AudioLayer/AlCapture.h"

#include <pthread.h>
#include <sched.h>

#include "AudioLayer/AlChannel.h"

#include <algorithm>
#include <cstring>

// control side
TAlCaptureBuffer::TAlCaptureBuffer(uint32_t iRate, uint32_t iChannels, double iSeconds)
    : fRate(iRate), fChannels(std::max<uint32_t>(1, iChannels)),
      fRing(std::max<size_t>(1024, size_t(double(iRate) * iSeconds)) * std::max<uint32_t>(1, iChannels)),
      fMatcher(std::make_unique<TAlRateMatcher>(fRing, fRate, fChannels, 4 * kAlBlockFrames))
{
}

// render path
void TAlCaptureBuffer::Write(const float* iFrames, uint32_t iFrameCount) noexcept
{
    const size_t samples = size_t(iFrameCount) * fChannels;
    // Whole frames only, so the reader never loses the channel order.
    const size_t room = fRing.Writable() / fChannels * fChannels;
    // With 2 channels and 7 free samples room is 6: of 5 frames, 3 go in and 2 are counted as
    // dropped.
    const size_t written = fRing.Write(iFrames, std::min(samples, room));
    fWritten.fetch_add(written / fChannels, std::memory_order_relaxed);
    if (written < samples)
        fDropped.fetch_add((samples - written) / fChannels, std::memory_order_relaxed);
}

// render path
uint32_t TAlCaptureBuffer::StreamProc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
{
    static_cast<TAlCaptureBuffer*>(iUser)->fMatcher->Read(oBuffer, iFrames);
    // The full count is returned even when the device is behind, so that does not look like a
    // short read.
    return iFrames;
}

// control side
TAlHandle TAlCaptureBuffer::CreateStream()
{
    return AlStreamCreate(fRate, fChannels, kAlStreamDecode | kAlSampleFloat, &TAlCaptureBuffer::StreamProc, this);
}

// control side
bool AlRequestRealtimePriority(int iPriority) noexcept
{
    sched_param param{};
    // A priority outside the system's range would make the call below fail.
    param.sched_priority = std::clamp(iPriority, sched_get_priority_min(SCHED_FIFO), sched_get_priority_max(SCHED_FIFO));
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}
