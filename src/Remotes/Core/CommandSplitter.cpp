/*
 * Cuts a command text into parts in one pass from left to right and turns the parts into commands.
 * SplitCommandText owns the position and passes it to a quoted or a plain reader, which moves it
 * past what it has read. Trimming comes after the cutting, in SplitCommands, so blanks still count
 * while the parts are being found.
 */
#include "Remotes/Core/CommandSplitter.h"

namespace {

constexpr QChar cSeparator = u';';
constexpr QChar cQuote = u'"';

bool IsBlankOrControl(QChar iChar)
{
    return iChar.unicode() <= 32;
}

// From the opening quote at ioPos; leaves ioPos after the closing quote
// (or at the end).
QString ReadQuotedPart(const QString& iText, qsizetype& ioPos)
{
    QString part;
    ++ioPos;
    while (ioPos < iText.size()) {
        const QChar c = iText.at(ioPos);
        if (c != cQuote) {
            part.append(c);
            ++ioPos;
            continue;
        }
        if (ioPos + 1 < iText.size() && iText.at(ioPos + 1) == cQuote) {
            part.append(cQuote);
            ioPos += 2;
            continue;
        }
        ++ioPos;
        break;
    }
    return part;
}

// Up to the next separator (or the end); leaves ioPos on it.
QString ReadPlainPart(const QString& iText, qsizetype& ioPos)
{
    qsizetype end = iText.indexOf(cSeparator, ioPos);
    if (end < 0)
        end = iText.size();
    QString part = iText.mid(ioPos, end - ioPos);
    ioPos = end;
    return part;
}

} // namespace

QStringList SplitCommandText(const QString& iText)
{
    // Quotes survive here: "A" alone comes back with them, while "A"; loses them.
    if (!iText.contains(cSeparator))
        return {iText};
    QStringList parts;
    qsizetype pos = 0;
    for (;;) {
        // A quote opens a part only as its very first character: A; "B;C" is cut into three parts,
        // because of the blank before the quote.
        if (pos < iText.size() && iText.at(pos) == cQuote) {
            parts.append(ReadQuotedPart(iText, pos));
            // "A"B;C gives A, B and C; with a separator right after the closing quote no extra
            // part arises.
            if (pos < iText.size() && iText.at(pos) != cSeparator)
                parts.append(ReadPlainPart(iText, pos));
        } else {
            parts.append(ReadPlainPart(iText, pos));
        }
        if (pos >= iText.size())
            break;
        // On a separator: a final one adds an empty part.
        ++pos;
        if (pos == iText.size()) {
            parts.append(QString());
            break;
        }
    }
    return parts;
}

// Text of blanks alone gives an empty string, as begin then meets end.
QString TrimCommand(const QString& iCommand)
{
    qsizetype begin = 0;
    qsizetype end = iCommand.size();
    while (begin < end && IsBlankOrControl(iCommand.at(begin)))
        ++begin;
    while (end > begin && IsBlankOrControl(iCommand.at(end - 1)))
        --end;
    return iCommand.mid(begin, end - begin);
}

QStringList SplitCommands(const QString& iText)
{
    QStringList commands;
    for (const QString& part : SplitCommandText(iText)) {
        QString command = TrimCommand(part);
        if (!command.isEmpty())
            commands.append(std::move(command));
    }
    return commands;
}
