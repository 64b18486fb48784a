/*
 * Checks that a font setting is loaded from and saved to four keys, each made of a caller's
 * prefix, "Font" and the name of the field. Loading overlays an existing font: a key that is
 * missing or has no usable value leaves its field alone. The tests therefore start from one sample
 * font and compare field by field. The last test covers the conversion from point size to pixel
 * height.
 */
#include "Classes/Config/FontConfig.h"

#include "Classes/Config/ConfigStringList.h"

#include <gtest/gtest.h>

namespace {

TFontConfig SampleFont()
{
    TFontConfig font;
    font.Name = QStringLiteral("Tahoma");
    font.Size = 14;
    font.Style = fsBold;
    font.Color = TColorConfig(scButtonActiveText);
    return font;
}

// Colours are compared by their text form, the same form that is saved.
void ExpectSameFont(const TFontConfig& iActual, const TFontConfig& iExpected)
{
    EXPECT_EQ(iActual.Name, iExpected.Name);
    EXPECT_EQ(iActual.Size, iExpected.Size);
    EXPECT_EQ(iActual.Style, iExpected.Style);
    EXPECT_EQ(iActual.Color.ToString(), iExpected.Color.ToString());
}

TEST(FontConfigTest, LoadWithoutKeysChangesNothing)
{
    // One key has another prefix and two have empty values. An empty style does not mean "no
    // style" on loading; it keeps the bold of the sample.
    TRef<TConfigStringList> values = MakeRef<TConfigStringList>(
        QStringList{QStringLiteral("OtherFontName=Arial"), QStringLiteral("HeaderFontStyle="),
                    QStringLiteral("HeaderFontColor=")});
    TFontConfig font = SampleFont();
    font.Load(*values, QStringLiteral("Header"));
    ExpectSameFont(font, SampleFont());
}

TEST(FontConfigTest, LoadReadsAllFourKeys)
{
    TRef<TConfigStringList> values = MakeRef<TConfigStringList>(
        QStringList{QStringLiteral("TitleFontName=Arial"), QStringLiteral("TitleFontSize=9"),
                    QStringLiteral("TitleFontStyle=IU"), QStringLiteral("TitleFontColor=#fff, #000")});
    TFontConfig font = SampleFont();
    font.Load(*values, QStringLiteral("Title"));
    EXPECT_EQ(font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(font.Size, 9);
    EXPECT_EQ(font.Style, fsItalic | fsUnderline);
    // Two fixed colours separated by a comma form a pair.
    EXPECT_EQ(font.Color.Mode, cmFixedPair);

    // A bit mask is a style too.
    values->WriteString(QStringLiteral("TitleFontStyle"), QStringLiteral("9"));
    // 9 is 8 + 1, the bits of strike-out and bold. The new style replaces italic and underline and
    // is not combined with them.
    font.Load(*values, QStringLiteral("Title"));
    EXPECT_EQ(font.Style, fsBold | fsStrikeOut);
}

TEST(FontConfigTest, SaveWritesFourKeysInOrderAndLoadsBack)
{
    TRef<TConfigStringList> values = MakeRef<TConfigStringList>();
    SampleFont().SaveToConfigValues(*values, QStringLiteral("P"));
    EXPECT_EQ(values->GetText(), QStringLiteral("PFontName=Tahoma\r\nPFontSize=14\r\nPFontStyle=B\r\n"
                                                "PFontColor=ButtonActiveText\r\n"));
    TFontConfig loaded;
    loaded.Load(*values, QStringLiteral("P"));
    ExpectSameFont(loaded, SampleFont());

    // No colour is written as an empty value.
    TFontConfig plain = SampleFont();
    plain.Color = TColorConfig();
    TRef<TConfigStringList> plainValues = MakeRef<TConfigStringList>();
    plain.SaveToConfigValues(*plainValues, QString());
    // The whole line is searched for, so this checks the empty value and the fourth place at once.
    EXPECT_EQ(plainValues->IndexOf(QStringLiteral("FontColor=")), 3);
}

// A point is 1/72 inch, so the height is -(size * 96 / 72): 12 points give -16, and 10 points give
// 13.33, rounded to -13.
TEST(FontConfigTest, HeightIsNegativePixelsOfThePointSize)
{
    // No screen in this test binary: 96 dpi.
    TFontConfig font = SampleFont();
    font.Size = 12;
    EXPECT_EQ(font.GetHeight(), -16);
    font.Size = 10;
    EXPECT_EQ(font.GetHeight(), -13);
    font.Size = 0;
    EXPECT_EQ(font.GetHeight(), 0);
}

} // namespace
