#pragma once

// Registers the prefixes and captions of the Airence module's enumerations
// (Classes/Config/EnumerationTables.h); once per process, the shared tables
// first. Inline while the module has no library of its own.

#include "Classes/Config/EnumerationTables.h"
#include "modules/Airence/AirenceTypes.h"

inline void RegisterAirenceEnumerationTables()
{
    using EnumerationTables::Register;
    static const bool registered = [] {
        BuildEnumerationTables();
        Register<AirenceTypes::TAirenceColor>("ac", {"off", "Red", "Green", "Yellow"});
        Register<AirenceTypes::TAirenceBlinkSpeed>("abs", {"Slow", "Normal", "Fast"});
        Register<AirenceTypes::TAirencePlayerOption>("apo", {"Automatic PFL switch", "Use PAUSE/STOP"});
        Register<AirenceTypes::TAirenceCartwallButtons>("acb", {"\"A\" Buttons", "\"B\" Buttons",
                                                                "\"A\" and \"B\" Buttons (top to bottom)",
                                                                "\"A\" and \"B\" Buttons (left to right)"});
        return true;
    }();
    Q_UNUSED(registered);
}
