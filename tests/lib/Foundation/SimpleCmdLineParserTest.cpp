/*
 * Feeds argument lists to TSimpleCmdLineParser and compares program path, switches, values and
 * plain arguments, for separate parser objects and for the process-wide one. SplitCommandLine is
 * checked by itself and then as the source of a parser's arguments. The password tests call
 * GetDatabasePasswordSetting, which chooses between switch, file and environment variable. They
 * use a real file and the real process environment, so both are put into a known state before each
 * call.
 */
#include "Foundation/SimpleCmdLineParser.h"

#include "Foundation/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <optional>

namespace {

// One lookup in a parsed list. Default is expected back when neither name is present; a switch
// that is present without a value yields an empty string instead.
struct TQuery
{
    QString ShortName;
    QString LongName;
    QString Default;
    QString Expected;
};

TEST(SimpleCmdLineParserTest, Switches)
{
    struct TRow { const char* Name; QStringList Arguments; std::vector<TQuery> Queries; QStringList Plain; };
    // One dash matches the short name and two dashes the long one: with --dbuser given, the query
    // with the names swapped gets its default. In "-gain -5 file" the -5 is itself a switch, so
    // gain stays empty and file becomes the value of 5. A bare "--" is a switch with an empty
    // name, which is why "three" is its value and not a plain argument.
    const TRow rows[] = {
        {"short switches with values and a plain argument",
         {"/opt/kestrova", "-db", "main", "-U", "Jane Doe", "/tmp/list.xml"},
         {{"db", "db", "x", "main"}, {"U", "dbuser", "x", "Jane Doe"}, {"P", "dbpassword", "none", "none"}},
         {"/tmp/list.xml"}},
        {"long switch last, without a value",
         {"kestrova", "--dbuser"},
         {{"U", "dbuser", "fallback", ""}, {"dbuser", "U", "fallback", "fallback"}},
         {}},
        {"short wins over long",
         {"kestrova", "--dbuser", "long", "-U", "short"},
         {{"U", "dbuser", "", "short"}},
         {}},
        {"names are case-sensitive",
         {"kestrova", "-DB", "main"},
         {{"db", "db", "none", "none"}, {"DB", "DB", "", "main"}},
         {}},
        {"a value never starts with a dash",
         {"kestrova", "-gain", "-5", "file"},
         {{"gain", "gain", "x", ""}, {"5", "5", "x", "file"}},
         {}},
        {"the last of two equal switches wins",
         {"kestrova", "-mode", "a", "-mode", "b"},
         {{"mode", "mode", "", "b"}},
         {}},
        {"plain arguments keep their order",
         {"kestrova", "one", "-x", "value", "two", "--", "three"},
         {{"x", "x", "", "value"}, {"", "", "none", "three"}},
         {"one", "two"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TSimpleCmdLineParser parser(row.Arguments);
        // first() needs a non-empty list, so the empty one has a test of its own.
        EXPECT_EQ(parser.ProgramPath(), row.Arguments.first());
        EXPECT_EQ(parser.PlainArguments(), row.Plain);
        for (const TQuery& query : row.Queries) {
            SCOPED_TRACE((query.ShortName + "/" + query.LongName).toStdString());
            EXPECT_EQ(parser.GetFlagValue(query.ShortName, query.LongName, query.Default), query.Expected);
        }
    }
}

TEST(SimpleCmdLineParserTest, HasFlagSeesSwitchesWithAndWithoutValue)
{
    const TSimpleCmdLineParser parser({"kestrova", "-version", "--db", "main"});
    EXPECT_TRUE(parser.HasFlag("version", "version"));
    EXPECT_TRUE(parser.HasFlag("none", "db"));
    // Both names exist, but with the dashes the other way round: -version is short, --db is long.
    EXPECT_FALSE(parser.HasFlag("db", "version"));
    // "main" was consumed as the value of --db and does not count as a switch.
    EXPECT_FALSE(parser.HasFlag("main", "main"));
}

TEST(SimpleCmdLineParserTest, EmptyArgumentList)
{
    // Braces are needed: with parentheses this line would declare a function.
    const TSimpleCmdLineParser parser{QStringList()};
    EXPECT_EQ(parser.ProgramPath(), "");
    EXPECT_TRUE(parser.PlainArguments().isEmpty());
    EXPECT_EQ(parser.GetFlagValue("db", "db", "d"), "d");
}

TEST(SimpleCmdLineParserTest, SplitCommandLine)
{
    struct TRow { const char* Name; QString CommandLine; QStringList Expected; };
    // The literals are escaped for C++ as well, so "a\\\\\"b c\"" is the text a\\"b c". Its two
    // backslashes before the quote become one and the quote opens a group, giving a\b c. With
    // three backslashes the result is one backslash and a literal quote, so the blank still
    // splits. The first element follows other rules: in the program path a backslash does not
    // escape a quote.
    const TRow rows[] = {
        {"blanks separate", "prog a\tb  c ", {"prog", "a", "b", "c"}},
        {"quotes group blanks and are removed", "prog -U \"Jane Doe\" x\"y z\"w", {"prog", "-U", "Jane Doe", "xy zw"}},
        {"empty quotes give an empty element", "prog \"\" b", {"prog", "", "b"}},
        {"backslashes without a quote are literal", "prog C:\\dir\\file a\\\\b", {"prog", "C:\\dir\\file", "a\\\\b"}},
        {"2n backslashes and a quote", "prog a\\\\\"b c\"", {"prog", "a\\b c"}},
        {"2n+1 backslashes and a quote", "prog a\\\\\\\"b c", {"prog", "a\\\"b", "c"}},
        {"escaped quote alone", "prog \\\"", {"prog", "\""}},
        {"trailing backslashes", "prog a\\\\", {"prog", "a\\\\"}},
        {"\"\" inside quotes is a quote and closes", "prog \"a\"\"b c\"", {"prog", "a\"b", "c"}},
        {"three quotes outside", "prog \"\"\"a b", {"prog", "\"a", "b"}},
        {"quoted program path keeps backslashes", "\"C:\\Program Files\\k.exe\" -x", {"C:\\Program Files\\k.exe", "-x"}},
        {"program path ends at a blank", "C:\\k\\\"x y", {"C:\\k\\\"x", "y"}},
        {"unclosed quote runs to the end", "prog \"a b", {"prog", "a b"}},
        {"program only", "prog", {"prog"}},
        {"empty line", "", {}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(SplitCommandLine(row.CommandLine), row.Expected);
    }
}

TEST(SimpleCmdLineParserTest, QuotedValueArrivesAsOneValue)
{
    // The password reaches the splitter as "a b\"c", where the escaped quote neither ends the
    // group nor gets lost.
    const TSimpleCmdLineParser parser(SplitCommandLine("kestrova.exe -U \"Jane Doe\" --dbpassword \"a b\\\"c\""));
    EXPECT_EQ(parser.GetFlagValue("U", "dbuser"), "Jane Doe");
    EXPECT_EQ(parser.GetFlagValue("P", "dbpassword"), "a b\"c");
}

TEST(SimpleCmdLineParserTest, ProcessWideParser)
{
    InitializeCmdLineParser({"kestrova", "-db", "main"});
    EXPECT_EQ(CmdLineParser().GetFlagValue("db", "db"), "main");
    // A second call replaces the earlier parser completely, so -db from the first list is gone.
    InitializeCmdLineParser({"kestrova", "plain"});
    EXPECT_EQ(CmdLineParser().GetFlagValue("db", "db", "none"), "none");
    EXPECT_EQ(CmdLineParser().PlainArguments(), QStringList{"plain"});
    FinalizeCmdLineParser();
}

// Sets or clears an environment variable for one scope.
class TScopedEnvironment
{
public:
    TScopedEnvironment(const char* iName, const std::optional<QByteArray>& iValue) : fName(iName)
    {
        // qgetenv gives an empty array for an unset variable too; the separate test keeps fSaved
        // disengaged, so the destructor unsets the variable rather than leaving it set to nothing.
        if (qEnvironmentVariableIsSet(fName))
            fSaved = qgetenv(fName);
        Apply(iValue);
    }
    ~TScopedEnvironment() { Apply(fSaved); }
    TScopedEnvironment(const TScopedEnvironment&) = delete;
    TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

private:
    void Apply(const std::optional<QByteArray>& iValue)
    {
        // An engaged but empty value still sets the variable; a disengaged one removes it.
        if (iValue)
            qputenv(fName, *iValue);
        else
            qunsetenv(fName);
    }

    // Kept as a bare pointer and used again in the destructor, so the name must outlive the
    // object. String literals do.
    const char* fName;
    std::optional<QByteArray> fSaved;
};

TEST(SimpleCmdLineParserTest, DatabasePasswordSources)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString passwordFile = dir.filePath("db-password");
    struct TRow { const char* Name; QStringList Arguments; std::optional<QByteArray> File; std::optional<QByteArray> Environment; QString Expected; };
    // The order of precedence is switch, file, environment. A switch without a value still counts
    // as given and hides the environment. From the file, the first line is used: its \r\n is
    // removed, its bytes are read as UTF-8 and blanks at its ends are kept.
    const TRow rows[] = {
        {"short switch first", {"k", "-P", "switch", "--dbpasswordfile", passwordFile}, "file", "env", "switch"},
        {"long switch", {"k", "--dbpassword", "switch"}, {}, "env", "switch"},
        {"switch given empty", {"k", "-P"}, {}, "env", ""},
        {"file before environment", {"k", "--dbpasswordfile", passwordFile}, "file pässword\r\nsecond\n", "env", "file pässword"},
        {"file without line end", {"k", "--dbpasswordfile", passwordFile}, " blanks kept ", {}, " blanks kept "},
        {"environment", {"k", "-db", "main"}, {}, "env pass", "env pass"},
        {"nothing given", {"k"}, {}, {}, ""},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Removes what the previous row wrote, so that a row without File starts with no file at
        // all.
        QFile::remove(passwordFile);
        if (row.File) {
            // Leaving this block closes the file and flushes the text before the setting is read.
            QFile file(passwordFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*row.File);
        }
        // Also matters for rows without a value: it hides a variable that the calling shell may
        // have set.
        const TScopedEnvironment environment("KESTROVA_DB_PASSWORD", row.Environment);
        EXPECT_EQ(GetDatabasePasswordSetting(TSimpleCmdLineParser(row.Arguments)), row.Expected);
    }
}

TEST(SimpleCmdLineParserTest, UnreadablePasswordFileIsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath("missing-password");
    // With the environment set, a silent fallback to it would return "env" and run into FAIL(); a
    // named file that cannot be opened must be an error.
    const TScopedEnvironment environment("KESTROVA_DB_PASSWORD", QByteArray("env"));
    try {
        GetDatabasePasswordSetting(TSimpleCmdLineParser({"k", "--dbpasswordfile", missing}));
        FAIL() << "no error for a missing password file";
    } catch (const EFOpenError& error) {
        EXPECT_TRUE(error.Message().contains(missing)) << error.what();
    }
}

} // namespace
