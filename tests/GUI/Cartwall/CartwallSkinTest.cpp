/*
 * Checks how a cartwall skin gets its colours, dimensions and fonts: from the defaults set on
 * construction, then from key and value lines laid over them by LoadSkin. A load changes what its
 * keys name and leaves the rest, so values from an earlier skin last until LoadDefaults is called.
 * Colours are written as #RRGGBB but compared as numbers with red in the lowest byte, so #112233
 * is expected as 0x332211.
 */
#include "GUI/Cartwall/CartwallSkin.h"

#include "Classes/Config/ConfigStringList.h"

#include <gtest/gtest.h>

namespace {

// Each line has the form Key=Value. The tests dereference the returned reference inside the
// LoadSkin call, where the temporary keeps the list alive until the call is over.
TRef<TConfigStringList> Values(const QStringList& iLines) { return MakeRef<TConfigStringList>(iLines); }

// FixedColor counts only in mode cmFixed, so the mode is checked along with the value. The check
// does not stop the test; the colour is returned even when the mode is wrong.
TColor Fixed(const TColorConfig& iColor)
{
    EXPECT_EQ(iColor.Mode, cmFixed);
    return iColor.FixedColor;
}

// The modes a key without a mode prefix must reach. A new mode has to be added here to be covered.
constexpr std::array<TCartwallOnAirMode, 4> cModes = {oamOnAir, oamOffAir, oamPFL, oamVT};

// The table samples the pairs where mode and category interact. An active player, for instance,
// has the active colour on air and in VT, its own colour in PFL and the disabled colour off air.
TEST(CartwallSkinTest, DefaultsFollowTheStateTableAndTheFixedValues)
{
    const TCartwallSkin skin(nullptr);
    struct TRow
    {
        TCartwallOnAirMode Mode;
        TCartwallPlayerStateCategory Category;
        // An entry of the skin's palette rather than an RGB value, which is why the loop expects
        // the mode cmSkinColor before it compares.
        TSkinColor Color;
    };
    const TRow rows[] = {
        {oamOnAir, cpscActivePlayer, scCartwallPlayerActive},   {oamOffAir, cpscActivePlayer, scCartwallPlayerDisabled},
        {oamPFL, cpscActivePlayer, scCartwallPlayerPFL},        {oamVT, cpscActivePlayer, scCartwallPlayerActive},
        {oamOffAir, cpscInactivePlayer, scCartwallPlayerDisabled}, {oamPFL, cpscInactivePlayer, scCartwallPlayerInactive},
        {oamOffAir, cpscSelectedPlayer, scCartwallPlayerSelected}, {oamVT, cpscDisabledPlayer, scCartwallPlayerDisabled},
        {oamOnAir, cpscFlashEOF, scCartwallPlayerInactive},     {oamOffAir, cpscFlashEOF, scCartwallPlayerDisabled},
        {oamPFL, cpscBackground, scCartwallBackground},         {oamVT, cpscGrid, scCartwallGrid},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE((TCartwallSkin::ModeKey(row.Mode) + TCartwallSkin::CategoryKey(row.Category)).toStdString());
        const TColorConfig& color = skin.GetStateColor(row.Mode, row.Category);
        EXPECT_EQ(color.Mode, cmSkinColor);
        EXPECT_EQ(color.SkinColor, row.Color);
    }
    EXPECT_EQ(Fixed(skin.GetColor(ccNormalFont)), 0x101010);
    EXPECT_EQ(Fixed(skin.GetColor(ccInverseFont)), 0xFFFFFF);
    EXPECT_EQ(skin.GetColor(ccResizeNodeActive).Mode, cmPredefinedColor);
    EXPECT_EQ(skin.GetColor(ccResizeNodeActive).PredefinedColor, pcRed);
    EXPECT_EQ(skin.GetColor(ccResizeNodeInactive).PredefinedColor, pcBlack);
    EXPECT_EQ(skin.GetDimension(cdIconMargin), 4);
    EXPECT_EQ(skin.GetDimension(cdInverseFontColorThreshold), 128);
    EXPECT_EQ(skin.GetFont(cfIndex).Size, 12);
    EXPECT_EQ(skin.GetFont(cfTitle).Size, 10);
    EXPECT_EQ(skin.GetFont(cfTime).Size, 12);
    EXPECT_EQ(skin.GetFont(cfTitle).Name, QStringLiteral("Tahoma"));
    EXPECT_EQ(skin.GetFont(cfTime).Style, TFontStyles(fsBold));
    EXPECT_EQ(Fixed(skin.GetFont(cfIndex).Color), 0);
    EXPECT_EQ(skin.GetProgressBarSkin().Color(pbcElapsed).SkinColor, scProgressBarElapsed);
}

// Off air is the case to watch: its default for an active player is the disabled colour, and the
// plain key must replace that too.
TEST(CartwallSkinTest, TheCategoryKeyAloneSetsAllFourModesIncludingOffAir)
{
    TCartwallSkin skin(nullptr);
    skin.LoadSkin(*Values({QStringLiteral("ActivePlayerColor=#112233")}));
    for (TCartwallOnAirMode mode : cModes) {
        SCOPED_TRACE(TCartwallSkin::ModeKey(mode).toStdString());
        EXPECT_EQ(Fixed(skin.GetStateColor(mode, cpscActivePlayer)), 0x332211);
    }
    // A category that was not named keeps its default.
    EXPECT_EQ(skin.GetStateColor(oamOnAir, cpscInactivePlayer).SkinColor, scCartwallPlayerInactive);
}

// The more specific key comes first in the list, so a loader that simply let the last line win
// would turn the PFL grid red. Blue, #0000FF, is expected as 0xFF0000, and red as 0x0000FF.
TEST(CartwallSkinTest, TheModeKeyWinsOverTheCategoryKeyWhateverTheOrder)
{
    TCartwallSkin skin(nullptr);
    skin.LoadSkin(*Values({QStringLiteral("PFLGridColor=#0000FF"), QStringLiteral("GridColor=#FF0000")}));
    EXPECT_EQ(Fixed(skin.GetStateColor(oamPFL, cpscGrid)), 0xFF0000);
    EXPECT_EQ(Fixed(skin.GetStateColor(oamOnAir, cpscGrid)), 0x0000FF);
    EXPECT_EQ(Fixed(skin.GetStateColor(oamVT, cpscGrid)), 0x0000FF);
}

TEST(CartwallSkinTest, ColoursDimensionsFontsAndBarColoursReadTheirKeys)
{
    TCartwallSkin skin(nullptr);
    skin.LoadSkin(*Values({QStringLiteral("InverseFontColor=#EEEEEE"), QStringLiteral("ResizeNodeActiveColor=Blue"),
                           QStringLiteral("IconMargin=7"), QStringLiteral("InverseFontColorThreshold=90"),
                           QStringLiteral("TitleFontSize=20"), QStringLiteral("TitleFontName=Arial"),
                           QStringLiteral("TimeFontStyle=I"), QStringLiteral("ProgressBarElapsedColor=#010203")}));
    EXPECT_EQ(Fixed(skin.GetColor(ccInverseFont)), 0xEEEEEE);
    EXPECT_EQ(skin.GetColor(ccResizeNodeActive).PredefinedColor, pcBlue);
    EXPECT_EQ(skin.GetDimension(cdIconMargin), 7);
    EXPECT_EQ(skin.GetDimension(cdInverseFontColorThreshold), 90);
    EXPECT_EQ(skin.GetFont(cfTitle).Size, 20);
    EXPECT_EQ(skin.GetFont(cfTitle).Name, QStringLiteral("Arial"));
    // Only the title's size was given, so the index font keeps its default of 12.
    EXPECT_EQ(skin.GetFont(cfIndex).Size, 12);
    // The style read replaces the default bold instead of being added to it.
    EXPECT_EQ(skin.GetFont(cfTime).Style, TFontStyles(fsItalic));
    EXPECT_EQ(Fixed(skin.GetProgressBarSkin().Color(pbcElapsed)), 0x030201);
    EXPECT_EQ(skin.GetProgressBarSkin().Color(pbcRemain).SkinColor, scProgressBarRemain);
}

TEST(CartwallSkinTest, ASecondSkinKeepsTheFirstsValuesUntilTheDefaultsAreLoaded)
{
    TCartwallSkin skin(nullptr);
    skin.LoadSkin(*Values({QStringLiteral("GridColor=#123456"), QStringLiteral("IconMargin=9"),
                           QStringLiteral("ProgressBarRemainColor=#654321")}));
    // This skin names neither the grid, the margin nor the bar, so the three values of the first
    // one must still be there.
    skin.LoadSkin(*Values({QStringLiteral("BackgroundColor=#000000")}));
    EXPECT_EQ(Fixed(skin.GetStateColor(oamOnAir, cpscGrid)), 0x563412);
    EXPECT_EQ(skin.GetDimension(cdIconMargin), 9);
    EXPECT_EQ(Fixed(skin.GetProgressBarSkin().Color(pbcRemain)), 0x214365);

    // The same second skin is loaded again after the defaults, so the different result is due to
    // LoadDefaults alone.
    skin.LoadDefaults();
    skin.LoadSkin(*Values({QStringLiteral("BackgroundColor=#000000")}));
    EXPECT_EQ(skin.GetStateColor(oamOnAir, cpscGrid).SkinColor, scCartwallGrid);
    EXPECT_EQ(skin.GetDimension(cdIconMargin), 4);
    EXPECT_EQ(skin.GetProgressBarSkin().Color(pbcRemain).SkinColor, scProgressBarRemain);
}

} // namespace
