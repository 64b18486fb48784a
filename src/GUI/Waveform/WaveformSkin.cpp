/*
 * Fills the value object that gives waveform drawing its colours, fonts, line widths and nominal
 * level. Values arrive in layers: construction sets the defaults, then a loaded skin section
 * overwrites just the entries it holds, so a second section loaded without LoadDefaults in between
 * keeps leftovers of the first. Colours stay symbolic until ResolveColors turns them into concrete
 * ones with the skin manager passed in. Both loading methods notify through OnChange once, after
 * the last value is in place.
 */
#include "GUI/Waveform/WaveformSkin.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Foundation/EnumHelpers.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinPalette.h"

namespace {

// The skin colour each role defaults to, in TWaveformColor order (the skin
// colours list the two dividers the other way round).
constexpr std::array<TSkinColor, cWaveformColorCount> cDefaultColors = {
    scWaveformInactive,      scWaveformInactiveBorder,     scWaveformBackground,      scWaveformNormal,
    scWaveformFocused,       scWaveformCue,                scWaveformPlayed,          scWaveformCueData,
    scWaveformPosition,      scWaveformEnvelope,           scWaveformEnvelopeLine,    scWaveformEnvelopeBox,
    scWaveformTimeline,      scWaveformTimelineBackground, scWaveformTitleBackground, scWaveformEmptySpace,
    scWaveformTitleDivider,  scWaveformTimelineDivider,    scWaveformWaveformDivider};

constexpr TColor cSilver = 0xC0C0C0;
constexpr TColor cWhite = 0xFFFFFF;

// Without a colour the font takes the colour its drawing gives it (the
// cue markers draw their labels in the marker's colour).
TFontConfig ArialFont(int iSize, TFontStyles iStyle, TColorConfig iColor = TColorConfig())
{
    TFontConfig font;
    font.Name = QStringLiteral("Arial");
    font.Size = iSize;
    font.Style = iStyle;
    font.Color = iColor;
    return font;
}

} // namespace

TWaveformSkin::TWaveformSkin()
{
    SetDefaults();
}

// Shared by the constructor and LoadDefaults; it leaves OnChange alone, so notifying is up to the
// caller.
void TWaveformSkin::SetDefaults()
{
    for (std::size_t i = 0; i < Colors.size(); ++i)
        Colors[i] = TColorConfig(cDefaultColors[i]);
    Fonts[wfCuePosition] = ArialFont(8, fsBold);
    Fonts[wfTimeline] = ArialFont(6, {}, TColorConfig(cSilver));
    Fonts[wfTitle] = ArialFont(8, {}, TColorConfig(cWhite));
    Fonts[wfPadding] = ArialFont(8, {}, TColorConfig(cWhite));
    Dimensions[wdEnvelopeLineWidth] = 2;
    Dimensions[wdPositionLineWidth] = 2;
    Dimensions[wdCueMarkerLineWidth] = 1;
    Dimensions[wdFadeLineWidth] = 1;
    NominalLevel = 0.0f;
}

void TWaveformSkin::LoadDefaults()
{
    SetDefaults();
    // Calling an empty std::function throws, hence the test.
    if (OnChange)
        OnChange();
}

void TWaveformSkin::LoadSkin(const IConfigValues& iValues, const QString& iPrefix)
{
    // The cast from index to enumerator needs enumerations that count up from 0 without gaps, as
    // the arrays are indexed the same way.
    for (int i = 0; i < cWaveformColorCount; ++i) {
        const QString key = iPrefix + TEnum<TWaveformColor>::ToKey(TWaveformColor(i)) + QStringLiteral("Color");
        // Empty text leaves the colour as it is.
        Colors[std::size_t(i)].FromString(iValues.ReadString(key, QString()).trimmed());
    }
    for (int i = 0; i < cWaveformFontCount; ++i) {
        const QString key = iPrefix + TEnum<TWaveformFont>::ToKey(TWaveformFont(i));
        // The second pass reads over the result of the first, so swapping these two lines would
        // reverse which key wins.
        Fonts[std::size_t(i)].Load(iValues, key + QStringLiteral("Font"));
        Fonts[std::size_t(i)].Load(iValues, key);
    }
    for (int i = 0; i < cWaveformDimensionCount; ++i) {
        const QString key = iPrefix + TEnum<TWaveformDimension>::ToKey(TWaveformDimension(i));
        Dimensions[std::size_t(i)] = iValues.ReadInteger(key, Dimensions[std::size_t(i)]);
    }
    NominalLevel = float(iValues.ReadFloat(iPrefix + QStringLiteral("NominalLevel"), NominalLevel));
    if (OnChange)
        OnChange();
}

TWaveformColors TWaveformSkin::ResolveColors(const ISkinManager* iSkinManager) const
{
    TWaveformColors colors;
    // The result is a copy: after a change of skin or colours it has to be resolved again.
    for (std::size_t i = 0; i < Colors.size(); ++i)
        colors[i] = TColorToQColor(ResolveSkinColor(iSkinManager, Colors[i]));
    return colors;
}
