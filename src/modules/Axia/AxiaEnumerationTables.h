#pragma once

// Registers the prefixes and captions of the Axia module's enumerations
// (Classes/Config/EnumerationTables.h); once per process, the shared tables
// first. Inline while the module has no library of its own.

#include "Classes/Config/EnumerationTables.h"
#include "modules/Axia/AxiaTypes.h"

inline void RegisterAxiaEnumerationTables()
{
    using EnumerationTables::Register;
    static const bool registered = [] {
        BuildEnumerationTables();
        Register<AxiaTypes::TAxiaPlayerOption>("apo", {"Automatic PFL switch", "Use PAUSE/STOP"});
        return true;
    }();
    Q_UNUSED(registered);
}
