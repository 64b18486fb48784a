#include "Remotes/Network/NetworkInput.h"

#include <gtest/gtest.h>

namespace {

TEST(LineSplitterTest, ALineLongerThanTheLimitIsNotHandedOutAndEndsTheInput)
{
    const qsizetype limit = TLineSplitter::cMaxLineLength;
    struct TCase
    {
        const char* Name;
        QByteArray Input;
        qsizetype LinesOut;
        bool Overflowed;
    };
    const TCase cases[] = {
        {"at the limit", QByteArray(limit, 'x') + '\n', 1, false},
        {"at the limit with CR", QByteArray(limit, 'x') + "\r\n", 1, false},
        {"one over", QByteArray(limit + 1, 'x') + '\n', 0, true},
        {"one over with CR", QByteArray(limit + 1, 'x') + "\r\n", 0, true},
        {"lines before it still go", "A\nB\n" + QByteArray(limit + 1, 'x') + "\nC\n", 2, true},
        {"one over, its end not yet here", QByteArray(limit + 2, 'x'), 0, true},
    };
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        TLineSplitter lines;
        const QList<QByteArray> out = lines.Append(testCase.Input);
        EXPECT_EQ(out.size(), testCase.LinesOut);
        EXPECT_EQ(lines.Overflowed(), testCase.Overflowed);
        for (const QByteArray& line : out)
            EXPECT_LE(line.size(), limit);
        if (testCase.Overflowed)
            EXPECT_TRUE(lines.Append("D\n").isEmpty());
    }
}

} // namespace
