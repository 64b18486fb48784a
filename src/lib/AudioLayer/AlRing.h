/*
 * Hands floats and small records between threads without a mutex. All three queues use position
 * counters that only count up and are mapped to a slot by modulo or mask, so no slot has to stay
 * empty to tell full from empty. The data is written first and then published by a release store,
 * which the other side loads with acquire before it touches the data. A full or empty queue never
 * blocks the caller: it shows as a short count, false or null.
 */
#pragma once

// Lock-free queues between exactly the threads their comments name.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

// Single-producer single-consumer ring of floats (whole frames are the
// callers' business).
class TAlFloatRing {
public:
    // control side
    explicit TAlFloatRing(size_t iCapacity) : fData(iCapacity), fCapacity(iCapacity) {}

    // control side
    size_t Capacity() const noexcept { return fCapacity; }
    // render path
    size_t Readable() const noexcept
    {
        // The consumer's view: its own counter needs no ordering, while the acquire on fWrite
        // makes the floats up to that position visible before they are read.
        return static_cast<size_t>(fWrite.load(std::memory_order_acquire) - fRead.load(std::memory_order_relaxed));
    }
    // render path
    size_t Writable() const noexcept
    {
        // The producer's view: the acquire on fRead ensures the consumer has finished copying
        // before the space is reused. The consumer can only add room meanwhile, so the result may
        // be too low but not too high.
        return fCapacity - static_cast<size_t>(fWrite.load(std::memory_order_relaxed) - fRead.load(std::memory_order_acquire));
    }

    // Producer side.
    // render path
    size_t Write(const float* iData, size_t iCount) noexcept
    {
        const uint64_t write = fWrite.load(std::memory_order_relaxed);
        const size_t count = std::min(iCount, Writable());
        const size_t start = static_cast<size_t>(write % fCapacity);
        // Splits the copy at the end of the buffer. With capacity 8, position 14 and 4 floats,
        // start is 6: 2 floats go to slots 6 and 7, the other 2 to slots 0 and 1. Without a wrap
        // the second copy has length 0.
        const size_t first = std::min(count, fCapacity - start);
        std::memcpy(fData.data() + start, iData, first * sizeof(float));
        std::memcpy(fData.data(), iData + first, (count - first) * sizeof(float));
        fWrite.store(write + count, std::memory_order_release);
        return count;
    }

    // Consumer side.
    // render path
    size_t Read(float* oData, size_t iCount) noexcept
    {
        const uint64_t read = fRead.load(std::memory_order_relaxed);
        const size_t count = std::min(iCount, Readable());
        const size_t start = static_cast<size_t>(read % fCapacity);
        const size_t first = std::min(count, fCapacity - start);
        std::memcpy(oData, fData.data() + start, first * sizeof(float));
        std::memcpy(oData + first, fData.data(), (count - first) * sizeof(float));
        // Stored after both copies, since from here on the producer may overwrite these floats.
        fRead.store(read + count, std::memory_order_release);
        return count;
    }
    // control side
    void Discard() noexcept { fRead.store(fWrite.load(std::memory_order_acquire), std::memory_order_release); }

private:
    std::vector<float> fData;
    // Must be above zero, as positions are taken modulo it.
    size_t fCapacity;
    // The two counters sit on separate cache lines, so the producer's stores do not keep evicting
    // the line the consumer writes to, and the reverse.
    alignas(64) std::atomic<uint64_t> fWrite{0};
    alignas(64) std::atomic<uint64_t> fRead{0};
};

// Bounded multi-producer multi-consumer queue of trivially copyable records
// (each slot carries a sequence number, so no producer ever waits).
template <class T>
class TAlBoundedQueue {
public:
    // control side
    explicit TAlBoundedQueue(size_t iCapacity)
    {
        // Rounded up to a power of two so that a mask can replace the modulo: 5 becomes 8, and 0
        // or 1 becomes 2.
        size_t capacity = 2;
        while (capacity < iCapacity)
            capacity *= 2;
        fMask = capacity - 1;
        fSlots = std::make_unique<TSlot[]>(capacity);
        for (size_t i = 0; i < capacity; ++i)
            fSlots[i].Sequence.store(i, std::memory_order_relaxed);
    }

    // render path
    bool Push(const T& iValue) noexcept
    {
        size_t position = fEnqueue.load(std::memory_order_relaxed);
        for (;;) {
            TSlot& slot = fSlots[position & fMask];
            const size_t sequence = slot.Sequence.load(std::memory_order_acquire);
            // Zero: the slot is free for this position. Negative: it still holds the record from
            // one lap earlier, so the queue is full. Positive: another producer has taken the
            // position, and the counter is read again.
            const intptr_t difference = static_cast<intptr_t>(sequence) - static_cast<intptr_t>(position);
            if (difference == 0) {
                // Claims the position before the value is written. On failure the call itself
                // reloads position, so the loop goes on with a fresh one. Relaxed is enough
                // because the slot's sequence, not this counter, publishes the value.
                if (fEnqueue.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                    slot.Value = iValue;
                    slot.Sequence.store(position + 1, std::memory_order_release);
                    return true;
                }
            } else if (difference < 0) {
                return false;
            } else {
                position = fEnqueue.load(std::memory_order_relaxed);
            }
        }
    }

    // control side
    bool Pop(T& oValue) noexcept
    {
        size_t position = fDequeue.load(std::memory_order_relaxed);
        for (;;) {
            TSlot& slot = fSlots[position & fMask];
            const size_t sequence = slot.Sequence.load(std::memory_order_acquire);
            const intptr_t difference = static_cast<intptr_t>(sequence) - static_cast<intptr_t>(position + 1);
            if (difference == 0) {
                if (fDequeue.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                    oValue = slot.Value;
                    // Frees the slot for the next lap. With 4 slots, position 1 finds sequence 1,
                    // Push makes it 2 and Pop makes it 5, which is what Push expects at position
                    // 5, the same slot.
                    slot.Sequence.store(position + fMask + 1, std::memory_order_release);
                    return true;
                }
            } else if (difference < 0) {
                // Either nothing is queued or a producer has claimed the slot and not yet
                // published its value; both count as empty for now.
                return false;
            } else {
                position = fDequeue.load(std::memory_order_relaxed);
            }
        }
    }

private:
    struct TSlot {
        std::atomic<size_t> Sequence;
        T Value;
    };
    std::unique_ptr<TSlot[]> fSlots;
    size_t fMask = 0;
    alignas(64) std::atomic<size_t> fEnqueue{0};
    alignas(64) std::atomic<size_t> fDequeue{0};
};

// Single-producer single-consumer ring of N trivially copyable records that
// the consumer looks at before taking (commands wait there for their frame).
template <class T, size_t N>
class TAlSpscRing {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // control side
    size_t Size() const noexcept
    {
        return static_cast<size_t>(fWrite.load(std::memory_order_acquire) - fRead.load(std::memory_order_acquire));
    }
    // control side
    size_t Room() const noexcept { return N - Size(); }

    // Producer side; false when full.
    // control side
    bool Push(const T& iValue) noexcept
    {
        const uint64_t write = fWrite.load(std::memory_order_relaxed);
        if (write - fRead.load(std::memory_order_acquire) >= N)
            return false;
        fSlots[write % N] = iValue;
        fWrite.store(write + 1, std::memory_order_release);
        return true;
    }

    // Consumer side: the oldest record, null when empty; valid until Pop.
    // render path
    const T* Front() const noexcept
    {
        const uint64_t read = fRead.load(std::memory_order_relaxed);
        // The pointer goes straight into the slot without a copy. Pop hands that slot back to the
        // producer, so call it only after a non-null Front and once the record is no longer used.
        return read == fWrite.load(std::memory_order_acquire) ? nullptr : &fSlots[read % N];
    }
    // render path
    void Pop() noexcept { fRead.store(fRead.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

private:
    std::array<T, N> fSlots{};
    alignas(64) std::atomic<uint64_t> fWrite{0};
    alignas(64) std::atomic<uint64_t> fRead{0};
};
