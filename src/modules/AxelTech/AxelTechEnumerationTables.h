#pragma once

// Registers the prefixes and captions of the AxelTech module's enumerations
// (Classes/Config/EnumerationTables.h); once per process, the shared tables
// first. Inline while the module has no library of its own.

#include "Classes/Config/EnumerationTables.h"
#include "modules/AxelTech/AxelTechTypes.h"

inline void RegisterAxelTechEnumerationTables()
{
    using EnumerationTables::Register;
    static const bool registered = [] {
        BuildEnumerationTables();
        Register<TOxygenPlayerOption>("ppo", {"Automatic PFL switch", "Use PAUSE/STOP"});
        Register<TOxygenChannelCommand>(
            "occ", {"Channel on", "Channel off", "Faderstart on", "Faderstart off", "PFL on", "PFL off"});
        return true;
    }();
    Q_UNUSED(registered);
}
