/*
 * Runs one effect over chosen channels of an audio block while the control side may swap that
 * effect at any time. Dsp forwards to Process, which gathers the chosen channels into fBlock, lets
 * the effect work there and scatters the result back. SetEffect publishes the new pointer first
 * and then compares the block counters fEntered and fLeft to learn when the old effect can be
 * handed back.
 */
#include "modules/BassAudio/DSP/DSPWorker.h"

#include "modules/BassAudio/BassErrors.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <thread>
#include <utility>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

// control side
std::vector<int> WorkerChannels(int iAttachedChannels, std::vector<int> iTargets)
{
    if (!iTargets.empty())
        return iTargets;
    std::vector<int> all(size_t(std::max(0, iAttachedChannels)));
    std::iota(all.begin(), all.end(), 0);
    return all;
}

// Flush-to-zero and denormals-are-zero for the length of a scope, then the
// thread's own mode again.
class TDenormalGuard
{
public:
    // render path
    TDenormalGuard() noexcept
    {
#if defined(__SSE__)
        fSaved = _mm_getcsr();
        // Bit 15 (0x8000) flushes denormal results to zero and bit 6 (0x0040) reads denormal
        // inputs as zero; the other mode bits stay as they were.
        _mm_setcsr(fSaved | 0x8040u);
#endif
    }
    // control side
    ~TDenormalGuard()
    {
#if defined(__SSE__)
        _mm_setcsr(fSaved);
#endif
    }
    TDenormalGuard(const TDenormalGuard&) = delete;
    TDenormalGuard& operator=(const TDenormalGuard&) = delete;

private:
    unsigned fSaved = 0;
};

// render path
bool AllFinite(const float* iSamples, size_t iCount) noexcept
{
    // A NaN fails the comparison just as an infinity does, so one test catches both.
    bool finite = true;
    for (size_t k = 0; k < iCount; ++k)
        finite &= std::fabs(iSamples[k]) <= 3.4028235e38f;
    return finite;
}

} // namespace

// control side
TDSPWorker::TDSPWorker(int iRate, int iAttachedChannels, std::vector<int> iTargets)
    : fRate(iRate), fAttachedChannels(iAttachedChannels), fUsingTargets(!iTargets.empty())
    , fTargets(WorkerChannels(iAttachedChannels, std::move(iTargets)))
    , fBlock(new float[size_t(cWorkerBlockFrames) * std::max<size_t>(1, fTargets.size())]())
{
    if (iRate <= 0 || iAttachedChannels <= 0 || fTargets.size() > size_t(cFXMaxChannels))
        RaiseBassError(QStringLiteral("BASS_StreamCreate"), aleFormat);
}

TDSPWorker::~TDSPWorker() = default;

// control side
std::unique_ptr<TDSPEffect> TDSPWorker::SetEffect(std::unique_ptr<TDSPEffect> iEffect)
{
    fEffect.store(iEffect.get(), std::memory_order_seq_cst);
    // A block that began before the swap may still use the old effect.
    const uint64_t entered = fEntered.load(std::memory_order_seq_cst);
    while (fLeft.load(std::memory_order_seq_cst) < entered)
        std::this_thread::yield();
    // fOwned is a plain pointer, so calls of SetEffect must not overlap.
    std::unique_ptr<TDSPEffect> old = std::move(fOwned);
    fOwned = std::move(iEffect);
    // A new effect gets a new chance.
    if (fOwned)
        fFaulted.store(false, std::memory_order_release);
    return old;
}

// render path
void TDSPWorker::Process(float* ioSamples, uint32_t iFrames, uint32_t iChannels) noexcept
{
    if (int(iChannels) != fAttachedChannels || iFrames == 0)
        return;
    // Counting in comes before loading the pointer: a block that still gets the old effect is then
    // already in the count SetEffect reads, and is waited for.
    fEntered.fetch_add(1, std::memory_order_seq_cst);
    TDSPEffect* const effect = fEffect.load(std::memory_order_seq_cst);
    const size_t width = fTargets.size();
    if (effect && !fFaulted.load(std::memory_order_relaxed)) {
        const TDenormalGuard guard;
        for (uint32_t done = 0; done < iFrames;) {
            // 10000 frames run as parts of 4096, 4096 and 1808.
            const uint32_t frames = std::min(cWorkerBlockFrames, iFrames - done);
            float* const source = ioSamples + size_t(done) * iChannels;
            for (uint32_t f = 0; f < frames; ++f) {
                const float* in = source + size_t(f) * iChannels;
                float* out = fBlock.get() + size_t(f) * width;
                for (size_t j = 0; j < width; ++j)
                    out[j] = in[fTargets[j]];
            }
            effect->Process(fBlock.get(), frames);
            if (!AllFinite(fBlock.get(), size_t(frames) * width)) {
                // Leaving before the copy back keeps the input of this part; parts finished
                // earlier in the same call stay processed.
                fFaulted.store(true, std::memory_order_release);
                break;
            }
            // With a duplicated target the last copy wins: for targets 1, 1 channel 1 ends up with
            // the second lane.
            for (uint32_t f = 0; f < frames; ++f) {
                const float* in = fBlock.get() + size_t(f) * width;
                float* out = source + size_t(f) * iChannels;
                for (size_t j = 0; j < width; ++j)
                    out[fTargets[j]] = in[j];
            }
            done += frames;
        }
    }
    // Advances even when no effect ran: 480 frames of 2 channels add 480 * 2 * 4 = 3840 bytes.
    fPosition.fetch_add(int64_t(iFrames) * int64_t(width) * int64_t(sizeof(float)), std::memory_order_relaxed);
    // Stays behind the last use of effect, since SetEffect may release the old one as soon as this
    // count catches up.
    fLeft.fetch_add(1, std::memory_order_seq_cst);
}

// render path
void TDSPWorker::Dsp(TAlHandle, TAlHandle, float* ioSamples, uint32_t iFrames, uint32_t iChannels, void* iUser)
{
    static_cast<TDSPWorker*>(iUser)->Process(ioSamples, iFrames, iChannels);
}
