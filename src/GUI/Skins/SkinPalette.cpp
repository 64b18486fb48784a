#include "GUI/Skins/SkinPalette.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <array>

namespace {

struct TRole
{
    QPalette::ColorRole Role;
    QPalette::ColorGroup Group = QPalette::Active;
};

using P = QPalette;

QPalette MakePalette(TSkinMode iMode)
{
    const bool dark = iMode == smDark;
    QPalette p;
    const auto set = [&p](P::ColorRole iRole, QRgb iActive, QRgb iDisabled) {
        p.setColor(P::Active, iRole, QColor(iActive));
        p.setColor(P::Inactive, iRole, QColor(iActive));
        p.setColor(P::Disabled, iRole, QColor(iDisabled));
    };
    if (!dark) {
        set(P::Window, 0xF0F0F0, 0xF0F0F0);
        set(P::WindowText, 0x000000, 0x6D6D6D);
        set(P::Base, 0xFFFFFF, 0xF0F0F0);
        set(P::AlternateBase, 0xF7F7F7, 0xF7F7F7);
        set(P::ToolTipBase, 0xFFFFDC, 0xFFFFDC);
        set(P::ToolTipText, 0x000000, 0x000000);
        set(P::PlaceholderText, 0x6D6D6D, 0x6D6D6D);
        set(P::Text, 0x000000, 0x6D6D6D);
        set(P::Button, 0xF0F0F0, 0xF0F0F0);
        set(P::ButtonText, 0x000000, 0x6D6D6D);
        set(P::BrightText, 0xFFFFFF, 0xFFFFFF);
        set(P::Light, 0xFFFFFF, 0xFFFFFF);
        set(P::Midlight, 0xE3E3E3, 0xE3E3E3);
        set(P::Mid, 0xA0A0A0, 0xA0A0A0);
        set(P::Dark, 0x696969, 0x696969);
        set(P::Shadow, 0x000000, 0x000000);
        set(P::Highlight, 0x0078D7, 0xC0C0C0);
        set(P::HighlightedText, 0xFFFFFF, 0xFFFFFF);
        set(P::Link, 0x0066CC, 0x6D6D6D);
        set(P::LinkVisited, 0x800080, 0x6D6D6D);
        return p;
    }
    set(P::Window, 0x373D45, 0x373D45);
    set(P::WindowText, 0xE6E6E6, 0x80868C);
    set(P::Base, 0x2A2F35, 0x30353B);
    set(P::AlternateBase, 0x30353B, 0x30353B);
    set(P::ToolTipBase, 0x4A525C, 0x4A525C);
    set(P::ToolTipText, 0xE6E6E6, 0xE6E6E6);
    set(P::PlaceholderText, 0x8A9096, 0x8A9096);
    set(P::Text, 0xE6E6E6, 0x80868C);
    set(P::Button, 0x3F464F, 0x373D45);
    set(P::ButtonText, 0xE6E6E6, 0x80868C);
    set(P::BrightText, 0xFFFFFF, 0xFFFFFF);
    set(P::Light, 0x5B636D, 0x5B636D);
    set(P::Midlight, 0x4A525C, 0x4A525C);
    set(P::Mid, 0x2C3137, 0x2C3137);
    set(P::Dark, 0x202428, 0x202428);
    set(P::Shadow, 0x141619, 0x141619);
    set(P::Highlight, 0x3D7BC4, 0x4A525C);
    set(P::HighlightedText, 0xFFFFFF, 0xE6E6E6);
    set(P::Link, 0x6CA9F0, 0x80868C);
    set(P::LinkVisited, 0xB48EF0, 0x80868C);
    return p;
}

// The operating system's colours in their own order (TSystemColor).
constexpr std::array<TRole, 30> cSystemRoles = {{
    {P::Midlight},        // ScrollBar
    {P::Dark},            // Background (desktop)
    {P::Highlight},       // ActiveCaption
    {P::Mid},             // InactiveCaption
    {P::Window},          // Menu
    {P::Base},            // Window
    {P::Shadow},          // WindowFrame
    {P::WindowText},      // MenuText
    {P::Text},            // WindowText
    {P::HighlightedText}, // CaptionText
    {P::Window},          // ActiveBorder
    {P::Window},          // InactiveBorder
    {P::Mid},             // AppWorkSpace
    {P::Highlight},       // Highlight
    {P::HighlightedText}, // HighlightText
    {P::Button},          // BtnFace
    {P::Mid},             // BtnShadow
    {P::Text, P::Disabled}, // GrayText
    {P::ButtonText},      // BtnText
    {P::WindowText},      // InactiveCaptionText
    {P::Light},           // BtnHighlight
    {P::Shadow},          // 3DDkShadow
    {P::Midlight},        // 3DLight
    {P::ToolTipText},     // InfoText
    {P::ToolTipBase},     // InfoBk
    {P::Link},            // HotLight
    {P::Highlight},       // GradientActiveCaption
    {P::Midlight},        // GradientInactiveCaption
    {P::Highlight},       // MenuHighlight
    {P::Window},          // MenuBar
}};

// The style's colours in TStyleColor order.
constexpr std::array<TRole, 30> cStyleRoles = {{
    {P::Mid},                  // scBorder
    {P::Button, P::Disabled},  // scButtonDisabled
    {P::Midlight},             // scButtonFocused
    {P::Light},                // scButtonHot
    {P::Button},               // scButtonNormal
    {P::Mid},                  // scButtonPressed
    {P::Button},               // scCategoryButtons
    {P::Button},               // scCategoryButtonsGradientBase
    {P::Button},               // scCategoryButtonsGradientEnd
    {P::Window},               // scCategoryPanelGroup
    {P::Base},                 // scComboBox
    {P::Base, P::Disabled},    // scComboBoxDisabled
    {P::Base},                 // scEdit
    {P::Base, P::Disabled},    // scEditDisabled
    {P::Base},                 // scGrid
    {P::Window},               // scGenericBackground
    {P::Window},               // scGenericGradientBase
    {P::Window},               // scGenericGradientEnd
    {P::ToolTipBase},          // scHintGradientBase
    {P::ToolTipBase},          // scHintGradientEnd
    {P::Base},                 // scListBox
    {P::Base, P::Disabled},    // scListBoxDisabled
    {P::Base},                 // scListView
    {P::Window},               // scPanel
    {P::Window, P::Disabled},  // scPanelDisabled
    {P::Window},               // scSplitter
    {P::Window},               // scToolBarGradientBase
    {P::Window},               // scToolBarGradientEnd
    {P::Base},                 // scTreeView
    {P::Window},               // scWindow
}};

// A style font's colour: the text role of its control family, in the
// disabled group for "...Disabled" and the highlighted text for
// "...Selected".
TRole StyleFontRole(TStyleFont iFont)
{
    const QString name = EnumTypeInfo<TStyleFont>().Names.value(static_cast<int>(iFont));
    TRole role{P::WindowText};
    if (name.startsWith(QLatin1String("sfButton")) || name.startsWith(QLatin1String("sfCategoryButtons")))
        role.Role = P::ButtonText;
    else if (name.startsWith(QLatin1String("sfEdit")) || name.startsWith(QLatin1String("sfComboBox")) ||
             name.startsWith(QLatin1String("sfListItem")) || name.startsWith(QLatin1String("sfTreeItem")) ||
             name.startsWith(QLatin1String("sfGridItem")))
        role.Role = P::Text;
    if (name.endsWith(QLatin1String("Disabled")))
        role.Group = P::Disabled;
    else if (name.endsWith(QLatin1String("Selected")))
        role.Role = P::HighlightedText;
    return role;
}

TColor RoleColor(const TRole& iRole, TSkinMode iMode)
{
    return QColorToTColor(SkinModePalette(iMode).color(iRole.Group, iRole.Role));
}

} // namespace

const QPalette& SkinModePalette(TSkinMode iMode)
{
    static const QPalette light = MakePalette(smLight);
    static const QPalette dark = MakePalette(smDark);
    return iMode == smDark ? dark : light;
}

TColor StyleColorValue(TStyleColor iColor, TSkinMode iMode)
{
    const auto index = static_cast<std::size_t>(iColor);
    return index < cStyleRoles.size() ? RoleColor(cStyleRoles[index], iMode) : 0;
}

TColor StyleFontColorValue(TStyleFont iFont, TSkinMode iMode) { return RoleColor(StyleFontRole(iFont), iMode); }

TColor SystemColorValue(TSystemColor iColor, TSkinMode iMode)
{
    const auto index = static_cast<std::size_t>(iColor);
    return index < cSystemRoles.size() ? RoleColor(cSystemRoles[index], iMode) : 0;
}

TColor ResolveSystemColor(TColor iColor, TSkinMode iMode)
{
    if (iColor >= 0)
        return iColor;
    const int index = iColor & 0xFF;
    if (index >= static_cast<int>(cSystemRoles.size()))
        return 0;
    return SystemColorValue(static_cast<TSystemColor>(index), iMode);
}

QColor TColorToQColor(TColor iColor)
{
    if (iColor == clNone)
        return {};
    const TColor rgb = ResolveSystemColor(iColor, smLight);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor QColorToTColor(const QColor& iColor)
{
    if (!iColor.isValid())
        return clNone;
    return static_cast<TColor>(iColor.red() | (iColor.green() << 8) | (iColor.blue() << 16));
}

void ApplySkinModeToApplication(TSkinMode iMode)
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
    QApplication::setPalette(SkinModePalette(iMode));
}
