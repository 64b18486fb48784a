/*
 * Gathers the state of the program into a text and writes it to a new file. SaveBugReport decides
 * whether a report is wanted, picks the folder and the name, lets BuildBugReport make the text and
 * notes the outcome in the system log. Exception, thread name and stack are those of the calling
 * thread at that moment, so the work cannot be handed to another thread without losing them.
 */
#include "Classes/Instance/BugReport.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/SimpleCmdLineParser.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cxxabi.h>
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace {

// The newest system log entries a report shows.
constexpr qint64 cLogEntries = 50;
// Calls beyond this depth are cut off at the outer end; the innermost ones are kept.
constexpr int cStackDepth = 64;

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

QString Demangled(const char* iName)
{
    // The demangler returns a malloc'ed buffer, hence free as the deleter. When it fails, the raw
    // name is used instead.
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(iName, nullptr, nullptr, &status),
                                                                &std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : iName);
}

// The exception being handled, when called inside a catch block.
QString CurrentExceptionText()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return {};
    // The runtime knows the type of thrown objects that are not exception classes too: "throw 1"
    // is reported as "int".
    const std::type_info* type = abi::__cxa_current_exception_type();
    const QString typeName = type ? Demangled(type->name()) : QStringLiteral("unknown type");
    try {
        // Rethrowing is the way to reach the object behind the pointer; the handler that matches
        // decides which message can be read, and other types give their name alone.
        std::rethrow_exception(current);
    } catch (const Exception& e) {
        return typeName + QStringLiteral(": ") + e.Message();
    } catch (const std::exception& e) {
        return typeName + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        return typeName;
    }
}

QString CurrentThreadName()
{
    std::array<char, 64> name{};
    if (pthread_getname_np(pthread_self(), name.data(), name.size()) != 0)
        return {};
    return QString::fromUtf8(name.data());
}

QStringList StackLines()
{
    std::array<void*, cStackDepth> frames{};
    const int count = backtrace(frames.data(), cStackDepth);
    // The strings lie in the same block as the array, so a single free releases them all. The
    // result is null when memory runs out; the lines then show the bare addresses in hex.
    const std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames.data(), count), &std::free);
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(symbols ? QString::fromUtf8(symbols.get()[i])
                             : QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(frames[i]), 0, 16));
    return lines;
}

QStringList RecentLogLines(ISystemLog* iLog)
{
    QStringList lines;
    if (!iLog || iLog->GetLastSeqNo() < 0)
        return lines;
    // With 119 as the last number this asks for entries from 70 on, 50 in all; with 10 the start
    // would be negative and is raised to 0.
    for (const TSystemLogEntry& entry : iLog->GetEntries(std::max<qint64>(0, iLog->GetLastSeqNo() - cLogEntries + 1)))
        lines.append(QStringLiteral("%1 %2 %3")
                         .arg(DateTimeToISO(entry.Timestamp, false, true), TEnum<TLogCategory>::ToKey(entry.LogLevel),
                              entry.LogMessage));
    return lines;
}

QString ReportFolder(IInstanceData* iInstance)
{
    const ISystemLog* log = iInstance->GetSystemLog();
    const QString folder = log ? log->GetEffectiveFileLogFolder() : QString();
    // "Log" is appended without a separator, so the root folder has to end in one.
    return folder.isEmpty() ? iInstance->GetRootFolder() + QStringLiteral("Log") : folder;
}

// A name no earlier report of this run or another has.
QString NewReportFilename(const QString& iFolder)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss-zzz"));
    QString filename = QDir(iFolder).filePath(QStringLiteral("BugReport-%1.txt").arg(stamp));
    // A second report within the same millisecond gets "-2" after the time stamp, the next one
    // "-3".
    for (int n = 2; QFileInfo::exists(filename); ++n)
        filename = QDir(iFolder).filePath(QStringLiteral("BugReport-%1-%2.txt").arg(stamp).arg(n));
    return filename;
}

void LogError(IInstanceData* iInstance, const QString& iText)
{
    if (ISystemLog* log = iInstance->GetSystemLog())
        log->Log(lcError, iText);
}

} // namespace

QString BuildBugReport(IInstanceData* iInstance)
{
    QStringList lines;
    lines << QStringLiteral("%1 bug report").arg(iInstance->GetProductName());
    lines << QStringLiteral("Time: %1").arg(DateTimeToISO(TDateTime::Now(), false, true));
    lines << QStringLiteral("Version: %1").arg(GetProgramVersion().ToString(true, true));
    lines << QStringLiteral("Computer: %1").arg(GetLocalComputerName());
    lines << QStringLiteral("User: %1").arg(GetLocalUserName());
    lines << QStringLiteral("Instance: %1").arg(iInstance->GetInstanceName());
    lines << QStringLiteral("Root folder: %1").arg(iInstance->GetRootFolder());
    // There may be no application object yet, or no longer; the line is then left out. The
    // arguments are masked while they are still separate, before they are joined.
    if (const QCoreApplication* application = QCoreApplication::instance())
        lines << QStringLiteral("Command line: %1").arg(MaskCommandLinePasswords(application->arguments()).join(u' '));
    lines << QStringLiteral("Process: %1").arg(getpid());
    lines << QStringLiteral("Thread: %1 %2").arg(CurrentThreadID()).arg(CurrentThreadName());
    if (const QString exception = CurrentExceptionText(); !exception.isEmpty())
        lines << QStringLiteral("Exception: %1").arg(exception);
    lines << QString() << QStringLiteral("Stack:");
    lines << StackLines();
    lines << QString() << QStringLiteral("Recent system log entries:");
    lines << RecentLogLines(iInstance->GetSystemLog());
    return lines.join(u'\n') + u'\n';
}

void SaveBugReport(IInstanceData* iInstance, bool iForce) noexcept
{
    // Declared outside the try block so that the handler can name the file; it is still empty when
    // the failure came before a name was chosen.
    QString filename;
    try {
        // Null leaves here, so the handler below can rely on iInstance.
        if (!iInstance || (!iForce && !iInstance->GetOptions().Contains(goDebugMode)))
            return;
        const QString folder = ReportFolder(iInstance);
        // mkpath also succeeds when the folder exists already.
        if (!QDir().mkpath(folder))
            throw EInOutError(QStringLiteral("Cannot create the folder \"%1\"").arg(folder));
        filename = NewReportFilename(folder);
        WriteFileBytes(filename, BuildBugReport(iInstance).toUtf8());
        LogError(iInstance, Translated("Bug report saved as %1").arg(filename));
    } catch (...) {
        // A report is help for a developer: its failure must not add one of its own.
        try {
            // Inside this handler CurrentExceptionText describes the failure to save, not the
            // exception the report was about. Logging may throw as well, and since the function is
            // noexcept, an exception that got out would end the program; the inner catch stops it.
            LogError(iInstance, QStringLiteral("The bug report %1 could not be saved: %2")
                                    .arg(filename, CurrentExceptionText()));
        } catch (...) {
        }
    }
}
