/*
 * Runs the string list through sorted mode, name and value access, text and comma forms, file
 * encodings, change notices and custom sorting. A test typically fills a list, acts on it and
 * compares the snapshot that Lines takes; refused calls go through ListErrorOf, which turns the
 * exception into a string that can be compared like any other result. Names and lines compare
 * without regard to case until SetCaseSensitive(true), and many expected values rest on that.
 */
#include "Foundation/StringList.h"

#include "Foundation/Exceptions.h"
#include "Support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

void Fill(TStringList& oList, const QStringList& iLines)
{
    for (const QString& line : iLines)
        oList.Add(line);
}

QStringList Lines(const TStringList& iList)
{
    QStringList lines;
    for (int i = 0; i < iList.GetCount(); ++i)
        lines.append(iList.Get(i));
    return lines;
}

// Catches only EStringListError, so an exception of another type escapes and fails the test. The
// fallback text matches none of the expected messages, so a call that does not throw shows up as a
// plain mismatch.
QString ListErrorOf(const std::function<void()>& iAction)
{
    try {
        iAction();
    } catch (const EStringListError& e) {
        return e.Message();
    }
    return QStringLiteral("(no EStringListError)");
}

const QString cSortedError = QStringLiteral("Operation not allowed on sorted list");

TEST(StringListTest, SortedModeKeepsOrderIgnoresEqualLinesAndRefusesPositions)
{
    TStringList list;
    list.AddObject("b", 2);
    list.AddObject("A", 1);
    list.AddObject("c", 3);
    list.AddObject("a", 4);
    list.SetSorted(true);
    // Lines that were already equal stay, in their order; data moves along.
    EXPECT_EQ(Lines(list), (QStringList{"A", "a", "b", "c"}));
    // "b" went in at index 0 with 2 as its data and now stands at index 2, still with its own
    // number.
    EXPECT_EQ(list.GetData(2), 2);

    // "B" equals the "b" already there, so Add stores nothing and returns that line's index, 2.
    // "d" is new and goes in at the end, index 4.
    EXPECT_EQ(list.Add("B"), 2);
    EXPECT_EQ(list.Add("d"), 4);
    EXPECT_EQ(Lines(list), (QStringList{"A", "a", "b", "c", "d"}));
    EXPECT_EQ(list.IndexOf("C"), 3);
    EXPECT_EQ(list.IndexOf("x"), -1);

    // Index 0 is a valid position here, so it is the mode that refuses these calls and not the
    // range. The count of 5 afterwards shows that none of them added a line before failing.
    EXPECT_EQ(ListErrorOf([&] { list.Insert(0, "0"); }), cSortedError);
    EXPECT_EQ(ListErrorOf([&] { list.Put(0, "z"); }), cSortedError);
    EXPECT_EQ(ListErrorOf([&] { list.Exchange(0, 1); }), cSortedError);
    EXPECT_EQ(ListErrorOf([&] { list.SetValue("k", "v"); }), cSortedError);
    EXPECT_EQ(list.GetCount(), 5);

    // Once case counts, "B" is no longer a duplicate of "b" and the count goes from 5 to 6. The
    // two lookups ask only for different places and leave open which of the two sorts first.
    list.SetCaseSensitive(true);
    list.Add("B");
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_NE(list.IndexOf("B"), -1);
    EXPECT_NE(list.IndexOf("B"), list.IndexOf("b"));
    // Without sorted mode positions are allowed again, and "z" stays in front although it would
    // sort last.
    list.SetSorted(false);
    list.Insert(0, "z");
    EXPECT_EQ(list.Get(0), "z");
}

TEST(StringListTest, PositionsOutsideTheListFail)
{
    TStringList list;
    Fill(list, {"a", "b"});
    EXPECT_EQ(ListErrorOf([&] { list.Get(2); }), "List index out of bounds (2)");
    EXPECT_EQ(ListErrorOf([&] { list.Delete(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(ListErrorOf([&] { list.Insert(3, "x"); }), "List index out of bounds (3)");
    // Insert takes one index more than Get does: with two lines, 2 equals the count and appends,
    // while 3 is out of bounds.
    list.Insert(2, "c");
    EXPECT_EQ(Lines(list), (QStringList{"a", "b", "c"}));
}

TEST(StringListTest, NameValueViewSplitsAtTheFirstEquals)
{
    TStringList list;
    Fill(list, {"a=1", "B=2=3", "plain", "=x", "b=4"});
    struct TRow { int Index; QString Name; QString Value; };
    // Only the first equals sign splits, so "B=2=3" has the value "2=3". A line without one has
    // neither name nor value, and "=x" has a value under an empty name.
    const TRow rows[] = {{0, "a", "1"}, {1, "B", "2=3"}, {2, "", ""}, {3, "", "x"}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Index);
        EXPECT_EQ(list.GetName(row.Index), row.Name);
        EXPECT_EQ(list.GetValueFromIndex(row.Index), row.Value);
    }
    // Finds "B=2=3" at index 1 before "b=4" at index 4, because the first match without regard to
    // case wins. With case counting, further down, the same lookup passes it by and returns "4".
    EXPECT_EQ(list.GetValue("b"), "2=3");
    EXPECT_EQ(list.GetValue("plain"), "");
    // GetName returns an empty text for both "plain" and "=x", yet the search gives 3 and not 2: a
    // line without an equals sign is no match for an empty name.
    EXPECT_EQ(list.IndexOfName(""), 3);
    EXPECT_EQ(list.IndexOf("PLAIN"), 2);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.GetValue("b"), "4");
    EXPECT_EQ(list.IndexOf("PLAIN"), -1);
}

TEST(StringListTest, SetValueReplacesInPlaceAppendsOrDeletes)
{
    struct TRow { const char* Name; QString Key; QString Value; QStringList Expected; };
    // Only the first match is touched: "A" finds "a=1" and rewrites it as "A=9", while the later
    // "a=3" stays.
    const TRow rows[] = {
        {"replaces the first in place, under the given name", "A", "9", {"A=9", "b=2", "a=3"}},
        {"appends a new name", "c", "4", {"a=1", "b=2", "a=3", "c=4"}},
        {"empty value deletes the first", "a", "", {"b=2", "a=3"}},
        {"empty value of a missing name", "x", "", {"a=1", "b=2", "a=3"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TStringList list;
        Fill(list, {"a=1", "b=2", "a=3"});
        list.SetValue(row.Key, row.Value);
        EXPECT_EQ(Lines(list), row.Expected);
    }
}

TEST(StringListTest, TextFormEndsEveryLineAndSplitsAtAnyBreak)
{
    struct TRow { const char* Name; QString Text; QStringList Expected; };
    // CR LF counts as one break, but LF CR as two: "a\n\r" ends the line "a" and then an empty
    // one. A break ends a line and does not start another, so a trailing one adds nothing.
    const TRow rows[] = {
        {"CR LF", "a\r\nb", {"a", "b"}},
        {"trailing break adds no line", "a\r\n", {"a"}},
        {"LF and empty line", "a\n\nb", {"a", "", "b"}},
        {"CR alone", "a\rb\r\n", {"a", "b"}},
        {"LF CR is two breaks", "a\n\r", {"a", ""}},
        {"only a break", "\r\n", {""}},
        {"empty", "", {}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TStringList list;
        // This line must be gone after SetText, even in the row that expects no lines at all.
        list.Add("stale");
        list.SetText(row.Text);
        EXPECT_EQ(Lines(list), row.Expected);
    }
    TStringList list;
    EXPECT_EQ(list.GetText(), "");
    Fill(list, {"a", "", "b"});
    EXPECT_EQ(list.GetText(), "a\r\n\r\nb\r\n");
}

TEST(StringListTest, CommaTextQuotesWhatWouldSplitAndReadsItBack)
{
    struct TRow { const char* Name; QStringList Lines; QString Text; };
    // A single empty line needs its quotes, because a text with nothing in it already stands for
    // no lines. Two empty lines are told apart by their comma alone. Each row is checked in both
    // directions.
    const TRow rows[] = {
        {"plain", {"a", "b"}, "a,b"},
        {"blank, comma, quote, control", {"a b", "x,y", "q\"t", "t\tab"}, "\"a b\",\"x,y\",\"q\"\"t\",\"t\tab\""},
        {"empty line between", {"a", "", "b"}, "a,,b"},
        {"two empty lines", {"", ""}, ","},
        {"one empty line", {""}, "\"\""},
        {"no lines", {}, ""},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TStringList list;
        Fill(list, row.Lines);
        EXPECT_EQ(list.GetCommaText(), row.Text);
        TStringList reread;
        reread.SetCommaText(row.Text);
        EXPECT_EQ(Lines(reread), row.Lines);
    }
}

TEST(StringListTest, CommaTextSplitsAtBlanksOutsideQuotes)
{
    struct TRow { const char* Name; QString Text; QStringList Expected; };
    // Blanks next to a comma merge with it, but a trailing comma does start a further line. A
    // closing quote ends its line, so "b" behind it becomes one of its own.
    const TRow rows[] = {
        {"blanks split", "a b", {"a", "b"}},
        {"blanks around commas", "  a , b  ", {"a", "b"}},
        {"trailing comma", "a,", {"a", ""}},
        {"text after a closing quote", "\"a\"b,c", {"a", "b", "c"}},
        {"unclosed quote runs to the end", "x,\"open, text", {"x", "open, text"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TStringList list;
        list.SetCommaText(row.Text);
        EXPECT_EQ(Lines(list), row.Expected);
    }
}

TEST(StringListTest, FilesKeepTheEncodingTheyWereLoadedWith)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList expected{QStringLiteral("\u00E4\u20AC"), "b"};
    struct TRow { const char* Name; QByteArray Bytes; };
    // The UTF-16 rows give their length, 16, because they contain zero bytes at which QByteArray
    // would otherwise stop. Their literals are split before "b", which would else be read as
    // another hex digit of the escape.
    const TRow rows[] = {
        {"UTF-8", QByteArray("\xEF\xBB\xBF\xC3\xA4\xE2\x82\xAC\r\nb\r\n")},
        {"UTF-16LE", QByteArray("\xFF\xFE\xE4\x00\xAC\x20\r\x00\n\x00" "b\x00\r\x00\n\x00", 16)},
        {"UTF-16BE", QByteArray("\xFE\xFF\x00\xE4\x20\xAC\x00\r\x00\n\x00" "b\x00\r\x00\n", 16)},
        {"Windows-1252", QByteArray("\xE4\x80\r\nb\r\n")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const QString source = dir.filePath(QStringLiteral("source.txt"));
        const QString target = dir.filePath(QStringLiteral("target.txt"));
        WriteTestFile(source, row.Bytes);
        TStringList list;
        list.LoadFromFile(source);
        EXPECT_EQ(Lines(list), expected);
        list.SaveToFile(target);
        EXPECT_EQ(ReadTestFile(target), row.Bytes);
    }

    TStringList fresh;
    Fill(fresh, {QStringLiteral("\u00E4"), QStringLiteral("\u03A9")});
    const QString target = dir.filePath(QStringLiteral("fresh.txt"));
    fresh.SaveToFile(target);
    EXPECT_EQ(ReadTestFile(target), QByteArray("\xE4\r\n?\r\n"));
    EXPECT_THROW(fresh.LoadFromFile(dir.filePath(QStringLiteral("missing.txt"))), EFOpenError);
    // The failed load left both lines in place.
    EXPECT_EQ(fresh.GetCount(), 2);
}

TEST(StringListTest, UpdateBracketsNestAndAnnounceOneChange)
{
    TStringList list;
    QStringList journal;
    list.SetOnChanging([&](TStringList&) { journal.append("changing"); });
    list.SetOnChange([&](TStringList& iSender) { journal.append(QStringLiteral("changed %1").arg(iSender.GetCount())); });

    list.Add("a");
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add("b");
    list.EndUpdate();
    list.Delete(0);
    list.EndUpdate();
    list.Clear();
    list.Clear();
    // The first Add gives one pair of notices. The bracketed Add and Delete share the second pair,
    // sent with the outer EndUpdate at a count of 1 + 1 - 1 = 1. The first Clear gives the third
    // pair, and the second finds nothing to remove and stays silent.
    EXPECT_EQ(journal, (QStringList{"changing", "changed 1", "changing", "changed 1", "changing", "changed 0"}));

    journal.clear();
    list.SetSorted(true);
    list.Add("x");
    list.Add("X");
    // Switching the mode of an empty list sends nothing, and neither does "X", which is dropped as
    // equal to "x".
    EXPECT_EQ(journal, (QStringList{"changing", "changed 1"}));
}

TEST(StringListTest, CustomSortIsStableByPositionAndLeavesSortedListsAlone)
{
    TStringList list;
    list.AddObject("bb", 1);
    list.AddObject("a", 2);
    list.AddObject("cc", 3);
    list.AddObject("d", 4);
    // The comparison gets positions and not lines, so it reads both through the list. Zero means
    // equal, and such lines keep their order: "bb" stays before "cc".
    const TStringListSortCompare byLength = [](const TStringList& iList, int iIndex1, int iIndex2) {
        return static_cast<int>(iList.Get(iIndex1).size() - iList.Get(iIndex2).size());
    };
    list.CustomSort(byLength);
    EXPECT_EQ(Lines(list), (QStringList{"a", "d", "bb", "cc"}));
    EXPECT_EQ(list.GetData(1), 4);

    TStringList sorted;
    Fill(sorted, {"cc", "a", "bb"});
    sorted.SetSorted(true);
    sorted.CustomSort(byLength);
    EXPECT_EQ(Lines(sorted), (QStringList{"a", "bb", "cc"}));
}

} // namespace
