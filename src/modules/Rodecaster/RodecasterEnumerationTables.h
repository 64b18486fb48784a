#pragma once

// Registers the prefixes and captions of the Rodecaster module's enumerations
// (Classes/Config/EnumerationTables.h); once per process, the shared tables
// first. Inline while the module has no library of its own.

#include "Classes/Config/EnumerationTables.h"
#include "modules/Rodecaster/RodecasterTypes.h"

inline void RegisterRodecasterEnumerationTables()
{
    using EnumerationTables::Register;
    static const bool registered = [] {
        BuildEnumerationTables();
        Register<TRodecasterPlayerOption>("rpo", {"Use PAUSE/STOP"});
        return true;
    }();
    Q_UNUSED(registered);
}
