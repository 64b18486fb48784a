#pragma once

// The worker of a DSP plug-in: the DSP procedure on the attached channel
// and the effect that does the plug-in's work. Every block is copied into a
// block made at the start (the selected channels only, at most
// cWorkerBlockFrames frames at a time), processed there and copied back,
// so channels that are not selected pass untouched and a block whose
// result is not finite (NaN or infinite) is thrown away: the worker then
// passes the audio unchanged until it gets a new effect (Faulted). Denormal
// numbers are flushed while the effect runs.
//
// Process runs on the render path and never locks, allocates or throws;
// SetEffect runs on the control side and waits until no block uses the
// effect it replaces.

#include "AudioLayer/AudioLayer.h"
#include "modules/BassAudio/DSP/DSPEffects.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

inline constexpr uint32_t cWorkerBlockFrames = 4096;

class TDSPWorker
{
public:
    // iTargets: 0-based channels of the attached channel in the order given
    // (duplicates allowed); empty means every channel. Raises EBassAudio
    // for a format no worker can carry.
    TDSPWorker(int iRate, int iAttachedChannels, std::vector<int> iTargets);
    ~TDSPWorker();
    TDSPWorker(const TDSPWorker&) = delete;
    TDSPWorker& operator=(const TDSPWorker&) = delete;

    int Rate() const { return fRate; }
    // Channels of the worker: the selected ones, or all.
    int Channels() const { return int(fTargets.size()); }
    bool UsingTargetChannels() const { return fUsingTargets; }
    const std::vector<int>& Targets() const { return fTargets; }
    // Bytes the worker has processed (its own channels).
    int64_t Position() const { return fPosition.load(std::memory_order_relaxed); }

    // Control side: iEffect (may be empty) processes from the next block on;
    // returns the one it replaces once no block uses it any more.
    std::unique_ptr<TDSPEffect> SetEffect(std::unique_ptr<TDSPEffect> iEffect);
    TDSPEffect* Effect() const { return fOwned.get(); }
    // A block came out not finite; the effect is bypassed since.
    bool Faulted() const { return fFaulted.load(std::memory_order_acquire); }

    // Render path.
    void Process(float* ioSamples, uint32_t iFrames, uint32_t iChannels) noexcept;
    // The DSP procedure; its user data is the worker.
    static void Dsp(TAlHandle iDsp, TAlHandle iChannel, float* ioSamples, uint32_t iFrames, uint32_t iChannels,
                    void* iUser);

private:
    const int fRate;
    const int fAttachedChannels;
    const bool fUsingTargets;
    const std::vector<int> fTargets;
    const std::unique_ptr<float[]> fBlock;
    std::unique_ptr<TDSPEffect> fOwned; // control side
    std::atomic<TDSPEffect*> fEffect{nullptr};
    // Blocks begun and ended, so SetEffect knows when the old effect is free.
    std::atomic<uint64_t> fEntered{0};
    std::atomic<uint64_t> fLeft{0};
    std::atomic<bool> fFaulted{false};
    std::atomic<int64_t> fPosition{0};
    static_assert(std::atomic<TDSPEffect*>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free);
};
