#pragma once

// How the user settles a conflict of a three-way playlist merge.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

// crUnknown: not settled yet.
KV_ENUM(TConflictResolution, quint8, crUnknown, crOurs, crTheirs, crBoth)
using TConflictResolutions = TSet<TConflictResolution>;
