#pragma once

// Memory for objects made in long runs and walked in runs: a list's
// metadata, one per item, which the list's time calculation reads and
// writes from first to last on every run. The general heap scatters such
// objects between whatever else was made at the same time, so every step of
// the walk lands on a page of its own; here blocks of one size are carved in
// order from slabs of their own, and a run of objects made one after
// another lies side by side.
//
// A class takes its memory from here by its own operator new and delete:
//
//     static void* operator new(std::size_t iSize) { return TSlabPool::Allocate(iSize); }
//     static void operator delete(void* iBlock, std::size_t iSize) noexcept
//     {
//         TSlabPool::Deallocate(iBlock, iSize);
//     }
//
// Blocks are rounded up to a cache line; a slab goes back to the heap once
// all its blocks are free (the one being carved from stays). Any thread may
// allocate and free. Sizes above cLargestBlock, and every size in a build
// with the address sanitizer (so that it keeps checking each object's
// memory), go to the general heap.

#include <cstddef>

class TSlabPool
{
public:
    static constexpr std::size_t cBlockAlignment = 64;
    static constexpr std::size_t cLargestBlock = 4096;
    static constexpr std::size_t cSlabSize = std::size_t(256) * 1024;

    // Raises std::bad_alloc when no memory is left.
    static void* Allocate(std::size_t iSize);
    // iSize as given to Allocate.
    static void Deallocate(void* iBlock, std::size_t iSize) noexcept;

    // Whether this build carves blocks from slabs at all.
    static bool Pools();
    // The slabs held for blocks of iSize's class (for tests).
    static int SlabCount(std::size_t iSize);
};
