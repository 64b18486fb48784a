#include "Classes/Lists/LCS.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

using TStringLCS = TLCS<QString>;

QStringList Letters(const char* iLetters)
{
    QStringList list;
    for (const char* c = iLetters; *c; ++c)
        list.append(QString(QChar::fromLatin1(*c)));
    return list;
}

// The classic full-table form, kept here as the reference the linear-memory
// one must agree with element for element.
QList<int> TableLCS(const QList<int>& iList1, const QList<int>& iList2)
{
    qsizetype first = 0;
    qsizetype end1 = iList1.size();
    qsizetype end2 = iList2.size();
    while (first < end1 && first < end2 && iList1[first] == iList2[first])
        ++first;
    qsizetype suffix = 0;
    while (first < end1 && first < end2 && iList1[end1 - 1] == iList2[end2 - 1]) {
        --end1;
        --end2;
        ++suffix;
    }
    const qsizetype n = end1 - first;
    const qsizetype m = end2 - first;
    std::vector<std::vector<int>> table(size_t(n + 1), std::vector<int>(size_t(m + 1), 0));
    const auto same = [&](qsizetype i, qsizetype j) { return iList1[first + i - 1] == iList2[first + j - 1]; };
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j)
            table[i][j] = same(i, j) ? table[i - 1][j - 1] + 1 : std::max(table[i][j - 1], table[i - 1][j]);
    }
    QList<int> middle;
    for (qsizetype i = n, j = m; i > 0 && j > 0;) {
        if (same(i, j)) {
            middle.prepend(iList1[first + i - 1]);
            --i;
            --j;
        } else if (table[i][j - 1] < table[i - 1][j]) {
            --i;
        } else {
            --j;
        }
    }
    return iList1.mid(0, first) + middle + iList1.mid(end1, suffix);
}

TEST(LCSTest, DefaultComparer)
{
    struct TRow { const char* List1; const char* List2; const char* Expected; };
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

TEST(LCSTest, GivesTheSameSubsequenceAsTheFullTable)
{
    // Lengths up to 220 over a few values: long runs of ties, rows of one to
    // four words, and blocks split down to a row or a word (iTableWords 1 and
    // 3) as well as kept whole. The comparer form builds its match bits by
    // comparing, the default one from symbols: both must agree with the table.
    // The synchronisations derive their edit script from this subsequence
    // alone, so equal subsequences mean equal edits.
    std::mt19937 random(20261231);
    const auto randomList = [&](int iMaxLength, int iAlphabet) {
        QList<int> list(std::uniform_int_distribution<int>(0, iMaxLength)(random));
        for (int& value : list)
            value = std::uniform_int_distribution<int>(0, iAlphabet - 1)(random);
        return list;
    };
    const TLCS<int>::TComparer equal = [](const int& iA, const int& iB) { return iA == iB; };
    for (int round = 0; round < 400; ++round) {
        const int alphabet = 2 + round % 4;
        const int maxLength = round % 10 == 0 ? 220 : 90;
        QList<int> list1 = randomList(maxLength, alphabet);
        QList<int> list2 = round % 3 == 0 ? randomList(3, alphabet) : randomList(maxLength, alphabet);
        if (round % 2 == 1)
            std::swap(list1, list2);
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << list1.size() << " x " << list2.size());
        const QList<int> expected = TableLCS(list1, list2);
        for (const qsizetype tableWords : {qsizetype(1), qsizetype(3), LCSDetail::cTableWords}) {
            SCOPED_TRACE(testing::Message() << "table words " << tableWords);
            ASSERT_EQ(TLCS<int>::LongestCommonSubsequenceArray(list1, list2, {}, tableWords), expected);
            ASSERT_EQ(TLCS<int>::LongestCommonSubsequenceArray(list1, list2, equal, tableWords), expected);
        }
    }
}

TEST(LCSTest, LongListsWithScatteredReplacements)
{
    // Mostly distinct elements, as lists of objects are: a few replaced, one
    // moved, one repeated, over several words per row and split blocks.
    QList<int> list1(1200);
    std::iota(list1.begin(), list1.end(), 0);
    QList<int> list2 = list1;
    for (const int index : {200, 640, 641, 900, 1190})
        list2[index] = -index;
    list2.move(100, 1000);
    list2.insert(800, 7);
    const QList<int> expected = TableLCS(list1, list2);
    EXPECT_EQ(expected.size(), 1194);
    for (const qsizetype tableWords : {qsizetype(2), qsizetype(50), LCSDetail::cTableWords}) {
        SCOPED_TRACE(testing::Message() << "table words " << tableWords);
        EXPECT_EQ(TLCS<int>::LongestCommonSubsequenceArray(list1, list2, {}, tableWords), expected);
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
    EXPECT_EQ(comparisons, list.size());
}

TEST(LCSTest, ElementsComeFromTheFirstList)
{
    const auto caseInsensitive = [](const QString& iA, const QString& iB) {
        return iA.compare(iB, Qt::CaseInsensitive) == 0;
    };
    EXPECT_EQ(TStringLCS::LongestCommonSubsequenceArray({"a", "x", "B", "c"}, {"A", "b", "y", "C"}, caseInsensitive),
              (QStringList{"a", "B", "c"}));
    EXPECT_EQ(TStringLCS::LongestCommonSubsequenceArray({"a", "B"}, {"A", "b"}), QStringList());
}

TEST(LCSTest, ListFormClearsTheOutput)
{
    QList<int> result{9, 9, 9};
    TLCS<int>::LongestCommonSubsequence({1, 2, 3, 4}, {2, 4, 5}, {}, result);
    EXPECT_EQ(result, (QList<int>{2, 4}));
    TLCS<int>::LongestCommonSubsequence({}, {2}, {}, result);
    EXPECT_TRUE(result.isEmpty());
}

} // namespace
