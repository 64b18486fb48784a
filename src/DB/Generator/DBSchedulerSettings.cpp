#include "DB/Generator/DBSchedulerSettings.h"

// SCAFFOLD: to be written.
TDBSchedulerSettings TDBSchedulerSettings::Load(const IStrings*) { return {}; }
void TDBSchedulerSettings::Save(IStrings*) const {}
