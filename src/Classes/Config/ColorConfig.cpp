/*
 * Converts colour settings between text and a tagged value, in which Mode tells which member
 * counts. Each constructor sets Mode together with its member. Reading tries the known text forms
 * in a fixed order, and ToString writes the form that belongs to Mode. Text that matches none can
 * be kept verbatim, so it survives being read and written again.
 */
#include "Classes/Config/ColorConfig.h"

#include "Classes/Config/ConfigValueText.h"

#include <QStringList>

namespace {

// Used only for writing; reading goes through TryPredefinedColorFromKey, which has to accept the
// same keys.
constexpr QLatin1StringView cPredefinedColorPrefix("pc");
constexpr QLatin1StringView cSkinColorPrefix("sc");
constexpr QLatin1StringView cSystemColorPrefix("syscol");

// Keys are the value names less the prefix, compared with case.
template <class E>
bool TryFromKey(QLatin1StringView iPrefix, const QString& iKey, E& oValue)
{
    // The prefix is put back before the lookup: the key "X" with the prefix "sc" is searched as
    // "scX". An empty prefix makes the whole name the key.
    const int ordinal = EnumTypeInfo<E>().OrdinalOf(iPrefix + iKey);
    if (ordinal < 0)
        return false;
    oValue = static_cast<E>(ordinal);
    return true;
}

template <class E>
QString KeyOf(QLatin1StringView iPrefix, E iValue)
{
    return EnumName(iValue).mid(iPrefix.size());
}

bool TryParsePair(const QString& iText, TColorPair& oPair)
{
    // Exactly two parts are required, and spaces around the comma are ignored. oPair may be half
    // filled on failure, so callers must use it only on success.
    const QStringList parts = iText.split(QLatin1Char(','));
    return parts.size() == 2 && TryParseHTMLColor(parts[0].trimmed(), oPair.Light)
        && TryParseHTMLColor(parts[1].trimmed(), oPair.Dark);
}

// Every rule of the text form but the last (unknown text).
bool TryParseKnown(const QString& iText, TColorConfig& oConfig)
{
    TColor color = clNone;
    if (TryParseHTMLColor(iText, color)) {
        oConfig = TColorConfig(color);
        return true;
    }
    TColorPair pair;
    if (TryParsePair(iText, pair)) {
        oConfig = pair;
        return true;
    }
    // The order from here on decides between enums that share a key: a text that is both a skin
    // key and a style colour name is read as the skin colour.
    TPredefinedColor predefined;
    if (TryPredefinedColorFromKey(iText, predefined)) {
        oConfig = predefined;
        return true;
    }
    TSkinColor skin;
    if (TryFromKey(cSkinColorPrefix, iText, skin)) {
        oConfig = skin;
        return true;
    }
    TStyleColor style;
    if (TryFromKey(QLatin1StringView(), iText, style)) {
        oConfig = style;
        return true;
    }
    TStyleFont styleFont;
    if (TryFromKey(QLatin1StringView(), iText, styleFont)) {
        oConfig = styleFont;
        return true;
    }
    TSystemColor system;
    if (TryFromKey(cSystemColorPrefix, iText, system)) {
        oConfig = system;
        return true;
    }
    int number = 0;
    if (TryConfigStrToInt(iText, number)) {
        // A plain number becomes a fixed colour, so ToString writes it back in HTML form and not
        // as the number.
        oConfig = TColorConfig(static_cast<TColor>(number));
        return true;
    }
    return false;
}

} // namespace

TColorConfig::TColorConfig(TColor iColor) : Mode(cmFixed), FixedColor(iColor) {}

TColorConfig::TColorConfig(TColorPair iPair) : Mode(cmFixedPair), FixedColorPair(iPair) {}

TColorConfig::TColorConfig(TPredefinedColor iColor) : Mode(cmPredefinedColor), PredefinedColor(iColor) {}

TColorConfig::TColorConfig(TSkinColor iColor) : Mode(cmSkinColor), SkinColor(iColor) {}

TColorConfig::TColorConfig(TStyleColor iColor) : Mode(cmStyleColor), StyleColor(iColor) {}

TColorConfig::TColorConfig(TStyleFont iColor) : Mode(cmStyleFont), StyleFont(iColor) {}

TColorConfig::TColorConfig(TSystemColor iColor) : Mode(cmSystemColor), SystemColor(iColor) {}

TColorConfig::TColorConfig(const QString& iText)
{
    FromString(iText);
}

bool TColorConfig::FromString(const QString& iColor)
{
    // Empty text is no colour: the present value stays and the result is false. Any other text
    // returns true, even an unknown one.
    if (iColor.isEmpty())
        return false;
    if (TryParseKnown(iColor, *this))
        return true;
    *this = TColorConfig();
    // The value was reset just before, so nothing of the former colour remains beside the unknown
    // text.
    Mode = cmUnknown;
    UnknownValue = iColor;
    return true;
}

bool TColorConfig::TryFromString(const QString& iColor)
{
    // Parsed into a temporary, so a failure leaves the present value as it was. Unlike FromString,
    // unknown text counts as a failure.
    TColorConfig parsed;
    if (iColor.isEmpty() || !TryParseKnown(iColor, parsed))
        return false;
    *this = parsed;
    return true;
}

TColorConfig TColorConfig::NewFromString(const QString& iString, const TColorConfig& iDefault)
{
    // The default stands in for empty text only; unknown text yields a cmUnknown value.
    if (iString.isEmpty())
        return iDefault;
    TColorConfig config;
    config.FromString(iString);
    return config;
}

QString TColorConfig::ToString() const
{
    switch (Mode) {
    case cmFixed:
        return ColorToHTML(FixedColor);
    case cmFixedPair:
        return ColorToHTML(FixedColorPair.Light) + QLatin1Char(',') + ColorToHTML(FixedColorPair.Dark);
    case cmPredefinedColor:
        return KeyOf(cPredefinedColorPrefix, PredefinedColor);
    case cmSkinColor:
        return KeyOf(cSkinColorPrefix, SkinColor);
    case cmStyleColor:
        return KeyOf(QLatin1StringView(), StyleColor);
    case cmStyleFont:
        return KeyOf(QLatin1StringView(), StyleFont);
    case cmSystemColor:
        return KeyOf(cSystemColorPrefix, SystemColor);
    case cmUnknown:
        return UnknownValue;
    }
    return QString();
}
