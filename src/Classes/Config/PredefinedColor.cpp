/*
 * Maps palette names to colour values: a key is resolved to an enumeration value by its name, and
 * that value indexes a fixed table.
 */
#include "Classes/Config/PredefinedColor.h"

#include <array>

namespace {

const QLatin1StringView cPrefix("pc");

// Written as 0xRRGGBB; TColor keeps red in the low byte.
constexpr TColor FromRgb(quint32 iRgb)
{
    // Red and blue change places while green stays: 0xE74C3C becomes 0x3C4CE7.
    return static_cast<TColor>(((iRgb >> 16) & 0xFF) | (iRgb & 0xFF00) | ((iRgb & 0xFF) << 16));
}

// Indexed by TPredefinedColor, so entries must keep the enumeration's order and number.
constexpr std::array<TColor, 30> cPalette = {
    FromRgb(0xFF7675), FromRgb(0xE74C3C), FromRgb(0xC0392B), FromRgb(0xF98F5F), FromRgb(0xE67E22),
    FromRgb(0xD35400), FromRgb(0xF7EC72), FromRgb(0xF1C40F), FromRgb(0xF39C12), FromRgb(0xA0E6A0),
    FromRgb(0x2ECC71), FromRgb(0x27AE60), FromRgb(0xA0D6B2), FromRgb(0x1ABC9C), FromRgb(0x16A085),
    FromRgb(0xA0B2D6), FromRgb(0x3498DB), FromRgb(0x2980B9), FromRgb(0x9B59D6), FromRgb(0x9B59B6),
    FromRgb(0x8E44AD), FromRgb(0xFFFFFF), FromRgb(0xECF0F1), FromRgb(0xBDC3C7), FromRgb(0x95A5A6),
    FromRgb(0x7F8C8D), FromRgb(0x34495E), FromRgb(0x2C3E50), FromRgb(0x18232E), FromRgb(0x000000),
};

} // namespace

TColor PredefinedColorValue(TPredefinedColor iColor)
{
    Q_ASSERT(static_cast<size_t>(iColor) < cPalette.size());
    // Where assertions are compiled out, a value beyond the table gives clNone.
    return static_cast<size_t>(iColor) < cPalette.size() ? cPalette[iColor] : clNone;
}

bool TryPredefinedColorFromKey(const QString& iKey, TPredefinedColor& oColor)
{
    // "LightRed" becomes "pcLightRed", ordinal 0. An unknown key leaves oColor untouched.
    const int ordinal = EnumTypeInfo<TPredefinedColor>().OrdinalOf(cPrefix + iKey);
    if (ordinal < 0)
        return false;
    oColor = static_cast<TPredefinedColor>(ordinal);
    return true;
}
