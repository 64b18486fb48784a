#pragma once

// Registers the prefixes and captions of the StreamMonitor module's enumerations
// (Classes/Config/EnumerationTables.h); once per process, the shared tables
// first. Called by the module's Initialize and by the unit table.

#include "Classes/Config/EnumerationTables.h"
#include "modules/StreamMonitor/StreamMonitorTypes.h"

inline void RegisterStreamMonitorEnumerationTables()
{
    using EnumerationTables::Register;
    static const bool registered = [] {
        BuildEnumerationTables();
        Register<TMonitoredStreamState>("mss", {"disabled", "offline", "available", "on air"});
        Register<TStreamMonitorActionList>("smal", {"When on air", "When off air"});
        return true;
    }();
    Q_UNUSED(registered);
}
