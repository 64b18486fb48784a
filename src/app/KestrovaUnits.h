#pragma once

// The unit table of the kestrova executable, in start-up order.

#include "Foundation/UnitStartup.h"

#include <QStringList>

#include <vector>

std::vector<TUnitEntry> KestrovaUnits(const QStringList& iArguments);

// Every subsystem's enumeration tables, in the unit table's order; for
// callers that need them all without the whole start-up.
void RegisterAllEnumerationTables();
