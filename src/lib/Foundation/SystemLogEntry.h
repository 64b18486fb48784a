#pragma once

// The categories of the system log and one entry of it, copied by value; the
// data object is shared by reference. Kept apart from the interface so that
// the foundation's entry formats need nothing of the object model.

#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/Set.h"

#include <QList>
#include <QString>
#include <QtGlobal>

KV_ENUM(TLogCategory, unsigned char, lcInfo, lcError, lcWarning, lcStatus, lcPlaylist, lcDebug, lcUnknown)
KV_ENUM(TDebugLogCategory, unsigned char, dlcAutomation, dlcPlaylistCache, dlcPlaylistSync, dlcRemoteControl,
        dlcWASAPI, dlcAircheck, dlcOther)

using TLogCategories = TSet<TLogCategory>;
using TDebugLogCategories = TSet<TDebugLogCategory>;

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

using TSystemLogEntryArray = QList<TSystemLogEntry>;
