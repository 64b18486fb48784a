// The "Range" header of HTTP requests: whatever a client sends, a
// satisfiable range lies wholly inside the file.

#include "Remotes/REST/HTTPByteRange.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    // The first eight bytes give the file's size, the rest is the header.
    qint64 size = 0;
    if (iSize >= sizeof(size))
        std::memcpy(&size, iData, sizeof(size));
    size = size < 0 ? -(size + 1) : size;
    const size_t skip = iSize >= sizeof(size) ? sizeof(size) : 0;
    const QByteArray header(reinterpret_cast<const char*>(iData) + skip, qsizetype(iSize - skip));
    const THTTPRangeHeader range = ParseHTTPRangeHeader(header);
    if (range.Kind == rhkNone)
        return 0;
    const THTTPByteRangeSlice slice = ResolveHTTPByteRange(range.Range, size);
    if (slice.Satisfiable && (slice.Start < 0 || slice.Length <= 0 || slice.Start > size - slice.Length))
        std::abort();
    return 0;
}
