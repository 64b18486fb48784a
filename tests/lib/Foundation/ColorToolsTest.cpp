/*
 * Checks the conversions between colors or font styles and their text forms. Expected colors hold
 * red in the lowest byte, so "#010203" stands for 0x030201. Table rows pair a text with its
 * result, and the failing rows show that the caller's value or the fallback survives.
 */
#include "Foundation/ColorTools.h"

#include <gtest/gtest.h>

namespace {

constexpr TColor clBtnFace = clSystemColor | 15;

TEST(ColorToolsTest, TryParseHTMLColor)
{
    struct TRow { QString Text; bool Parses; TColor Expected; };
    // A short digit fills the high half of its byte and leaves the low half zero, so "#f00" gives
    // 0xF0 = 240, not 255.
    const TRow rows[] = {
        {"#FF0000", true, 0x0000FF},
        {"#00ff80", true, 0x80FF00},
        {"#010203", true, 0x030201},
        {"#f00", true, 240},
        {"#fff", true, 0xF0F0F0},
        {"#GG0000", false, 0},
        {"FF0000", false, 0},
        {"#FF00000", false, 0},
        {"#FF00", false, 0},
        {"#", false, 0},
        {"", false, 0},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Text.toStdString());
        // A rejected text must leave the caller's variable alone; no row expects -5 as a color.
        TColor color = -5;
        EXPECT_EQ(TryParseHTMLColor(row.Text, color), row.Parses);
        EXPECT_EQ(color, row.Parses ? row.Expected : -5);
    }
}

TEST(ColorToolsTest, StrToColorDef)
{
    const TColor fallback = 0x123456;
    struct TRow { QString Text; TColor Expected; };
    // Numbers are read as 32 bits, so -16777201 has the same bits as 0xFF00000F. Wider values give
    // the fallback instead of being cut.
    const TRow rows[] = {
        {"", fallback},
        {"#010203", 0x030201},
        {"255", 255},
        {"$FF00000F", clBtnFace},
        {"0xFF00000F", clBtnFace},
        {"-16777201", clBtnFace},
        {"536870911", clNone},
        {"red", fallback},
        {"12abc", fallback},
        {"99999999999", fallback},
        {"$1FFFFFFFF", fallback},
        {"-", fallback},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Text.toStdString());
        EXPECT_EQ(StrToColorDef(row.Text, fallback), row.Expected);
    }
}

TEST(ColorToolsTest, ColorToHTML)
{
    EXPECT_EQ(ColorToHTML(clNone), "");
    EXPECT_EQ(ColorToHTML(0x0000FF), "#FF0000");
    EXPECT_EQ(ColorToHTML(0x80FF00), "#00FF80");
    EXPECT_EQ(ColorToHTML(clBtnFace), "#F0F0F0");
    EXPECT_EQ(ColorToHTML(clSystemColor | 5), "#FFFFFF");
    EXPECT_EQ(ColorToHTML(clSystemColor | 200), "#000000");
    TColor color = 0;
    ASSERT_TRUE(TryParseHTMLColor(ColorToHTML(0x563412), color));
    EXPECT_EQ(color, 0x563412);
}

TEST(ColorToolsTest, FontStyles)
{
    EXPECT_EQ(FontStylesToString(fsBold | fsItalic | fsUnderline | fsStrikeOut), "BIUS");
    EXPECT_EQ(FontStylesToString(fsStrikeOut | fsBold), "BS");
    EXPECT_EQ(FontStylesToString(TFontStyles()), "");

    const TFontStyles fallback = fsItalic;
    struct TRow { QString Text; TFontStyles Expected; };
    // A number is a bit set with bold as 1 and underline as 4; the extra bit 16 in 17 is dropped.
    // In other texts capital letters count, in any order, so "bi" gives the empty set, not the
    // fallback.
    const TRow rows[] = {
        {"", fallback},
        {"5", fsBold | fsUnderline},
        {"0", TFontStyles()},
        {"17", fsBold},
        {"bi", TFontStyles()},
        {"SB", fsBold | fsStrikeOut},
        {"Bold, Underline", fsBold | fsUnderline},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Text.toStdString());
        EXPECT_EQ(StringToFontStyles(row.Text, fallback), row.Expected);
    }
}

} // namespace
