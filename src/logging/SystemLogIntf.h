#pragma once

// The system log as the rest of the program sees it. The log itself (its
// in-memory entries, daily files and outputs) lives with the logging units;
// everything else writes through this interface, from any thread.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"

#include <QString>

class IPersistentObject;

KV_ENUM(TLogCategory, unsigned char, lcInfo, lcError, lcWarning, lcStatus, lcPlaylist, lcDebug, lcUnknown)

class ISystemLog : public virtual IInterface
{
    KV_INTERFACE_ID("{2E6C7A1B-51D4-4F6B-8C1E-7A9E0D3B4C10}")
public:
    // Appends an entry; unless iLocalOnly it is also queued for the log files.
    virtual void Log(TLogCategory iCategory, const QString& iMessage,
                     IPersistentObject* iData = nullptr, bool iLocalOnly = false) = 0;

protected:
    ~ISystemLog() override = default;
};
