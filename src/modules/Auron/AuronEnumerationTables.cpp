/*
 * Gives the Auron enumerations their key prefixes and, where there are some, the captions, listed
 * in the order of the values.
 */
#include "modules/Auron/AuronEnumerationTables.h"

#include "Classes/Config/EnumerationTables.h"
#include "modules/Auron/AuronTypes.h"

void RegisterAuronEnumerationTables()
{
    using EnumerationTables::Register;
    // The initializer of a static local runs once even with concurrent callers, and later calls
    // skip it.
    static const bool registered = [] {
        BuildEnumerationTables();
        Register<AuronTypes::TAuronColor>("auc", {"off", "Red", "Green", "Yellow"});
        Register<AuronTypes::TAuronBlinkSpeed>("aubs", {"off", "Slow", "Normal", "Fast"});
        Register<AuronTypes::TAuronPlayerOption>("apo", {"Automatic PFL switch", "Use PAUSE/STOP"});
        Register<AuronTypes::TAuronCartwallButtons>("acb", {"None", "\"A\" Buttons", "\"B\" Buttons",
                                                            "\"A\" and \"B\" Buttons (top to bottom)",
                                                            "\"A\" and \"B\" Buttons (left to right)"});
        // Has no captions; the remote uses this enumeration's keys, such as a_1, as elements of
        // console paths.
        Register<AuronTypes::TAuronControlButton>("acb_");
        Register<AuronTypes::TAuronAMUButtonColumn>("abc", {"A/Left", "B/Right"});
        return true;
    }();
    Q_UNUSED(registered);
}
