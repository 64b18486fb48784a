#pragma once

// The tokenizer and preprocessor of the script language.
//
// Comments are { }, (* *) and //. Directives: {$I name} and {$INCLUDE name}
// ask the include hook for the file; {$DEFINE x}, {$UNDEF x}, {$IFDEF x},
// {$IFNDEF x}, {$ELSE} and {$ENDIF} select text; others are ignored.
// Includes nest at most cMaxIncludeDepth deep and a file that includes
// itself (directly or not) is refused.

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct TScriptPosition
{
    int File = 0;  // index into TScriptLexer::Files(); 0 is the script itself
    int Row = 0;
    int Col = 0;
};

enum class TTokenKind : quint8 { End, Identifier, Integer, Real, String, Symbol };

struct TScriptToken
{
    TTokenKind Kind = TTokenKind::End;
    QString Text;   // identifiers and symbols upper-case; string literals' value
    QString Spelling;  // identifiers as written
    qint64 IntValue = 0;
    double RealValue = 0;
    TScriptPosition Pos;
};

// Answers an include: the resolved path and the text, or false.
using TScriptIncludeHook = std::function<bool(const QString& iName, const QString& iFromFile, QString& oPath, QString& oText)>;

class TScriptLexer
{
public:
    static constexpr int cMaxIncludeDepth = 16;
    static constexpr int cMaxConditionDepth = 64;
    static constexpr qsizetype cMaxSourceSize = 16 * 1024 * 1024;  // characters of all files together
    static constexpr qsizetype cMaxTokens = 4 * 1024 * 1024;

    struct TMessage
    {
        TScriptPosition Pos;
        QString Text;
    };

    // Reads all tokens; errors go to oErrors (the tokens read so far stay).
    static std::vector<TScriptToken> Tokenize(const QString& iText, const QString& iFilename,
                                              const TScriptIncludeHook& iIncludeHook, QStringList& oFiles,
                                              std::vector<TMessage>& oErrors, QSet<QString> iDefines = {});
};
