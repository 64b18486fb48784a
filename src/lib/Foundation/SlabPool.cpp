#include "Foundation/SlabPool.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KV_SLAB_POOL_BYPASSED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_SLAB_POOL_BYPASSED 1
#endif
#endif

namespace {

constexpr std::size_t cClassCount = TSlabPool::cLargestBlock / TSlabPool::cBlockAlignment;

struct TClassPool;

// At the start of each slab, which is aligned to its size: a block finds its
// slab by its address alone.
struct alignas(TSlabPool::cBlockAlignment) TSlab
{
    TClassPool* Pool = nullptr;
    // In the pool's list of slabs with free blocks, other than the one carved.
    TSlab* Previous = nullptr;
    TSlab* Next = nullptr;
    bool Listed = false;
    // Freed blocks, each holding the next.
    void* FreeBlocks = nullptr;
    std::uint32_t Live = 0;
    // Blocks carved so far, from the front.
    std::uint32_t Carved = 0;
};

constexpr std::size_t cFirstBlockOffset = sizeof(TSlab);

struct TClassPool
{
    std::mutex Mutex;
    std::size_t BlockSize = 0;
    std::uint32_t Capacity = 0;
    // New blocks come from here while it has room.
    TSlab* Current = nullptr;
    TSlab* WithFreeBlocks = nullptr;
    int Slabs = 0;

    void List(TSlab* iSlab)
    {
        iSlab->Previous = nullptr;
        iSlab->Next = WithFreeBlocks;
        if (WithFreeBlocks)
            WithFreeBlocks->Previous = iSlab;
        WithFreeBlocks = iSlab;
        iSlab->Listed = true;
    }

    void Unlist(TSlab* iSlab)
    {
        if (iSlab->Previous)
            iSlab->Previous->Next = iSlab->Next;
        else
            WithFreeBlocks = iSlab->Next;
        if (iSlab->Next)
            iSlab->Next->Previous = iSlab->Previous;
        iSlab->Previous = iSlab->Next = nullptr;
        iSlab->Listed = false;
    }

    static bool HasRoom(const TSlab* iSlab) { return iSlab->FreeBlocks || iSlab->Carved < iSlab->Pool->Capacity; }

    TSlab* NewSlab()
    {
        void* memory = std::aligned_alloc(TSlabPool::cSlabSize, TSlabPool::cSlabSize);
        if (!memory)
            throw std::bad_alloc();
        TSlab* slab = new (memory) TSlab;
        slab->Pool = this;
        ++Slabs;
        return slab;
    }

    void* Take()
    {
        if (!Current || !HasRoom(Current)) {
            // A slab that filled up is listed again once a block of it is freed.
            if (WithFreeBlocks) {
                Current = WithFreeBlocks;
                Unlist(Current);
            } else {
                Current = NewSlab();
            }
        }
        TSlab* slab = Current;
        ++slab->Live;
        // Fresh blocks first: a run made now lies in order.
        if (slab->Carved < Capacity) {
            char* block = reinterpret_cast<char*>(slab) + cFirstBlockOffset + std::size_t(slab->Carved) * BlockSize;
            ++slab->Carved;
            return block;
        }
        void* block = slab->FreeBlocks;
        slab->FreeBlocks = *static_cast<void**>(block);
        return block;
    }

    void Give(TSlab* iSlab, void* iBlock)
    {
        --iSlab->Live;
        if (iSlab->Live == 0) {
            if (iSlab == Current) {
                // Carved afresh, in order.
                iSlab->FreeBlocks = nullptr;
                iSlab->Carved = 0;
                return;
            }
            if (iSlab->Listed)
                Unlist(iSlab);
            --Slabs;
            iSlab->~TSlab();
            std::free(iSlab);
            return;
        }
        *static_cast<void**>(iBlock) = iSlab->FreeBlocks;
        iSlab->FreeBlocks = iBlock;
        if (iSlab != Current && !iSlab->Listed)
            List(iSlab);
    }
};

std::size_t ClassOf(std::size_t iSize)
{
    return (iSize + TSlabPool::cBlockAlignment - 1) / TSlabPool::cBlockAlignment - 1;
}

// Made once and never taken down: blocks may be freed by static destructors
// of other units after this one's would have run.
TClassPool* ClassPools()
{
    static TClassPool* const pools = [] {
        auto* made = new TClassPool[cClassCount];
        for (std::size_t index = 0; index < cClassCount; ++index) {
            made[index].BlockSize = (index + 1) * TSlabPool::cBlockAlignment;
            made[index].Capacity =
                std::uint32_t((TSlabPool::cSlabSize - cFirstBlockOffset) / made[index].BlockSize);
        }
        return made;
    }();
    return pools;
}

bool Pooled(std::size_t iSize)
{
#if defined(KV_SLAB_POOL_BYPASSED)
    (void)iSize;
    return false;
#else
    return iSize > 0 && iSize <= TSlabPool::cLargestBlock;
#endif
}

} // namespace

static_assert(TSlabPool::cSlabSize % TSlabPool::cBlockAlignment == 0);
static_assert(cFirstBlockOffset % TSlabPool::cBlockAlignment == 0);
static_assert(alignof(std::max_align_t) <= TSlabPool::cBlockAlignment);

void* TSlabPool::Allocate(std::size_t iSize)
{
    if (!Pooled(iSize))
        return ::operator new(iSize);
    TClassPool& pool = ClassPools()[ClassOf(iSize)];
    const std::lock_guard lock(pool.Mutex);
    return pool.Take();
}

void TSlabPool::Deallocate(void* iBlock, std::size_t iSize) noexcept
{
    if (!iBlock)
        return;
    if (!Pooled(iSize)) {
        ::operator delete(iBlock);
        return;
    }
    auto* slab = reinterpret_cast<TSlab*>(reinterpret_cast<std::uintptr_t>(iBlock) & ~(cSlabSize - 1));
    TClassPool& pool = *slab->Pool;
    const std::lock_guard lock(pool.Mutex);
    pool.Give(slab, iBlock);
}

bool TSlabPool::Pools()
{
    return Pooled(1);
}

int TSlabPool::SlabCount(std::size_t iSize)
{
    if (!Pooled(iSize))
        return 0;
    TClassPool& pool = ClassPools()[ClassOf(iSize)];
    const std::lock_guard lock(pool.Mutex);
    return pool.Slabs;
}
