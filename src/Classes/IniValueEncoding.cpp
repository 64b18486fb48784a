/*
 * Turns a value into text that fits on one stored line, and back. EncodeIniValue writes text with
 * line breaks as a mark followed by its lines as a comma-separated list, and puts quotes around
 * text that has blanks at an edge or quotes at both ends. DecodeIniValue goes the other way round:
 * outer quotes first, then the mark, then the list. Each decoded line ends in CR LF, the last one
 * too, so "a" LF "b" comes back as "a" CR LF "b" CR LF.
 */
#include "Classes/IniValueEncoding.h"

#include <QLatin1StringView>
#include <QStringList>
#include <QStringView>

namespace {

const QLatin1StringView cMultilineMark("**multiline**");
const QLatin1StringView cLineEnd("\r\n");

bool IsBlank(QChar iChar)
{
    return iChar.unicode() <= 32;
}

bool IsEnclosedInQuotes(QStringView iText)
{
    // A lone quote is both the first and the last character; without the size check DecodeIniValue
    // would slice it to a length of -1.
    return iText.size() >= 2 && iText.startsWith(u'"') && iText.endsWith(u'"');
}

bool NeedsQuotes(QStringView iItem)
{
    for (const QChar c : iItem) {
        // Unquoted, a comma or blank would end the item in FromCommaText, and a quote at its start
        // would be read as an opening quote.
        if (c == u'"' || c == u',' || c == u' ' || (c.unicode() >= 1 && c.unicode() <= 31))
            return true;
    }
    return false;
}

QString QuotedItem(QStringView iItem)
{
    QString quoted(1, u'"');
    for (const QChar c : iItem) {
        if (c == u'"')
            quoted += u'"';
        quoted += c;
    }
    return quoted + u'"';
}

// Lines at CR LF, CR or LF; a final line break adds no empty line.
QStringList SplitLines(const QString& iText)
{
    QStringList lines;
    qsizetype start = 0;
    qsizetype position = 0;
    while (position < iText.size()) {
        const QChar c = iText[position];
        if (c != u'\r' && c != u'\n') {
            ++position;
            continue;
        }
        lines.append(iText.mid(start, position - start));
        // CR LF is skipped as a pair; counted singly, its LF would add an empty line.
        const bool crLf = c == u'\r' && position + 1 < iText.size() && iText[position + 1] == u'\n';
        position += crLf ? 2 : 1;
        start = position;
    }
    if (start < iText.size())
        lines.append(iText.mid(start));
    return lines;
}

QString ToCommaText(const QStringList& iItems)
{
    // One empty item would otherwise give an empty text, which FromCommaText reads as no items at
    // all. A value of a single line break is thus stored as the mark and two quotes.
    if (iItems.size() == 1 && iItems.front().isEmpty())
        return QStringLiteral("\"\"");
    QString text;
    for (qsizetype i = 0; i < iItems.size(); ++i) {
        if (i > 0)
            text += u',';
        text += NeedsQuotes(iItems[i]) ? QuotedItem(iItems[i]) : iItems[i];
    }
    return text;
}

// A quoted item from the opening quote to its closing quote ("" stands for
// one); without a closing quote it runs to the end.
QString ReadQuotedItem(QStringView iText, qsizetype& ioPosition)
{
    QString item;
    ++ioPosition;
    while (ioPosition < iText.size()) {
        const QChar c = iText[ioPosition++];
        if (c != u'"') {
            item += c;
            continue;
        }
        if (ioPosition < iText.size() && iText[ioPosition] == u'"') {
            item += u'"';
            ++ioPosition;
            continue;
        }
        break;
    }
    return item;
}

QStringList FromCommaText(QStringView iText)
{
    QStringList items;
    qsizetype position = 0;
    const auto skipBlanks = [&] {
        while (position < iText.size() && IsBlank(iText[position]))
            ++position;
    };
    skipBlanks();
    while (position < iText.size()) {
        if (iText[position] == u'"') {
            items.append(ReadQuotedItem(iText, position));
        } else {
            const qsizetype start = position;
            while (position < iText.size() && !IsBlank(iText[position]) && iText[position] != u',')
                ++position;
            items.append(iText.sliced(start, position - start).toString());
        }
        skipBlanks();
        if (position < iText.size() && iText[position] == u',') {
            ++position;
            // A comma at the very end stands for one more, empty item: "a," gives "a" and "".
            if (position == iText.size())
                items.append(QString());
            skipBlanks();
        }
    }
    return items;
}

} // namespace

QString EncodeIniValue(const QString& iValue)
{
    QString text = iValue;
    // A bare LF counts as a line break too: written as it stands it would
    // split the stored line, and its rest would read as a key or a section.
    if (text.contains(u'\r') || text.contains(u'\n'))
        text = cMultilineMark + ToCommaText(SplitLines(text));
    // Text that already has quotes at both ends gets a second pair, because DecodeIniValue strips
    // one: "x" with its quotes is stored as ""x"" and comes back unchanged.
    const bool blankAtEdge = !text.isEmpty() && (IsBlank(text.front()) || IsBlank(text.back()));
    if (blankAtEdge || IsEnclosedInQuotes(text))
        return u'"' + text + u'"';
    return text;
}

QString DecodeIniValue(const QString& iText)
{
    QStringView text(iText);
    if (IsEnclosedInQuotes(text))
        text = text.sliced(1, text.size() - 2);
    if (!text.startsWith(cMultilineMark))
        return text.toString();
    QString value;
    for (const QString& line : FromCommaText(text.sliced(cMultilineMark.size())))
        value += line + cLineEnd;
    return value;
}
