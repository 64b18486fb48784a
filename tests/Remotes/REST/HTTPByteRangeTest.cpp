/*
 * Tests range requests in two steps: ParseHTTPRangeHeader classifies the header without knowing
 * the file, then ResolveHTTPByteRange fits the range to a file size. A header that cannot be
 * parsed is ignored, while a well-formed one may still turn out unsatisfiable.
 */
#include "Remotes/REST/HTTPByteRange.h"

#include <gtest/gtest.h>

namespace {

// What a header gives for a file of 1000 bytes: kind, then the slice.
TEST(HTTPByteRangeTest, HeadersSelectTheirSliceOfAThousandBytes)
{
    struct TCase
    {
        const char* Header;
        THTTPRangeHeaderKind Kind;
        bool Satisfiable;
        qint64 Start;
        qint64 Length;
    };
    // Ends are inclusive, so 0-99 is 100 bytes. An end past the file is cut: 990-1500 gives 990 to
    // 999, 10 bytes. A suffix counts from the end: -100 starts at 900, and -5000 takes the whole
    // file. A huge end is cut likewise, but a huge start is unsatisfiable. Empty list entries are
    // skipped, so ",0-9,," is a single range.
    const TCase cases[] = {
        {"bytes=0-99", rhkSingle, true, 0, 100},
        {"bytes=990-1500", rhkSingle, true, 990, 10},
        {"bytes=500-", rhkSingle, true, 500, 500},
        {"bytes=-100", rhkSingle, true, 900, 100},
        {"bytes=-5000", rhkSingle, true, 0, 1000},
        {"  Bytes = 10 - 19 ", rhkSingle, true, 10, 10},
        {"bytes=999-999", rhkSingle, true, 999, 1},
        {"bytes=2000-", rhkSingle, false, 0, 0},
        {"bytes=1000-1000", rhkSingle, false, 0, 0},
        {"bytes=-0", rhkSingle, false, 0, 0},
        {"bytes=20-10", rhkSingle, false, 0, 0},
        {"bytes=99999999999999999999999-", rhkSingle, false, 0, 0},
        {"bytes=0-99999999999999999999999", rhkSingle, true, 0, 1000},
        {"bytes=0-9,20-29", rhkMultiple, true, 0, 10},
        {"bytes=,0-9,,", rhkSingle, true, 0, 10},
        // Ignored: the whole file is served.
        {"", rhkNone, false, 0, 0},
        {"items=0-9", rhkNone, false, 0, 0},
        {"bytes=", rhkNone, false, 0, 0},
        {"bytes=a-b", rhkNone, false, 0, 0},
        {"bytes=5", rhkNone, false, 0, 0},
        {"bytes=-", rhkNone, false, 0, 0},
        {"bytes=0-9,x", rhkNone, false, 0, 0},
        {"bytes=+5-9", rhkNone, false, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Header);
        const THTTPRangeHeader header = ParseHTTPRangeHeader(QByteArrayView(c.Header));
        EXPECT_EQ(header.Kind, c.Kind);
        if (header.Kind == rhkNone)
            continue;
        // For a list, Range holds the first entry: 0-9,20-29 resolves to 0 and 10.
        const THTTPByteRangeSlice slice = ResolveHTTPByteRange(header.Range, 1000);
        EXPECT_EQ(slice.Satisfiable, c.Satisfiable);
        if (slice.Satisfiable) {
            EXPECT_EQ(slice.Start, c.Start);
            EXPECT_EQ(slice.Length, c.Length);
        }
    }
}

TEST(HTTPByteRangeTest, AnEmptyFileHasNoSatisfiableRange)
{
    // With size 0 there is no first byte and no last one, so even the suffix form finds nothing.
    for (const char* header : {"bytes=0-", "bytes=0-0", "bytes=-1"}) {
        SCOPED_TRACE(header);
        EXPECT_FALSE(ResolveHTTPByteRange(ParseHTTPRangeHeader(QByteArrayView(header)).Range, 0).Satisfiable);
    }
}

} // namespace
