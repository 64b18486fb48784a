#pragma once

// A configurable colour as skins, tool windows, player panels, the cartwall
// and the playlist views store it: a fixed value, a light and dark pair, or a
// reference to a palette colour, a colour role of the skin, a colour or font
// colour of the visual style or an operating-system colour, with one text
// form. Turning a reference into a colour for drawing is the skin manager's
// job (GUI), which knows the skin, the style and the light or dark mode;
// nothing here resolves.

#include "Classes/Config/PredefinedColor.h"
#include "Foundation/ColorTools.h"
#include "Foundation/EnumTypeInfo.h"

#include <QString>
#include <QtGlobal>

KV_ENUM(TColorMode, quint8, cmFixed, cmFixedPair, cmPredefinedColor, cmSkinColor, cmStyleColor, cmStyleFont,
        cmSystemColor, cmUnknown)

// The colour roles of a skin; keys without "sc" ("ButtonBorder").
KV_ENUM(TSkinColor, quint8,
        scButtonInactiveBackground, scButtonInactiveText, scButtonActiveBackground, scButtonActiveText,
        scButtonDisabledInactiveBackground, scButtonDisabledInactiveText, scButtonDisabledActiveBackground,
        scButtonDisabledActiveText, scButtonBorder, scButtonBorderHover, scWaveformInactive, scWaveformInactiveBorder,
        scWaveformBackground, scWaveformNormal, scWaveformFocused, scWaveformCue, scWaveformPlayed, scWaveformCueData,
        scWaveformPosition, scWaveformEnvelope, scWaveformEnvelopeLine, scWaveformEnvelopeBox, scWaveformTimeline,
        scWaveformTimelineBackground, scWaveformTitleBackground, scWaveformEmptySpace, scWaveformTimelineDivider,
        scWaveformTitleDivider, scWaveformWaveformDivider, scPeakmeterEmptyBackground, scPeakmeterBackground,
        scPeakmeterInactive, scPeakmeterActive, scPeakmeterHeadroom, scPeakmeterOverload, scPeakmeterClip,
        scVolumeFaderBarActive, scVolumeFaderBarInactive, scVolumeFaderKnob, scVolumeFaderKnobOutline,
        scVolumeFaderTick, scProgressBarIdle, scProgressBarBorder, scProgressBarIdleBorder, scProgressBarElapsed,
        scProgressBarRemain, scProgressBarOutro, scProgressBarRamp1, scProgressBarRamp2, scProgressBarRamp3,
        scProgressBarElapsedRamp, scCartwallPlayerActive, scCartwallPlayerInactive, scCartwallPlayerPFL,
        scCartwallPlayerDisabled, scCartwallPlayerSelected, scCartwallBackground, scCartwallGrid,
        scTemplateItemRandom, scTemplateItemFixed, scTemplateItemMusic, scTemplateItemMarker,
        scTemplateItemAdvertising, scSelectPlaylistOK, scSelectPlaylistError)

// The operating system's colour roles in its own order; keys without
// "syscol" ("ScrollBar").
KV_ENUM(TSystemColor, quint8,
        syscolScrollBar, syscolBackground, syscolActiveCaption, syscolInactiveCaption, syscolMenu, syscolWindow,
        syscolWindowFrame, syscolMenuText, syscolWindowText, syscolCaptionText, syscolActiveBorder,
        syscolInactiveBorder, syscolAppWorkSpace, syscolHighlight, syscolHighlightText, syscolBtnFace,
        syscolBtnShadow, syscolGrayText, syscolBtnText, syscolInactiveCaptionText, syscolBtnHighlight,
        syscol3DDkShadow, syscol3DLight, syscolInfoText, syscolInfoBk, syscolHotLight, syscolGradientActiveCaption,
        syscolGradientInactiveCaption, syscolMenuHighlight, syscolMenuBar)

// The colour and font-colour identifiers of the GUI's visual style. They
// have no prefix: the keys are the whole names ("scBorder").
KV_ENUM(TStyleColor, quint8,
        scBorder, scButtonDisabled, scButtonFocused, scButtonHot, scButtonNormal, scButtonPressed, scCategoryButtons,
        scCategoryButtonsGradientBase, scCategoryButtonsGradientEnd, scCategoryPanelGroup, scComboBox,
        scComboBoxDisabled, scEdit, scEditDisabled, scGrid, scGenericBackground, scGenericGradientBase,
        scGenericGradientEnd, scHintGradientBase, scHintGradientEnd, scListBox, scListBoxDisabled, scListView,
        scPanel, scPanelDisabled, scSplitter, scToolBarGradientBase, scToolBarGradientEnd, scTreeView, scWindow)
KV_ENUM(TStyleFont, quint8,
        sfButtonTextDisabled, sfButtonTextFocused, sfButtonTextHot, sfButtonTextNormal, sfButtonTextPressed,
        sfCaptionTextInactive, sfCaptionTextNormal, sfCategoryPanelGroupHeaderHot, sfCategoryPanelGroupHeaderNormal,
        sfCategoryButtonsCategoryNormal, sfCategoryButtonsCategorySelected, sfCategoryButtonsHot,
        sfCategoryButtonsNormal, sfCategoryButtonsSelected, sfCheckBoxTextDisabled, sfCheckBoxTextFocused,
        sfCheckBoxTextHot, sfCheckBoxTextNormal, sfCheckBoxTextPressed, sfComboBoxItemDisabled, sfComboBoxItemFocused,
        sfComboBoxItemHot, sfComboBoxItemNormal, sfComboBoxItemSelected, sfEditBoxTextDisabled, sfEditBoxTextFocused,
        sfEditBoxTextHot, sfEditBoxTextNormal, sfEditBoxTextSelected, sfGridItemFixedHot, sfGridItemFixedNormal,
        sfGridItemFixedPressed, sfGridItemNormal, sfGridItemSelected, sfGroupBoxTextDisabled, sfGroupBoxTextNormal,
        sfHeaderSectionTextDisabled, sfHeaderSectionTextHot, sfHeaderSectionTextNormal, sfHeaderSectionTextPressed,
        sfListItemTextDisabled, sfListItemTextFocused, sfListItemTextHot, sfListItemTextNormal,
        sfListItemTextSelected, sfMenuItemTextDisabled, sfMenuItemTextHot, sfMenuItemTextNormal,
        sfMenuItemTextSelected, sfPanelTextDisabled, sfPanelTextNormal, sfPopupMenuItemTextDisabled,
        sfPopupMenuItemTextHot, sfPopupMenuItemTextNormal, sfPopupMenuItemTextSelected, sfRadioButtonTextDisabled,
        sfRadioButtonTextFocused, sfRadioButtonTextHot, sfRadioButtonTextNormal, sfRadioButtonTextPressed,
        sfSmCaptionTextInactive, sfSmCaptionTextNormal, sfStatusPanelTextDisabled, sfStatusPanelTextNormal,
        sfTabTextActiveDisabled, sfTabTextActiveHot, sfTabTextActiveNormal, sfTabTextInactiveDisabled,
        sfTabTextInactiveHot, sfTabTextInactiveNormal, sfTextLabelDisabled, sfTextLabelFocused, sfTextLabelHot,
        sfTextLabelNormal, sfToolItemTextDisabled, sfToolItemTextHot, sfToolItemTextNormal, sfToolItemTextSelected,
        sfTreeItemTextDisabled, sfTreeItemTextFocused, sfTreeItemTextHot, sfTreeItemTextNormal,
        sfTreeItemTextSelected, sfWindowTextDisabled, sfWindowTextNormal)

struct TColorPair
{
    TColor Light = clNone;
    TColor Dark = clNone;
};

// Only the field of Mode is meaningful. A default record is a fixed "no
// colour" (clNone).
struct TColorConfig
{
    TColorMode Mode = cmFixed;
    TColor FixedColor = clNone;
    TColorPair FixedColorPair;
    TPredefinedColor PredefinedColor = pcLightRed;
    TSkinColor SkinColor = scButtonInactiveBackground;
    TStyleColor StyleColor = scBorder;
    TStyleFont StyleFont = sfButtonTextDisabled;
    TSystemColor SystemColor = syscolScrollBar;
    // The text of a cmUnknown record, written back as it was read.
    QString UnknownValue;

    TColorConfig() = default;
    // A plain number is not made a colour by accident: explicit. The pair
    // and the references convert implicitly, as skin defaults name them.
    explicit TColorConfig(TColor iColor);
    TColorConfig(TColorPair iPair);
    TColorConfig(TPredefinedColor iColor);
    TColorConfig(TSkinColor iColor);
    TColorConfig(TStyleColor iColor);
    TColorConfig(TStyleFont iColor);
    TColorConfig(TSystemColor iColor);
    // FromString on a fixed "no colour", which empty text leaves.
    explicit TColorConfig(const QString& iText);

    // Parses the text form; the first rule that fits decides:
    //   "#rrggbb" or "#rgb"                          cmFixed
    //   two such colours split at "," (each trimmed) cmFixedPair, light first
    //   a TPredefinedColor, TSkinColor, TStyleColor,
    //   TStyleFont or TSystemColor key (with case)   that mode
    //   an integer (decimal, or hex after "$"/"0x")  cmFixed with that value
    //   anything else                                cmUnknown, text kept
    // False only for empty text, which leaves the record unchanged.
    bool FromString(const QString& iColor);
    // The same without the last rule: false, and the record unchanged, for
    // empty or unrecognised text.
    bool TryFromString(const QString& iColor);
    // iDefault for empty text.
    static TColorConfig NewFromString(const QString& iString, const TColorConfig& iDefault);

    // cmFixed "#RRGGBB" (empty for clNone), cmFixedPair the two joined by
    // ",", the reference modes their key, cmUnknown the kept text.
    QString ToString() const;
};
