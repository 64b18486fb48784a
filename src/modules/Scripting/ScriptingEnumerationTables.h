#pragma once

// Registers the prefixes and captions of the Scripting module's enumerations
// (Classes/Config/EnumerationTables.h); once per process, the shared tables
// first. Inline while the module has no library of its own.

#include "Classes/Config/EnumerationTables.h"
#include "modules/Scripting/ScriptInterfaceTypes.h"

inline void RegisterScriptingEnumerationTables()
{
    using EnumerationTables::Register;
    static const bool registered = [] {
        BuildEnumerationTables();
        Register<TNotificationScriptOption>("nso", {"Automatically reload when changed on disk"});
        return true;
    }();
    Q_UNUSED(registered);
}
