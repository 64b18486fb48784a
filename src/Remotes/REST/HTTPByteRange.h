#pragma once

// The "Range" request header of HTTP (RFC 7233), "bytes" ranges only: what
// a client asks for, and what of a file of known size that gives.
//
// A header that is no "bytes=" list, or holds a range that does not parse,
// is ignored (the whole file is served). Numbers too long for 63 bits are
// taken as the largest value, so a start beyond every file is refused and
// an end beyond it is clamped. A range whose start lies after its end is
// unsatisfiable (416), as is one that starts at or past the end of the file
// and an empty suffix ("-0").

#include <QByteArrayView>
#include <QtGlobal>

struct THTTPByteRangeSpec
{
    // -1: a suffix range of Last bytes ("-500").
    qint64 First = -1;
    // -1: to the end of the file ("500-").
    qint64 Last = -1;
};

enum class THTTPRangeHeaderKind
{
    // No header, or one that is ignored.
    rhkNone,
    rhkSingle,
    // Two or more ranges; Range is the first.
    rhkMultiple
};
using enum THTTPRangeHeaderKind;

struct THTTPRangeHeader
{
    THTTPRangeHeaderKind Kind = rhkNone;
    THTTPByteRangeSpec Range;
};

// The part of the file a satisfiable range selects: Length > 0 bytes from Start.
struct THTTPByteRangeSlice
{
    bool Satisfiable = false;
    qint64 Start = 0;
    qint64 Length = 0;
};

THTTPRangeHeader ParseHTTPRangeHeader(QByteArrayView iValue);
// iFileSize >= 0.
THTTPByteRangeSlice ResolveHTTPByteRange(const THTTPByteRangeSpec& iRange, qint64 iFileSize);
