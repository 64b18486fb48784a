#include "AudioLayer/AlFileWriter.h"

#include <algorithm>

namespace {

constexpr size_t cPieceBytes = size_t(1) << 20;
constexpr int cPieces = 4;

} // namespace

// control side
TAlFileWriter::TAlFileWriter(std::FILE* iFile, size_t iLargestReserve)
    : fFile(iFile), fPieceCapacity(std::max(cPieceBytes, iLargestReserve))
{
    for (int index = 0; index < cPieces; ++index) {
        fPieces.push_back(TPiece{std::make_unique<uint8_t[]>(fPieceCapacity), 0});
        if (index > 0)
            fFree.push_back(index);
    }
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
        fChanged.wait(lock, [this] { return !fFree.empty() || fFailed; });
        if (fFailed)
            return nullptr;
        fCurrent = fFree.back();
        fFree.pop_back();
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
    {
        const std::lock_guard lock(fLock);
        fQueued.push_back(fCurrent);
    }
    fChanged.notify_all();
}

// control side
bool TAlFileWriter::Finish()
{
    Submit();
    std::unique_lock lock(fLock);
    fChanged.wait(lock, [this] { return (fQueued.empty() && !fWriting) || fFailed; });
    // Once failed, the thread writes nothing more: the file is free too.
    fChanged.wait(lock, [this] { return !fWriting; });
    // The piece to fill next; a finished writer may be filled on.
    if (!fFree.empty()) {
        fCurrent = fFree.back();
        fFree.pop_back();
    }
    return !fFailed;
}

// control side
bool TAlFileWriter::Failed() const
{
    const std::lock_guard lock(fLock);
    return fFailed;
}

// control side
void TAlFileWriter::Run()
{
    std::unique_lock lock(fLock);
    for (;;) {
        fChanged.wait(lock, [this] { return fStop || (!fQueued.empty() && !fFailed); });
        if (fStop)
            return;
        const int index = fQueued.front();
        fQueued.erase(fQueued.begin());
        fWriting = true;
        lock.unlock();
        const TPiece& piece = fPieces[size_t(index)];
        const bool written = std::fwrite(piece.Data.get(), 1, piece.Size, fFile) == piece.Size;
        lock.lock();
        fWriting = false;
        if (!written)
            fFailed = true;
        fFree.push_back(index);
        fChanged.notify_all();
    }
}
