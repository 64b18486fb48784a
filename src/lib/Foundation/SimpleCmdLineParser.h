#pragma once

// The process command line as switches with optional values and plain
// arguments. "--name" is a long switch, "-name" a short one; the next
// element is its value unless it starts with "-" (so a value never does),
// otherwise the value is empty. Names compare exactly, case-sensitively.
// Given twice in the same form, the last value wins.

#include <QHash>
#include <QString>
#include <QStringList>

class TSimpleCmdLineParser
{
public:
    // iArguments as argv: the program path first.
    explicit TSimpleCmdLineParser(const QStringList& iArguments);

    // The value of short switch iShortName, else of long switch iLongName,
    // else iDefault. A switch given without a value answers "".
    QString GetFlagValue(const QString& iShortName, const QString& iLongName,
                         const QString& iDefault = QString()) const;
    // Whether either switch was given, with or without a value.
    bool HasFlag(const QString& iShortName, const QString& iLongName) const;

    const QString& ProgramPath() const { return fProgramPath; }
    // The elements that are neither switches nor their values, in order.
    const QStringList& PlainArguments() const { return fPlainArguments; }

private:
    QString fProgramPath;
    QHash<QString, QString> fShortSwitches;
    QHash<QString, QString> fLongSwitches;
    QStringList fPlainArguments;
};

// The database password: "-P"/"--dbpassword", else the first line of the file
// named by "--dbpasswordfile" (EFOpenError naming it), else $KESTROVA_DB_PASSWORD.
QString GetDatabasePasswordSetting(const TSimpleCmdLineParser& iParser);

// iArguments (argv) with the database password's value ("-P",
// "--dbpassword") replaced by "********", for logs and bug reports.
QStringList MaskCommandLinePasswords(const QStringList& iArguments);

// Splits a whole command line by the Windows rules (those of
// CommandLineToArgvW), for command lines handed over as one text:
// - blanks (space, tab) separate elements unless inside double quotes; the
//   quotes themselves are removed;
// - 2n backslashes before a quote give n backslashes and the quote opens or
//   closes a quoted part; 2n+1 give n backslashes and a literal quote;
//   backslashes elsewhere are literal;
// - inside quotes, "" gives a literal quote and closes the quoted part;
// - the first element (the program path) ends at the first blank, or, when
//   it starts with a quote, at the next quote; backslashes are literal in it.
QStringList SplitCommandLine(const QString& iCommandLine);

// The process-wide parser. Initialize runs once from the start-up sequence,
// before anything queries; afterwards the parser is read-only and any
// thread may query it. Finalize runs at shutdown.
void InitializeCmdLineParser(const QStringList& iArguments);
void FinalizeCmdLineParser();
const TSimpleCmdLineParser& CmdLineParser();
