/*
 * Holds four state configurations plus the border values they share, and turns them into the
 * resolved look of a button. The constructor fills in defaults, and the loading methods then
 * overwrite what they find in the given values. HandleButton picks the state from the active and
 * enabled flags and resolves the colours at that moment, so a later change to the skin or to the
 * button's state shows only after another call.
 */
#include "GUI/Skins/ButtonSkin.h"

#include "Classes/Config/ConfigStringList.h"
#include "Foundation/EnumHelpers.h"
#include "GUI/Controls/ALButton.h"
#include "GUI/ScreenObjects/TextObjectCommands.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinPalette.h"

#include <QFont>
#include <QFontMetrics>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// cBackgrounds, cTexts, cStateKeys and fStateConfig are parallel: index 0 is inactive, 1 active, 2
// disabled, 3 disabled and active. GetStateConfig casts TButtonState straight to this index, so
// the enum and all four arrays have to keep the same order, or a state takes another one's colours
// or keys.
constexpr std::array<TSkinColor, 4> cBackgrounds = {scButtonInactiveBackground, scButtonActiveBackground,
                                                    scButtonDisabledInactiveBackground,
                                                    scButtonDisabledActiveBackground};
constexpr std::array<TSkinColor, 4> cTexts = {scButtonInactiveText, scButtonActiveText, scButtonDisabledInactiveText,
                                              scButtonDisabledActiveText};
// These words are part of the stored configuration keys and, in upper case, of the text commands.
// Renaming one makes existing skins and commands miss that state.
constexpr std::array<const char*, 4> cStateKeys = {"Inactive", "Active", "Disabled", "DisabledActive"};

void ReadColorKey(const IConfigValues& iValues, const QString& iKey, TColorConfig& ioColor)
{
    // An empty or missing value leaves the colour.
    ioColor.FromString(iValues.ReadString(iKey, QString()).trimmed());
}

TColor Resolve(const ISkinManager* iSkinManager, const TColorConfig& iColor)
{
    return ResolveSkinColor(iSkinManager, iColor);
}

} // namespace

// ---- TALButtonSkinStateConfig ----

TRef<IConfigValues> TALButtonSkinStateConfig::GetConfig() const
{
    const TRef<TConfigStringList> values = MakeRef<TConfigStringList>();
    values->WriteString(QStringLiteral("Color"), Color.ToString());
    values->WriteString(QStringLiteral("GradientColor"), GradientColor.ToString());
    Font.SaveToConfigValues(*values, QString());
    values->WriteOnOff(QStringLiteral("UseGradient"), UseGradient);
    return values;
}

void TALButtonSkinStateConfig::SetConfig(const IConfigValues& iValues)
{
    ReadColorKey(iValues, QStringLiteral("Color"), Color);
    ReadColorKey(iValues, QStringLiteral("GradientColor"), GradientColor);
    // The name is read with an empty fallback and tested separately, while size, style and
    // gradient flag pass their present value as the fallback.
    const QString name = iValues.ReadString(QStringLiteral("FontName"), QString());
    if (!name.isEmpty())
        Font.Name = name;
    Font.Size = iValues.ReadInteger(QStringLiteral("FontSize"), Font.Size);
    Font.Style = StringToFontStyles(iValues.ReadString(QStringLiteral("FontStyle"), QString()), Font.Style);
    ReadColorKey(iValues, QStringLiteral("FontColor"), Font.Color);
    UseGradient = iValues.ReadOnOff(QStringLiteral("UseGradient"), UseGradient);
}

// QFont carries no colour, so the text colour comes back as the result and the caller has to apply
// it itself.
TColor TALButtonSkinStateConfig::AssignFont(const ISkinManager* iSkinManager, QFont& ioFont) const
{
    return ApplySkinFont(iSkinManager, ioFont, Font);
}

// ---- TALButtonSkin ----

TALButtonSkin::TALButtonSkin(TRef<ISkinManager> iSkinManager) : fSkinManager(std::move(iSkinManager))
{
    LoadDefaults();
}

TALButtonSkinStateConfig& TALButtonSkin::GetStateConfig(TButtonState iState)
{
    // The at() call throws std::out_of_range for a state value outside 0 to 3 instead of reading
    // past the array.
    return fStateConfig.at(static_cast<std::size_t>(iState));
}

const TALButtonSkinStateConfig& TALButtonSkin::GetStateConfig(TButtonState iState) const
{
    return fStateConfig.at(static_cast<std::size_t>(iState));
}

// Resets every border and state field but not the skin manager. The loading methods do not call
// it, so values from an earlier load stay in place unless the caller resets first.
void TALButtonSkin::LoadDefaults()
{
    fBorderColor = TColorConfig(scButtonBorder);
    fHoverBorderColor = TColorConfig(scButtonBorderHover);
    fBorderRadius = 0;
    for (std::size_t i = 0; i < fStateConfig.size(); ++i) {
        TALButtonSkinStateConfig& state = fStateConfig[i];
        state.Color = TColorConfig(cBackgrounds[i]);
        // The gradient colour starts equal to the background, so switching UseGradient on alone
        // brings in no second colour.
        state.GradientColor = TColorConfig(cBackgrounds[i]);
        state.Font.Name = QStringLiteral("Tahoma");
        state.Font.Size = 14;
        state.Font.Style = {};
        state.Font.Color = TColorConfig(cTexts[i]);
        state.UseGradient = false;
    }
}

void TALButtonSkin::LoadSkin(const IConfigValues& iValues, const QString& iPrefix)
{
    const TRef<IConfigValues> values = iValues.ReadValues(iPrefix);
    ReadColorKey(*values, QStringLiteral("BorderColor"), fBorderColor);
    ReadColorKey(*values, QStringLiteral("HoverBorderColor"), fHoverBorderColor);
    fBorderRadius = values->ReadInteger(QStringLiteral("BorderRadius"), fBorderRadius);
    for (std::size_t i = 0; i < fStateConfig.size(); ++i) {
        // The general keys go in first and the state's own keys second, so the specific value
        // wins. With prefix "Button", "ButtonFontSize" 12 and "ButtonActiveFontSize" 16, all
        // states get 12 and then the active one 16. Swapping the two calls would let 12 overwrite
        // 16.
        fStateConfig[i].SetConfig(*values);
        fStateConfig[i].SetConfig(*iValues.ReadValues(iPrefix + QLatin1String(cStateKeys[i])));
    }
}

void TALButtonSkin::LoadSkinWithPrefixes(const IConfigValues& iValues, const QStringList& iPrefixes)
{
    // A later prefix also wins with its general keys over an earlier prefix's state keys: if the
    // first prefix sets the active size to 16 and the second sets only a general size of 12, the
    // active state ends at 12.
    for (const QString& prefix : iPrefixes)
        LoadSkin(iValues, prefix);
}

TRef<IConfigValues> TALButtonSkin::GetConfig() const
{
    const TRef<TConfigStringList> values = MakeRef<TConfigStringList>();
    values->WriteString(QStringLiteral("BorderColor"), fBorderColor.ToString());
    values->WriteString(QStringLiteral("HoverBorderColor"), fHoverBorderColor.ToString());
    values->WriteInteger(QStringLiteral("BorderRadius"), fBorderRadius);
    for (std::size_t i = 0; i < fStateConfig.size(); ++i)
        values->WriteValues(QLatin1String(cStateKeys[i]), fStateConfig[i].GetConfig().Get());
    return values;
}

// Unlike LoadSkin, keys without a state name are not applied to the states here. Colours and fonts
// that are missing keep their present value, so the result depends on what the skin held before
// the call.
void TALButtonSkin::SetConfig(const IConfigValues& iValues)
{
    ReadColorKey(iValues, QStringLiteral("BorderColor"), fBorderColor);
    ReadColorKey(iValues, QStringLiteral("HoverBorderColor"), fHoverBorderColor);
    fBorderRadius = iValues.ReadInteger(QStringLiteral("BorderRadius"), 0);
    for (std::size_t i = 0; i < fStateConfig.size(); ++i)
        fStateConfig[i].SetConfig(*iValues.ReadValues(QLatin1String(cStateKeys[i])));
}

// The skin manager is not copied: the colours taken over are resolved with this object's own
// manager.
void TALButtonSkin::Assign(const TALButtonSkin& iOther)
{
    fBorderColor = iOther.fBorderColor;
    fHoverBorderColor = iOther.fHoverBorderColor;
    fBorderRadius = iOther.fBorderRadius;
    fStateConfig = iOther.fStateConfig;
}

TButtonState TALButtonSkin::StateOf(bool iActive, bool iEnabled)
{
    if (iEnabled)
        return iActive ? bsActive : bsInactive;
    return iActive ? bsDisabledActive : bsDisabled;
}

void TALButtonSkin::HandleButton(TALButton& ioButton, bool iActive) const
{
    // In Qt isEnabled() is also false while a parent widget is disabled, so such a button gets a
    // disabled look too.
    const TALButtonSkinStateConfig& state = GetStateConfig(StateOf(iActive, ioButton.isEnabled()));
    const ISkinManager* skins = fSkinManager.Get();
    TALButtonLook look;
    look.Background = Resolve(skins, state.Color);
    look.Border = Resolve(skins, fBorderColor);
    look.HoverBorder = Resolve(skins, fHoverBorderColor);
    look.BorderRadius = fBorderRadius;
    look.UseGradient = state.UseGradient;
    look.Gradient = Resolve(skins, state.GradientColor);
    // Starting from the button's own font lets AssignFont change it in place, and the same call
    // supplies the text colour. It therefore has to run before both setFont and SetLook.
    QFont font = ioButton.font();
    look.Text = state.AssignFont(skins, font);
    ioButton.setFont(font);
    ioButton.SetLook(look);
}

int TALButtonSkin::GetMaxFontHeight() const
{
    int height = 0;
    // Without a skin manager the font's own height is used, which can be negative, hence the
    // absolute value: -19, -19, 22 and -16 give 22.
    for (const TALButtonSkinStateConfig& state : fStateConfig)
        height = std::max(height, fSkinManager ? fSkinManager->GetFontHeight(state.Font)
                                               : std::abs(state.Font.GetHeight()));
    return height;
}

// Tries the command against each state in turn. Matching is case-sensitive and the state words are
// upper case, so the command has to arrive in that form. The prefix is escaped, so characters such
// as a dot in it match literally.
bool TALButtonSkin::ExecuteCommand(const QString& iCommand, const QString& iPrefix)
{
    bool changed = false;
    const QString prefix = QRegularExpression::escape(iPrefix);
    for (std::size_t i = 0; i < fStateConfig.size(); ++i) {
        TALButtonSkinStateConfig& state = fStateConfig[i];
        const QString key = prefix + QString::fromLatin1(cStateKeys[i]).toUpper();
        const auto match = [&](const char* iPattern) {
            // The anchor at the start keeps "ACTIVE" from matching inside "INACTIVE" or
            // "DISABLEDACTIVE". "DISABLED" does not take a "DISABLEDACTIVE" command either,
            // because the font word has to follow the state directly.
            return QRegularExpression(QStringLiteral("\\A") + key + QLatin1String(iPattern)).match(iCommand);
        };
        if (const auto m = match("FONTNAME\\s+(.*)"); m.hasMatch()) {
            state.Font.Name = m.captured(1);
        } else if (const auto m = match("FONTSIZE\\s+(\\d+)"); m.hasMatch()) {
            bool ok = false;
            // Digits too large for an int make ok false. As with a size outside the limits, the
            // state is then skipped and does not count as changed.
            const int size = m.captured(1).toInt(&ok);
            // Bounded as every screen object's font command: a remote
            // cannot make a button allocate a font of any size.
            if (!ok || size < cMinCommandFontSize || size > cMaxCommandFontSize)
                continue;
            state.Font.Size = size;
        } else if (const auto m = match("FONTSTYLE\\s+(\\d+)"); m.hasMatch()) {
            // Only the low four bits of the mask are used: 19 is binary 10011 and becomes 3.
            state.Font.Style = TFontStyles::fromInt(m.captured(1).toInt() & 0xF);
        } else if (const auto m = match("FONTCOLOR\\s+(\\S+)"); m.hasMatch()) {
            state.Font.Color.FromString(m.captured(1));
        } else {
            continue;
        }
        // Reached for each accepted command, even one that sets the value the state already had,
        // so true does not prove a visible difference.
        changed = true;
    }
    return changed;
}
