/*
 * Registers the display texts of the logging enumerations, once per process however often it is
 * called.
 */
#include "logging/LoggingEnumerationTables.h"

#include "Classes/Config/EnumerationTables.h"
#include "logging/LogInterfaceTypes.h"

using EnumerationTables::Register;

void RegisterLoggingEnumerationTables()
{
    // The initialiser of a function-local static runs once, even with several threads calling, so
    // a repeated call registers nothing twice.
    static const bool registered = [] {
        BuildEnumerationTables();
        Register<TTextEncoding>("te", {"Default", "ANSI", "UTF-8", "EBU Latin"});
        Register<TLoggingScopeOption>("lso",
                                      {"Execute when starting an item", "Execute when stopping an item",
                                       "Execute when stream title changes", "Execute when no item is playing anymore"});
        Register<TLogInterfaceOption>("lio", {"Disable when off air"});
        return true;
    }();
    Q_UNUSED(registered);
}
