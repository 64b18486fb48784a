#pragma once

// Numbers in the lines of the consoles' text protocols: digits that a
// regular expression matched, read as a 32-bit integer. Digits beyond that
// range are no number of the protocol: they give std::nullopt, which the
// remote logs and ignores, never raising on its read thread.

#include <QString>
#include <QStringView>

#include <optional>

inline std::optional<int> LineNumber(QStringView iDigits)
{
    bool ok = false;
    const int value = iDigits.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The warning a remote logs for such digits.
inline QString NumberOutOfRange(QStringView iDigits, QStringView iLine)
{
    return QStringLiteral("Number out of range: %1 in \"%2\"").arg(iDigits, iLine);
}
