#pragma once

// The audio quality a database client asks the database server for.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

// The second value is named apHigh; its key is still "High", since a key
// drops as many letters as the prefix has.
KV_ENUM(TAudioQuality, quint8, aqDefault, apHigh, aqMedium, aqLow)
using TAudioQualities = TSet<TAudioQuality>;
