/*
 * Covers lists of Name=Value lines and the values stored in them. Keys are found without regard to
 * case, while prefixes and section numbers are matched exactly. Numbered lists, name and value
 * pairs, fonts and sub-sections are all laid out as flat keys, so the tests compare the stored
 * lines as well as the values read back. One test lets a writer and a reader share a list, and the
 * last one checks positions in a list of such lists.
 */
#include "Classes/Config/ConfigStringList.h"

#include "Classes/Config/ConfigStringListList.h"
#include "Foundation/Exceptions.h"
#include "Support/ScopedLocale.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TRef<TConfigStringList> ListOf(const QStringList& iLines)
{
    return MakeRef<TConfigStringList>(iLines);
}

// Returns the stored text in order, so comparisons also catch lines that moved or changed their
// spelling.
QStringList Lines(const IStrings& iList)
{
    return iList.ToStringArray();
}

TEST(ConfigStringListTest, EveryChangeDropsLinesWithoutSeparator)
{
    // Building the list from lines already counts as a change, so the bare line is gone at once.
    TRef<TConfigStringList> list = ListOf({QStringLiteral("A=1"), QStringLiteral("bare"), QStringLiteral("B=2")});
    EXPECT_EQ(Lines(*list), (QStringList{QStringLiteral("A=1"), QStringLiteral("B=2")}));

    // Both new lines are dropped as soon as they go in, so index 0 is still A=1 when SetItem
    // replaces it. The replacement has no separator either and vanishes, which leaves B=2.
    list->Add(QStringLiteral("no separator"));
    list->Insert(0, QStringLiteral("neither"));
    list->SetItem(0, QStringLiteral("was A"));
    EXPECT_EQ(Lines(*list), (QStringList{QStringLiteral("B=2")}));
    list->SetText(QStringLiteral("C=3\r\nplain\r\nD=4\r\n"));
    EXPECT_EQ(Lines(*list), (QStringList{QStringLiteral("C=3"), QStringLiteral("D=4")}));

    // A copy keeps the bare lines of its source until its first change.
    TRef<TStringsAdapter> source = MakeRef<TStringsAdapter>(QStringList{QStringLiteral("bare"), QStringLiteral("E=5")});
    TRef<TConfigStringList> copy = TConfigStringList::CreateCloned(source.Get());
    EXPECT_EQ(copy->GetCount(), 2);
    // This first change drops the bare line and adds F=6, so the count is 2 again but with other
    // lines.
    copy->WriteInteger(QStringLiteral("F"), 6);
    EXPECT_EQ(Lines(*copy), (QStringList{QStringLiteral("E=5"), QStringLiteral("F=6")}));
}

TEST(ConfigStringListTest, EmptyValuesAreKeptByWriteStringButRemovedByMerge)
{
    TRef<TConfigStringList> list = ListOf({QStringLiteral("A=1"), QStringLiteral("B=2")});
    // The key matches A without case. Writing an empty value takes the old line out and puts a= at
    // the end, whereas the non-empty value written to b below replaces its line in place.
    list->WriteString(QStringLiteral("a"), QString());
    EXPECT_EQ(Lines(*list), (QStringList{QStringLiteral("B=2"), QStringLiteral("a=")}));
    // A key that is present with an empty value gives the empty text; the default is for absent
    // keys.
    EXPECT_EQ(list->ReadString(QStringLiteral("A"), QStringLiteral("default")), QString());
    list->WriteString(QStringLiteral("b"), QStringLiteral("3"));
    // The line takes the writer's spelling of the name.
    EXPECT_EQ(Lines(*list), (QStringList{QStringLiteral("b=3"), QStringLiteral("a=")}));

    // From b=3 and a= the merge goes line by line: B= removes b=3, C=4 is added, and a=5 fills the
    // empty line.
    list->Merge(ListOf({QStringLiteral("B="), QStringLiteral("C=4"), QStringLiteral("a=5")}).Get());
    EXPECT_EQ(Lines(*list), (QStringList{QStringLiteral("a=5"), QStringLiteral("C=4")}));
    list->DeleteKey(QStringLiteral("c"));
    EXPECT_EQ(list->ReadString(QStringLiteral("C"), QStringLiteral("gone")), QStringLiteral("gone"));
}

TEST(ConfigStringListTest, OnOffReadsTrueOnlyForOnAndTrue)
{
    TRef<TConfigStringList> list = ListOf({QStringLiteral("on=on"), QStringLiteral("true=true"),
                                           QStringLiteral("On=On"), QStringLiteral("TRUE=TRUE"),
                                           QStringLiteral("one=1"), QStringLiteral("off=off"),
                                           QStringLiteral("empty=")});
    // Names compare without case, so "On" and "TRUE" would find the lines
    // above; these keys are distinct.
    list->WriteString(QStringLiteral("CapOn"), QStringLiteral("On"));
    list->WriteString(QStringLiteral("CapTrue"), QStringLiteral("TRUE"));
    struct Row
    {
        const char* Key;
        bool Default;
        bool Expected;
    };
    // For keys that are present the default is the opposite of the expected result, so a pass
    // cannot come from the default. The absent key is read with both defaults and must return
    // each.
    const Row rows[] = {
        {"on", false, true},     {"true", false, true},  {"CapOn", true, false}, {"CapTrue", true, false},
        {"one", true, false},    {"off", true, false},   {"empty", true, false}, {"absent", true, true},
        {"absent", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Key);
        EXPECT_EQ(list->ReadOnOff(QString::fromLatin1(row.Key), row.Default), row.Expected);
    }
}

TEST(ConfigStringListTest, TypedValuesRoundTripInTheirStoredForms)
{
    TRef<TConfigStringList> list = MakeRef<TConfigStringList>();
    {
        // German writes a decimal comma, so the expected 0.5 shows that the locale does not reach
        // the stored text. The scope ends before the values are read back.
        const TScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
        list->WriteInteger(QStringLiteral("Int"), -42);
        list->WriteFloat(QStringLiteral("Float"), 0.5);
        list->WriteOnOff(QStringLiteral("Flag"), true);
        // The lowest byte is red: 0x3412FF splits into red FF, green 12 and blue 34 and is stored
        // as #FF1234.
        list->WriteColor(QStringLiteral("Color"), 0x3412FF);
        list->WriteColor(QStringLiteral("NoColor"), clNone);
        list->WritePassword(QStringLiteral("Password"), QStringLiteral("secret"));
    }
    EXPECT_EQ(Lines(*list),
              (QStringList{QStringLiteral("Int=-42"), QStringLiteral("Float=0.5"), QStringLiteral("Flag=on"),
                           QStringLiteral("Color=#FF1234"), QStringLiteral("NoColor="),
                           QStringLiteral("Password=base64:c2VjcmV0")}));
    EXPECT_EQ(list->ReadInteger(QStringLiteral("int"), 0), -42);
    EXPECT_DOUBLE_EQ(list->ReadFloat(QStringLiteral("Float"), 0), 0.5);
    // No colour was stored as an empty value, which is read as the default and not as black.
    EXPECT_EQ(list->ReadColor(QStringLiteral("NoColor"), 7), 7);
    EXPECT_EQ(list->ReadPassword(QStringLiteral("Password"), QString()), QStringLiteral("secret"));
    // 0.5 is no integer and is not rounded; the default is returned, as it is for the text on when
    // read as a number.
    EXPECT_EQ(list->ReadInteger(QStringLiteral("Float"), 9), 9);
    EXPECT_DOUBLE_EQ(list->ReadFloat(QStringLiteral("Flag"), 1.5), 1.5);
}

TEST(ConfigStringListTest, ColorsReadHtmlIntegersAndPredefinedKeys)
{
    TRef<TConfigStringList> list = ListOf({QStringLiteral("Short=#fff"), QStringLiteral("Int=255"),
                                           QStringLiteral("Named=LightRed"), QStringLiteral("Black=Black"),
                                           QStringLiteral("Lower=lightred"), QStringLiteral("Empty="),
                                           QStringLiteral("Last=Gray7")});
    struct Row
    {
        const char* Key;
        TColor Expected;
    };
    // A short form fills just the upper half of each byte, so #fff gives F0F0F0 and not FFFFFF.
    // Colour names are matched with case: LightRed is found, lightred is not. Black is 0, which is
    // why -1 serves as the default.
    const Row rows[] = {
        {"Short", 0xF0F0F0}, {"Int", 0x0000FF}, {"Named", 0x7576FF}, {"Black", 0},
        {"Last", 0x2E2318},  {"Lower", -1},     {"Empty", -1},      {"Absent", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Key);
        EXPECT_EQ(list->ReadColor(QString::fromLatin1(row.Key), -1), row.Expected);
    }
}

TEST(ConfigStringListTest, FontsUseFourKeysAndAbsentOnesKeepTheProperty)
{
    TRef<TConfigStringList> list = MakeRef<TConfigStringList>();
    const TFontData font{QStringLiteral("Sans"), 12, fsBold | fsItalic, 0x00FF00};
    // With false the colour key is left out, so three of the four keys are written.
    list->WriteFont(QStringLiteral("Title"), font, false);
    EXPECT_EQ(Lines(*list), (QStringList{QStringLiteral("TitleFontName=Sans"), QStringLiteral("TitleFontSize=12"),
                                         QStringLiteral("TitleFontStyle=BI")}));
    TFontData read{QStringLiteral("Old"), 8, fsUnderline, 0x123456};
    list->ReadFont(QStringLiteral("Title"), read);
    // Name, size and style come from the list, while the colour has no key and keeps its earlier
    // value.
    EXPECT_EQ(read, (TFontData{QStringLiteral("Sans"), 12, fsBold | fsItalic, 0x123456}));

    list->WriteFont(QStringLiteral("Title"), font, true);
    TFontData untouched{QStringLiteral("Old"), 8, fsUnderline, 0x123456};
    const TFontData before = untouched;
    // No key starts with Other, so all four properties must stay as they were.
    list->ReadFont(QStringLiteral("Other"), untouched);
    EXPECT_EQ(untouched, before);
    // The lower-case prefix still finds the keys, now including the colour.
    list->ReadFont(QStringLiteral("title"), untouched);
    EXPECT_EQ(untouched, font);
}

TEST(ConfigStringListTest, NumberedListsAndNameValueLists)
{
    TRef<TConfigStringList> list = ListOf({QStringLiteral("K0=a"), QStringLiteral("K1=b"), QStringLiteral("K2=c"),
                                           QStringLiteral("K3=d"), QStringLiteral("K4=e")});
    // Writing two values replaces K0 and K1 and leaves K2 to K4 alone, so a shorter array does not
    // shorten the stored list.
    list->WriteStringArray(QStringLiteral("K"), {QStringLiteral("x"), QStringLiteral("y")});
    EXPECT_EQ(Lines(*list->ReadList(QStringLiteral("K"))),
              (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("c"), QStringLiteral("d"),
                           QStringLiteral("e")}));
    // Reading counts up from 0 and stops at the first missing number, so K3 and K4 are out of
    // reach although their lines remain.
    list->DeleteKey(QStringLiteral("K2"));
    EXPECT_EQ(list->ReadStringArray(QStringLiteral("K")), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));

    // Pair 0 gives a=1, pair 1 has an empty value and adds nothing, and pair 2 uses the name a
    // again and replaces the value with 3. The empty name N3 ends the reading, so N4 is not
    // reached.
    TRef<TConfigStringList> pairs = ListOf({QStringLiteral("N0=a"), QStringLiteral("V0=1"), QStringLiteral("N1=b"),
                                            QStringLiteral("V1="), QStringLiteral("N2=a"), QStringLiteral("V2=3"),
                                            QStringLiteral("N3="), QStringLiteral("N4=late"),
                                            QStringLiteral("V4=4")});
    EXPECT_EQ(Lines(*pairs->ReadNameValueList(QStringLiteral("N"), QStringLiteral("V"))),
              (QStringList{QStringLiteral("a=3")}));

    TRef<TConfigStringList> written = MakeRef<TConfigStringList>();
    written->WriteNameValueList(QStringLiteral("N"), QStringLiteral("V"),
                                ListOf({QStringLiteral("a=1"), QStringLiteral("b=2")}).Get());
    EXPECT_EQ(Lines(*written), (QStringList{QStringLiteral("N0=a"), QStringLiteral("V0=1"), QStringLiteral("N1=b"),
                                            QStringLiteral("V1=2")}));
}

TEST(ConfigStringListTest, PrefixGroupsCompareWithCase)
{
    TRef<TConfigStringList> list = ListOf({QStringLiteral("Deck1_Volume=5"), QStringLiteral("deck1_Volume=6"),
                                           QStringLiteral("Deck1_Pan=-1"), QStringLiteral("Deck2_Volume=7")});
    // Matching lines lose the prefix and keep their order. The line starting with deck1_ differs
    // in case and is left out.
    TRef<IConfigValues> deck = list->ReadValues(QStringLiteral("Deck1_"));
    EXPECT_EQ(Lines(*deck), (QStringList{QStringLiteral("Volume=5"), QStringLiteral("Pan=-1")}));

    TRef<TConfigStringList> target = MakeRef<TConfigStringList>();
    // Writing puts a prefix back in front of each name, so a group can be moved to another one.
    target->WriteValues(QStringLiteral("Deck3_"), deck.Get());
    EXPECT_EQ(Lines(*target), (QStringList{QStringLiteral("Deck3_Volume=5"), QStringLiteral("Deck3_Pan=-1")}));
}

TEST(ConfigStringListTest, SubSectionsEndAtTheFirstMissingNumber)
{
    struct Row
    {
        const char* Name;
        QStringList Lines;
        int Elements;
    };
    // Numbers are tried from 0 upwards in their plain form. With X0 and X2 present the missing X1
    // ends the count at 1, and neither x0 nor X00 stands for X0.
    const Row rows[] = {
        {"gap", {QStringLiteral("X0_A=1"), QStringLiteral("X0_B="), QStringLiteral("X2_A=3")}, 1},
        {"no gap", {QStringLiteral("X0_A=1"), QStringLiteral("X1_A=2"), QStringLiteral("X2_A=3")}, 3},
        {"none at zero", {QStringLiteral("X1_A=1")}, 0},
        {"other case and padding", {QStringLiteral("x0_A=1"), QStringLiteral("X00_A=1")}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TRef<TConfigStringList> list = MakeRef<TConfigStringList>();
        for (const QString& line : row.Lines)
            list->AddObject(line, 0);
        EXPECT_EQ(list->ReadSubSection(QStringLiteral("X"))->GetCount(), row.Elements);
    }

    // X10_A must not be taken for a part of X1, so the second element holds C=3 alone. X10 itself
    // is not reached because X2 is missing.
    TRef<TConfigStringList> list = ListOf({QStringLiteral("X0_A=1"), QStringLiteral("X0_B=2"),
                                           QStringLiteral("X10_A=10"), QStringLiteral("X1_C=3")});
    TRef<IConfigValuesList> elements = list->ReadSubSection(QStringLiteral("X"));
    ASSERT_EQ(elements->GetCount(), 2);
    EXPECT_EQ(Lines(*elements->GetItem(0)), (QStringList{QStringLiteral("A=1"), QStringLiteral("B=2")}));
    EXPECT_EQ(Lines(*elements->GetItem(1)), (QStringList{QStringLiteral("C=3")}));

    TRef<TConfigStringListList> written = MakeRef<TConfigStringListList>();
    written->Add(ListOf({QStringLiteral("A=1")}));
    // All values of this element are empty, so it writes no lines but still uses up its number.
    // The third element therefore becomes Y2.
    written->Add(ListOf({QStringLiteral("A="), QStringLiteral("B=")}));
    written->Add(ListOf({QStringLiteral("A=3")}));
    TRef<TConfigStringList> target = MakeRef<TConfigStringList>();
    target->WriteSubSection(QStringLiteral("Y"), written.Get());
    EXPECT_EQ(Lines(*target), (QStringList{QStringLiteral("Y0_A=1"), QStringLiteral("Y2_A=3")}));
    // The gap at Y1 hides Y2, so one of the three written elements comes back.
    EXPECT_EQ(target->ReadSubSection(QStringLiteral("Y"))->GetCount(), 1);
}

TEST(ConfigStringListTest, BulkWritesAreNeverSeenHalfDone)
{
    TRef<TConfigStringList> list = MakeRef<TConfigStringList>();
    // Three equal values are in place before the thread starts, so the first read already meets
    // the condition checked below.
    list->WriteStringArray(QStringLiteral("K"), {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
    std::atomic<bool> done{false};
    // Each round writes the same number to all three keys, so a read that mixes two rounds shows
    // unequal values.
    std::thread writer([&] {
        for (int i = 1; i <= 2000; ++i) {
            const QString value = QString::number(i);
            list->WriteStringArray(QStringLiteral("K"), {value, value, value});
        }
        done = true;
    });
    // Mixed reads are counted instead of ending the test, because destroying a thread that was not
    // joined would terminate the program.
    int torn = 0;
    // Bounds the reading loop if the writer is slow; the join afterwards still waits for it to
    // finish.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        const QStringList values = list->ReadStringArray(QStringLiteral("K"));
        // The size is checked first, since the indexes are valid only with three values.
        if (values.size() != 3 || values[0] != values[1] || values[1] != values[2])
            ++torn;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(list->ReadStringArray(QStringLiteral("K")).front(), QStringLiteral("2000"));
}

TEST(ConfigStringListListTest, KeepsOrderAndChecksPositions)
{
    TRef<TConfigStringListList> list = MakeRef<TConfigStringListList>();
    TRef<IConfigValues> a = ListOf({QStringLiteral("Name=a")});
    TRef<IConfigValues> b = ListOf({QStringLiteral("Name=b")});
    EXPECT_EQ(list->Add(a), 0);
    // Inserting at the front gives the order b, a, which the exchange below turns into a, b.
    list->Insert(0, b);
    EXPECT_EQ(list->First(), b);
    EXPECT_EQ(list->Last(), a);
    EXPECT_EQ(list->IndexOf(a.Get()), 1);
    list->Exchange(0, 1);
    EXPECT_EQ(list->GetItem(0), a);
    EXPECT_EQ(list->Remove(b.Get()), 1);
    // Removing something that is no longer in the list returns -1 and raises nothing.
    EXPECT_EQ(list->Remove(b.Get()), -1);
    // The list holds one element here, so growing it to 3 adds empty references at positions 1 and
    // 2.
    list->SetCount(3);
    EXPECT_FALSE(list->Get(2));
    try {
        // With a count of 3 the last valid position is 2, and the error text names the position
        // asked for.
        list->Get(3);
        ADD_FAILURE() << "nothing raised";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (3)"));
    }
    list->Clear();
    // An empty list has no first element to return, so this raises an error instead of giving an
    // empty reference.
    EXPECT_THROW(list->First(), EListError);
}

} // namespace
