/*
 * Turns script text into one flat token list, carrying out the preprocessor directives on the way.
 * Tokenize builds a TLexerRun, whose Run hands the main text to ReadSource; that loop skips blanks
 * and comments, passes directives to Directive and builds tokens with the help of Number and
 * StringLiteral. An include goes through Include back into ReadSource, so the included tokens land
 * in the same list at the place of the directive. Defined symbols, open conditions, the size total
 * and the failure flag belong to the run and are shared by the nested files.
 */
#include "scripting/Engine/ScriptLexer.h"

#include <QFileInfo>

namespace {

// A reading position in one text. Row and Col count from 1 and must move together with Pos, so the
// code steps forward through Advance and does not change Pos directly.
struct TSource
{
    QString Text;
    int File = 0;
    qsizetype Pos = 0;
    int Row = 1;
    int Col = 1;
};

// State of one tokenizing run. The hook, file list and error list are references, so what they
// refer to must outlive the run. Symbols in iDefines are taken as they come while directives look
// them up in upper case, so the caller must pass them in upper case.
class TLexerRun
{
public:
    TLexerRun(const TScriptIncludeHook& iHook, QStringList& oFiles, std::vector<TScriptLexer::TMessage>& oErrors,
              QSet<QString> iDefines)
        : fHook(iHook), fFiles(oFiles), fErrors(oErrors), fDefines(std::move(iDefines)) {}

    // The file list is reset before the size check, so that the position of a "too large" error,
    // file 0, already has a name. Conditions are checked only once the main text is done, which
    // lets an included file open or close a condition of its includer.
    void Run(const QString& iText, const QString& iFilename, std::vector<TScriptToken>& oTokens)
    {
        fFiles = QStringList{iFilename};
        fTotal = iText.size();
        if (fTotal > TScriptLexer::cMaxSourceSize) {
            Error({0, 1, 1}, QStringLiteral("Script too large"));
            return;
        }
        ReadSource(TSource{iText, 0, 0, 1, 1}, oTokens, {iFilename});
        if (!fConditions.empty())
            Error(fLastPos, QStringLiteral("Missing {$ENDIF}"));
    }

private:
    const TScriptIncludeHook& fHook;
    QStringList& fFiles;
    std::vector<TScriptLexer::TMessage>& fErrors;
    QSet<QString> fDefines;
    // Per open condition: whether its text is read, and whether an outer one skips.
    struct TCondition { bool Active; bool OuterActive; bool SeenElse; };
    // A stack with the innermost condition last. Entries are pushed in skipped text too, so that
    // each {$ENDIF} closes its own {$IFDEF}.
    std::vector<TCondition> fConditions;
    qsizetype fTotal = 0;
    TScriptPosition fLastPos;
    // Set by the first error and tested by the loop of every nested ReadSource, so an error in an
    // included file also ends the files around it.
    bool fFailed = false;

    bool Active() const { return fConditions.empty() || fConditions.back().Active; }

    void Error(TScriptPosition iPos, const QString& iText)
    {
        fErrors.push_back({iPos, iText});
        fFailed = true;
    }

    // Gives a zero character past the end, so look-ahead by one or two needs no bounds check. A
    // zero may also stand in the text itself, which is why end-of-text tests compare Pos with the
    // size.
    static QChar At(const TSource& s, qsizetype i) { return i < s.Text.size() ? s.Text.at(i) : QChar(0); }

    static void Advance(TSource& s)
    {
        if (s.Pos < s.Text.size()) {
            if (s.Text.at(s.Pos) == QLatin1Char('\n')) {
                ++s.Row;
                s.Col = 1;
            } else {
                ++s.Col;
            }
            ++s.Pos;
        }
    }

    static bool IsIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
    static bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

    // iBody is the comment text after the dollar sign. It is split at the first blank: "IFDEF
    // DEBUG now" gives the name IFDEF, the argument "DEBUG now" and the symbol DEBUG. Names and
    // symbols are put in upper case, so case does not matter in the script.
    void Directive(TSource& s, const QString& iBody, TScriptPosition iPos, std::vector<TScriptToken>& oTokens,
                   const QStringList& iChain)
    {
        const QString body = iBody.trimmed();
        const qsizetype space = body.indexOf(QRegularExpressionLikeSpace());
        const QString name = (space < 0 ? body : body.left(space)).toUpper();
        const QString arg = space < 0 ? QString() : body.mid(space + 1).trimmed();
        const QString symbol = arg.section(QLatin1Char(' '), 0, 0).toUpper();
        // Conditional directives are handled before the Active test below, because nested ones
        // must be counted even inside text that is being skipped.
        if (name == QLatin1String("IFDEF") || name == QLatin1String("IFNDEF")) {
            if (int(fConditions.size()) >= TScriptLexer::cMaxConditionDepth) {
                Error(iPos, QStringLiteral("Conditional directives nested too deep"));
                return;
            }
            const bool defined = fDefines.contains(symbol);
            const bool outer = Active();
            fConditions.push_back({outer && (name == QLatin1String("IFDEF") ? defined : !defined), outer, false});
            return;
        }
        if (name == QLatin1String("ELSE")) {
            if (fConditions.empty() || fConditions.back().SeenElse) {
                Error(iPos, QStringLiteral("Unexpected {$ELSE}"));
                return;
            }
            TCondition& c = fConditions.back();
            // Flips the branch only where the surrounding text is read. With an undefined symbol
            // in active text the entry goes from skipped to read; inside a skipped block
            // OuterActive is false, so both branches stay skipped.
            c.Active = c.OuterActive && !c.Active;
            c.SeenElse = true;
            return;
        }
        if (name == QLatin1String("ENDIF")) {
            if (fConditions.empty())
                Error(iPos, QStringLiteral("Unexpected {$ENDIF}"));
            else
                fConditions.pop_back();
            return;
        }
        // From here on the directives have effects, so in skipped text they do nothing.
        if (!Active())
            return;
        if (name == QLatin1String("DEFINE")) {
            fDefines.insert(symbol);
        } else if (name == QLatin1String("UNDEF")) {
            fDefines.remove(symbol);
        } else if (name == QLatin1String("I") || name == QLatin1String("INCLUDE")) {
            // The whole argument is the file name, not just its first word, so a name may hold
            // blanks; one pair of surrounding quotes is removed.
            QString file = arg;
            if (file.size() >= 2 && file.startsWith(QLatin1Char('\'')) && file.endsWith(QLatin1Char('\'')))
                file = file.mid(1, file.size() - 2);
            Include(file, iPos, oTokens, iChain);
        }
        Q_UNUSED(s);
    }

    static QChar QRegularExpressionLikeSpace() { return QLatin1Char(' '); }

    // Checks the include, fetches its text through the hook and reads it completely before
    // returning, so the includer goes on right behind the directive. iChain lists the open files
    // from the main script down to the one that holds the directive.
    void Include(const QString& iName, TScriptPosition iPos, std::vector<TScriptToken>& oTokens,
                 const QStringList& iChain)
    {
        if (iName.isEmpty()) {
            Error(iPos, QStringLiteral("Include file name missing"));
            return;
        }
        // The chain counts the main script as well. With a limit of 16, sixteen nested includes
        // make a chain of 17, and a directive in that innermost file is refused.
        if (iChain.size() > TScriptLexer::cMaxIncludeDepth) {
            Error(iPos, QStringLiteral("Includes nested too deep: '%1'").arg(iName));
            return;
        }
        QString path, text;
        if (!fHook || !fHook(iName, iChain.constLast(), path, text)) {
            Error(iPos, QStringLiteral("Unable to find file '%1'").arg(iName));
            return;
        }
        // Absolute paths are compared so that two spellings of one file match. Only open files are
        // in the chain, so including the same file twice in a row is allowed.
        const QString key = QFileInfo(path).absoluteFilePath();
        for (const QString& open : iChain)
            if (QFileInfo(open).absoluteFilePath() == key) {
                Error(iPos, QStringLiteral("Recursive include of '%1'").arg(iName));
                return;
            }
        // Counted for each inclusion, also of a file read before, so a small file included over
        // and over still runs into the size limit.
        fTotal += text.size();
        if (fTotal > TScriptLexer::cMaxSourceSize) {
            Error(iPos, QStringLiteral("Script too large"));
            return;
        }
        // The index of the new entry becomes the File of its tokens, so the path must be appended
        // before reading starts. The chain is extended in a copy and the includer's own chain
        // stays as it was.
        fFiles.append(path);
        ReadSource(TSource{text, int(fFiles.size() - 1), 0, 1, 1}, oTokens, QStringList(iChain) << path);
    }

    // Each pass handles one blank, comment, skipped character or token. The source is taken by
    // value, so every nested file has its own cursor, while oTokens is the one list they all
    // append to.
    void ReadSource(TSource s, std::vector<TScriptToken>& oTokens, const QStringList& iChain)
    {
        while (!fFailed) {
            // Blanks and comments.
            const QChar c = At(s, s.Pos);
            if (s.Pos >= s.Text.size())
                return;
            if (oTokens.size() >= size_t(TScriptLexer::cMaxTokens)) {
                Error({s.File, s.Row, s.Col}, QStringLiteral("Script too large"));
                return;
            }
            const TScriptPosition pos{s.File, s.Row, s.Col};
            fLastPos = pos;
            if (c.isSpace()) {
                Advance(s);
                continue;
            }
            if (c == QLatin1Char('/') && At(s, s.Pos + 1) == QLatin1Char('/')) {
                while (s.Pos < s.Text.size() && s.Text.at(s.Pos) != QLatin1Char('\n'))
                    Advance(s);
                continue;
            }
            if (c == QLatin1Char('{') || (c == QLatin1Char('(') && At(s, s.Pos + 1) == QLatin1Char('*'))) {
                const bool brace = c == QLatin1Char('{');
                Advance(s);
                if (!brace)
                    Advance(s);
                // Reading starts behind the whole opening mark, so the star in "(*)" cannot also
                // serve as part of the closing mark. An empty comment has end equal to start,
                // which is why -1 marks a missing end.
                const qsizetype start = s.Pos;
                qsizetype end = -1;
                while (s.Pos < s.Text.size()) {
                    if (brace && s.Text.at(s.Pos) == QLatin1Char('}')) {
                        end = s.Pos;
                        Advance(s);
                        break;
                    }
                    if (!brace && s.Text.at(s.Pos) == QLatin1Char('*') && At(s, s.Pos + 1) == QLatin1Char(')')) {
                        end = s.Pos;
                        Advance(s);
                        Advance(s);
                        break;
                    }
                    Advance(s);
                }
                if (end < 0) {
                    Error(pos, QStringLiteral("Unterminated comment"));
                    return;
                }
                const QString body = s.Text.mid(start, end - start);
                // The dollar sign must follow the opening mark directly: "{ $IFDEF X}" is a plain
                // comment, while "(*$IFDEF X*)" works as a directive.
                if (body.startsWith(QLatin1Char('$')))
                    Directive(s, body.mid(1), pos, oTokens, iChain);
                continue;
            }
            if (!Active()) {
                // Skipped text: strings are still read whole, so a brace in one is no comment.
                if (c == QLatin1Char('\'')) {
                    // Stops at the closing quote or the line end, so a lone apostrophe in skipped
                    // prose hides no directive on later lines. The Advance after this block takes
                    // the character it stopped at.
                    Advance(s);
                    while (s.Pos < s.Text.size() && s.Text.at(s.Pos) != QLatin1Char('\'') && s.Text.at(s.Pos) != QLatin1Char('\n'))
                        Advance(s);
                }
                Advance(s);
                continue;
            }
            TScriptToken token;
            token.Pos = pos;
            if (IsIdentStart(c)) {
                const qsizetype start = s.Pos;
                while (IsIdentChar(At(s, s.Pos)))
                    Advance(s);
                token.Kind = TTokenKind::Identifier;
                token.Spelling = s.Text.mid(start, s.Pos - start);
                token.Text = token.Spelling.toUpper();
            } else if (c.isDigit() || (c == QLatin1Char('$') && IsHex(At(s, s.Pos + 1)))) {
                if (!Number(s, token))
                    return;
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
                if (!StringLiteral(s, token))
                    return;
            } else {
                static const char* const twoChar[] = {":=", "<=", ">=", "<>", ".."};
                token.Kind = TTokenKind::Symbol;
                // Two-character symbols are tried first; otherwise "<=" would come out as "<" and
                // "=". If none fits, Text is still empty and the single character is checked
                // instead.
                for (const char* sym : twoChar)
                    if (c == QLatin1Char(sym[0]) && At(s, s.Pos + 1) == QLatin1Char(sym[1])) {
                        token.Text = QString::fromLatin1(sym);
                        break;
                    }
                if (token.Text.isEmpty()) {
                    if (!QStringLiteral("+-*/=<>()[],;:.^@").contains(c)) {
                        Error(pos, QStringLiteral("Invalid character '%1'").arg(c));
                        return;
                    }
                    token.Text = QString(c);
                }
                for (qsizetype i = 0; i < token.Text.size(); ++i)
                    Advance(s);
            }
            oTokens.push_back(std::move(token));
        }
    }

    static bool IsHex(QChar c)
    {
        return c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
    }

    // Reads a hexadecimal, decimal or real number and leaves the cursor behind it. Hexadecimal
    // digits are read as 64 unsigned bits and then reinterpreted, so $FF is 255 and sixteen F
    // digits give -1; a value that needs more bits is an invalid number.
    bool Number(TSource& s, TScriptToken& oToken)
    {
        const TScriptPosition pos{s.File, s.Row, s.Col};
        const qsizetype start = s.Pos;
        bool ok = false;
        if (At(s, s.Pos) == QLatin1Char('$')) {
            Advance(s);
            while (IsHex(At(s, s.Pos)))
                Advance(s);
            const quint64 value = s.Text.mid(start + 1, s.Pos - start - 1).toULongLong(&ok, 16);
            oToken.Kind = TTokenKind::Integer;
            oToken.IntValue = qint64(value);
        } else {
            while (At(s, s.Pos).isDigit())
                Advance(s);
            bool real = false;
            // A digit must follow the point, so the range "1..5" gives 1, ".." and 5 and not a
            // broken real.
            if (At(s, s.Pos) == QLatin1Char('.') && At(s, s.Pos + 1).isDigit()) {
                real = true;
                Advance(s);
                while (At(s, s.Pos).isDigit())
                    Advance(s);
            }
            // The letter counts as an exponent only with a digit behind it, after an optional
            // sign. "2E-3" is one real, while "2else" gives the integer 2 and then an identifier.
            if (At(s, s.Pos).toLower() == QLatin1Char('e')
                && (At(s, s.Pos + 1).isDigit()
                    || ((At(s, s.Pos + 1) == QLatin1Char('-') || At(s, s.Pos + 1) == QLatin1Char('+'))
                        && At(s, s.Pos + 2).isDigit()))) {
                real = true;
                Advance(s);
                Advance(s);
                while (At(s, s.Pos).isDigit())
                    Advance(s);
            }
            const QString text = s.Text.mid(start, s.Pos - start);
            if (real) {
                oToken.Kind = TTokenKind::Real;
                oToken.RealValue = text.toDouble(&ok);
            } else {
                oToken.Kind = TTokenKind::Integer;
                oToken.IntValue = text.toLongLong(&ok);
                if (!ok) {
                    // Too large for an integer: a real, as the compiler of the dialect does.
                    oToken.Kind = TTokenKind::Real;
                    oToken.RealValue = text.toDouble(&ok);
                }
            }
        }
        if (!ok) {
            Error(pos, QStringLiteral("Invalid number"));
            return false;
        }
        oToken.Text = s.Text.mid(start, s.Pos - start);
        return true;
    }

    // Joins adjacent quoted parts and character codes into one value: 'it''s'#65 gives it'sA. The
    // parts must touch, since a blank between them ends the literal.
    bool StringLiteral(TSource& s, TScriptToken& oToken)
    {
        oToken.Kind = TTokenKind::String;
        QString value;
        for (;;) {
            const QChar c = At(s, s.Pos);
            if (c == QLatin1Char('\'') && s.Pos < s.Text.size()) {
                Advance(s);
                for (;;) {
                    if (s.Pos >= s.Text.size() || s.Text.at(s.Pos) == QLatin1Char('\n')) {
                        Error(oToken.Pos, QStringLiteral("Unterminated string"));
                        return false;
                    }
                    const QChar d = s.Text.at(s.Pos);
                    Advance(s);
                    if (d == QLatin1Char('\'')) {
                        if (At(s, s.Pos) == QLatin1Char('\'')) {
                            value += QLatin1Char('\'');
                            Advance(s);
                            continue;
                        }
                        break;
                    }
                    value += d;
                }
            } else if (c == QLatin1Char('#') && s.Pos < s.Text.size()) {
                Advance(s);
                qint64 code = 0;
                bool any = false;
                if (At(s, s.Pos) == QLatin1Char('$')) {
                    Advance(s);
                    // The test on code ends the loop as soon as the value leaves 16 bits, so a
                    // long run of digits cannot overflow it. #65535 is accepted and #65536 is
                    // reported below.
                    while (IsHex(At(s, s.Pos)) && code <= 0xFFFF) {
                        code = code * 16 + QString(At(s, s.Pos)).toInt(nullptr, 16);
                        any = true;
                        Advance(s);
                    }
                } else {
                    while (At(s, s.Pos).isDigit() && code <= 0xFFFF) {
                        code = code * 10 + At(s, s.Pos).digitValue();
                        any = true;
                        Advance(s);
                    }
                }
                if (!any || code > 0xFFFF) {
                    Error(oToken.Pos, QStringLiteral("Invalid character code"));
                    return false;
                }
                value += QChar(char16_t(code));
            } else {
                break;
            }
        }
        oToken.Text = value;
        return true;
    }
};

}  // namespace

// oFiles is overwritten, while messages are added to whatever oErrors already holds. The list
// always ends with an End token, after an error too, so a reader can stop at that token without
// testing the size.
std::vector<TScriptToken> TScriptLexer::Tokenize(const QString& iText, const QString& iFilename,
                                                 const TScriptIncludeHook& iIncludeHook, QStringList& oFiles,
                                                 std::vector<TMessage>& oErrors, QSet<QString> iDefines)
{
    std::vector<TScriptToken> tokens;
    TLexerRun run(iIncludeHook, oFiles, oErrors, std::move(iDefines));
    run.Run(iText, iFilename, tokens);
    TScriptToken end;
    // The End token takes the position of the last real token, so an error about a premature end
    // points near the text that caused it.
    end.Pos = tokens.empty() ? TScriptPosition{0, 1, 1} : tokens.back().Pos;
    tokens.push_back(end);
    return tokens;
}
