/*
 * Splits, quotes and joins the text of exchanged files by walking over the characters, with one
 * pattern for clock texts. The functions keep no data from one call to the next. A reader can
 * collect lines until CSVRecordComplete is true, then give the whole record to SplitCSVRecord with
 * the delimiter that DetectCSVDelimiter found in the header. Malformed text raises nothing: an
 * open quote runs to the end of the text and an unreadable duration is 0.
 */
#include "Foundation/DelimitedText.h"

#include <QRegularExpression>

QStringList SplitCSVRecord(const QString& iRecord, QChar iDelimiter)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype index = 0; index < iRecord.size(); ++index) {
        const QChar c = iRecord[index];
        if (quoted) {
            if (c == u'"') {
                // Inside quotes a doubled quote stands for one, while a single quote ends the
                // quoted part: "x""y" gives x"y.
                if (index + 1 < iRecord.size() && iRecord[index + 1] == u'"') {
                    field += u'"';
                    ++index;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == iDelimiter) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // No delimiter follows the last field, so it is added here. An empty record therefore gives
    // one empty field, and "a," gives two.
    fields << field;
    return fields;
}

bool CSVRecordComplete(const QString& iText)
{
    // A doubled quote adds two to the count, so only a field still open leaves it odd.
    return iText.count(u'"') % 2 == 0;
}

QChar DetectCSVDelimiter(const QString& iHeader)
{
    bool quoted = false;
    bool hasSemicolon = false;
    for (const QChar c : iHeader) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'\t')
            return u'\t';
        else if (!quoted && c == u';')
            hasSemicolon = true;
    }
    // A tab returns at once, but a semicolon is only remembered because a tab may still follow.
    // For a;b,c and a,b;c alike the result is the semicolon.
    return hasSemicolon ? u';' : u',';
}

QString QuoteCSVValue(const QString& iValue, QChar iQuote, bool iQuoted)
{
    if (!iQuoted)
        return iValue;
    QString quoted;
    AppendCSVValue(quoted, iValue, iQuote, iQuoted);
    return quoted;
}

void AppendCSVValue(QString& ioText, const QString& iValue, QChar iQuote, bool iQuoted)
{
    if (!iQuoted) {
        ioText += iValue;
        return;
    }
    ioText += iQuote;
    qsizetype start = 0;
    // Each round copies up to and including the next quote and then adds its double: 5"x becomes
    // "5""x".
    for (qsizetype found; (found = iValue.indexOf(iQuote, start)) >= 0; start = found + 1) {
        ioText += QStringView(iValue).mid(start, found + 1 - start);
        ioText += iQuote;
    }
    ioText += QStringView(iValue).mid(start);
    ioText += iQuote;
}

double ParseImportedDuration(const QString& iText)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(?:(?:(\\d+):)?(\\d+):)?(\\d+)(\\.\\d+)?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(iText);
    if (!match.hasMatch())
        return 0;
    const double hours = match.captured(1).toDouble();
    const double minutes = match.captured(2).toDouble();
    const double seconds = match.captured(3).toDouble();
    // The captured fraction begins with its point, hence the 0 in front. Groups left out convert
    // to 0, so 1:02.5 is 60 + 2 + 0.5 = 62.5.
    const double fraction = match.captured(4).isEmpty() ? 0 : (QLatin1Char('0') + match.captured(4)).toDouble();
    return hours * 3600 + minutes * 60 + seconds + fraction;
}

QStringList SplitLooseFields(const QString& iLine, QChar iSeparator)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    // True once a field has begun, even an empty one in quotes, so "" yields a field while blanks
    // between fields yield none.
    bool pending = false;
    for (qsizetype index = 0; index < iLine.size(); ++index) {
        const QChar c = iLine[index];
        if (quoted) {
            if (c == u'"' && index + 1 < iLine.size() && iLine[index + 1] == u'"') {
                field += c;
                ++index;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
            pending = true;
        } else if (c == iSeparator) {
            fields << field;
            field.clear();
            pending = false;
        } else if (c.isSpace()) {
            // A run of blanks ends a field, as a separator would.
            if (pending || !field.isEmpty()) {
                fields << field;
                field.clear();
                pending = false;
                while (index + 1 < iLine.size() && iLine[index + 1].isSpace())
                    ++index;
                // A separator after the blanks belongs to the same break: "a , b" gives two fields
                // without an empty one between them.
                if (index + 1 < iLine.size() && iLine[index + 1] == iSeparator)
                    ++index;
            }
        } else {
            field += c;
            pending = true;
        }
    }
    if (pending || !field.isEmpty() || iLine.endsWith(iSeparator))
        fields << field;
    return fields;
}

QString JoinStoragePath(const QString& iLocation, const QString& iFilename)
{
    const auto isSeparator = [](QChar c) { return c == u'/' || c == u'\\'; };
    QString location = iLocation;
    QString filename = iFilename;
    // Chosen before the ends are trimmed, as trimming "C:\" would remove its only backslash. A
    // location without either sign gets "/".
    const QChar separator = location.contains(u'\\') && !location.contains(u'/') ? u'\\' : u'/';
    while (!location.isEmpty() && isSeparator(location.back()))
        location.chop(1);
    while (!filename.isEmpty() && isSeparator(filename.front()))
        filename.remove(0, 1);
    return location + separator + filename;
}
