#pragma once

// TALButtonSkin: how one kind of skinned button looks in each of its four
// states (TButtonState), and the application of that look to a button
// (TALButton, GUI/Controls/ALButton.h). A skin starts from the built-in
// defaults (the skin colours of the button roles, "Tahoma" 14), then takes
// the skin values of its owner (LoadSkin under a key prefix) or a single
// button's configuration (SetConfig); button screen objects change fonts
// by text command (ExecuteCommand).
//
// Plain objects, used on the GUI thread.

#include "Classes/Config/ColorConfig.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Config/FontConfig.h"
#include "Foundation/Interface.h"
#include "GUI/ButtonSkinTypes.h"

#include <QString>
#include <QStringList>

#include <array>

class ISkinManager;
class QFont;
class TALButton;

struct TALButtonSkinStateConfig
{
    TColorConfig Color;
    TColorConfig GradientColor;
    TFontConfig Font;
    bool UseGradient = false;

    // "Color", "GradientColor", the font as "FontName", "FontSize",
    // "FontStyle" (letters), "FontColor", and "UseGradient" (on/off).
    TRef<IConfigValues> GetConfig() const;
    // The same keys; a missing or empty colour leaves its field, a missing
    // font name, size or style keeps it, "UseGradient" defaults to the field.
    void SetConfig(const IConfigValues& iValues);
    // The font's name, size and style; its colour is returned.
    TColor AssignFont(const ISkinManager* iSkinManager, QFont& ioFont) const;
};

class TALButtonSkin
{
public:
    explicit TALButtonSkin(TRef<ISkinManager> iSkinManager);

    TALButtonSkinStateConfig& GetStateConfig(TButtonState iState);
    const TALButtonSkinStateConfig& GetStateConfig(TButtonState iState) const;
    const TColorConfig& GetBorderColor() const { return fBorderColor; }
    const TColorConfig& GetHoverBorderColor() const { return fHoverBorderColor; }
    int GetBorderRadius() const { return fBorderRadius; }
    ISkinManager* GetSkinManager() const { return fSkinManager.Get(); }

    void LoadDefaults();
    // The lines of iValues named iPrefix + key: keys without a state name
    // set every state, iPrefix + state key + key ("ButtonActiveColor") that
    // state only, whatever the order of the lines. Only what is found
    // changes; a missing "BorderRadius" keeps the radius.
    void LoadSkin(const IConfigValues& iValues, const QString& iPrefix);
    // LoadSkin per prefix, later prefixes winning.
    void LoadSkinWithPrefixes(const IConfigValues& iValues, const QStringList& iPrefixes);
    // "BorderColor", "HoverBorderColor", "BorderRadius", then each state's
    // keys under its state key.
    TRef<IConfigValues> GetConfig() const;
    // The inverse; a missing "BorderRadius" is 0.
    void SetConfig(const IConfigValues& iValues);
    void Assign(const TALButtonSkin& iOther);

    // Applies the state of (active, enabled) to the button, which repaints.
    void HandleButton(TALButton& ioButton, bool iActive) const;
    static TButtonState StateOf(bool iActive, bool iEnabled);
    // The largest absolute pixel height of the four states' fonts.
    int GetMaxFontHeight() const;
    // "<prefix><STATE>FONTNAME name", "...FONTSIZE n", "...FONTSTYLE mask" and
    // "...FONTCOLOR colour" for the states INACTIVE, ACTIVE, DISABLED and
    // DISABLEDACTIVE; the first pattern that matches decides for a state.
    // True when anything changed; the caller repaints.
    bool ExecuteCommand(const QString& iCommand, const QString& iPrefix);

private:
    TRef<ISkinManager> fSkinManager;
    TColorConfig fBorderColor;
    TColorConfig fHoverBorderColor;
    int fBorderRadius = 0;
    std::array<TALButtonSkinStateConfig, 4> fStateConfig;
};
