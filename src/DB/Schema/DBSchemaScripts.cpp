/*
 * Turns a script stored as a text resource into single SQL statements and executes them one by one
 * on a connection. RunSQLScript loads the text, SplitSQLStatements cuts it with a small state
 * machine, and each piece is then prepared and run. Splitter and runner share StartBehindComments
 * and the failsafe marker, so both agree on where a statement really begins. Nothing is kept
 * between calls, and the runner neither opens nor ends a transaction itself.
 */
#include "DB/Schema/DBSchemaScripts.h"

#include "DB/DBExceptions.h"
#include "DB/SQL/SQLConnection.h"
#include "Foundation/FileTools.h"

#include <QFile>

namespace {

// The blank at the end belongs to the marker, and its case counts. RunSQLScript cuts it off before
// the statement reaches the engine.
const QLatin1String cFailsafePrefix("#FAILSAFE# ");
const QString cResourceType = QStringLiteral("TEXT");

bool IsDollarTagChar(QChar iChar)
{
    return (iChar >= u'a' && iChar <= u'z') || (iChar >= u'A' && iChar <= u'Z') || (iChar >= u'0' && iChar <= u'9') ||
           iChar == u'_';
}

// The length of the dollar tag ("$$", "$body$") starting at iPos, 0 when
// there is none.
qsizetype DollarTagLength(const QString& iText, qsizetype iPos)
{
    // iPos must lie inside the text. At position 0, "$$" gives 1 - 0 + 1 = 2 and "$body$" gives 6;
    // "$1 " meets a blank before a second dollar sign and gives 0.
    if (iText.at(iPos) != u'$')
        return 0;
    qsizetype end = iPos + 1;
    while (end < iText.size() && IsDollarTagChar(iText.at(end)))
        ++end;
    return end < iText.size() && iText.at(end) == u'$' ? end - iPos + 1 : 0;
}

// The text behind the comments and blanks a statement begins with.
qsizetype StartBehindComments(const QString& iText)
{
    qsizetype pos = 0;
    for (;;) {
        while (pos < iText.size() && iText.at(pos).isSpace())
            ++pos;
        if (QStringView(iText).mid(pos).startsWith(u"--")) {
            const qsizetype end = iText.indexOf(u'\n', pos);
            const qsizetype cr = iText.indexOf(u'\r', pos);
            // Takes the nearer line end, or the one that exists. With a CR LF pair pos lands on
            // the LF, which the next round skips as a blank.
            const qsizetype lineEnd = end < 0 ? cr : (cr < 0 ? end : std::min(end, cr));
            if (lineEnd < 0)
                return iText.size();
            pos = lineEnd + 1;
            continue;
        }
        if (QStringView(iText).mid(pos).startsWith(u"/*")) {
            int depth = 1;
            pos += 2;
            while (pos < iText.size() && depth > 0) {
                if (QStringView(iText).mid(pos).startsWith(u"/*")) {
                    ++depth;
                    pos += 2;
                } else if (QStringView(iText).mid(pos).startsWith(u"*/")) {
                    --depth;
                    pos += 2;
                } else {
                    ++pos;
                }
            }
            continue;
        }
        return pos;
    }
}

// A trigger's statements end with ";" between BEGIN and END: the trigger
// itself ends at the ";" after END.
bool InsideTriggerBody(const QString& iStatement)
{
    // Judges the text gathered before the ";" just met. In "CREATE TRIGGER t ... BEGIN DELETE FROM
    // a; END;" the first ";" follows "a" and stays in the body, the second follows END and closes
    // the statement. The failsafe marker is stepped over because the splitter still has it in the
    // text.
    qsizetype start = StartBehindComments(iStatement);
    if (QStringView(iStatement).mid(start).startsWith(cFailsafePrefix))
        start += cFailsafePrefix.size();
    if (!QStringView(iStatement).mid(start).startsWith(u"CREATE TRIGGER", Qt::CaseInsensitive))
        return false;
    const QString text = iStatement.trimmed();
    if (!text.endsWith(QLatin1String("END"), Qt::CaseInsensitive))
        return true;
    // Index of the character in front of END, so that a name such as WEEKEND does not close the
    // trigger. In "x END", 5 characters long, it is 1, the blank.
    const qsizetype before = text.size() - 4;
    return before >= 0 && (text.at(before).isLetterOrNumber() || text.at(before) == u'_');
}

} // namespace

QString DBSQLServerTypeScriptSuffix(TDBSQLServerType iType)
{
    switch (iType) {
    case stPG:
    case stOldPG:
        return QStringLiteral("pg");
    case stMSSQL:
        return QStringLiteral("mssql");
    case stMySQL:
    case stOldMySQL:
        return QStringLiteral("mysql");
    case stSQLite:
        return QStringLiteral("sqlite");
    }
    return QStringLiteral("sqlite");
}

TDBSQLServerType DBSQLServerTypeOfEngine(TSQLEngine iEngine)
{
    // Not an exact inverse of the suffix mapping: the engine alone does not tell an old server
    // from a current one, so stOldPG and stOldMySQL never come out of here.
    switch (iEngine) {
    case seSQLite:
        return stSQLite;
    case sePostgreSQL:
        return stPG;
    case seMSSQL:
        return stMSSQL;
    case seMySQL:
        return stMySQL;
    }
    return stSQLite;
}

bool DBSchemaScriptExists(const QString& iName)
{
    return QFile::exists(QStringLiteral(":/%1/%2").arg(cResourceType, iName.toLower()));
}

QString LoadDBSchemaScript(const QString& iName)
{
    try {
        // The lower-case name serves the lookup only; the error is raised again with the name as
        // the caller wrote it.
        return LoadResourceStringUTF8(iName.toLower(), cResourceType);
    } catch (const EResNotFound&) {
        throw EResNotFound(QStringLiteral("Resource %1 not found").arg(iName));
    }
}

QStringList SplitSQLStatements(const QString& iText)
{
    // Says what kind of text pos is in. Only Plain looks at ";"; the other states copy text until
    // their own end mark.
    enum class TState
    {
        Plain,
        LineComment,
        BlockComment,
        DollarQuote,
        SingleQuote,
        DoubleQuote
    };
    QStringList statements;
    QString current;
    TState state = TState::Plain;
    int depth = 0;
    QString tag;
    // Clears the buffer even when nothing is appended, so ";;" yields no empty statement.
    const auto finish = [&] {
        const QString statement = current.trimmed();
        if (!statement.isEmpty())
            statements.append(statement);
        current.clear();
    };
    const auto at = [&](qsizetype iPos, QStringView iWhat) { return QStringView(iText).mid(iPos).startsWith(iWhat); };
    qsizetype pos = 0;
    while (pos < iText.size()) {
        const QChar c = iText.at(pos);
        switch (state) {
        case TState::LineComment:
            current += c;
            ++pos;
            if (c == u'\n' || c == u'\r')
                state = TState::Plain;
            continue;
        case TState::BlockComment:
            if (at(pos, u"/*")) {
                current += QStringLiteral("/*");
                pos += 2;
                ++depth;
            } else if (at(pos, u"*/")) {
                current += QStringLiteral("*/");
                pos += 2;
                if (--depth == 0)
                    state = TState::Plain;
            } else {
                current += c;
                ++pos;
            }
            continue;
        case TState::DollarQuote:
            // Only the tag that opened the body closes it: inside $body$ a "$$" is ordinary text.
            if (QStringView(iText).mid(pos).startsWith(tag, Qt::CaseInsensitive)) {
                current += iText.mid(pos, tag.size());
                pos += tag.size();
                state = TState::Plain;
            } else {
                current += c;
                ++pos;
            }
            continue;
        case TState::SingleQuote:
        case TState::DoubleQuote: {
            const QChar quote = state == TState::SingleQuote ? u'\'' : u'"';
            current += c;
            ++pos;
            if (c == quote) {
                // A doubled quote stands for one quote inside the text, so 'it''s; ok' stays one
                // string.
                if (pos < iText.size() && iText.at(pos) == quote) {
                    current += quote;
                    ++pos;
                } else {
                    state = TState::Plain;
                }
            }
            continue;
        }
        case TState::Plain:
            break;
        }
        if (at(pos, u"--")) {
            current += QStringLiteral("--");
            pos += 2;
            state = TState::LineComment;
        } else if (at(pos, u"/*")) {
            current += QStringLiteral("/*");
            pos += 2;
            depth = 1;
            state = TState::BlockComment;
        } else if (c == u'\'' || c == u'"') {
            current += c;
            ++pos;
            state = c == u'\'' ? TState::SingleQuote : TState::DoubleQuote;
        } else if (const qsizetype length = DollarTagLength(iText, pos); length > 0) {
            tag = iText.mid(pos, length);
            current += tag;
            pos += length;
            state = TState::DollarQuote;
        } else if (c == u';' && InsideTriggerBody(current)) {
            // This case has to come before the plain ";" below, which would cut the trigger after
            // its first inner statement.
            current += c;
            ++pos;
        } else if (c == u';') {
            finish();
            ++pos;
        } else {
            current += c;
            ++pos;
        }
    }
    // The last statement needs no ";". An unclosed string or comment also ends here, in one piece
    // with the rest of the text.
    finish();
    return statements;
}

void RunSQLScript(ISQLConnection& iConnection, const QString& iName, bool iIgnoreErrors, QStringList* oIgnoredFailures)
{
    // Loading stands outside the try below, so a missing resource raises even when iIgnoreErrors
    // is set.
    const QStringList statements = SplitSQLStatements(LoadDBSchemaScript(iName));
    for (QString statement : statements) {
        statement = statement.trimmed();
        const qsizetype start = StartBehindComments(statement);
        if (start >= statement.size())
            continue;
        bool failsafe = false;
        if (QStringView(statement).mid(start).startsWith(cFailsafePrefix)) {
            statement.remove(start, cFailsafePrefix.size());
            failsafe = true;
        }
        // Preparing is covered too: a statement the engine rejects at that point counts as failed,
        // like one that fails while running.
        try {
            iConnection.PrepareStatement(statement)->ExecuteUpdatePrepared();
        } catch (const Exception& e) {
            if (!iIgnoreErrors && !failsafe)
                throw EDBBackendException(
                    QStringLiteral("SQL Error: \"%1\". Query: \"%2\"").arg(e.Message(), statement));
            if (oIgnoredFailures)
                oIgnoredFailures->append(e.Message());
        }
    }
}
