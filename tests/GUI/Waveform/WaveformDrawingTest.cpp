/*
 * Paints waveforms into an off-screen image and compares single pixels with rows worked out by
 * hand. Draw() makes the image from an item, options and peaks; BarTop() and BarEnd() then find
 * the extent of a colour in one column, so a bar's height and colour are checked together. A
 * position in seconds times ten is its column. A bar of level v starts at row trunc(50.5 * (1 -
 * v)) and is mirrored below the centre.
 */
#include "GUI/Waveform/WaveformDrawing.h"

#include "Foundation/Exceptions.h"
#include "Foundation/Vocabularies.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Waveform/WaveformDisplay.h"
#include "GUI/Waveform/WaveformSkin.h"
#include "GUI/Waveform/WaveformTestBed.h"
#include "Playlist/Items/EnvelopeIntf.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// 10 s over 100 columns, 101 rows: the centre is row 50 and half the
// height 50.5 rows.
constexpr int cWidth = 100;
constexpr int cHeight = 101;
// Columns a second: 100 columns for 10 s.
constexpr double cResolution = 10.0;

class WaveformDrawingTest : public testing::Test
{
protected:
    TWaveformTestBed fBed{false};
    TWaveformSkin fSkin;
    TWaveformColors fColors = fSkin.ResolveColors(nullptr);

    TRef<IPlaylistItem> Item()
    {
        const TRef<IPlaylistItem> item = fBed.NewItem(10.0);
        item->SetFadeDuration(2.0);
        return item;
    }

    QImage Draw(IPlaylistItem* iItem, TWaveformOptions iOptions, std::vector<float> iPeaks = {},
                double iPosition = -1.0, bool iFocused = false, bool iHaveTemp = false,
                TCuePositionType iTempType = ptCueIn, double iTemp = 0.0)
    {
        // An empty list stands for a flat level of 0.5, whose bars start at row 25. A list of
        // length zero therefore can't be tested through this helper.
        if (iPeaks.empty())
            iPeaks.assign(cWidth, 0.5f);
        QImage image(cWidth, cHeight, QImage::Format_RGB32);
        QPainter painter(&image);
        DrawWaveform(&fBed.Instance, painter, QRect(0, 0, cWidth, cHeight), iPeaks, nullptr, iTempType, iTemp,
                     iHaveTemp, iFocused, iPosition, cResolution, 0.0, iItem, nullptr, fSkin, iOptions);
        return image;
    }

    // The first row of column iX in iColor, -1 when none.
    static int BarTop(const QImage& iImage, int iX, const QColor& iColor)
    {
        for (int y = 0; y < iImage.height(); ++y)
            if (iImage.pixelColor(iX, y) == iColor)
                return y;
        return -1;
    }
    // The row after the last one of column iX in iColor.
    static int BarEnd(const QImage& iImage, int iX, const QColor& iColor)
    {
        for (int y = iImage.height() - 1; y >= 0; --y)
            if (iImage.pixelColor(iX, y) == iColor)
                return y + 1;
        return -1;
    }
    // The colour expected for the unscaled peak behind a scaled bar. The integer division has to
    // round as the drawing does, since pixels are compared for equality.
    static QColor Dimmed(const QColor& iColor)
    {
        return QColor(iColor.red() / 3, iColor.green() / 3, iColor.blue() / 3);
    }
};

TEST_F(WaveformDrawingTest, AnArrayOfAnotherLengthThanTheRectangleIsRefused)
{
    const TRef<IPlaylistItem> item = Item();
    QImage image(cWidth, cHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    // One too few, one too many and none at all: the length has to equal the rectangle's width
    // exactly, and the error has to come as an Exception with this text.
    for (const std::size_t length : {std::size_t(cWidth - 1), std::size_t(cWidth + 1), std::size_t(0)}) {
        SCOPED_TRACE(length);
        const std::vector<float> peaks(length, 0.5f);
        try {
            DrawWaveform(&fBed.Instance, painter, QRect(0, 0, cWidth, cHeight), peaks, nullptr, ptCueIn, 0.0, false,
                         false, -1.0, cResolution, 0.0, item.Get(), nullptr, fSkin, {});
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Data array length does not match drawing rect size"));
        }
    }
}

TEST_F(WaveformDrawingTest, BarsAreScaledByAmplificationAndFadesAndColouredByTheirRange)
{
    const TRef<IPlaylistItem> item = Item();
    item->SetCuePosition(ptCueIn, 2.0);
    item->SetCuePosition(ptFadeIn, 4.0);
    item->SetCuePosition(ptFadeOut, 6.0);
    // Stored from the end: 8 s. The fade ends there too (6 s + 2 s).
    item->SetCuePosition(ptCueOut, -2.0);
    // The fade-in runs from column 20 to 40 and the fade-out from 60 to 80, so columns 30 and 70
    // lie half way and halve the peak to 0.25. The position of 3.5 s is column 35: column 30 is
    // played, column 50 is not.
    const QImage image = Draw(item.Get(), {woCurrentPositionColor}, {}, 3.5);
    const struct
    {
        const char* Name;
        int X;
        TWaveformColor Color;
        double Scaled;
    } rows[] = {
        {"before the cue-in", 10, wcCue, 0.0},
        {"half way through the fade-in, played", 30, wcPlayed, 0.25},
        {"after the position", 50, wcNormal, 0.5},
        {"half way through the fade-out", 70, wcNormal, 0.25},
        {"after the cue-out stored from the end", 85, wcCue, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const QColor color = fColors[row.Color];
        // Level 0.25 gives rows 37 to 63 (50.5 * 0.75 = 37.875 and 50.5 * 1.25 = 63.125, both
        // cut). At level 0 both formulas give 50, so the maximum with 51 expects a silent bar to
        // keep the centre row.
        const int top = int(std::trunc(cHeight / 2.0 * (1.0 - row.Scaled)));
        const int end = std::max(cHeight / 2 + 1, int(std::trunc(cHeight / 2.0 * (1.0 + row.Scaled))));
        EXPECT_EQ(BarTop(image, row.X, color), top);
        EXPECT_EQ(BarEnd(image, row.X, color), end);
        if (row.Scaled < 0.5) {
            // The unscaled peak shows behind it, dimmed.
            EXPECT_EQ(BarTop(image, row.X, Dimmed(color)), 25);
        }
    }

    // -6.0206 dB is a factor of 0.5. Column 50 lies between the fades, so the bar comes out at
    // 0.25 and its top at row 37.
    item->SetAmplification(-6.0206);
    const QImage quieter = Draw(item.Get(), {}, {}, -1.0, true);
    EXPECT_EQ(BarTop(quieter, 50, fColors[wcFocused]), int(std::trunc(cHeight / 2.0 * 0.75)));
    EXPECT_EQ(BarTop(quieter, 50, Dimmed(fColors[wcFocused])), 25);
}

TEST_F(WaveformDrawingTest, ATemporaryPositionReplacesTheStoredOne)
{
    const TRef<IPlaylistItem> item = Item();
    item->SetCuePosition(ptCueIn, 2.0);
    // The temporary cue-in moves the boundary from column 20 to column 50, so column 40 turns to
    // the cue colour. No fade-in is set here, and the bar before the cue-in keeps its full height.
    const QImage moved = Draw(item.Get(), {}, {}, -1.0, false, true, ptCueIn, 5.0);
    EXPECT_EQ(BarTop(moved, 40, fColors[wcCue]), 25);
    EXPECT_EQ(BarTop(moved, 55, fColors[wcNormal]), 25);
    EXPECT_EQ(item->GetCuePosition(ptCueIn), 2.0);
}

TEST_F(WaveformDrawingTest, TheEnvelopeScalesTheBarsAndIsDrawnMirroredWithItsPoints)
{
    const TRef<IPlaylistItem> item = Item();
    item->GetVolumeEnvelope()->AddPoint(5.0, -6.0206, QString());
    // The point at 5 s is column 50, where the bar is measured too. Its boxes cover rows near 25
    // and 75 and leave the bar's top at row 37 visible.
    const QImage image = Draw(item.Get(), {woVolumeEnvelope});
    // 0.5 at -6 dB: the bar of 0.5 comes out at a quarter.
    EXPECT_EQ(BarTop(image, 50, fColors[wcNormal]), int(std::trunc(cHeight / 2.0 * 0.75)));
    // The point's boxes 25 rows above and below the centre (x - 1 .. x + 2, y - 2 .. y + 2).
    EXPECT_EQ(WaveformValueToY(-6.0206, cHeight), 25);
    for (const int y : {50 - 25, 50 + 25}) {
        EXPECT_EQ(image.pixelColor(49, y - 2), fColors[wcEnvelopeBox]);
        EXPECT_EQ(image.pixelColor(52, y + 2), fColors[wcEnvelopeBox]);
    }
}

TEST_F(WaveformDrawingTest, CueMarkersAreLinesInTheirGroupColour)
{
    const TRef<IPlaylistItem> item = Item();
    item->SetCuePosition(ptCueIn, 2.0);
    item->SetCuePosition(ptStartNext, -3.0);
    // Silent peaks still paint the centre row, the row read below, so the marker's colour there
    // shows that it is drawn over the bar. The start-next stored as -3 is 7 s, column 70.
    const QImage image = Draw(item.Get(), {woCueData}, std::vector<float>(cWidth, 0.0f));
    EXPECT_EQ(image.pixelColor(20, 50), TColorToQColor(CuePositionGroupColor(CuePositionTypeToGroup(ptCueIn))));
    EXPECT_EQ(image.pixelColor(70, 50), TColorToQColor(CuePositionGroupColor(CuePositionTypeToGroup(ptStartNext))));
}

TEST_F(WaveformDrawingTest, WithoutACueableItemOrResolutionOnlyTheInactiveColourIsDrawn)
{
    const TRef<IPlaylistItem> item = Item();
    QImage image(cWidth, cHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    const std::vector<float> peaks(cWidth, 1.0f);
    // The first call has an item but a resolution of 0, the second a resolution but no item.
    DrawWaveform(&fBed.Instance, painter, image.rect(), peaks, nullptr, ptCueIn, 0, false, false, -1, 0.0, 0.0,
                 item.Get(), nullptr, fSkin, cDefaultWaveformOptions);
    DrawWaveform(&fBed.Instance, painter, image.rect(), peaks, nullptr, ptCueIn, 0, false, false, -1, cResolution,
                 0.0, nullptr, nullptr, fSkin, {});
    painter.end();
    for (const int x : {0, 50, 99})
        EXPECT_EQ(image.pixelColor(x, 50), fColors[wcInactive]);
}

TEST_F(WaveformDrawingTest, RowsBecomeLevelsOnTheirHalf)
{
    EXPECT_DOUBLE_EQ(WaveformYToValue(0, 0, cHeight, false), 0.0) << "the top edge of the upper half";
    EXPECT_DOUBLE_EQ(WaveformYToValue(100, 0, cHeight, true), 0.0) << "the bottom edge of the lower half";
    EXPECT_DOUBLE_EQ(WaveformYToValue(100, 0, cHeight, false), -200.0) << "the opposite edge is silence";
    EXPECT_DOUBLE_EQ(WaveformYToValue(50, 0, cHeight, true), -200.0);
    // Row 25 is half way from the edge at row 0 to the centre at row 50: amplitude 0.5, and 20 *
    // log10(0.5) = -6.0206. Dividing by 50.5 rows instead would give about -5.93 and miss the
    // tolerance.
    EXPECT_NEAR(WaveformYToValue(25, 0, cHeight, false), -6.0206, 1e-3);
}

} // namespace
