#pragma once

// Device inputs. A capture driver writes what the device records into a
// TAlCaptureBuffer from its real-time callback (lock-free); the buffer's
// stream procedure hands it to the layer as a decoding stream, so a device
// input is an ordinary channel that splitters and mixers read. The device
// records on its own clock: the stream reads through a rate matcher that
// holds the buffer's fill steady (AlRateMatcher.h).

#include "AudioLayer/AlRateMatcher.h"
#include "AudioLayer/AlRing.h"
#include "AudioLayer/AudioLayer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class TAlCaptureBuffer {
public:
    // iSeconds of audio are held; older audio is dropped when nobody reads.
    TAlCaptureBuffer(uint32_t iRate, uint32_t iChannels, double iSeconds = 1.0);

    // control side
    uint32_t Rate() const noexcept { return fRate; }
    // render path
    uint32_t Channels() const noexcept { return fChannels; }

    // Driver side: interleaved frames; what does not fit is dropped and counted.
    void Write(const float* iFrames, uint32_t iFrameCount) noexcept;
    // control side
    uint64_t Dropped() const noexcept { return fDropped.load(std::memory_order_relaxed); }
    // control side
    uint64_t Written() const noexcept { return fWritten.load(std::memory_order_relaxed); }
    // The stream's side of the clocks' difference.
    // control side
    const TAlRateMatcher& Matcher() const noexcept { return *fMatcher; }

    // A decoding stream over the buffer; the buffer must outlive it. Where
    // the device is behind, the stream plays silence rather than stopping.
    TAlHandle CreateStream();

private:
    static uint32_t StreamProc(TAlHandle iChannel, float* oBuffer, uint32_t iFrames, void* iUser);

    const uint32_t fRate;
    const uint32_t fChannels;
    TAlFloatRing fRing;
    std::unique_ptr<TAlRateMatcher> fMatcher;
    std::atomic<uint64_t> fDropped{0};
    std::atomic<uint64_t> fWritten{0};
};

class TAlInputDriver {
public:
    virtual ~TAlInputDriver() = default;
    // Starts recording into ioBuffer on the driver's own thread.
    virtual bool Start(TAlCaptureBuffer& ioBuffer) = 0;
    // No Write runs after it returns.
    virtual void Stop() = 0;
    // The driver gave up (its server went away, the stream broke); any
    // thread may ask.
    // control side
    virtual bool Failed() const noexcept { return false; }
    // Why it failed, for the log; only once Failed() is true.
    // control side
    virtual std::string FailureReason() const { return "the device failed"; }
};

// The real-time priority (SCHED_FIFO) our device callbacks ask for; JACK's
// and PortAudio's callbacks take their own, which may be lower.
constexpr int kAlDeviceCallbackPriority = 70;
// Threads that pace audio themselves (the no-audio output): the lowest
// real-time priority, so above ordinary threads but below every device
// callback, which never waits for them.
constexpr int kAlPacerPriority = 1;

// Asks for real-time scheduling (SCHED_FIFO at iPriority) for the calling
// thread; false where the system does not allow it (no rtprio right).
bool AlRequestRealtimePriority(int iPriority = kAlDeviceCallbackPriority) noexcept;
