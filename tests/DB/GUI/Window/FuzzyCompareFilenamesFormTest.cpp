// Pairing of new and missing file names by edit distance: only the
// lower-cased file-name part counts, each new name takes the first unused
// missing name of the smallest distance within the limit.

#include "DB/GUI/Window/FuzzyCompareFilenamesForm.h"

#include "DB/Support/TestItemLibrary.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

// The distance is capped: once it exceeds the limit the result is limit + 1. "a" to "abcdef" needs
// five insertions, but with limit 2 the expected value is 3.
TEST(FuzzyCompareFilenamesTest, EditDistances)
{
    const struct
    {
        const char* A;
        const char* B;
        int Limit;
        int Distance;
    } cases[] = {
        {"kitten", "sitting", 10, 3}, {"", "abc", 10, 3}, {"abc", "", 1, 2}, {"same", "same", 0, 0},
        {"abcdef", "azcdxf", 1, 2},   {"a", "abcdef", 2, 3}, {"flaw", "lawn", 5, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoundedEditDistance(QString::fromUtf8(c.A), QString::fromUtf8(c.B), c.Limit), c.Distance)
            << c.A << " / " << c.B << " limit " << c.Limit;
}

TEST(FuzzyCompareFilenamesTest, PairsIgnoreFoldersAndCaseAndTheFirstOfEqualDistancesWins)
{
    // Matching runs on the cleaned names, while the returned index pairs are used to print the
    // original ones.
    const auto match = [](const QStringList& iLeft, const QStringList& iRight, int iLimit) {
        QStringList left;
        QStringList right;
        for (const QString& name : iLeft)
            left << CleanFilenameForCompare(name);
        for (const QString& name : iRight)
            right << CleanFilenameForCompare(name);
        QStringList pairs;
        for (const auto& [l, r] : MatchFilenames(left, right, iLimit, {}))
            pairs << iLeft[l] + QStringLiteral(" -> ") + iRight[r];
        return pairs;
    };
    // Limit 0 demands equal cleaned names, so both "/" and "\" must count as folder separators.
    EXPECT_EQ(match({"New\\Song.MP3"}, {"Old/Deep\\song.mp3"}, 0), QStringList{"New\\Song.MP3 -> Old/Deep\\song.mp3"});
    // Both left names are one edit away from "a3.mp3". The first takes it and the second stays
    // without a partner.
    EXPECT_EQ(match({"a1.mp3", "a2.mp3"}, {"a3.mp3"}, 1), QStringList{"a1.mp3 -> a3.mp3"});
    EXPECT_EQ(match({"track.mp3"}, {"trak.mp3", "track.mp3"}, 2), QStringList{"track.mp3 -> track.mp3"})
        << "the smallest distance wins over the first within the limit";
    EXPECT_TRUE(match({"one.mp3"}, {"two.mp3"}, 1).isEmpty());
    QList<qint64> positions;
    // The callback gets the running total after each left name: three left names times two right
    // names gives 2, 4 and 6.
    MatchFilenames({"a", "b", "c"}, {"x", "y"}, 0, [&positions](qint64 iPairs) { positions << iPairs; });
    EXPECT_EQ(positions, (QList<qint64>{2, 4, 6})) << "every left-right pair counts";
}

TEST(FuzzyCompareFilenamesTest, TheDialogListsPairsAndLeftoversAndEnablesOKOnlyWithAPair)
{
    TItemTestEnvironment environment;
    TFuzzyCompareFilenamesForm form(nullptr, &environment.Instance(), nullptr, {"a1.mp3", "a2.mp3"}, {"a3.mp3", "b.mp3"});
    // "a1.mp3" and "a3.mp3" differ by one character, so accuracy 0 finds no pair.
    form.SetAccuracy(0);
    EXPECT_EQ(form.MatchList()->count(), 0);
    EXPECT_FALSE(form.OKButton()->isEnabled());
    // Now "a1.mp3" takes "a3.mp3". "a2.mp3" is left with "b.mp3", which is two edits away and
    // stays a leftover too.
    form.SetAccuracy(1);
    ASSERT_EQ(form.MatchList()->count(), 1);
    EXPECT_EQ(form.MatchList()->item(0)->text(), QStringLiteral("a1.mp3 -> a3.mp3"));
    ASSERT_EQ(form.LeftList()->count(), 1);
    EXPECT_EQ(form.LeftList()->item(0)->text(), QStringLiteral("a2.mp3"));
    ASSERT_EQ(form.RightList()->count(), 1);
    EXPECT_EQ(form.RightList()->item(0)->text(), QStringLiteral("b.mp3"));
    EXPECT_TRUE(form.OKButton()->isEnabled());
    // The form reports pairs as indexes into the two name lists, not as texts.
    EXPECT_EQ(form.Matches(), (TFilenameMatches{{0, 0}}));
}
