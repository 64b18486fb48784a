#pragma once

// Bug reports: a text file that tells a developer what the program was doing
// when something failed that should not have. Callers are the catch blocks
// at the edges (message handlers, actions, configuration objects) after they
// have logged the failure.
//
// A report holds the time, the program and its version, the machine, user,
// instance, process and thread, the exception being handled (when called
// inside a catch block), the calling thread's stack and the newest entries
// of the system log. It goes to the system log's file folder (the root
// folder's "Log" when the log names none), one file per report.

#include <QString>

class IInstanceData;

// Only with iForce or when the instance runs with goDebugMode: writes a
// report and logs "Bug report saved as %s" with its file name (lcError).
// Never raises; a report that cannot be written is logged instead.
void SaveBugReport(IInstanceData* iInstance, bool iForce) noexcept;

// The text of a report of the current state, as SaveBugReport writes it.
QString BuildBugReport(IInstanceData* iInstance);
