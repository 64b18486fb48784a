/*
 * Fills the cartwall's colours, dimensions and fonts in two steps: a set of defaults, then
 * whatever keys the configuration values supply on top. Key tables indexed by the numeric value of
 * each role's enum serve both the loader and the static key getters. Their order must therefore
 * match the enums and the member arrays. Loading resets nothing, so LoadDefaults has to run before
 * LoadSkin if no value of an earlier skin is to remain.
 */
#include "GUI/Cartwall/CartwallSkin.h"

#include "Classes/Config/PredefinedColor.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinPalette.h"

namespace {

constexpr std::array<const char*, 4> cColorKeys = {"NormalFont", "InverseFont", "ResizeNodeActive",
                                                   "ResizeNodeInactive"};
constexpr std::array<const char*, 7> cCategoryKeys = {"ActivePlayer",   "InactivePlayer", "SelectedPlayer",
                                                      "DisabledPlayer", "FlashEOF",       "Background",
                                                      "Grid"};
// These are prefixes put before a whole category key, and their order is also the column order of
// the default table below.
constexpr std::array<const char*, 4> cModeKeys = {"OnAir", "OffAir", "PFL", "VT"};
constexpr std::array<const char*, 2> cDimensionKeys = {"IconMargin", "InverseFontColorThreshold"};
constexpr std::array<const char*, 3> cFontKeys = {"Index", "Title", "Time"};

// By category (rows) and mode (columns: on air, off air, PFL, VT).
constexpr std::array<std::array<TSkinColor, 4>, 7> cDefaultStateColors = {{
    {scCartwallPlayerActive, scCartwallPlayerDisabled, scCartwallPlayerPFL, scCartwallPlayerActive},
    {scCartwallPlayerInactive, scCartwallPlayerDisabled, scCartwallPlayerInactive, scCartwallPlayerInactive},
    {scCartwallPlayerSelected, scCartwallPlayerSelected, scCartwallPlayerSelected, scCartwallPlayerSelected},
    {scCartwallPlayerDisabled, scCartwallPlayerDisabled, scCartwallPlayerDisabled, scCartwallPlayerDisabled},
    {scCartwallPlayerInactive, scCartwallPlayerDisabled, scCartwallPlayerInactive, scCartwallPlayerInactive},
    {scCartwallBackground, scCartwallBackground, scCartwallBackground, scCartwallBackground},
    {scCartwallGrid, scCartwallGrid, scCartwallGrid, scCartwallGrid},
}};

// The progress bar's colour roles in TProgressBarColor order.
constexpr std::array<const char*, 10> cProgressBarColorKeys = {"Idle",  "Border", "IdleBorder", "Elapsed",
                                                               "Remain", "Outro", "Ramp1",      "Ramp2",
                                                               "Ramp3",  "ElapsedRamp"};

// In the order of cFontKeys: Index 12, Title 10, Time 12.
constexpr std::array<int, 3> cDefaultFontSizes = {12, 10, 12};

// ioColor comes in holding the value to fall back on. Trimming makes a value of blanks count as
// empty.
void ReadColorKey(const IConfigValues& iValues, const QString& iKey, TColorConfig& ioColor)
{
    // An empty or missing value leaves the colour.
    ioColor.FromString(iValues.ReadString(iKey, QString()).trimmed());
}

} // namespace

// Defaults are applied here so that the getters return usable values before any skin is loaded.
TCartwallSkin::TCartwallSkin(IInstanceData* iInstance)
    : fInstance(iInstance)
{
    LoadDefaults();
}

TColor TCartwallSkin::Resolve(const ISkinManager* iSkinManager, const TColorConfig& iColor)
{
    return ResolveSkinColor(iSkinManager, iColor);
}

QString TCartwallSkin::ColorKey(TCartwallColor iColor)
{
    // A value beyond the table makes at() throw std::out_of_range instead of reading past the end;
    // the other key getters do the same.
    return QLatin1String(cColorKeys.at(std::size_t(iColor)));
}

QString TCartwallSkin::CategoryKey(TCartwallPlayerStateCategory iCategory)
{
    return QLatin1String(cCategoryKeys.at(std::size_t(iCategory)));
}

QString TCartwallSkin::ModeKey(TCartwallOnAirMode iMode)
{
    return QLatin1String(cModeKeys.at(std::size_t(iMode)));
}

QString TCartwallSkin::DimensionKey(TCartwallDimension iDimension)
{
    return QLatin1String(cDimensionKeys.at(std::size_t(iDimension)));
}

QString TCartwallSkin::FontKey(TCartwallFont iFont)
{
    return QLatin1String(cFontKeys.at(std::size_t(iFont)));
}

void TCartwallSkin::LoadDefaults()
{
    fColors[ccNormalFont] = TColorConfig(TColor(0x101010));
    fColors[ccInverseFont] = TColorConfig(TColor(0xFFFFFF));
    fColors[ccResizeNodeActive] = TColorConfig(pcRed);
    fColors[ccResizeNodeInactive] = TColorConfig(pcBlack);
    // The indices swap places: the table is category first, the member mode first. Mode 2 (PFL)
    // with category 0 (ActivePlayer) takes cDefaultStateColors[0][2], which is
    // scCartwallPlayerPFL.
    for (std::size_t mode = 0; mode < fStateColors.size(); ++mode)
        for (std::size_t category = 0; category < cDefaultStateColors.size(); ++category)
            fStateColors[mode][category] = TColorConfig(cDefaultStateColors[category][mode]);
    fDimensions[cdIconMargin] = 4;
    fDimensions[cdInverseFontColorThreshold] = 128;
    for (std::size_t i = 0; i < fFonts.size(); ++i) {
        TFontConfig& font = fFonts[i];
        font.Name = QStringLiteral("Tahoma");
        font.Size = cDefaultFontSizes[i];
        font.Style = fsBold;
        font.Color = TColorConfig(TColor(0));
    }
    // Replaces the whole progress bar skin, while LoadSkin later touches only its Colors.
    fProgressBarSkin = TProgressBarSkin::CreateDefault();
}

void TCartwallSkin::LoadSkin(const IConfigValues& iValues)
{
    const QString color = QStringLiteral("Color");
    for (std::size_t i = 0; i < fColors.size(); ++i)
        ReadColorKey(iValues, QLatin1String(cColorKeys[i]) + color, fColors[i]);
    // The general key must be read before the mode's own key, or it would overwrite the more
    // specific colour. With "ActivePlayerColor" and "PFLActivePlayerColor" both present, the first
    // colours all four modes and the second then replaces PFL alone. The general key is read again
    // for each mode because every mode holds its own copy.
    for (std::size_t category = 0; category < cCategoryKeys.size(); ++category) {
        const QString key = QLatin1String(cCategoryKeys[category]) + color;
        for (std::size_t mode = 0; mode < cModeKeys.size(); ++mode) {
            TColorConfig& value = fStateColors[mode][category];
            ReadColorKey(iValues, key, value);
            ReadColorKey(iValues, QLatin1String(cModeKeys[mode]) + key, value);
        }
    }
    // The current value is passed as the default, so a missing key changes nothing.
    for (std::size_t i = 0; i < fDimensions.size(); ++i)
        fDimensions[i] = iValues.ReadInteger(QLatin1String(cDimensionKeys[i]), fDimensions[i]);
    for (std::size_t i = 0; i < fFonts.size(); ++i)
        fFonts[i].Load(iValues, QLatin1String(cFontKeys[i]));
    // Over the current colours too, so a key the skin lacks keeps its value
    // like every other one here (the bar's own loader starts from defaults).
    for (std::size_t i = 0; i < cProgressBarColorKeys.size(); ++i)
        ReadColorKey(iValues, QStringLiteral("ProgressBar") + QLatin1String(cProgressBarColorKeys[i]) + color,
                     fProgressBarSkin.Colors[i]);
}
