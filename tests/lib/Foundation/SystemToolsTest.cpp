#include "Foundation/SystemTools.h"

#include "Foundation/Exceptions.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <sys/resource.h>
#include <thread>

namespace {

TEST(SystemToolsTest, TotalPhysicalMemoryIsTheKernelsMemTotal)
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
    const QByteArray line = meminfo.readLine();
    ASSERT_TRUE(line.startsWith("MemTotal:")) << line.toStdString();
    const quint64 kilobytes = line.mid(9).trimmed().split(' ').first().toULongLong();
    EXPECT_EQ(GetTotalPhysicalMemory(), kilobytes * 1024);
}

// Waits for a file a started program writes; the deadline only keeps a
// broken test from hanging.
QStringList WaitForLines(const QString& iPath)
{
    const QDeadlineTimer deadline(30000);
    while (!QFileInfo::exists(iPath) && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QFile file(iPath);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no output>")};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

TEST(SystemToolsTest, ShellOpenStartsProgramsWithoutAShell)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("my tools"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString script = folder + QStringLiteral("/report args.sh");
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nout=$1\nshift\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                   "mv \"$out.tmp\" \"$out\"\n");
        ASSERT_TRUE(file.setPermissions(file.permissions() | QFile::ExeOwner));
    }
    const QString parameters = QStringLiteral(R"(one "two words" ;touch$IFS'pwned' $(id) `id` $HOME a|b >c a\"b)");
    const QStringList expected{"one", "two words", ";touch$IFS'pwned'", "$(id)", "`id`", "$HOME", "a|b", ">c", "a\"b"};
    for (const TShowWindowMode mode : {swShowNormal, swHide}) {
        SCOPED_TRACE(EnumName(mode).toStdString());
        const QString output = dir.filePath(EnumName(mode));
        ASSERT_TRUE(ShellOpenEx(script, QLatin1Char('"') + output + QStringLiteral("\" ") + parameters, mode));
        EXPECT_EQ(WaitForLines(output), expected);
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("c")));
    EXPECT_FALSE(ShellOpen(QString(), QString()));
}

// The nice value cannot be lowered again without privileges, so the checks
// run in a child process. Each failed check prints and sets the exit code.
void CheckPriorities()
{
    int failures = 0;
    const auto check = [&failures](bool iPassed, const char* iWhat) {
        if (!iPassed) {
            std::fprintf(stderr, "failed: %s\n", iWhat);
            ++failures;
        }
    };
    std::promise<void> prioritySet;
    std::promise<int> threadNice;
    std::thread earlier([&] {
        prioritySet.get_future().wait();
        threadNice.set_value(getpriority(PRIO_PROCESS, 0));
    });

    SetProcessPriority(4);
    check(GetProcessPriority() == 4, "below normal reads back");
    check(getpriority(PRIO_PROCESS, 0) == 5, "below normal is nice 5");
    prioritySet.set_value();
    check(threadNice.get_future().get() == 5, "a running thread gets the priority too");
    earlier.join();

    setpriority(PRIO_PROCESS, 0, 7);
    check(GetProcessPriority() == cNormalProcessPriority, "a nice value outside the table reads as normal");

    SetProcessPriority(5);
    check(GetProcessPriority() == 5, "idle reads back");

    for (const int index : {-1, cProcessPriorityCount}) {
        try {
            SetProcessPriority(index);
            check(false, "an index outside the table raises");
        } catch (const EArgumentOutOfRangeException&) {
        }
    }

    // Root may raise the priority; anyone else is refused with an explanation.
    try {
        SetProcessPriority(1);
        check(GetProcessPriority() == 1, "high reads back");
    } catch (const EMessage& e) {
        check(e.Message().contains(QStringLiteral("CAP_SYS_NICE")), "a refusal says what is missing");
    }
    std::exit(failures == 0 ? 0 : 1);
}

TEST(SystemToolsTest, ProcessPriorityMapsTheClassesToNiceValues)
{
    EXPECT_EXIT(CheckPriorities(), ::testing::ExitedWithCode(0), "");
}

} // namespace
