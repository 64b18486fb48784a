#pragma once

// Low-level waiting and real-time-safe publication helpers.

#include <atomic>
#include <cstddef>
#include <cstdint>

// Futex wait on a 32-bit atomic with a timeout; returns when the value
// differs from iExpected, on a wake or after the timeout.
void AlFutexWait(std::atomic<uint32_t>& iWord, uint32_t iExpected, uint32_t iTimeoutMs) noexcept;
void AlFutexWakeAll(std::atomic<uint32_t>& iWord) noexcept;

// Tells the control side when a snapshot it replaced is no longer read:
// renders of a channel (and worker calls that read its snapshots) count as
// active; a snapshot replaced while some were active is free once the count
// has been zero since. Count and zero epoch share one word, so the two
// always agree.
class TAlRenderGuard {
public:
    // render path
    void Enter() noexcept { fState.fetch_add(1, std::memory_order_seq_cst); }
    // control side
    void Exit() noexcept
    {
        uint64_t state = fState.load(std::memory_order_relaxed);
        for (;;) {
            const uint64_t next = (state & cCountMask) == 1 ? (state & ~cCountMask) + cEpochUnit : state - 1;
            if (fState.compare_exchange_weak(state, next, std::memory_order_seq_cst))
                return;
        }
    }
    // Taken after publishing a new snapshot.
    // control side
    uint64_t Mark() const noexcept
    {
        const uint64_t state = fState.load(std::memory_order_seq_cst);
        return (state & cCountMask) == 0 ? 0 : (state >> 32) + 1;
    }
    // control side
    bool Passed(uint64_t iMark) const noexcept { return (fState.load(std::memory_order_seq_cst) >> 32) + 1 > iMark; }

private:
    static constexpr uint64_t cCountMask = 0xFFFFFFFFull;
    static constexpr uint64_t cEpochUnit = 1ull << 32;
    std::atomic<uint64_t> fState{0}; // zero epoch << 32 | active count
};

class TAlRenderScope {
public:
    // render path
    explicit TAlRenderScope(TAlRenderGuard& iGuard) noexcept : fGuard(iGuard) { fGuard.Enter(); }
    // control side
    ~TAlRenderScope() { fGuard.Exit(); }
    TAlRenderScope(const TAlRenderScope&) = delete;
    TAlRenderScope& operator=(const TAlRenderScope&) = delete;

private:
    TAlRenderGuard& fGuard;
};

// Whether the current thread renders offline (file sink, manual no-sound
// pulls, AlChannelGetData) and so may wait for decoders instead of playing
// silence.
bool AlRenderMayWait() noexcept;
// Whether the current thread is inside a render (a DSP or stream procedure).
bool AlInsideRender() noexcept;
// Renders the current thread is nested in: 1 inside a channel pulled
// directly, more inside the sources of a mixer or splitter.
int AlRenderDepth() noexcept;

class TAlOfflineRenderScope {
public:
    TAlOfflineRenderScope() noexcept;
    ~TAlOfflineRenderScope();
    TAlOfflineRenderScope(const TAlOfflineRenderScope&) = delete;
    TAlOfflineRenderScope& operator=(const TAlOfflineRenderScope&) = delete;

private:
    bool fPrevious;
};

class TAlInsideRenderScope {
public:
    TAlInsideRenderScope() noexcept;
    ~TAlInsideRenderScope();
    TAlInsideRenderScope(const TAlInsideRenderScope&) = delete;
    TAlInsideRenderScope& operator=(const TAlInsideRenderScope&) = delete;
};
