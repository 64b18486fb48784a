/*
 * Turns a remote's command line into a kind with one checked value, and applies style bits to a
 * font. ParseTextObjectCommand tries the patterns in list order, and the first match decides: its
 * value is either accepted or the whole command becomes tocNone, with no later pattern tried.
 */
#include "GUI/ScreenObjects/TextObjectCommands.h"

#include <QRegularExpression>

namespace {

// The sum of the four style bits, 1 + 2 + 4 + 8 = 15, and so the largest FONTSTYLE number
// accepted.
constexpr int cAllStyleBits = 0xF;

struct TPattern
{
    TTextObjectCommandKind Kind;
    QRegularExpression Expression;
};

const QList<TPattern>& Patterns()
{
    // Built on the first call and kept, so the expressions are not constructed again for each
    // command. The dot option lets TEXT and FONTNAME values contain line breaks.
    static const QList<TPattern> patterns = {
        {tocText, QRegularExpression(QStringLiteral("^TEXT\\s+(.*)$"), QRegularExpression::DotMatchesEverythingOption)},
        {tocFontName, QRegularExpression(QStringLiteral("^FONTNAME\\s+(.*)$"), QRegularExpression::DotMatchesEverythingOption)},
        {tocFontSize, QRegularExpression(QStringLiteral("^FONTSIZE\\s+([0-9]+)"))},
        {tocFontStyle, QRegularExpression(QStringLiteral("^FONTSTYLE\\s+([0-9]+)"))},
        {tocFontColor, QRegularExpression(QStringLiteral("^FONTCOLOR\\s+(#[0-9a-fA-F]{6})"))},
        {tocBackgroundColor, QRegularExpression(QStringLiteral("^BACKGROUNDCOLOR\\s+(#[0-9a-fA-F]{6})"))},
    };
    return patterns;
}

// The digits as a number when it is at most iMax; -1 otherwise (also for
// more digits than an int holds).
int BoundedNumber(const QString& iDigits, int iMax)
{
    bool ok = false;
    // Nine digits are at most 999999999, which fits an int. For longer input ok stays false and
    // the result is -1.
    const int value = iDigits.size() <= 9 ? iDigits.toInt(&ok) : -1;
    return ok && value <= iMax ? value : -1;
}

} // namespace

TTextObjectCommand ParseTextObjectCommand(const QString& iCommand)
{
    TTextObjectCommand result;
    for (const TPattern& pattern : Patterns()) {
        const QRegularExpressionMatch match = pattern.Expression.match(iCommand);
        if (!match.hasMatch())
            continue;
        const QString value = match.captured(1);
        switch (pattern.Kind) {
        case tocText:
            result.Text = value == QLatin1String("\"\"") ? QString() : value;
            break;
        case tocFontName:
            result.Text = value;
            break;
        case tocFontSize:
            result.Number = BoundedNumber(value, cMaxCommandFontSize);
            // Catches both ends: 0 comes back as 0 and 501 as -1, and both are below 1. Returning
            // a fresh object keeps the rejected number out of the result.
            if (result.Number < cMinCommandFontSize)
                return {};
            break;
        case tocFontStyle:
            result.Number = BoundedNumber(value, cAllStyleBits);
            // 0 is valid here and means no style at all; 16 comes back as -1 and is rejected.
            if (result.Number < 0)
                return {};
            break;
        case tocFontColor:
        case tocBackgroundColor:
            if (!TryParseHTMLColor(value, result.Color))
                return {};
            break;
        default:
            return {};
        }
        // Set only after the value has passed its checks, so a kind other than tocNone vouches for
        // the value that goes with it.
        result.Kind = pattern.Kind;
        return result;
    }
    return result;
}

TFontStyles FontStylesOfBits(int iStyle)
{
    TFontStyles styles;
    styles.setFlag(fsBold, iStyle & 1);
    styles.setFlag(fsItalic, iStyle & 2);
    styles.setFlag(fsUnderline, iStyle & 4);
    styles.setFlag(fsStrikeOut, iStyle & 8);
    return styles;
}

void ApplyFontStyleBits(QFont& ioFont, int iStyle)
{
    // All four styles are written, set or not: 5 (1 + 4) gives bold and underline, and turns
    // italic and strike-out off.
    const TFontStyles styles = FontStylesOfBits(iStyle);
    ioFont.setBold(styles.testFlag(fsBold));
    ioFont.setItalic(styles.testFlag(fsItalic));
    ioFont.setUnderline(styles.testFlag(fsUnderline));
    ioFont.setStrikeOut(styles.testFlag(fsStrikeOut));
}
