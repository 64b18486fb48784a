/*
 * Compares the words, groups and colours given for enum values with lists written out in value
 * order, where the position in the list is the value. Each list's length is checked against the
 * enum's own count before the loop, so a value added to an enum without a word or group here fails
 * at once. Numbers just outside the lists check the fallbacks.
 */
#include "Foundation/Vocabularies.h"

#include "Foundation/EnumHelpers.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <iterator>

namespace {

TEST(VocabulariesTest, PlayerCommandWordsInValueOrder)
{
    // Split at the bar because the words themselves contain slashes and spaces.
    const QStringList words = QString::fromLatin1("(none)|START|PAUSE|STOP|FADEOUT|START/PAUSE|PAUSE/STOP|"
                                                  "PAUSE/PAUSE/STOP|START/PAUSE/STOP|START/STOP|START/FADEOUT|"
                                                  "PFL ON|PFL OFF|PFL ON/OFF|RESET|CLOSE")
                                  .split(QLatin1Char('|'));
    ASSERT_EQ(EnumTypeInfo<TPlayerCommand>().Count(), words.size());
    for (int i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(EnumTypeInfo<TPlayerCommand>().NameOf(i).toStdString());
        EXPECT_EQ(PlayerCommandToStr(static_cast<TPlayerCommand>(i)), words[i]);
    }
    // The 16 words cover values 0 to 15, so 16 is the first value without a word and gives empty
    // text.
    EXPECT_EQ(PlayerCommandToStr(static_cast<TPlayerCommand>(words.size())), QString());
}

TEST(VocabulariesTest, CartwallCommandWordsInValueOrder)
{
    const QStringList words = QString::fromLatin1("CLICK|START|PAUSE|STOP|FADEOUT|START/PAUSE|PAUSE/STOP|"
                                                  "START/PAUSE/STOP|START/STOP|START/FADEOUT|RESET|CLOSE|"
                                                  "SELECT|DESELECT|SELECT/DESELECT")
                                  .split(QLatin1Char('|'));
    ASSERT_EQ(EnumTypeInfo<TCartwallItemCommand>().Count(), words.size());
    for (int i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(EnumTypeInfo<TCartwallItemCommand>().NameOf(i).toStdString());
        EXPECT_EQ(CartwallItemCommandToStr(static_cast<TCartwallItemCommand>(i)), words[i]);
    }
}

TEST(VocabulariesTest, CueMarkerGroupsAndTheirColours)
{
    // Group of each type in value order, ptCueIn first.
    const int groups[] = {0, 6, 1, 1, 1, 2, 2, 2, 3, 3, 4, 5, 6, 6, 7, 8, 8};
    ASSERT_EQ(EnumTypeInfo<TCuePositionType>().Count(), int(std::size(groups)));
    for (int i = 0; i < int(std::size(groups)); ++i) {
        SCOPED_TRACE(EnumTypeInfo<TCuePositionType>().NameOf(i).toStdString());
        EXPECT_EQ(CuePositionTypeToGroup(static_cast<TCuePositionType>(i)), groups[i]);
    }
    // The 17 entries above cover values 0 to 16; 17 is the first one past them. Unknown types fall
    // back to group 0, which is also the group of ptCueIn.
    EXPECT_EQ(CuePositionTypeToGroup(static_cast<TCuePositionType>(17)), 0);
    EXPECT_EQ(CuePositionTypeToGroup(static_cast<TCuePositionType>(255)), 0);

    // The index is the group number, 0 to 8.
    const char* colors[] = {"#00FF00", "#FFFF00", "#FF00FF", "#FFA500", "#808000",
                            "#C0DCC0", "#A6CAF0", "#FF0000", "#FF8040"};
    for (int group = 0; group < int(std::size(colors)); ++group) {
        SCOPED_TRACE(group);
        EXPECT_EQ(ColorToHTML(CuePositionGroupColor(group)), QString::fromLatin1(colors[group]));
    }
    // Groups on either side of the range give colour value 0 and no error.
    EXPECT_EQ(CuePositionGroupColor(-1), 0);
    EXPECT_EQ(CuePositionGroupColor(9), 0);
}

TEST(VocabulariesTest, CueTypeWordsAreUpperCaseKeys)
{
    // The program builds this table at start-up.
    if (!FindEnumTable(EnumTypeInfo<TCuePositionType>()))
        RegisterEnum<TCuePositionType>(QStringLiteral("pt"));
    // The word is the enum name without its prefix, in capitals: ptCueIn becomes CUEIN. This
    // relies on the table registered above.
    EXPECT_EQ(CuePositionTypeToStr(ptCueIn), QStringLiteral("CUEIN"));
    EXPECT_EQ(CuePositionTypeToStr(ptStartNext), QStringLiteral("STARTNEXT"));
    EXPECT_EQ(CuePositionTypeToStr(ptAnchor), QStringLiteral("ANCHOR"));
}

} // namespace
