#include "AudioLayer/AlFileWriter.h"

#include <algorithm>
#include <pthread.h>
#include <sched.h>

namespace {

constexpr size_t cPieceBytes = size_t(1) << 20;
// What may wait for the file: a render at several hundred megabytes a
// second fills this in a few tens of milliseconds, long enough for the
// thread to be given a CPU on a busy machine.
constexpr size_t cAheadBytes = size_t(8) << 20;

} // namespace

// control side
TAlFileWriter::TAlFileWriter(std::FILE* iFile, size_t iLargestReserve)
    : fFile(iFile), fPieceCapacity(std::max(cPieceBytes, iLargestReserve)),
      fPieceLimit(std::clamp<size_t>(cAheadBytes / fPieceCapacity, 2, cMaxPieces))
{
    fPieces[0].Data = std::make_unique_for_overwrite<uint8_t[]>(fPieceCapacity);
    fMade = 1;
    fThread = std::thread(&TAlFileWriter::Run, this);
}

// control side
TAlFileWriter::~TAlFileWriter()
{
    {
        const std::lock_guard lock(fLock);
        fStop = true;
    }
    fChanged.notify_all();
    fThread.join();
}

// control side
uint8_t* TAlFileWriter::Reserve(size_t iBytes)
{
    if (fFill + iBytes > fPieceCapacity) {
        Submit();
        std::unique_lock lock(fLock);
        for (;;) {
            if (Failed())
                return nullptr;
            if (!fFree.empty()) {
                fCurrent = fFree.back();
                fFree.pop_back();
                break;
            }
            // The thread fell behind (on a busy machine it waits for a
            // CPU): another piece rather than a wait for it.
            if (fMade < fPieceLimit) {
                fPieces[fMade].Data = std::make_unique_for_overwrite<uint8_t[]>(fPieceCapacity);
                fCurrent = int(fMade++);
                break;
            }
            if (!fWriting && !fQueued.empty()) {
                WriteOldest(lock);
                continue;
            }
            fChanged.wait(lock);
        }
    } else if (Failed()) {
        return nullptr;
    }
    return fPieces[size_t(fCurrent)].Data.get() + fFill;
}

// control side
void TAlFileWriter::Submit()
{
    if (fFill == 0)
        return;
    fPieces[size_t(fCurrent)].Size = fFill;
    fFill = 0;
    bool idle = false;
    {
        const std::lock_guard lock(fLock);
        fQueued.push_back(fCurrent);
        idle = !fWriting;
    }
    // A thread at a write comes back for the queue by itself.
    if (idle)
        fChanged.notify_all();
}

// control side
void TAlFileWriter::WriteOldest(std::unique_lock<std::mutex>& iLock)
{
    const int index = fQueued.front();
    fQueued.erase(fQueued.begin());
    fWriting = true;
    iLock.unlock();
    const TPiece& piece = fPieces[size_t(index)];
    const bool written = std::fwrite(piece.Data.get(), 1, piece.Size, fFile) == piece.Size;
    iLock.lock();
    fWriting = false;
    if (!written)
        fFailed.store(true, std::memory_order_release);
    fFree.push_back(index);
    fChanged.notify_all();
}

// control side
bool TAlFileWriter::Finish()
{
    const bool submitted = fFill > 0;
    Submit();
    std::unique_lock lock(fLock);
    for (;;) {
        if (Failed()) {
            // The thread writes nothing more: the file is free once a
            // write in progress is over.
            fChanged.wait(lock, [this] { return !fWriting; });
            break;
        }
        if (fQueued.empty() && !fWriting)
            break;
        if (!fWriting)
            WriteOldest(lock);
        else
            fChanged.wait(lock);
    }
    // The piece to fill next; a finished writer may be filled on.
    if (submitted && !fFree.empty()) {
        fCurrent = fFree.back();
        fFree.pop_back();
    }
    return !Failed();
}

// control side
void TAlFileWriter::Run()
{
    // A batch thread: woken by a hand-over it waits for a CPU of its own
    // instead of taking the render's at once (on a busy machine the render
    // then waited behind everyone else for each piece). Without it the
    // thread still writes, only less politely.
    const sched_param batch{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
    std::unique_lock lock(fLock);
    for (;;) {
        fChanged.wait(lock, [this] { return fStop || (!fQueued.empty() && !fWriting && !Failed()); });
        if (fStop)
            return;
        WriteOldest(lock);
    }
}
