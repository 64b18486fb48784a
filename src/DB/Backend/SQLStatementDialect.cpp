/*
 * Turns engine-neutral SQL text into the text of one engine, in two passes. RewriteSQLStatement
 * first lets ResolveSQLConditionals choose the conditional text, then scans the result for named
 * parameters, so a parameter in dropped text never enters the list. At each position both scanners
 * test for a dollar quote, then quoted text, then a comment, and only then for their own syntax;
 * whatever one of these matches is copied whole. Every branch has to move the position behind what
 * it consumed, or the scan would not end. Nothing is kept between calls.
 */
#include "DB/Backend/SQLStatementDialect.h"

#include "DB/DBExceptions.h"

#include <algorithm>

namespace {

// PostgreSQL is known only as "PG". A name that is not listed, "{IF PostgreSQL}" for example,
// matches no engine and raises no error: its text is just left out.
bool EngineMatches(QStringView iName, TSQLDialectEngine iEngine)
{
    const QString name = iName.trimmed().toString();
    const auto is = [&](const char* iKnown) { return name.compare(QLatin1String(iKnown), Qt::CaseInsensitive) == 0; };
    switch (iEngine) {
    case TSQLDialectEngine::SQLite:
        return is("SQLite");
    case TSQLDialectEngine::PostgreSQL:
        return is("PG");
    case TSQLDialectEngine::MSSQL:
        return is("MSSQL");
    case TSQLDialectEngine::MySQL:
        return is("MySQL");
    }
    return false;
}

bool StartsWithAt(const QString& iText, qsizetype iPos, QLatin1String iWord)
{
    return QStringView(iText).mid(iPos).startsWith(iWord, Qt::CaseInsensitive);
}

// Index of the quote that closes the one at iPos; raises when there is none.
qsizetype ClosingQuote(const QString& iText, qsizetype iPos)
{
    const QChar quote = iText.at(iPos);
    // Doubled quotes need no case of their own: 'it''s' is read as 'it' followed at once by 's',
    // and copying both gives the same text.
    const qsizetype end = iText.indexOf(quote, iPos + 1);
    if (end < 0)
        throw EDBBackendException(QStringLiteral("SQL statement has an unterminated quote %1").arg(quote));
    return end;
}

// Index behind the "--" or "/*" comment starting at iPos.
qsizetype CommentEnd(const QString& iText, qsizetype iPos)
{
    if (iText.at(iPos) == u'-') {
        // The line break is not part of the comment, so the scanner copies it next and the
        // following line stays outside the comment. A comment on the last line ends with the text.
        const qsizetype end = iText.indexOf(u'\n', iPos);
        return end < 0 ? iText.size() : end;
    }
    const qsizetype end = iText.indexOf(QLatin1String("*/"), iPos + 2);
    if (end < 0)
        throw EDBBackendException(QStringLiteral("SQL statement has an unterminated comment"));
    return end + 2;
}

// On PostgreSQL, the length of the dollar quote ("$$...$$", "$tag$...$tag$")
// starting at iPos, 0 when none starts there: function bodies are copied
// whole, never scanned for quotes, conditionals or parameters. Raises for
// an unterminated one.
qsizetype DollarQuoteLength(const QString& iText, qsizetype iPos, TSQLDialectEngine iEngine)
{
    if (iEngine != TSQLDialectEngine::PostgreSQL || iText.at(iPos) != u'$')
        return 0;
    // "a$b$" is a name, not a tag.
    if (iPos > 0 && (iText.at(iPos - 1).isLetterOrNumber() || iText.at(iPos - 1) == u'_'))
        return 0;
    qsizetype end = iPos + 1;
    while (end < iText.size() && (iText.at(end).isLetterOrNumber() || iText.at(end) == u'_'))
        ++end;
    // An opening needs its second dollar sign, and a tag must not begin with a digit. So "$1", a
    // positional parameter, is ordinary text.
    if (end >= iText.size() || iText.at(end) != u'$' || (end > iPos + 1 && iText.at(iPos + 1).isDigit()))
        return 0;
    // The tag includes both dollar signs and must recur exactly, which leaves other tags inside
    // the body as plain text. For "$$ab$$" at 0, end is 1, the closing tag is found at 4, and the
    // length is 4 + 2 - 0 = 6.
    const QString tag = iText.mid(iPos, end - iPos + 1);
    const qsizetype close = iText.indexOf(tag, end + 1);
    if (close < 0)
        throw EDBBackendException(QStringLiteral("SQL statement has an unterminated dollar quote %1").arg(tag));
    return close + tag.size() - iPos;
}

// The arguments of "{IIF (a, b, ...)}" starting at iPos (on the "{"); oEnd
// is set behind the closing "}".
QStringList IIFArguments(const QString& iText, qsizetype iPos, qsizetype& oEnd)
{
    qsizetype pos = iPos + 4;
    while (pos < iText.size() && iText.at(pos).isSpace())
        ++pos;
    if (pos >= iText.size() || iText.at(pos) != u'(')
        throw EDBBackendException(QStringLiteral("SQL statement has an {IIF without \"(\""));
    ++pos;
    QStringList arguments;
    QString current;
    while (pos < iText.size()) {
        const QChar c = iText.at(pos);
        // Quoted text is taken in one piece, so a comma or ")}" inside it does not end the
        // argument. Parentheses give no such protection: a comma between them still separates
        // arguments.
        if (c == u'\'' || c == u'"' || c == u'`') {
            const qsizetype end = ClosingQuote(iText, pos);
            current += iText.mid(pos, end - pos + 1);
            pos = end + 1;
            continue;
        }
        // Only ")}" closes the list; a lone ")" belongs to the argument. In "{IIF (PG, 0, NOW())}"
        // the first ")" is followed by another one and stays with NOW(, the second ends the list.
        if (c == u')' && pos + 1 < iText.size() && iText.at(pos + 1) == u'}') {
            arguments.append(current.trimmed());
            oEnd = pos + 2;
            return arguments;
        }
        if (c == u',') {
            arguments.append(current.trimmed());
            current.clear();
        } else {
            current += c;
        }
        ++pos;
    }
    throw EDBBackendException(QStringLiteral("SQL statement has an {IIF without \")}\""));
}

} // namespace

QString ResolveSQLConditionals(const QString& iText, TSQLDialectEngine iEngine)
{
    static const QLatin1String cIf("{IF ");
    static const QLatin1String cFi("{FI}");
    static const QLatin1String cIif("{IIF");
    QString result;
    result.reserve(iText.size());
    qsizetype pos = 0;
    while (pos < iText.size()) {
        const QChar c = iText.at(pos);
        if (const qsizetype length = DollarQuoteLength(iText, pos, iEngine); length > 0) {
            result += QStringView(iText).mid(pos, length);
            pos += length;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            const qsizetype end = ClosingQuote(iText, pos);
            result += QStringView(iText).mid(pos, end - pos + 1);
            pos = end + 1;
            continue;
        }
        if (StartsWithAt(iText, pos, QLatin1String("--")) || StartsWithAt(iText, pos, QLatin1String("/*"))) {
            const qsizetype end = CommentEnd(iText, pos);
            result += QStringView(iText).mid(pos, end - pos);
            pos = end;
            continue;
        }
        if (c == u'{' && StartsWithAt(iText, pos, cIf)) {
            // For "{IF PG}" at 0, nameEnd is 6 and the engine name is the two characters from 4.
            // The first "{FI}" behind it ends the block, so blocks cannot be nested.
            const qsizetype nameEnd = iText.indexOf(u'}', pos);
            const qsizetype fi = nameEnd < 0 ? -1 : iText.indexOf(cFi, nameEnd, Qt::CaseInsensitive);
            if (fi < 0)
                throw EDBBackendException(QStringLiteral("SQL statement has an {IF without {FI}"));
            const QStringView engine = QStringView(iText).mid(pos + cIf.size(), nameEnd - pos - cIf.size());
            // The kept text is resolved again because it may hold an {IIF or a quoted part. "a{IF
            // PG}b{FI}c" gives "abc" on PostgreSQL and "ac" elsewhere.
            if (EngineMatches(engine, iEngine))
                result += ResolveSQLConditionals(iText.mid(nameEnd + 1, fi - nameEnd - 1), iEngine);
            pos = fi + cFi.size();
            continue;
        }
        if (c == u'{' && StartsWithAt(iText, pos, cIif)) {
            qsizetype end = 0;
            const QStringList arguments = IIFArguments(iText, pos, end);
            // Five arguments make two pairs and leave the fifth as the default; four make two
            // pairs and no default, so nothing is written when neither engine matches. The chosen
            // value is appended as it stands, without being resolved again.
            const qsizetype pairs = arguments.size() / 2;
            bool found = false;
            for (qsizetype pair = 0; pair < pairs && !found; ++pair)
                if (EngineMatches(arguments.at(pair * 2), iEngine)) {
                    result += arguments.at(pair * 2 + 1);
                    found = true;
                }
            if (!found && arguments.size() % 2 == 1)
                result += arguments.constLast();
            pos = end;
            continue;
        }
        result += c;
        ++pos;
    }
    return result;
}

TSQLRewrittenStatement RewriteSQLStatement(const QString& iText, TSQLDialectEngine iEngine)
{
    const QString text = ResolveSQLConditionals(iText, iEngine);
    TSQLRewrittenStatement statement;
    statement.Text.reserve(text.size());
    const auto isNameChar = [](QChar iChar) { return iChar.isLetterOrNumber() || iChar == u'_'; };
    qsizetype pos = 0;
    while (pos < text.size()) {
        const QChar c = text.at(pos);
        if (const qsizetype length = DollarQuoteLength(text, pos, iEngine); length > 0) {
            statement.Text += QStringView(text).mid(pos, length);
            pos += length;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            const qsizetype end = ClosingQuote(text, pos);
            statement.Text += QStringView(text).mid(pos, end - pos + 1);
            pos = end + 1;
            continue;
        }
        if (StartsWithAt(text, pos, QLatin1String("--")) || StartsWithAt(text, pos, QLatin1String("/*"))) {
            const qsizetype end = CommentEnd(text, pos);
            statement.Text += QStringView(text).mid(pos, end - pos);
            pos = end;
            continue;
        }
        // Must come before the parameter test. Otherwise the second colon of "a::int" would start
        // a parameter named int.
        if (c == u':' && pos + 1 < text.size() && text.at(pos + 1) == u':') {
            statement.Text += QStringLiteral("::");
            pos += 2;
            continue;
        }
        // A colon counts only with a letter, digit or "_" directly behind it; any other colon is
        // copied.
        if (c == u':' && pos + 1 < text.size() && isNameChar(text.at(pos + 1))) {
            qsizetype end = pos + 1;
            while (end < text.size() && isNameChar(text.at(end)))
                ++end;
            const QString name = text.mid(pos + 1, end - pos - 1);
            // "a=:x AND b=:y OR c=:X" becomes "a=? AND b=? OR c=?" with the parameters x and y and
            // the occurrences 0, 1, 0. The spelling met first is the one kept.
            qsizetype index = 0;
            while (index < statement.Parameters.size() &&
                   statement.Parameters.at(index).compare(name, Qt::CaseInsensitive) != 0)
                ++index;
            if (index == statement.Parameters.size()) {
                index = statement.Parameters.size();
                statement.Parameters.append(name);
            }
            statement.Occurrences.append(static_cast<int>(index));
            statement.Text += u'?';
            pos = end;
            continue;
        }
        statement.Text += c;
        ++pos;
    }
    return statement;
}

QString QuoteSQLName(const QString& iName, TSQLDialectEngine iEngine)
{
    // The empty test comes first because at(0) needs a character. The ranges are spelled out since
    // isLetter would also accept letters outside ASCII. No accepted character is a quote or
    // bracket, so the name needs no escaping below.
    const bool plain = !iName.isEmpty() && !iName.at(0).isDigit() &&
                       std::all_of(iName.cbegin(), iName.cend(), [](QChar iChar) {
                           return (iChar >= u'a' && iChar <= u'z') || (iChar >= u'A' && iChar <= u'Z') ||
                                  (iChar >= u'0' && iChar <= u'9') || iChar == u'_';
                       });
    if (!plain)
        throw EDBBackendException(QStringLiteral("Invalid SQL name \"%1\"").arg(iName));
    switch (iEngine) {
    case TSQLDialectEngine::MySQL:
        return u'`' + iName + u'`';
    case TSQLDialectEngine::MSSQL:
        return u'[' + iName + u']';
    case TSQLDialectEngine::SQLite:
    case TSQLDialectEngine::PostgreSQL:
        break;
    }
    return u'"' + iName + u'"';
}
