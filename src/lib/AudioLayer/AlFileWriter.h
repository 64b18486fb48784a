#pragma once

// Writes a file's data on a thread of its own, in pieces of a megabyte, so
// that an offline render into the file seldom waits in the file system's
// calls: it fills one piece while the thread writes the ones before. The
// thread is a batch thread, so waking it never preempts the render.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TAlFileWriter {
public:
    // Writes to iFile at its position, which nobody else touches until
    // Finish returned. iLargestReserve: the most Reserve is asked for.
    TAlFileWriter(std::FILE* iFile, size_t iLargestReserve);
    // Stops the thread; data not written by then is dropped.
    ~TAlFileWriter();
    TAlFileWriter(const TAlFileWriter&) = delete;
    TAlFileWriter& operator=(const TAlFileWriter&) = delete;

    // Room for iBytes (at most iLargestReserve) at the end of the data, to
    // be filled and then committed. With every piece queued it makes
    // another (up to a few megabytes ahead of the file) or writes the
    // oldest itself; it waits only for a write in progress. nullptr once a
    // write failed.
    uint8_t* Reserve(size_t iBytes);
    void Commit(size_t iBytes) noexcept { fFill += iBytes; }
    // Writes the rest (on the caller's thread what the thread has not
    // begun) and returns once everything is written; false when a write
    // failed. The file is the caller's again afterwards.
    bool Finish();
    bool Failed() const noexcept { return fFailed.load(std::memory_order_acquire); }

private:
    struct TPiece {
        std::unique_ptr<uint8_t[]> Data;
        size_t Size = 0;
    };
    // Bounds the pieces in all, whatever their size.
    static constexpr size_t cMaxPieces = 8;
    void Submit(); // the current piece, when it holds anything
    // Writes the oldest queued piece with iLock held around, not during,
    // the write: one writer at a time (fWriting), so the file stays in
    // order whichever thread writes.
    void WriteOldest(std::unique_lock<std::mutex>& iLock);
    void Run();

    std::FILE* const fFile;
    const size_t fPieceCapacity;
    const size_t fPieceLimit;   // pieces at most: a few megabytes
    std::array<TPiece, cMaxPieces> fPieces; // made as needed, under the lock
    int fCurrent = 0;  // the piece being filled (caller)
    size_t fFill = 0;  // bytes in it (caller)

    mutable std::mutex fLock;
    std::condition_variable fChanged;
    size_t fMade = 0;          // lock: pieces with data
    std::vector<int> fFree;    // lock
    std::vector<int> fQueued;  // lock, in file order
    bool fWriting = false;     // lock: a piece is being written
    std::atomic<bool> fFailed{false}; // set under the lock
    bool fStop = false;        // lock
    std::thread fThread;
};
