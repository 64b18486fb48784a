#pragma once

// Registers the prefixes and captions of the Nexus module's enumerations
// (Classes/Config/EnumerationTables.h); once per process, the shared tables
// first. Inline while the module has no library of its own.

#include "Classes/Config/EnumerationTables.h"
#include "modules/Nexus/NexusTypes.h"

inline void RegisterNexusEnumerationTables()
{
    using EnumerationTables::Register;
    static const bool registered = [] {
        BuildEnumerationTables();
        Register<TNexusFixedField>("nff");
        Register<TNexusStationType>("nst");
        Register<TNexusMetadataSource>("nms");
        Register<TNexusOption>("no");
        return true;
    }();
    Q_UNUSED(registered);
}
