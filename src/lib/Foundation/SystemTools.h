#pragma once

// The machine and the process: installed memory, opening files and starting
// programs the way the desktop does, and the process priority. Safe on any
// thread.

#include "Foundation/EnumTypeInfo.h"

#include <QString>
#include <QtGlobal>

// Installed physical memory in bytes.
quint64 GetTotalPhysicalMemory();
// Physical memory the system can give to programs now without swapping, in
// bytes (the kernel's estimate, which counts reclaimable caches; free pages
// on a kernel without it).
quint64 GetAvailablePhysicalMemory();

// swHide starts a program with its standard input and output on the null
// device, so nothing it prints shows up in the program's own output; Linux
// has no portable way to start a window hidden, so windows still show.
KV_ENUM(TShowWindowMode, quint8, swShowNormal, swHide)

// Opens iFile as the desktop would. A program (a file the system can run: an
// executable file beginning with an ELF header or "#!", or a name without
// "/" found on PATH) is started with iParameters split into arguments by
// the Windows command-line rules, as a Windows program would see them. Any
// other file or URL is handed to xdg-open, which starts the program
// registered for it; iParameters are not used then. No shell is involved:
// file names and parameters are passed as they are, never interpreted. True
// when the program or xdg-open started; what it does afterwards is not
// awaited.
bool ShellOpenEx(const QString& iFile, const QString& iParameters, TShowWindowMode iShowMode);
bool ShellOpen(const QString& iFile, const QString& iParameters);
bool ShellOpenHidden(const QString& iFile, const QString& iParameters);

// The process priority classes by index, and the nice values standing for
// them: 0 realtime, 1 high (-10), 2 above normal (-5), 3 normal (0), 4 below
// normal (5), 5 low (10). Realtime is the round-robin real-time policy at its
// lowest priority (the kernel's real-time throttling keeps a share of every
// core for the rest of the machine).
inline constexpr int cProcessPriorityCount = 6;
inline constexpr int cRealtimeProcessPriority = 0;
inline constexpr int cNormalProcessPriority = 3;

// The index of the process's nice value; cNormalProcessPriority for a value
// not in the table.
int GetProcessPriority();
// Gives every thread of the process the class's nice value or, for
// realtime, the round-robin policy; threads started later inherit it.
// Raises EArgumentOutOfRangeException for an index
// outside 0..5, and EMessage when the system refuses (a higher priority than
// the present one needs the CAP_SYS_NICE capability or a nice limit).
void SetProcessPriority(int iIndex);
