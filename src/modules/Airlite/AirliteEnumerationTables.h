/*
 * Makes the Airlite enumerations known to the shared tables, so that their values can be turned
 * into text keys and back when a configuration is stored or read.
 */
#pragma once

// Registers the prefixes and captions of the Airlite module's enumerations
// (Classes/Config/EnumerationTables.h); once per process, the shared tables
// first. Inline while the module has no library of its own.

#include "Classes/Config/EnumerationTables.h"
#include "modules/Airlite/AirliteTypes.h"

inline void RegisterAirliteEnumerationTables()
{
    using EnumerationTables::Register;
    // A static local is initialised by the first call alone, even when several threads arrive
    // together, and an inline function shares it between translation units. If the lambda throws,
    // the next call runs it again.
    static const bool registered = [] {
        BuildEnumerationTables();
        Register<AirliteTypes::TAirliteColor>("alc", {"off", "Red", "Green"});
        Register<AirliteTypes::TAirliteBlinkSpeed>("albs", {"Slow", "Normal", "Fast"});
        // Eight A buttons, eight B buttons, then three signals. ButtonCommands counts on this
        // order when it indexes SwitchCommands: button 9 is Button 1B at index 8.
        Register<AirliteTypes::TAirliteSwitch>("als", {"Button 1A", "Button 2A", "Button 3A", "Button 4A", "Button 5A",
                                                       "Button 6A", "Button 7A", "Button 8A", "Button 1B", "Button 2B",
                                                       "Button 3B", "Button 4B", "Button 5B", "Button 6B", "Button 7B",
                                                       "Button 8B", "Non-Stop", "Mic On", "Silence Detection"});
        Register<AirliteTypes::TAirlitePlayerOption>("apo", {"Automatic PFL switch", "Use PAUSE/STOP", "Send track state",
                                                             "Disable remote control during voice tracking",
                                                             "Disable remote control when channel is set to Line"});
        Register<AirliteTypes::TAirliteCartwallButtons>("acb", {"\"A\" Buttons", "\"B\" Buttons",
                                                                "\"A\" and \"B\" Buttons (top to bottom)",
                                                                "\"A\" and \"B\" Buttons (left to right)"});
        Register<AirliteTypes::TAirliteModuleCommand>("mc", {"Cue", "On", "Fader", "Start", "VT"});
        return true;
    }();
    Q_UNUSED(registered);
}
