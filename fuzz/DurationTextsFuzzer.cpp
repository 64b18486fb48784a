// Reads any text with the hand-written duration reader and the reader of
// the fields of M3U dummy and silence lines and, as the reference, with the
// patterns they replaced: both must accept the same texts and give the
// same values.

#include "Foundation/DurationTools.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Formats/M3UPlaylistImporter.h"

#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

void Check(bool iHolds)
{
    if (!iHolds)
        std::abort();
}

// nullopt where the reader raises (a group beyond 32 bits).
std::optional<double> ReferenceDuration(const QString& iText)
{
    const auto pattern = [](const char* iPattern) {
        return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(iPattern)));
    };
    static const QRegularExpression seconds = pattern("([0-9]+)(\\.([0-9]+))?");
    static const QRegularExpression minutesSeconds = pattern("([0-9]+):([0-9]+)(\\.([0-9]+))?");
    static const QRegularExpression hoursMinutesSeconds = pattern("([0-9]+):([0-9]+):([0-9]+)(\\.([0-9]+))?");
    bool overflow = false;
    const auto integer = [&](const QRegularExpressionMatch& iMatch, int iIndex) {
        bool ok = false;
        const qint32 value = iMatch.captured(iIndex).toInt(&ok);
        overflow = overflow || !ok;
        return value;
    };
    const auto fraction = [](const QRegularExpressionMatch& iMatch, int iIndex) {
        if (!iMatch.hasCaptured(iIndex))
            return 0.0;
        return iMatch.captured(iIndex).left(3).leftJustified(3, QLatin1Char('0')).toInt() / 1000.0;
    };
    double value = 0.0;
    if (QRegularExpressionMatch m = seconds.match(iText); m.hasMatch())
        value = integer(m, 1) + fraction(m, 3);
    else if (m = minutesSeconds.match(iText); m.hasMatch())
        value = integer(m, 1) * 60.0 + integer(m, 2) + fraction(m, 4);
    else if (m = hoursMinutesSeconds.match(iText); m.hasMatch())
        value = integer(m, 1) * 3600.0 + integer(m, 2) * 60.0 + integer(m, 3) + fraction(m, 5);
    if (overflow)
        return std::nullopt;
    return value;
}

std::optional<double> HandDuration(const QString& iText)
{
    try {
        return ParseDuration(iText);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    if (iSize > 96)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(iData), qsizetype(iSize));

    Check(HandDuration(text) == ReferenceDuration(text));

    // As the importer sees a line: trimmed, the keyword after "#Kestrova"
    // and a blank.
    static const QRegularExpression dummy(QStringLiteral(R"re(^#Kestrova\s+DUMMY(\s+(\S+)(\s+(\S+.*))?)?)re"));
    const QString line = (QStringLiteral("#Kestrova DUMMY") + text).trimmed();
    TM3UDurationTitle fields;
    if (ReadM3UDurationTitle(QStringView(line).mid(15), fields)) {
        const QRegularExpressionMatch m = dummy.match(line);
        Check(m.hasMatch());
        Check(fields.Duration == m.captured(2));
        Check(fields.Title == m.captured(4));
    }
    return 0;
}
