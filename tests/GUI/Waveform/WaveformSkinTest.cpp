/*
 * Checks the waveform skin's values and the ruler arithmetic drawn with them. The ruler functions
 * take plain numbers, so their tests need no widget. A skin starts with its defaults, takes
 * prefixed key/value pairs on top and can be reset again, and a callback counts those changes. The
 * last test hands a skin to the timeline bitmap, which derives its height from a font.
 */
#include "GUI/Waveform/WaveformSkin.h"

#include "Classes/Config/ConfigStringList.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/Waveform/WaveformDisplay.h"
#include "GUI/Waveform/WaveformTimelineBitmap.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

namespace {

class WaveformSkinTest : public testing::Test
{
protected:
    // Runs before each test, so a test started alone also finds the enumeration tables registered.
    void SetUp() override { RegisterGUIEnumerationTables(); }

    static TRef<TConfigStringList> Values(const QList<QPair<QString, QString>>& iLines)
    {
        const TRef<TConfigStringList> values = MakeRef<TConfigStringList>();
        for (const auto& line : iLines)
            values->WriteString(line.first, line.second);
        return values;
    }
};

TEST_F(WaveformSkinTest, TheDisplaysDefaultOptionsAreTheMask3774)
{
    // The constant is checked by itself and then through a new display, so a display that started
    // from other options would fail even with the constant right.
    EXPECT_EQ(cDefaultWaveformOptions.Mask(), 0x3774u);
    TWaveformDisplay display(nullptr, nullptr);
    EXPECT_EQ(display.GetOptions().Mask(), 0x3774u);
}

// The least spacing is LabelWidth / Resolution * 1.5 seconds, rounded up to a round time. In the
// first row 60 px at 5 px/s are 12 s, times 1.5 is 18 s, and the next divisor of 60 is 20. A zero
// width or resolution gives 0 instead of a division by zero.
TEST_F(WaveformSkinTest, TickSpacingIsTheNextRoundTimeForOneAndAHalfLabels)
{
    const struct
    {
        const char* Name;
        double LabelWidth;
        double Resolution;
        double Spacing;
    } rows[] = {
        {"18 s becomes the next divisor of a minute", 60, 5, 20},
        {"900 s is 15 minutes", 60, 0.1, 900},
        {"41 s rounds up to a whole minute of seconds", 41, 1.5, 60},
        {"59.5 s", 59.5, 1.5, 60},
        {"an hour and a bit is two hours", 5000, 1.5, 7200},
        {"1.5 ms to 2 ms", 1, 1000, 0.002},
        {"0.35 s to half a second", 35, 150, 0.5},
        {"7 ms to 8 ms", 7, 1500, 0.008},
        {"no resolution", 60, 0, 0},
        {"no label", 0, 5, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // The spacings go down to 0.002 s, so the tolerance has to be far smaller than the
        // distance between two neighbouring round times.
        EXPECT_NEAR(TimelineTickSpacing(row.LabelWidth, row.Resolution), row.Spacing, 1e-9);
    }
}

TEST_F(WaveformSkinTest, TimelineLabelsStartInViewAndCountBackFromThePlaybackOffset)
{
    // 10 px/s, 20 s spacing (a 133-pixel label), 400 px scrolled by 150 px:
    // 15 s .. 55 s in view.
    QList<TTimelineLabel> labels = TimelineLabels(400, 133, 10, 150, 0);
    // The ticks at 20 s and 40 s land at 20 * 10 - 150 = 50 and 40 * 10 - 150 = 250. The next one,
    // at 60 s, would be at 450 and so outside the 400 pixels.
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0].X, 50);
    EXPECT_EQ(labels[0].Text, QStringLiteral("0:20"));
    EXPECT_EQ(labels[1].X, 250);
    EXPECT_EQ(labels[1].Text, QStringLiteral("0:40"));

    // With the labels counted from 30 s, the ruler before it is negative.
    labels = TimelineLabels(400, 133, 10, 0, 30);
    // Ticks are counted from the offset, not from the left edge: 10 s into the view is 20 s before
    // the offset and sits at x = 100, and the offset itself sits at 300.
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0].X, 100);
    EXPECT_EQ(labels[0].Text, QStringLiteral("-0:20"));
    EXPECT_EQ(labels[1].X, 300);
    EXPECT_EQ(labels[1].Text, QStringLiteral("0:00"));

    // Below a second the labels carry milliseconds.
    labels = TimelineLabels(300, 10, 100, 0, 0);
    ASSERT_FALSE(labels.isEmpty());
    // 10 px at 100 px/s times 1.5 is 0.15 s, which rounds up to 0.2 s. The first label is at zero,
    // so the second one shows the fraction.
    EXPECT_EQ(labels[1].Text, QStringLiteral("0:00.200"));
}

TEST_F(WaveformSkinTest, DefaultsNameTheSkinColoursAndTheSpecifiedFonts)
{
    TWaveformSkin skin;
    // By default a colour refers to an entry of the skin instead of holding a value, so both the
    // mode and the entry are checked.
    EXPECT_EQ(skin.Color(wcInactive).Mode, cmSkinColor);
    EXPECT_EQ(skin.Color(wcInactive).SkinColor, scWaveformInactive);
    // The two dividers lie the other way round among the skin colours.
    EXPECT_EQ(skin.Color(wcTitleDivider).SkinColor, scWaveformTitleDivider);
    EXPECT_EQ(skin.Color(wcTimelineDivider).SkinColor, scWaveformTimelineDivider);
    EXPECT_EQ(skin.Font(wfCuePosition).Name, QStringLiteral("Arial"));
    EXPECT_EQ(skin.Font(wfCuePosition).Size, 8);
    EXPECT_TRUE(skin.Font(wfCuePosition).Style.testFlag(fsBold));
    EXPECT_EQ(skin.Font(wfTimeline).Size, 6);
    EXPECT_EQ(skin.Font(wfTimeline).Color.FixedColor, TColor(0xC0C0C0));
    EXPECT_EQ(skin.Font(wfTitle).Color.FixedColor, TColor(0xFFFFFF));
    EXPECT_EQ(skin.Dimension(wdEnvelopeLineWidth), 2);
    EXPECT_EQ(skin.Dimension(wdPositionLineWidth), 2);
    EXPECT_EQ(skin.Dimension(wdCueMarkerLineWidth), 1);
    EXPECT_EQ(skin.Dimension(wdFadeLineWidth), 1);
    EXPECT_EQ(skin.NominalLevel, 0.0f);
}

TEST_F(WaveformSkinTest, LoadingLaysTheKeysOverTheCurrentValues)
{
    TWaveformSkin skin;
    int changes = 0;
    skin.OnChange = [&] { ++changes; };
    // Nine keys are loaded in one call, and the callback must still run just once.
    skin.LoadSkin(*Values({{QStringLiteral("WFBackgroundColor"), QStringLiteral("#102030")},
                           {QStringLiteral("WFEnvelopeLineColor"), QStringLiteral("Pink-ish")},
                           {QStringLiteral("WFCueColor"), QString()},
                           {QStringLiteral("WFTimelineFontFontSize"), QStringLiteral("10")},
                           {QStringLiteral("WFTimelineFontSize"), QStringLiteral("12")},
                           {QStringLiteral("WFTitleFontFontName"), QStringLiteral("Tahoma")},
                           {QStringLiteral("WFFadeLineWidth"), QStringLiteral("3")},
                           {QStringLiteral("WFNominalLevel"), QStringLiteral("-4.5")},
                           {QStringLiteral("PositionLineWidth"), QStringLiteral("9")}}),
                  QStringLiteral("WF"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(skin.Color(wcBackground).Mode, cmFixed);
    // The text is in the order red, green, blue, while TColor has red in its lowest byte, so
    // #102030 becomes 0x302010.
    EXPECT_EQ(skin.Color(wcBackground).FixedColor, TColor(0x302010));
    EXPECT_EQ(skin.Color(wcEnvelopeLine).Mode, cmUnknown);
    EXPECT_EQ(skin.Color(wcEnvelopeLine).UnknownValue, QStringLiteral("Pink-ish"));
    EXPECT_EQ(skin.Color(wcCue).SkinColor, scWaveformCue) << "an empty value keeps the colour";
    EXPECT_EQ(skin.Font(wfTimeline).Size, 12) << "TimelineFont, then Timeline: the second wins";
    EXPECT_EQ(skin.Font(wfTitle).Name, QStringLiteral("Tahoma"));
    EXPECT_EQ(skin.Dimension(wdFadeLineWidth), 3);
    EXPECT_EQ(skin.Dimension(wdPositionLineWidth), 2) << "keys without the prefix are not the skin's";
    EXPECT_FLOAT_EQ(skin.NominalLevel, -4.5f);

    skin.LoadDefaults();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(skin.Font(wfTimeline).Size, 6);
}

TEST_F(WaveformSkinTest, TheTimelineIsAsHighAsAZeroAndFour)
{
    TWaveformSkin skin;
    TWaveformTimelineBitmap timeline;
    timeline.SetWidth(200);
    timeline.AdjustHeight(skin);
    EXPECT_EQ(timeline.Height(), QFontMetrics(timeline.Font()).height() + 4);
    EXPECT_EQ(timeline.Image().size(), QSize(200, timeline.Height()));
    timeline.SetHeight(0);
    EXPECT_TRUE(timeline.Image().isNull());
    // Drawing onto the null image has no result to compare; the call only has to return.
    timeline.DrawEmpty(skin, nullptr, true);
}

} // namespace
