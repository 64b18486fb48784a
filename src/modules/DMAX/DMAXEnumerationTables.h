#pragma once

// Registers the prefixes and captions of the DMAX module's enumerations
// (Classes/Config/EnumerationTables.h); once per process, the shared tables
// first. Inline while the module has no library of its own.

#include "Classes/Config/EnumerationTables.h"
#include "modules/DMAX/DMAXTypes.h"

inline void RegisterDMAXEnumerationTables()
{
    using EnumerationTables::Register;
    static const bool registered = [] {
        BuildEnumerationTables();
        Register<TDMAXKey>("dk");
        return true;
    }();
    Q_UNUSED(registered);
}
