#pragma once

// Writes a file's data in pieces of a few megabytes on the caller's own
// thread: an offline render into the file fills a piece and writes it when
// it is full, so the file system sees a few hundred calls for a whole day
// of audio and the render never waits for, nor wakes, another thread.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

class TAlFileWriter {
public:
    // Writes to iFile at its position, which nobody else touches until
    // Finish returned. iLargestReserve: the most Reserve is asked for.
    TAlFileWriter(std::FILE* iFile, size_t iLargestReserve);
    TAlFileWriter(const TAlFileWriter&) = delete;
    TAlFileWriter& operator=(const TAlFileWriter&) = delete;

    // Room for iBytes (at most iLargestReserve) at the end of the data, to
    // be filled and then committed; writes the piece first when it is
    // full. nullptr once a write failed.
    uint8_t* Reserve(size_t iBytes);
    void Commit(size_t iBytes) noexcept { fFill += iBytes; }
    // Writes the rest; false when a write failed. The file is the
    // caller's again afterwards.
    bool Finish();
    bool Failed() const noexcept { return fFailed; }

private:
    void WritePiece();

    std::FILE* const fFile;
    const size_t fCapacity;
    std::unique_ptr<uint8_t[]> fPiece;
    size_t fFill = 0;
    bool fFailed = false;
};
