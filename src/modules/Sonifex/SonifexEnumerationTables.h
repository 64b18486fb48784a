#pragma once

// Registers the prefixes and captions of the Sonifex module's enumerations
// (Classes/Config/EnumerationTables.h); once per process, the shared tables
// first. Inline while the module has no library of its own.

#include "Classes/Config/EnumerationTables.h"
#include "modules/Sonifex/SonifexTypes.h"

inline void RegisterSonifexEnumerationTables()
{
    using EnumerationTables::Register;
    static const bool registered = [] {
        BuildEnumerationTables();
        Register<TS0ChannelEvent>(
            "ce", {"Fader+Start on", "Fader+Start off", "PFL on", "PFL off", "Fader open", "Fader close", "Start button"});
        return true;
    }();
    Q_UNUSED(registered);
}
