/*
 * Checks the longest common subsequence of TLCS on short lists: which result is chosen among
 * equally long ones, how often the comparer runs, which list the elements are taken from and what
 * happens to the output list.
 */
#include "Classes/LCS.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using TStringLCS = TLCS<QString>;

// Makes one list element of each character; an empty string gives an empty list.
QStringList Letters(const char* iLetters)
{
    QStringList list;
    for (const char* c = iLetters; *c; ++c)
        list.append(QString(QChar::fromLatin1(*c)));
    return list;
}

TEST(LCSTest, DefaultComparer)
{
    struct TRow { const char* List1; const char* List2; const char* Expected; };
    // Where several answers are equally long, the row fixes the one expected: AB and BA share
    // either A or B, and B must come out.
    const TRow rows[] = {
        {"ABC", "ABC", "ABC"},
        {"ABC", "BCA", "BC"},
        {"AB", "BA", "B"},       // tie: the second list's position moves first
        {"ABCD", "CDAB", "CD"},  // tie again, two elements deep
        {"XABY", "XBAY", "XBY"}, // prefix, middle and suffix
        {"", "ABC", ""},
        {"ABC", "", ""},
        {"ABC", "DEF", ""},
        {"AABBA", "ABABA", "ABBA"},
        {"ABCBDAB", "BDCABA", "BDAB"},
        {"A", "AAAA", "A"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::string(row.List1) + " / " + row.List2);
        EXPECT_EQ(TStringLCS::LongestCommonSubsequenceArray(Letters(row.List1), Letters(row.List2)),
                  Letters(row.Expected));
    }
}

TEST(LCSTest, EqualInputsNeedOneComparisonPerElement)
{
    int comparisons = 0;
    const auto counting = [&](const QString& iA, const QString& iB) {
        ++comparisons;
        return iA == iB;
    };
    const QStringList list = Letters("ABCDEFGH");
    EXPECT_EQ(TStringLCS::LongestCommonSubsequenceArray(list, list, counting), list);
    // Eight equal elements must take eight calls; comparing each with each would take 64.
    EXPECT_EQ(comparisons, list.size());
}

TEST(LCSTest, ElementsComeFromTheFirstList)
{
    const auto caseInsensitive = [](const QString& iA, const QString& iB) {
        return iA.compare(iB, Qt::CaseInsensitive) == 0;
    };
    // The pairs a/A, B/b and c/C match, and the result keeps the spelling of the first list.
    EXPECT_EQ(TStringLCS::LongestCommonSubsequenceArray({"a", "x", "B", "c"}, {"A", "b", "y", "C"}, caseInsensitive),
              (QStringList{"a", "B", "c"}));
    // Without a comparer the case counts, so nothing matches.
    EXPECT_EQ(TStringLCS::LongestCommonSubsequenceArray({"a", "B"}, {"A", "b"}), QStringList());
}

TEST(LCSTest, ListFormClearsTheOutput)
{
    // The old nines would show up if results were only appended.
    QList<int> result{9, 9, 9};
    TLCS<int>::LongestCommonSubsequence({1, 2, 3, 4}, {2, 4, 5}, {}, result);
    EXPECT_EQ(result, (QList<int>{2, 4}));
    // The output still holds 2 and 4 here, so an early exit on an empty input must clear it as
    // well.
    TLCS<int>::LongestCommonSubsequence({}, {2}, {}, result);
    EXPECT_TRUE(result.isEmpty());
}

} // namespace
