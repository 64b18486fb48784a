/*
 * Turns byte sets, byte maps and weekly hour grids into text and back, and searches byte sets.
 * Reading is lenient: what does not parse is skipped, zeroed or clears the result, and raises no
 * error. The functions share no changing state, just constant patterns built on first use.
 */
#include "Foundation/ValueFormats.h"

#include "Foundation/Exceptions.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int cByteCount = 256;

[[noreturn]] void RaiseSetIsEmpty()
{
    throw EContainerIsEmpty(QStringLiteral("Set is empty"));
}

// A part's number, or -1 when it is above 255 (any number of digits).
int ByteNumber(const QString& iDigits)
{
    bool ok = false;
    const qlonglong value = iDigits.toLongLong(&ok);
    // Digits too long for 64 bits leave ok false and so give -1 as well.
    return ok && value < cByteCount ? static_cast<int>(value) : -1;
}

QString RunToStr(int iFirst, int iLast)
{
    if (iFirst == iLast)
        return QString::number(iFirst);
    return QString::number(iFirst) + QLatin1Char('-') + QString::number(iLast);
}

} // namespace

QString ByteSetToStr(const TSetOfByte& iSet)
{
    QStringList parts;
    int value = 0;
    while (value < cByteCount) {
        if (!iSet.test(value)) {
            ++value;
            continue;
        }
        const int first = value;
        // For {1, 2, 3, 5}, first is 1 and value stops at 3, giving "1-3"; the next run is 5
        // alone. The bound comes first because test(256) would raise.
        while (value + 1 < cByteCount && iSet.test(value + 1))
            ++value;
        parts.append(RunToStr(first, value));
        ++value;
    }
    return parts.join(QStringLiteral(", "));
}

TSetOfByte StrToByteSet(const QString& iText, const TSetOfByte& iAllowed)
{
    static const QRegularExpression single(QStringLiteral("^\\s*([0-9]+)\\s*$"));
    static const QRegularExpression range(QStringLiteral("^\\s*([0-9]+)\\s*-\\s*([0-9]+)\\s*$"));
    TSetOfByte result;
    for (const QString& part : iText.split(QLatin1Char(','))) {
        // An empty part matches neither pattern, so empty text gives the empty set and "1, 2,"
        // ends empty too.
        if (const QRegularExpressionMatch match = single.match(part); match.hasMatch()) {
            const int value = ByteNumber(match.captured(1));
            if (value >= 0)
                result.set(value);
            continue;
        }
        if (const QRegularExpressionMatch match = range.match(part); match.hasMatch()) {
            const int first = ByteNumber(match.captured(1));
            const int last = ByteNumber(match.captured(2));
            // "5-5", "9-3" and "5-300" are passed over here and, unlike an unreadable part, keep
            // what was added before.
            if (first < 0 || last < 0 || first >= last)
                continue;
            for (int value = first; value <= last; ++value)
                result.set(value);
            continue;
        }
        // Neither: what the parts before it added goes; later parts still add.
        result.reset();
    }
    return result & iAllowed;
}

quint8 FirstInByteSet(const TSetOfByte& iSet)
{
    for (int value = 0; value < cByteCount; ++value) {
        if (iSet.test(value))
            return static_cast<quint8>(value);
    }
    RaiseSetIsEmpty();
}

quint8 LastInByteSet(const TSetOfByte& iSet)
{
    for (int value = cByteCount - 1; value >= 0; --value) {
        if (iSet.test(value))
            return static_cast<quint8>(value);
    }
    RaiseSetIsEmpty();
}

quint8 NextInByteSet(const TSetOfByte& iSet, int iFrom)
{
    // Checked first, so a 0 returned later means that no member follows iFrom, or that 0 itself is
    // the member found. With {3, 7}, iFrom 5 gives 7 and iFrom 8 gives 0.
    if (iSet.none())
        RaiseSetIsEmpty();
    for (int value = std::max(iFrom, 0); value < cByteCount; ++value) {
        if (iSet.test(value))
            return static_cast<quint8>(value);
    }
    return 0;
}

int ByteSetCount(const TSetOfByte& iSet)
{
    return static_cast<int>(iSet.count());
}

TByteMap ParseByteMap(const QString& iText)
{
    TByteMap map{};
    if (iText.isEmpty()) {
        for (int k = 0; k < cByteCount; ++k)
            map[k] = static_cast<quint8>(k);
        return map;
    }
    bool isInteger = false;
    const int single = iText.toInt(&isInteger);
    if (isInteger) {
        // 300 becomes 44 and -1 becomes 255, whereas the list parts below are clamped.
        map[0] = static_cast<quint8>(single & 0xFF);
        return map;
    }
    static const QRegularExpression separator(QStringLiteral("\\s*,\\s*"));
    const QStringList parts = iText.split(separator);
    // Part i goes to entry i + 1, so 255 parts reach the last entry and entry 0 stays 0. "10, 300,
    // x" sets entries 1 to 3 to 10, 255 and 0.
    const qsizetype count = std::min<qsizetype>(parts.size(), cByteCount - 1);
    for (qsizetype i = 0; i < count; ++i) {
        bool ok = false;
        const qlonglong value = parts[i].toLongLong(&ok);
        map[i + 1] = ok ? static_cast<quint8>(std::clamp<qlonglong>(value, 0, 255)) : 0;
    }
    return map;
}

QString HourGridToString(const THourGrid& iGrid, bool iDefault)
{
    QString text;
    text.reserve(cHourGridCells);
    bool allDefault = true;
    for (const auto& day : iGrid) {
        for (bool cell : day) {
            text.append(cell ? QLatin1Char('1') : QLatin1Char('0'));
            allDefault = allDefault && cell == iDefault;
        }
    }
    // StringToHourGrid turns the empty text back into this grid only when it is given the same
    // iDefault.
    return allDefault ? QString() : text;
}

THourGrid StringToHourGrid(const QString& iText, bool iDefault)
{
    THourGrid grid;
    for (auto& day : grid)
        day.fill(iDefault);
    const qsizetype count = std::min<qsizetype>(iText.size(), cHourGridCells);
    // Character 30 lands in grid[1][6]. Cells past the end of a short text keep iDefault.
    for (qsizetype i = 0; i < count; ++i)
        grid[i / 24][i % 24] = iText[i] == QLatin1Char('1');
    return grid;
}
