#pragma once

// TWaveformSkin: the colours, fonts, line widths and nominal level every
// waveform of the program is drawn with (the waveform display, the
// multi-waveform editor, the voice-track recorder). Colours are colour
// configurations that the skin manager resolves at drawing time; a new
// skin holds the defaults below, and LoadSkin lays a skin section over
// whatever it holds.
//
// Keys are the enumeration keys without their prefixes: colours
// prefix + key + "Color" ("BackgroundColor", "EnvelopeLineColor"); fonts
// prefix + key + "Font" and then prefix + key ("CuePositionFont", then
// "CuePosition"), each followed by the font keys of TFontConfig, so the
// second wins where both exist; dimensions prefix + key
// ("EnvelopeLineWidth"); the float prefix + "NominalLevel". A key that is
// missing or empty keeps the current value; a colour that does not parse
// keeps its text as an unknown colour.
//
// A plain value, GUI thread only.

#include "Classes/Config/ColorConfig.h"
#include "Classes/Config/FontConfig.h"
#include "GUI/WaveformSkinTypes.h"

#include <QColor>
#include <QString>

#include <array>
#include <functional>

class IConfigValues;
class ISkinManager;

inline constexpr int cWaveformColorCount = wcWaveformDivider + 1;
inline constexpr int cWaveformFontCount = wfPadding + 1;
inline constexpr int cWaveformDimensionCount = wdFadeLineWidth + 1;

// The skin's colours resolved for one drawing, indexed by TWaveformColor.
using TWaveformColors = std::array<QColor, cWaveformColorCount>;

class TWaveformSkin
{
public:
    // Holds the defaults (LoadDefaults without the notification).
    TWaveformSkin();

    std::array<TColorConfig, cWaveformColorCount> Colors;
    std::array<TFontConfig, cWaveformFontCount> Fonts;
    // Pixels.
    std::array<int, cWaveformDimensionCount> Dimensions{};
    // dB: waveforms are scaled by the item's amplification minus this level.
    float NominalLevel = 0.0f;
    // After defaults or a skin were loaded.
    std::function<void()> OnChange;

    // Every colour the skin colour of its role (scWaveformInactive ...),
    // the fonts "Arial" 8 points bold (cue positions), 6 points silver
    // (timeline), 8 points white (titles, padding), line widths envelope 2,
    // position 2, cue marker 1, fade 1, nominal level 0; then OnChange.
    void LoadDefaults();
    // Lays iValues over the current values (keys above), then OnChange.
    void LoadSkin(const IConfigValues& iValues, const QString& iPrefix);

    const TColorConfig& Color(TWaveformColor iColor) const { return Colors.at(std::size_t(iColor)); }
    const TFontConfig& Font(TWaveformFont iFont) const { return Fonts.at(std::size_t(iFont)); }
    int Dimension(TWaveformDimension iDimension) const { return Dimensions.at(std::size_t(iDimension)); }

    // Every colour through the skin manager (without one, the light mode's
    // defaults).
    TWaveformColors ResolveColors(const ISkinManager* iSkinManager) const;

private:
    void SetDefaults();
};
