#pragma once

// Registers the prefixes and captions of the WheatNet module's enumerations
// (Classes/Config/EnumerationTables.h); once per process, the shared tables
// first. Inline while the module has no library of its own.

#include "Classes/Config/EnumerationTables.h"
#include "modules/WheatNet/WheatstoneTypes.h"

inline void RegisterWheatNetEnumerationTables()
{
    using EnumerationTables::Register;
    static const bool registered = [] {
        BuildEnumerationTables();
        Register<TWheatstoneInputCommand>("ic", {"Channel On", "Channel Off", "CUE On", "CUE Off"});
        return true;
    }();
    Q_UNUSED(registered);
}
