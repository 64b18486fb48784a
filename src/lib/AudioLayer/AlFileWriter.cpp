#include "AudioLayer/AlFileWriter.h"

#include <algorithm>

namespace {

// A write of this size costs the caller about a millisecond, some 150 of
// them an hour of 16-bit stereo.
constexpr size_t cPieceBytes = size_t(4) << 20;

} // namespace

// control side
TAlFileWriter::TAlFileWriter(std::FILE* iFile, size_t iLargestReserve)
    : fFile(iFile), fCapacity(std::max(cPieceBytes, iLargestReserve)),
      fPiece(std::make_unique_for_overwrite<uint8_t[]>(fCapacity))
{
}

// control side
uint8_t* TAlFileWriter::Reserve(size_t iBytes)
{
    if (fFill + iBytes > fCapacity)
        WritePiece();
    if (fFailed)
        return nullptr;
    return fPiece.get() + fFill;
}

// control side
bool TAlFileWriter::Finish()
{
    WritePiece();
    return !fFailed;
}

// control side
void TAlFileWriter::WritePiece()
{
    if (fFill == 0 || fFailed)
        return;
    // Straight from the piece: the stream's own buffer would only copy it.
    if (std::fwrite(fPiece.get(), 1, fFill, fFile) != fFill)
        fFailed = true;
    fFill = 0;
}
