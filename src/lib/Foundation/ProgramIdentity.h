#pragma once

// Who is running: the program's version and folder, the machine and the user,
// plus the small diagnostics helpers (thread ids, locked counters, debug texts).
//
// InitializeProgramIdentity() reads the computer and user names once at
// start-up, before other threads exist; afterwards the getters only read.
// Called earlier, the getters ask the system each time and store nothing.

#include <QLoggingCategory>
#include <QString>

#include <atomic>
#include <utility>

struct TProgramVersion
{
    qint32 Major = 0;
    qint32 Minor = 0;
    qint32 Patch = 0;
    qint32 Build = 0;
    // Empty for a release.
    QString BetaName;

    // Linux executables carry no version resource: the version is compiled
    // in, so only the running executable's own file (by any path or link
    // that resolves to it) has one. Any other file gives false, because
    // reading its version would mean running it.
    static bool TryRetrieve(const QString& iExecutableFilename, TProgramVersion& oVersion);
    // Raises EMessage("Unable to retrieve VersionInfo") where TryRetrieve gives false.
    static TProgramVersion Retrieve(const QString& iExecutableFilename);
    // The version compiled into this program.
    static TProgramVersion Current();

    // "8.3"; with iWithRelease "8.3.2" or "8.3-beta2"; with both flags
    // " Build 4711" follows. iWithBuild alone adds nothing.
    QString ToString(bool iWithRelease, bool iWithBuild) const;

    friend bool operator==(const TProgramVersion&, const TProgramVersion&) = default;
};

void InitializeProgramIdentity();

// Folder of the running executable with a trailing "/".
QString GetProgramFolder();
// The version never changes at run time, so this is Current() itself.
TProgramVersion GetProgramVersion();
// The running executable's version numbers; always true (the version is compiled in).
bool GetExeFileVersion(qint32& oMajor, qint32& oMinor, qint32& oRelease, qint32& oBuild);
// The full host name (not cut to 15 characters: that limit is not Linux's);
// empty when the system did not give one.
QString GetLocalComputerName();
// The login name of the effective user, at most 260 characters; empty when unknown.
QString GetLocalUserName();

// The kernel's id of the calling thread, as top, gdb and the journal show it.
qint64 CurrentThreadID();

// Locked increment and decrement; return the new value.
int InterlockedInc(std::atomic<int>& ioCounter);
int InterlockedDec(std::atomic<int>& ioCounter);

// Debug texts go to the "kestrova.debugoutput" category, off unless enabled
// (QT_LOGGING_RULES="kestrova.debugoutput.debug=true"); when off, nothing is formatted.
Q_DECLARE_LOGGING_CATEGORY(DebugOutputCategory)

void DebugOutput(const QString& iText);

// iFormat takes %1, %2, ... filled in order by QString::arg.
template <typename... TArgs>
void DebugOutputFmt(const QString& iFormat, TArgs&&... iArgs)
{
    if (!DebugOutputCategory().isDebugEnabled())
        return;
    QString text = iFormat;
    ((text = text.arg(std::forward<TArgs>(iArgs))), ...);
    DebugOutput(text);
}
