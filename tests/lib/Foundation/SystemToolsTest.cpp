/*
 * Checks the system helpers against what Linux itself reports, not against fixed numbers. Memory
 * sizes are compared with /proc/meminfo and sysconf. Program launching is checked through a
 * generated shell script that writes its arguments to a file, which the test then polls for.
 * Priority changes run in a child process whose exit code carries the result back, with promises
 * fixing the order between its threads.
 */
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
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(SystemToolsTest, TotalPhysicalMemoryIsTheKernelsMemTotal)
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
    const QByteArray line = meminfo.readLine();
    ASSERT_TRUE(line.startsWith("MemTotal:")) << line.toStdString();
    // Skips the nine characters of "MemTotal:", strips the padding and cuts off the unit, so
    // "MemTotal:   16384 kB" gives 16384, or 16777216 bytes after the multiplication below.
    const quint64 kilobytes = line.mid(9).trimmed().split(' ').first().toULongLong();
    EXPECT_EQ(GetTotalPhysicalMemory(), kilobytes * 1024);
}

TEST(SystemToolsTest, AvailablePhysicalMemoryIsTheKernelsEstimateNotTheFreePages)
{
    // Reclaimable caches count as available: more than the free pages
    // alone on any machine that has read a file, never more than installed.
    const quint64 available = GetAvailablePhysicalMemory();
    const quint64 freePages = quint64(sysconf(_SC_AVPHYS_PAGES)) * quint64(sysconf(_SC_PAGE_SIZE));
    EXPECT_GT(available, 0u);
    EXPECT_LE(available, GetTotalPhysicalMemory());
    // The two figures are read at different moments, so 64 MiB of drift is allowed. The slack is
    // added on the left because subtracting it from an unsigned free page count could wrap around.
    EXPECT_GE(available + 64 * 1048576, freePages) << "free pages " << freePages;
}

// Waits for a file a started program writes; the deadline only keeps a
// broken test from hanging.
QStringList WaitForLines(const QString& iPath)
{
    const QDeadlineTimer deadline(30000);
    // Existence is enough to wait for: the script writes under a temporary name and renames at the
    // end, so a visible file is complete.
    while (!QFileInfo::exists(iPath) && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QFile file(iPath);
    // After a timeout this placeholder makes the caller's comparison fail with a readable text.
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
        // The inner scope closes the script before it is started; Linux refuses to execute a file
        // that is still open for writing.
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nout=$1\nshift\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                   "mv \"$out.tmp\" \"$out\"\n");
        ASSERT_TRUE(file.setPermissions(file.permissions() | QFile::ExeOwner));
    }
    // In this raw string the backslash is a real character, so the last argument arrives as a\"b
    // and must come out as a"b. Apart from the double quotes, everything a shell would act on has
    // to reach the script literally.
    const QString parameters = QStringLiteral(R"(one "two words" ;touch$IFS'pwned' $(id) `id` $HOME a|b >c a\"b)");
    const QStringList expected{"one", "two words", ";touch$IFS'pwned'", "$(id)", "`id`", "$HOME", "a|b", ">c", "a\"b"};
    for (const TShowWindowMode mode : {swShowNormal, swHide}) {
        SCOPED_TRACE(EnumName(mode).toStdString());
        const QString output = dir.filePath(EnumName(mode));
        ASSERT_TRUE(ShellOpenEx(script, QLatin1Char('"') + output + QStringLiteral("\" ") + parameters, mode));
        EXPECT_EQ(WaitForLines(output), expected);
    }
    // A shell would have run the touch command and opened the redirection target, leaving files
    // with these names.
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
    // Started before the priority changes and held by the promise, since on Linux a nice value
    // belongs to a thread. It reads 5 only if SetProcessPriority also reaches threads that already
    // run.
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

    // 7 lies between the nice values 5 and 10 of classes 4 and 5. The sequence 5, 7, 10 only
    // rises, so it needs no privileges.
    setpriority(PRIO_PROCESS, 0, 7);
    check(GetProcessPriority() == cNormalProcessPriority, "a nice value outside the table reads as normal");

    SetProcessPriority(5);
    check(GetProcessPriority() == 5, "low reads back");
    check(getpriority(PRIO_PROCESS, 0) == 10, "low is nice 10");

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
    // Realtime is the round-robin policy for every thread but one that chose
    // first-in-first-out itself, and leaving it gives the ordinary policy back.
    std::promise<void> fifoSet;
    std::promise<void> classesSet;
    std::promise<int> fifoPolicy;
    bool fifoAllowed = false;
    std::thread fifo([&] {
        sched_param lowest{};
        lowest.sched_priority = sched_get_priority_min(SCHED_FIFO);
        // Written before fifoSet is fulfilled and read after waiting on promises, so a plain bool
        // is enough.
        fifoAllowed = pthread_setschedparam(pthread_self(), SCHED_FIFO, &lowest) == 0;
        fifoSet.set_value();
        classesSet.get_future().wait();
        fifoPolicy.set_value(sched_getscheduler(0));
    });
    fifoSet.get_future().wait();
    try {
        SetProcessPriority(0);
        check(GetProcessPriority() == 0, "realtime reads back");
        check(sched_getscheduler(0) == SCHED_RR, "realtime is round robin");
        SetProcessPriority(3);
        check(sched_getscheduler(0) == SCHED_OTHER, "normal leaves round robin");
        check(GetProcessPriority() == 3, "normal reads back after realtime");
    } catch (const EMessage& e) {
        check(e.Message().contains(QStringLiteral("round-robin scheduling")) &&
                  e.Message().contains(QStringLiteral("rtprio")),
              "a realtime refusal says what is missing");
    }
    // Stays outside the try block: the thread waits for this even when realtime was refused, and
    // the get and join below would otherwise block forever.
    classesSet.set_value();
    const int policy = fifoPolicy.get_future().get();
    if (fifoAllowed)
        check(policy == SCHED_FIFO, "a thread's own first-in-first-out policy is kept");
    fifo.join();
    std::exit(failures == 0 ? 0 : 1);
}

TEST(SystemToolsTest, ProcessPriorityMapsTheClassesToNiceValues)
{
    EXPECT_EXIT(CheckPriorities(), ::testing::ExitedWithCode(0), "");
}

} // namespace
