/*
 * Registers the SAS enumerations on the first call and does nothing on later ones.
 */
#include "modules/SAS/SASEnumerationTables.h"

#include "Classes/Config/EnumerationTables.h"
#include "modules/SAS/SASTypes.h"

void RegisterSASEnumerationTables()
{
    using EnumerationTables::Register;
    // A local static is initialised once even when threads call together; the others wait for it.
    static const bool registered = [] {
        BuildEnumerationTables();
        Register<TSASPlayerOption>("spo", {"Automatic PFL switch", "Use PAUSE/STOP"});
        Register<TSASCartwallOption>(
            "sco", {"Open fader when cartwall goes ON", "Turn channel on when cartwall goes ON (Studer)",
                    "Close fader when cartwall goes OFF", "Turn channel off when cartwall goes OFF (Studer)"});
        Register<TSASConfigurableSource>("cs");
        return true;
    }();
    Q_UNUSED(registered);
}
