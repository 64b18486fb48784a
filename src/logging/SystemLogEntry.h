#pragma once

// One entry of the system log, copied by value; the data object is shared
// by reference.

#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "Foundation/PersistentStorage.h"
#include "logging/SystemLogIntf.h"

#include <QString>
#include <QtGlobal>

struct TSystemLogEntry
{
    // The first entry of an instance has 0, each further one one more.
    qint64 SeqNo = 0;
    TDateTime Timestamp;
    TLogCategory LogLevel = lcInfo;
    QString LogMessage;
    // Structured extra data; may be empty.
    TRef<IPersistentObject> Data;
};
