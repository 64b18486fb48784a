#pragma once

// TCartwallSkin: the look of the cartwall's page grid and cart tiles. The
// colours per player state category under each on-air mode, the text
// colours of light and dark tiles, the design-mode handles, two
// dimensions, three fonts and the tiles' progress bar colours. The
// cartwall window owns one, resets it (LoadDefaults) and loads it from the
// skin section "Cartwall" whenever the skin is applied; the page grid and
// every tile read it.
//
// A plain value, used on the GUI thread.

#include "Cartwall/CartwallSkinTypes.h"
#include "Cartwall/CartwallTypes.h"
#include "Classes/Config/ColorConfig.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Config/FontConfig.h"
#include "GUI/Controls/ProgressBar.h"

#include <array>

class IInstanceData;
class ISkinManager;

class TCartwallSkin
{
public:
    // Keeps the instance and applies LoadDefaults.
    explicit TCartwallSkin(IInstanceData* iInstance);

    IInstanceData* Instance() const { return fInstance; }

    void LoadDefaults();
    // Over the current values (a missing key keeps the value):
    // colour key + "Color"; per category first category key + "Color" (all
    // four modes), then mode key + category key + "Color"; the dimensions by
    // name; the fonts' keys with the font key as prefix ("TitleFontSize");
    // the progress bar colours with the prefix "ProgressBar".
    void LoadSkin(const IConfigValues& iValues);

    const TColorConfig& GetColor(TCartwallColor iColor) const { return fColors.at(std::size_t(iColor)); }
    const TColorConfig& GetStateColor(TCartwallOnAirMode iMode, TCartwallPlayerStateCategory iCategory) const
    {
        return fStateColors.at(std::size_t(iMode)).at(std::size_t(iCategory));
    }
    int GetDimension(TCartwallDimension iDimension) const { return fDimensions.at(std::size_t(iDimension)); }
    const TFontConfig& GetFont(TCartwallFont iFont) const { return fFonts.at(std::size_t(iFont)); }
    const TProgressBarSkin& GetProgressBarSkin() const { return fProgressBarSkin; }

    // The colour to draw: through the skin manager for its current mode;
    // without one, skin colours take their light-mode defaults.
    static TColor Resolve(const ISkinManager* iSkinManager, const TColorConfig& iColor);

    // The keys of the roles, as the skin file names them.
    static QString ColorKey(TCartwallColor iColor);
    static QString CategoryKey(TCartwallPlayerStateCategory iCategory);
    static QString ModeKey(TCartwallOnAirMode iMode);
    static QString DimensionKey(TCartwallDimension iDimension);
    static QString FontKey(TCartwallFont iFont);

private:
    IInstanceData* fInstance = nullptr;
    std::array<TColorConfig, 4> fColors;
    std::array<std::array<TColorConfig, 7>, 4> fStateColors;
    std::array<int, 2> fDimensions{};
    std::array<TFontConfig, 3> fFonts;
    TProgressBarSkin fProgressBarSkin;
};
