/*
 * Checks the progress bar by drawing it into a small image and reading back single pixels. Each
 * colour role gets its own grey, so a pixel's value names the part that painted it. Small builders
 * make the playback values, a table pairs them with options and expected pixels, and one drawing
 * helper serves all the drawing tests. The last test leaves drawing aside and checks how colours
 * are read from skin keys and resolved.
 */
#include "GUI/Controls/ProgressBar.h"

#include "Classes/Config/ConfigStringList.h"
#include "GUI/GUITestSupport.h"
#include "GUI/Skins/SkinPalette.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// One grey per role, so every pixel tells which part drew it.
TColor Grey(TProgressBarColor iColor)
{
    // Role 0 gives 0x11 and role 9 gives 0xAA, so no role is black or matches the white
    // background. With three equal channels, the byte order of TColor does not matter.
    const int level = (static_cast<int>(iColor) + 1) * 0x11;
    return level | (level << 8) | (level << 16);
}

TProgressBarColors TestColors()
{
    TProgressBarColors colors{};
    for (int i = 0; i < 10; ++i)
        colors[i] = Grey(static_cast<TProgressBarColor>(i));
    return colors;
}

// The image in Draw is 120 x 20, which leaves ten columns on either side and two rows above and
// below to show any painting outside the bar.
const QRect cBar(10, 2, 100, 16); // columns 10..109, rows 2..17
constexpr TColor cBackground = 0xFFFFFF;

QImage Draw(const TProgressBarValues& iValues, TProgressBarOptions iOptions, bool iBuffered = false,
            QRect iRect = cBar)
{
    QImage image(120, 20, QImage::Format_RGB32);
    image.fill(TColorToQColor(cBackground));
    QPainter painter(&image);
    DrawProgressBar(iValues, iBuffered, iOptions, TestColors(), iRect, painter);
    // Painting is finished before the image is returned, so callers compare complete pixels and no
    // painter is still active on it.
    painter.end();
    return image;
}

TColor At(const QImage& iImage, int iX, int iY) { return QColorToTColor(QColor(iImage.pixel(iX, iY))); }

// With the default range of 0 to 100 the position reads as a percentage. Cueable has to be set, or
// the idle bar would be drawn instead.
TProgressBarValues Playing(double iPosition, double iCueIn = 0, double iEnd = 100)
{
    TProgressBarValues values;
    values.Cueable = true;
    values.Position = iPosition;
    values.CueIn = iCueIn;
    values.DisplayEnd = iEnd;
    return values;
}

struct TPixel
{
    int X;
    int Y;
    TProgressBarColor Color;
};

struct TBarCase
{
    const char* Name;
    TProgressBarValues Values;
    TProgressBarOptions Options;
    QList<TPixel> Pixels;
};

// Takes the values by copy, so calls can be nested around Playing inside the table.
TProgressBarValues WithOutro(TProgressBarValues iValues, double iOutro)
{
    iValues.Outro = iOutro;
    return iValues;
}

// A third ramp left at 0 does not lie after the second one, so the cases with two ramps expect no
// third colour.
TProgressBarValues WithRamps(TProgressBarValues iValues, double i1, double i2, double i3 = 0)
{
    iValues.Ramps = {i1, i2, i3};
    return iValues;
}

// The expected pixels sit on both sides of each boundary, so an error of one column fails. The
// main bar measures over the 98 inner columns, the full ramp line over 100.
TEST(ProgressBarTest, PartsEndOnTheColumnsTheTruncatedOffsetsGive)
{
    const TProgressBarOptions ramp{pboRamp};
    // In the ramp case, position 10 on a line ending at 40 is a quarter: 11 + 25 = 36 is the first
    // column not yet passed. Over 98 columns it would be 11 + trunc(24.5) = 35, so pixel 35 tells
    // the two widths apart. In the split case the main bar still runs to 100: 11 + trunc(0.1 * 98)
    // = 20, hence column 20 is already the remaining part.
    const TBarCase cases[] = {
        // Inside 11..108 (98 columns): elapsed up to 11 + trunc(0.25 * 98) = 35.
        {"elapsed and remaining", Playing(25), {},
         {{10, 9, pbcBorder}, {109, 9, pbcBorder}, {50, 2, pbcBorder}, {50, 17, pbcBorder}, {11, 9, pbcElapsed},
          {34, 9, pbcElapsed}, {35, 9, pbcRemain}, {108, 9, pbcRemain}}},
        // Outro from 11 + trunc(98 * 80 / 100) = 89; elapsed to 11 + trunc(0.9 * 98) = 99.
        {"elapsed covers the outro it passed", WithOutro(Playing(90), 80), {},
         {{98, 9, pbcElapsed}, {99, 9, pbcOutro}, {108, 9, pbcOutro}}},
        {"outro ahead", WithOutro(Playing(50), 80), {},
         {{88, 9, pbcRemain}, {89, 9, pbcOutro}}},
        {"an outro past the end is the end", WithOutro(Playing(50), 150), {}, {{108, 9, pbcRemain}}},
        {"a position before the cue-in draws no elapsed part", Playing(5, 10), {}, {{11, 9, pbcRemain}}},
        // Ramp line 0..40 over 100 columns: passed part to 11 + 25, ramp 1 to 11 + 50.
        {"ramps in their colours up to each ramp", WithRamps(Playing(10), 20, 40), ramp,
         {{10, 9, pbcBorder}, {11, 9, pbcElapsedRamp}, {35, 9, pbcElapsedRamp}, {36, 9, pbcRamp1},
          {60, 9, pbcRamp1}, {61, 9, pbcRamp2}, {108, 9, pbcRamp2}, {109, 9, pbcBorder}, {50, 17, pbcBorder}}},
        {"a second ramp before the first is skipped", WithRamps(Playing(10), 40, 20), ramp,
         {{35, 9, pbcElapsedRamp}, {36, 9, pbcRamp1}, {108, 9, pbcRamp1}}},
        {"ramps before the cue-in give no ramp bar", WithRamps(Playing(60, 50), 30, 0), ramp,
         {{11, 9, pbcElapsed}, {108, 9, pbcRemain}}},
        {"a position past the last ramp gives no ramp bar", WithRamps(Playing(50), 20, 40), ramp,
         {{11, 9, pbcElapsed}, {108, 9, pbcRemain}}},
        // Nearest: from ramp 1 (20) to ramp 2 (40) over 98 columns: 11 + trunc(0.25 * 98) = 35.
        {"the nearest ramp only", WithRamps(Playing(25), 20, 40), TProgressBarOptions{pboRamp, pboNearestRamp},
         {{34, 9, pbcElapsedRamp}, {35, 9, pbcRamp2}, {108, 9, pbcRamp2}}},
        // Split: ramp bar rows 2..10, main bar rows 10..17; row 10 is both outlines.
        {"a split bar shares one row", WithRamps(Playing(10), 20, 40), TProgressBarOptions{pboRamp, pboSplit},
         {{50, 2, pbcBorder}, {50, 9, pbcRamp1}, {50, 10, pbcBorder}, {50, 11, pbcRemain}, {50, 17, pbcBorder},
          {11, 11, pbcElapsed}, {20, 11, pbcRemain}}},
    };
    for (const TBarCase& row : cases) {
        SCOPED_TRACE(row.Name);
        const QImage image = Draw(row.Values, row.Options);
        for (const TPixel& pixel : row.Pixels) {
            SCOPED_TRACE(QStringLiteral("x %1, y %2").arg(pixel.X).arg(pixel.Y).toStdString());
            EXPECT_EQ(At(image, pixel.X, pixel.Y), Grey(pixel.Color));
        }
        // Columns 9 and 110 are the direct neighbours of the bar's 10..109 and must stay
        // untouched.
        EXPECT_EQ(At(image, 9, 9), cBackground);
        EXPECT_EQ(At(image, 110, 9), cBackground);
        // Compares whole images, so a difference in a pixel that the table does not list fails as
        // well.
        EXPECT_EQ(image, Draw(row.Values, row.Options, true)) << "buffered and direct drawing agree";
    }
}

// Default values are not cueable, and that outweighs the ramp option: border and inside both take
// their idle colours.
TEST(ProgressBarTest, NothingCueableDrawsTheIdleBar)
{
    const QImage image = Draw(TProgressBarValues(), TProgressBarOptions{pboRamp});
    EXPECT_EQ(At(image, 10, 9), Grey(pbcIdleBorder));
    EXPECT_EQ(At(image, 50, 2), Grey(pbcIdleBorder));
    EXPECT_EQ(At(image, 50, 9), Grey(pbcIdle));
    // Without any source to read from, the result is not cueable either, which leads to the same
    // idle bar.
    EXPECT_EQ(TProgressBarValues::Read(nullptr, nullptr).Cueable, false);
}

TEST(ProgressBarTest, ANegativeRectangleDrawsNothing)
{
    // Built from two corners, this rectangle has a width of 5 - 10 + 1 = -4. The result must equal
    // an untouched image, so not even an outline may appear.
    const QImage image = Draw(Playing(25), {}, false, QRect(QPoint(10, 2), QPoint(5, 10)));
    QImage blank(120, 20, QImage::Format_RGB32);
    blank.fill(TColorToQColor(cBackground));
    EXPECT_EQ(image, blank);
}

TEST(ProgressBarTest, SkinKeysAreThePrefixTheColourKeyAndColor)
{
    // One key has the prefix, one lacks it and one has the prefix but no value. This covers a hit,
    // a key that belongs to another prefix, and an empty entry.
    const TRef<TConfigStringList> values = MakeRef<TConfigStringList>(
        QStringList{QStringLiteral("ProgressBarOutroColor=#112233"), QStringLiteral("RemainColor=Red"),
                    QStringLiteral("ProgressBarIdleColor=")});
    const TProgressBarSkin prefixed = TProgressBarSkin::LoadSkin(*values, QStringLiteral("ProgressBar"));
    EXPECT_EQ(prefixed.Color(pbcOutro).ToString(), QStringLiteral("#112233"));
    EXPECT_EQ(prefixed.Color(pbcIdle).Mode, cmSkinColor) << "an empty value keeps the default";
    // "RemainColor" without the prefix is not picked up here, so the default skin colour stays.
    EXPECT_EQ(prefixed.Color(pbcRemain).SkinColor, scProgressBarRemain);
    // With an empty prefix the same "RemainColor=Red" is found and replaces the default with a
    // predefined colour.
    const TProgressBarSkin plain = TProgressBarSkin::LoadSkin(*values, QString());
    EXPECT_EQ(plain.Color(pbcRemain).Mode, cmPredefinedColor);
    // A null first argument still has to give usable colours from the default skin.
    const TProgressBarColors colors = ResolveProgressBarColors(nullptr, TProgressBarSkin::CreateDefault());
    EXPECT_EQ(colors[pbcRemain], 0x71CC2E);
}

} // namespace
