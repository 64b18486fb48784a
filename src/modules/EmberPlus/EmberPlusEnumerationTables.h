#pragma once

// Registers the prefixes and captions of the EmberPlus module's enumerations
// (Classes/Config/EnumerationTables.h); once per process, the shared tables
// first. Inline while the module has no library of its own.

#include "Classes/Config/EnumerationTables.h"
#include "modules/EmberPlus/EmberPlusTypes.h"

inline void RegisterEmberPlusEnumerationTables()
{
    using EnumerationTables::Register;
    static const bool registered = [] {
        BuildEnumerationTables();
        Register<TLawoEmberPlusConsumerPlayerOption>("po", {"Automatic PFL switch", "Use PAUSE/STOP"});
        return true;
    }();
    Q_UNUSED(registered);
}
