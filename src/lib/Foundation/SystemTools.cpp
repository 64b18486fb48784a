#include "Foundation/SystemTools.h"

#include "Foundation/Exceptions.h"
#include "Foundation/PathTools.h"
#include "Foundation/SimpleCmdLineParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct TPriorityClass
{
    const char* Name;
    int Nice;
};

// Realtime sets a policy, not a nice value.
constexpr int cRealtimeNice = -20;
constexpr TPriorityClass cPriorityClasses[cProcessPriorityCount] = {
    {"realtime", cRealtimeNice}, {"high", -10}, {"above normal", -5}, {"normal", 0}, {"below normal", 5}, {"low", 10},
};

// An executable file the kernel can start itself; documents on shares
// mounted with every permission bit set are executable too, but are opened.
bool IsRunnableProgram(const QString& iPath)
{
    const QFileInfo info(iPath);
    if (!info.isFile() || !info.isExecutable())
        return false;
    QFile file(iPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head == QByteArrayLiteral("\x7F" "ELF") || head.startsWith("#!");
}

// The program to run for iFile, or empty when it is a document or URL. Bare
// names are looked up on PATH only, never in the current folder.
QString ProgramPathOf(const QString& iFile)
{
    if (ClassifyFileName(iFile) != fnkLocal)
        return {};
    if (iFile.contains(u'/'))
        return IsRunnableProgram(iFile) ? QFileInfo(iFile).absoluteFilePath() : QString();
    const QString found = QStandardPaths::findExecutable(iFile);
    return !found.isEmpty() && IsRunnableProgram(found) ? found : QString();
}

// The parameter text was written for Windows programs, which split it by
// these rules themselves; the splitter expects a program name first.
QStringList SplitParameters(const QString& iParameters)
{
    return SplitCommandLine(QStringLiteral("program ") + iParameters).mid(1);
}

// xdg-open reads a leading "-" as an option.
QString OpenTarget(const QString& iFile)
{
    return iFile.startsWith(u'-') ? QStringLiteral("./") + iFile : iFile;
}

QList<pid_t> ProcessThreadIDs()
{
    QList<pid_t> ids;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        bool ok = false;
        const pid_t id = task.toInt(&ok);
        if (ok)
            ids.append(id);
    }
    if (ids.isEmpty())
        ids.append(getpid());
    return ids;
}

[[noreturn]] void RaisePriorityError(const TPriorityClass& iClass, int iError)
{
    const QString setting = iClass.Nice == cRealtimeNice ? QStringLiteral("round-robin scheduling")
                                                          : QStringLiteral("nice %1").arg(iClass.Nice);
    QString message = QStringLiteral("Cannot set the process priority to %1 (%2): %3")
                          .arg(QLatin1String(iClass.Name), setting, qt_error_string(iError));
    if (iError == EPERM || iError == EACCES)
        message += QStringLiteral(". A higher priority needs the CAP_SYS_NICE capability or a nice limit for the "
                                  "user (\"nice\", for realtime \"rtprio\", in /etc/security/limits.conf)");
    throw EMessage(message);
}

} // namespace

quint64 GetTotalPhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages < 0 || pageSize < 0)
        return 0;
    return quint64(pages) * quint64(pageSize);
}

quint64 GetAvailablePhysicalMemory()
{
    // "MemAvailable:   12345678 kB"; read with a plain stream (the file
    // reports no size, and it is a few kilobytes).
    if (std::FILE* file = std::fopen("/proc/meminfo", "re")) {
        char line[256];
        unsigned long long kilobytes = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, file))
            found = std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1;
        std::fclose(file);
        if (found)
            return quint64(kilobytes) * 1024u;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages < 0 || pageSize < 0)
        return 0;
    return quint64(pages) * quint64(pageSize);
}

bool ShellOpenEx(const QString& iFile, const QString& iParameters, TShowWindowMode iShowMode)
{
    if (iFile.isEmpty())
        return false;
    QProcess process;
    const QString program = ProgramPathOf(iFile);
    if (program.isEmpty()) {
        process.setProgram(QStringLiteral("xdg-open"));
        process.setArguments({OpenTarget(iFile)});
    } else {
        process.setProgram(program);
        process.setArguments(SplitParameters(iParameters));
    }
    if (iShowMode == swHide) {
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    return process.startDetached();
}

bool ShellOpen(const QString& iFile, const QString& iParameters)
{
    return ShellOpenEx(iFile, iParameters, swShowNormal);
}

bool ShellOpenHidden(const QString& iFile, const QString& iParameters)
{
    return ShellOpenEx(iFile, iParameters, swHide);
}

int GetProcessPriority()
{
    if (sched_getscheduler(getpid()) == SCHED_RR)
        return cRealtimeProcessPriority;
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, id_t(getpid()));
    if (nice == -1 && errno != 0)
        return cNormalProcessPriority;
    for (int index = 0; index < cProcessPriorityCount; ++index) {
        if (index != cRealtimeProcessPriority && cPriorityClasses[index].Nice == nice)
            return index;
    }
    return cNormalProcessPriority;
}

void SetProcessPriority(int iIndex)
{
    if (iIndex < 0 || iIndex >= cProcessPriorityCount)
        throw EArgumentOutOfRangeException(
            QStringLiteral("Process priority %1 is not one of 0 to %2").arg(iIndex).arg(cProcessPriorityCount - 1));
    const TPriorityClass& priorityClass = cPriorityClasses[iIndex];
    // Linux keeps the policy and the nice value per thread. Threads that
    // asked for first-in-first-out scheduling themselves (the audio
    // callbacks) keep it; round robin is only ever set here.
    for (const pid_t thread : ProcessThreadIDs()) {
        const int policy = sched_getscheduler(thread);
        // A thread that ended meanwhile answers ESRCH.
        if (policy < 0 || policy == SCHED_FIFO)
            continue;
        if (iIndex == cRealtimeProcessPriority) {
            if (policy == SCHED_RR)
                continue;
            sched_param lowest{};
            lowest.sched_priority = sched_get_priority_min(SCHED_RR);
            if (sched_setscheduler(thread, SCHED_RR, &lowest) != 0 && errno != ESRCH)
                RaisePriorityError(priorityClass, errno);
            continue;
        }
        if (policy == SCHED_RR) {
            const sched_param none{};
            if (sched_setscheduler(thread, SCHED_OTHER, &none) != 0 && errno != ESRCH)
                RaisePriorityError(priorityClass, errno);
        }
        if (setpriority(PRIO_PROCESS, id_t(thread), priorityClass.Nice) != 0 && errno != ESRCH)
            RaisePriorityError(priorityClass, errno);
    }
}
