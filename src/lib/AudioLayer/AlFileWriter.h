#pragma once

// Writes a file's data on a thread of its own, in pieces of a megabyte, so
// that an offline render into the file never waits in the file system's
// calls: it fills one piece while the thread writes the one before.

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
    // be filled and then committed; it may wait for the thread to free a
    // piece. nullptr once a write failed.
    uint8_t* Reserve(size_t iBytes);
    void Commit(size_t iBytes) noexcept { fFill += iBytes; }
    // Hands the rest to the thread and waits until everything is written;
    // false when a write failed. The file is the caller's again afterwards.
    bool Finish();
    bool Failed() const;

private:
    struct TPiece {
        std::unique_ptr<uint8_t[]> Data;
        size_t Size = 0;
    };
    void Submit(); // the current piece, when it holds anything
    void Run();

    std::FILE* const fFile;
    const size_t fPieceCapacity;
    std::vector<TPiece> fPieces;
    int fCurrent = 0;  // the piece being filled (caller)
    size_t fFill = 0;  // bytes in it (caller)

    mutable std::mutex fLock;
    std::condition_variable fChanged;
    std::vector<int> fFree;    // lock
    std::vector<int> fQueued;  // lock, in file order
    bool fWriting = false;     // lock: the thread is writing a piece
    bool fFailed = false;      // lock
    bool fStop = false;        // lock
    std::thread fThread;
};
