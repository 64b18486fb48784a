#pragma once

// Registers the prefixes and captions of the MambaNet module's enumeration
// (Classes/Config/EnumerationTables.h); once per process, the shared tables
// first.

#include "Classes/Config/EnumerationTables.h"
#include "modules/MambaNet/MambaNetTypes.h"

inline void RegisterMambaNetEnumerationTables()
{
    using EnumerationTables::Register;
    static const bool registered = [] {
        BuildEnumerationTables();
        Register<MambaNetTypes::TCommunicationMode>("cm", {"TCP", "UDP", "Ethernet"});
        return true;
    }();
    Q_UNUSED(registered);
}
