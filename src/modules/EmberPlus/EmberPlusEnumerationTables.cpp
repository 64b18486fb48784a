/*
 * Registers the option enumeration's prefix and captions from a function-local static's
 * initialiser; the captions follow the enumerators' order, poPFL first, then poUsePause.
 */
#include "modules/EmberPlus/EmberPlusEnumerationTables.h"

#include "Classes/Config/EnumerationTables.h"
#include "modules/EmberPlus/EmberPlusTypes.h"

void RegisterEmberPlusEnumerationTables()
{
    using EnumerationTables::Register;
    static const bool registered = [] {
        BuildEnumerationTables();
        Register<TLawoEmberPlusConsumerPlayerOption>("po", {"Automatic PFL switch", "Use PAUSE/STOP"});
        return true;
    }();
    Q_UNUSED(registered);
}
