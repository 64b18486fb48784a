#include "modules/DHD/DHDEnumerationTables.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/EnumerationTables.h"
#include "modules/DHD/DHDConsoleTypes.h"
#include "modules/DHD/DHDTypes.h"

void RegisterDHDEnumerationTables()
{
    using EnumerationTables::Register;
    static const bool registered = [] {
        BuildEnumerationTables();
        RegisterActionEnumerationTables();
        Register<TCommunicationMode>("cm");
        Register<TDHDPlayerOption>("dpo", {"Automatic PFL switch", "Use PAUSE/STOP",
                                           "Keep channel on when player is paused", "Disable channel on/off switching",
                                           "Enable motorized fader control", "Set channel label to item title"});
        Register<TDHDPlayerState>("ps");
        Register<TDHDCartwallOption>("dco", {"Disable channel on/off switching", "Enable motorized fader control"});
        Register<TDHDLogicType>("lt");
        Register<TDHDGlobalStateOption>("gso", {"Console is master (request current state at startup)", "Invert"});
        Register<TDHDVTChannel>("vtc", {"Player A", "Player B", "Mic"});
        Register<TRM2200DPlayerOption>("rmpo", {"Automatic PFL switch", "Use PAUSE/STOP"});
        Register<TDHDConsoleType>("ct", {"Firmware 7.x or newer", "Firmware 6.x", "Firmware 5.x", "RM3200D"});
        Register<TDHDLevelNotification>("ln", {"Off", "Channel-based", "Fader-based"});
        Register<TLogicButtonMode>("bm");
        return true;
    }();
    Q_UNUSED(registered);
}
