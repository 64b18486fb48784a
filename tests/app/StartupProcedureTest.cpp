/*
 * Runs the helpers that settle how the program starts: splitting a command line, reading its
 * options, and choosing root folder, language and display. Most tests walk a table of inputs and
 * expected results, with SCOPED_TRACE naming the row that failed. The tests do not depend on each
 * other. Those that need folders or an ini file build them in temporary directories, and the last
 * one changes the environment of the process and sets it again at its end.
 */
#include "StartupProcedure.h"

#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Backslashes count as escapes just before a quote. In a\\\"b the first two make one backslash and
// the third makes the quote literal, giving a\"b. In a\\"b c" the pair makes one backslash and the
// quote opens a quoted part, so the space stays inside the parameter. Without a quote behind them,
// as in a\\b, both are kept.
TEST(StartupProcedureTest, CommandLinesSplitByTheCRunTimeRules)
{
    const struct
    {
        const char* Line;
        QStringList Expected;
    } cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  prog\t a  ", {"prog", "a"}},
        {R"(prog a\\\"b)", {"prog", R"(a\"b)"}},
        {R"(prog "two words" third)", {"prog", "two words", "third"}},
        {R"(prog a\\b)", {"prog", R"(a\\b)"}},
        {R"(prog a\\"b c")", {"prog", R"(a\b c)"}},
        {R"(prog "a""b")", {"prog", "ab"}},
        {R"(prog "")", {"prog", ""}},
        {R"(prog "unterminated rest)", {"prog", "unterminated rest"}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Line);
        EXPECT_EQ(SplitCmdLineParams(QString::fromUtf8(row.Line)), row.Expected);
    }
}

// An option consumes the parameter after it whatever that looks like, and what no option claims
// goes to Arguments in its order.
TEST(StartupProcedureTest, OptionsTakeTheNextParameterAndTheRestAreArguments)
{
    const TStartupOptions options = ParseCommandLine(
        {"-mode", "db", "file.kvp", "-instancename", "Studio", "-icontext", "A", "-sleep", "3", "-Mode", "x"},
        QStringLiteral("playout"));
    EXPECT_EQ(options.RunMode, QStringLiteral("db")) << "-mode overrides RunMode";
    EXPECT_EQ(options.InstanceName, QStringLiteral("Studio"));
    EXPECT_EQ(options.IconText, QStringLiteral("A"));
    EXPECT_EQ(options.SleepSeconds, 3);
    EXPECT_EQ(options.Arguments, (QStringList{"file.kvp", "-Mode", "x"})) << "options compare case-sensitively";

    EXPECT_EQ(ParseCommandLine({}, QStringLiteral("db")).RunMode, QStringLiteral("db")) << "RunMode without -mode";
    EXPECT_EQ(ParseCommandLine({"-mode", "-sleep"}).RunMode, QStringLiteral("-sleep")) << "a value may start with -";
    // An option without a value still counts as given: the empty value replaces the db of the
    // setting instead of falling back to it.
    EXPECT_EQ(ParseCommandLine({"-mode"}, QStringLiteral("db")).RunMode, QString()) << "last: empty value";
    EXPECT_EQ(ParseCommandLine({"-mode", "Playout"}).RunMode, QStringLiteral("Playout"));

    const struct
    {
        const char* Value;
        int Seconds;
    } sleeps[] = {{"3", 3}, {"x", 0}, {"", 0}, {"2.5", 0}, {"-2", -2}};
    // Text that is not a whole number gives 0, so 2.5 does not become 2. A negative number passes
    // the parser and is refused later by SleepMilliseconds.
    for (const auto& row : sleeps) {
        SCOPED_TRACE(row.Value);
        EXPECT_EQ(ParseCommandLine({"-sleep", row.Value}).SleepSeconds, row.Seconds);
    }
    EXPECT_EQ(SleepMilliseconds(3), 3000);
    EXPECT_EQ(SleepMilliseconds(0), 0);
    EXPECT_THROW(SleepMilliseconds(-2), EArgumentOutOfRangeException);
    // The first count of seconds whose milliseconds overflow an int: 2147484 * 1000 is above
    // 2147483647, while 2147483 * 1000 still fits.
    EXPECT_THROW(SleepMilliseconds(std::numeric_limits<int>::max() / 1000 + 1), EArgumentOutOfRangeException);

    QTemporaryDir temp;
    // Relative to the current folder, so the parser has to resolve the path itself to reach the
    // expected absolute one.
    const QString relative = QDir::current().relativeFilePath(temp.path());
    EXPECT_EQ(ParseCommandLine({"-rootfolder", relative}).RootFolder, QDir(temp.path()).absolutePath())
        << "the root folder is made a full path";
}

// The first source that applies wins: command line, setting, the folder of the executable if it
// holds a config folder, and last the user's data folder with a version part (8 becomes 8.x). The
// result ends in one slash whether or not the input had one.
TEST(StartupProcedureTest, RootFolderRules)
{
    QTemporaryDir withConfig;
    QDir(withConfig.path()).mkpath(QStringLiteral("config"));
    QTemporaryDir withoutConfig;
    const QString data = QStringLiteral("/home/u/.local/share");
    const struct
    {
        QString CommandLine;
        QString Setting;
        QString Executable;
        QString Expected;
    } cases[] = {
        {"/cmd", "/setting", withConfig.path(), "/cmd/"},
        {"", "/setting/", withConfig.path(), "/setting/"},
        {"", "", withConfig.path(), withConfig.path() + "/"},
        {"", "", withoutConfig.path(), data + "/Kestrova/8.x/"},
        {"", "", "", data + "/Kestrova/8.x/"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Expected.toStdString());
        EXPECT_EQ(StartupRootFolder(row.CommandLine, row.Setting, row.Executable, data, 8), row.Expected);
    }
}

TEST(StartupProcedureTest, TheLocalLocaleOverridesTheOneOfGUIIni)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("config"));
    // A missing file reads as an empty locale, the same value that StartupLocale takes for no
    // choice.
    EXPECT_EQ(ReadGUIIniLocale(root.path()), QString()) << "no GUI.ini";
    WriteFileBytes(root.filePath(QStringLiteral("config/GUI.ini")), "[General]\r\nLocale=de\r\n");
    const QString file = ReadGUIIniLocale(root.path());
    EXPECT_EQ(file, QStringLiteral("de"));
    const struct
    {
        const char* File;
        const char* Local;
        const char* Expected;
    } cases[] = {{"de", "", "de"}, {"de", "fr", "fr"}, {"", "fr", "fr"}, {"", "", ""}};
    for (const auto& row : cases)
        EXPECT_EQ(StartupLocale(QString::fromUtf8(row.File), QString::fromUtf8(row.Local)), QString::fromUtf8(row.Expected));
}

TEST(StartupProcedureTest, ADisplayIsThereWithDisplayOrWaylandDisplay)
{
    // Saved because qputenv acts on the whole process: tests that run later would otherwise see
    // the values of the last row.
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const struct
    {
        const char* Display;
        const char* Wayland;
        bool Expected;
    } cases[] = {{"", "", false}, {":1", "", true}, {"", "wayland-0", true}, {":0", "wayland-0", true}};
    for (const auto& row : cases) {
        qputenv("DISPLAY", row.Display);
        qputenv("WAYLAND_DISPLAY", row.Wayland);
        EXPECT_EQ(DisplayAvailable(), row.Expected) << row.Display << "|" << row.Wayland;
    }
    // Reached even when a row fails, since EXPECT_EQ records the failure and goes on.
    qputenv("DISPLAY", display);
    qputenv("WAYLAND_DISPLAY", wayland);
}

} // namespace
