#pragma once

// The unit table of the kestrova executable, in start-up order.

#include "Foundation/UnitStartup.h"

#include <QStringList>

#include <vector>

std::vector<TUnitEntry> KestrovaUnits(const QStringList& iArguments);
