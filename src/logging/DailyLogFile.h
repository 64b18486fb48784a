#pragma once

// The daily files of the system log: one file per local date, named
// prefix + "yyyy-mm-dd" + ".log", holding one compact JSON object per entry
// followed by CR LF (LogEntryToJSONText). Each entry opens the file for
// appending, writes its line, flushes and closes it again, so no handle stays
// open between entries and files change at local midnight by themselves.

#include "Foundation/SystemLogEntry.h"

#include <QString>

class TDailyLogFile
{
public:
    // iPrefix is put before the date as it stands ("AutoImporter-" or empty).
    explicit TDailyLogFile(QString iPrefix);

    // The name of the file that takes entries of iTimestamp's date.
    QString FileNameFor(TDateTime iTimestamp) const;
    // Creates iFolder and its missing parents, then appends the entry's line
    // to the file of its date. Raises EInOutError (EFCreateError when the
    // folder or file cannot be made) naming the path.
    void Append(const QString& iFolder, const TSystemLogEntry& iEntry) const;

private:
    const QString fPrefix;
};
