/*
 * Answers questions about the running program from compiled-in version macros, /proc and system
 * calls. The version functions all draw on Current(), while the computer and user names come from
 * one process-wide cache once InitializeProgramIdentity has filled it. That cache has no lock, so
 * filling it must not overlap with the name getters.
 */
#include "Foundation/ProgramIdentity.h"

#include "Foundation/Exceptions.h"

#include <QFileInfo>
#include <QSysInfo>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

Q_LOGGING_CATEGORY(DebugOutputCategory, "kestrova.debugoutput", QtInfoMsg)

namespace {

constexpr qsizetype cMaxUserNameLength = 260;

struct TIdentityCache
{
    bool Initialized = false;
    QString ComputerName;
    QString UserName;
};

TIdentityCache& Cache()
{
    // Built on first use, so the cache also exists for calls made during static initialization.
    static TIdentityCache cache;
    return cache;
}

QString RunningExecutablePath()
{
    // Resolves the link to the real file; the result is empty if that file has since been deleted.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString ReadComputerName()
{
    return QSysInfo::machineHostName();
}

QString ReadUserName()
{
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit; the fixed size is used then.
    std::vector<char> buffer(bufferSize > 0 ? size_t(bufferSize) : size_t(16384));
    passwd entry{};
    passwd* found = nullptr;
    QString name;
    // A user without an entry also returns 0 but leaves found null, so both are tested. pw_name
    // points into buffer, so the text is copied into name before buffer goes away.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        name = QString::fromLocal8Bit(found->pw_name);
    else
        name = QString::fromLocal8Bit(std::getenv("USER"));
    return name.left(cMaxUserNameLength);
}

} // namespace

bool TProgramVersion::TryRetrieve(const QString& iExecutableFilename, TProgramVersion& oVersion)
{
    const QString running = RunningExecutablePath();
    // The empty check is needed because a nonexistent iExecutableFilename also resolves to an
    // empty path, and the two would compare equal.
    if (running.isEmpty() || QFileInfo(iExecutableFilename).canonicalFilePath() != running)
        return false;
    oVersion = Current();
    return true;
}

TProgramVersion TProgramVersion::Retrieve(const QString& iExecutableFilename)
{
    TProgramVersion version;
    if (!TryRetrieve(iExecutableFilename, version))
        throw EMessage(QStringLiteral("Unable to retrieve VersionInfo"));
    return version;
}

TProgramVersion TProgramVersion::Current()
{
    return {KESTROVA_VERSION_MAJOR, KESTROVA_VERSION_MINOR, KESTROVA_VERSION_PATCH,
            KESTROVA_VERSION_BUILD, QStringLiteral(KESTROVA_BETA_NAME)};
}

QString TProgramVersion::ToString(bool iWithRelease, bool iWithBuild) const
{
    QString text = QStringLiteral("%1.%2").arg(Major).arg(Minor);
    if (!iWithRelease)
        return text;
    if (BetaName.isEmpty())
        text += QStringLiteral(".%1").arg(Patch);
    else
        text += QStringLiteral("-") + BetaName;
    if (iWithBuild)
        text += QStringLiteral(" Build %1").arg(Build);
    return text;
}

void InitializeProgramIdentity()
{
    TIdentityCache& cache = Cache();
    cache.ComputerName = ReadComputerName();
    cache.UserName = ReadUserName();
    // Set last, so that the getters turn to the cache only after both names are stored.
    cache.Initialized = true;
}

QString GetProgramFolder()
{
    return QFileInfo(RunningExecutablePath()).absolutePath() + QLatin1Char('/');
}

TProgramVersion GetProgramVersion()
{
    return TProgramVersion::Current();
}

bool GetExeFileVersion(qint32& oMajor, qint32& oMinor, qint32& oRelease, qint32& oBuild)
{
    const TProgramVersion version = TProgramVersion::Current();
    oMajor = version.Major;
    oMinor = version.Minor;
    oRelease = version.Patch;
    oBuild = version.Build;
    return true;
}

QString GetLocalComputerName()
{
    const TIdentityCache& cache = Cache();
    return cache.Initialized ? cache.ComputerName : ReadComputerName();
}

QString GetLocalUserName()
{
    const TIdentityCache& cache = Cache();
    return cache.Initialized ? cache.UserName : ReadUserName();
}

qint64 CurrentThreadID()
{
    return gettid();
}

int InterlockedInc(std::atomic<int>& ioCounter)
{
    // fetch_add returns the value before the change: a counter at 4 yields 4 + 1 = 5.
    return ioCounter.fetch_add(1, std::memory_order_acq_rel) + 1;
}

int InterlockedDec(std::atomic<int>& ioCounter)
{
    // With acquire-release order, the thread that brings the counter to 0 sees what other threads
    // wrote before their own decrements.
    return ioCounter.fetch_sub(1, std::memory_order_acq_rel) - 1;
}

void DebugOutput(const QString& iText)
{
    // noquote keeps QDebug from putting quotes around the text and escaping its special
    // characters.
    qCDebug(DebugOutputCategory).noquote() << iText;
}
