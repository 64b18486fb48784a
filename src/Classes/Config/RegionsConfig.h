#pragma once

// The "Regions" setting of an object that works for some regions: the set
// as its text form (Foundation/ValueFormats.h). Region 0, the common region,
// alone is the default and is not written.

#include "Classes/Config/ConfigValuesIntf.h"
#include "Foundation/ValueFormats.h"

// Region 0 alone.
TSetOfByte CommonRegionOnly();
void WriteRegionsConfig(IConfigValues* iConfig, const TSetOfByte& iRegions);
TSetOfByte ReadRegionsConfig(const IConfigValues* iConfig);
