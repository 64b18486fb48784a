#include "Foundation/SlabPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

// Sizes no other part of this test program takes from the pool.
constexpr std::size_t cSize = 3000;
constexpr std::size_t cBlock = 3008;

std::uintptr_t SlabOf(const void* iBlock)
{
    return reinterpret_cast<std::uintptr_t>(iBlock) & ~(TSlabPool::cSlabSize - 1);
}

std::uintptr_t Address(const void* iBlock)
{
    return reinterpret_cast<std::uintptr_t>(iBlock);
}

void FreeAll(std::vector<void*>& ioBlocks, std::size_t iSize)
{
    for (void* block : ioBlocks)
        TSlabPool::Deallocate(block, iSize);
    ioBlocks.clear();
}

TEST(SlabPoolTest, ARunOfBlocksLiesInOrderAndEmptiedSlabsGoBack)
{
    if (!TSlabPool::Pools())
        GTEST_SKIP() << "this build hands every block to the general heap";
    const int before = TSlabPool::SlabCount(cSize);
    std::vector<void*> blocks;
    for (int index = 0; index < 200; ++index)
        blocks.push_back(TSlabPool::Allocate(cSize));
    int slabChanges = 0;
    for (std::size_t index = 1; index < blocks.size(); ++index) {
        if (SlabOf(blocks[index]) != SlabOf(blocks[index - 1])) {
            ++slabChanges;
            continue;
        }
        EXPECT_EQ(Address(blocks[index]) - Address(blocks[index - 1]), cBlock) << "block " << index;
    }
    // 200 blocks of about 3 KB need three slabs of 256 KiB.
    EXPECT_LE(slabChanges, 3);
    EXPECT_GE(TSlabPool::SlabCount(cSize), 3);
    for (void* block : blocks)
        EXPECT_EQ(Address(block) % TSlabPool::cBlockAlignment, 0u);

    // Freed in a random order: every slab but the one carved from goes back,
    // and that one is carved from its front again.
    std::shuffle(blocks.begin(), blocks.end(), std::mt19937(7));
    FreeAll(blocks, cSize);
    EXPECT_LE(TSlabPool::SlabCount(cSize), std::max(before, 1));
    void* first = TSlabPool::Allocate(cSize);
    void* second = TSlabPool::Allocate(cSize);
    EXPECT_EQ(Address(second) - Address(first), cBlock);
    TSlabPool::Deallocate(first, cSize);
    TSlabPool::Deallocate(second, cSize);
}

TEST(SlabPoolTest, AFreedBlockOfAFullSlabIsTakenBeforeANewSlab)
{
    if (!TSlabPool::Pools())
        GTEST_SKIP() << "this build hands every block to the general heap";
    constexpr std::size_t cPerSlab = (TSlabPool::cSlabSize - TSlabPool::cBlockAlignment) / cBlock;
    std::vector<void*> blocks;
    // Fills the slab being carved, whatever it held, and starts the next.
    while (blocks.size() < 2 * cPerSlab + 1)
        blocks.push_back(TSlabPool::Allocate(cSize));
    const std::uintptr_t current = SlabOf(blocks.back());
    // A block of a full slab other than the current one.
    const auto full = std::find_if(blocks.begin(), blocks.end(), [&](void* iBlock) {
        return SlabOf(iBlock) != current
            && std::count_if(blocks.begin(), blocks.end(), [&](void* iOther) { return SlabOf(iOther) == SlabOf(iBlock); })
                   == std::ptrdiff_t(cPerSlab);
    });
    ASSERT_NE(full, blocks.end());
    void* freed = *full;
    blocks.erase(full);
    TSlabPool::Deallocate(freed, cSize);
    const int slabs = TSlabPool::SlabCount(cSize);
    // The current slab's room first, then the freed block.
    bool reused = false;
    for (std::size_t index = 0; index < cPerSlab && !reused; ++index) {
        blocks.push_back(TSlabPool::Allocate(cSize));
        reused = blocks.back() == freed;
    }
    EXPECT_TRUE(reused);
    EXPECT_EQ(TSlabPool::SlabCount(cSize), slabs);
    FreeAll(blocks, cSize);
}

// Every thread fills its blocks with a pattern of its own and checks it
// before it frees them: two threads never get one block.
TEST(SlabPoolTest, ThreadsAllocatingAndFreeingAtOnceKeepTheirBlocksApart)
{
    constexpr int cThreads = 8;
    constexpr int cSteps = 20000;
    // Across classes, one at the largest pooled size, one above it.
    const std::size_t sizes[] = {24, 64, 65, 700, 1500, TSlabPool::cLargestBlock, TSlabPool::cLargestBlock + 1};
    std::vector<std::thread> threads;
    std::vector<int> faults(cThreads, 0);
    for (int thread = 0; thread < cThreads; ++thread) {
        threads.emplace_back([&, thread] {
            std::mt19937 random(std::uint32_t(thread + 1));
            struct THeld
            {
                unsigned char* Block;
                std::size_t Size;
                unsigned char Mark;
            };
            std::vector<THeld> held;
            for (int step = 0; step < cSteps; ++step) {
                if (held.empty() || random() % 3 != 0) {
                    const std::size_t size = sizes[random() % std::size(sizes)];
                    auto* block = static_cast<unsigned char*>(TSlabPool::Allocate(size));
                    const auto mark = static_cast<unsigned char>(thread * 16 + step % 16);
                    std::memset(block, mark, size);
                    held.push_back({block, size, mark});
                } else {
                    const std::size_t pick = random() % held.size();
                    const THeld taken = held[pick];
                    held[pick] = held.back();
                    held.pop_back();
                    if (std::any_of(taken.Block, taken.Block + taken.Size, [&](unsigned char iByte) { return iByte != taken.Mark; }))
                        ++faults[size_t(thread)];
                    TSlabPool::Deallocate(taken.Block, taken.Size);
                }
            }
            for (const THeld& taken : held)
                TSlabPool::Deallocate(taken.Block, taken.Size);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int thread = 0; thread < cThreads; ++thread)
        EXPECT_EQ(faults[size_t(thread)], 0) << "thread " << thread;
    // All freed: at most the slab carved from is held per class.
    for (const std::size_t size : sizes)
        EXPECT_LE(TSlabPool::SlabCount(size), 1) << size;
}

} // namespace
