#pragma once

// How a logic button of the DHD console window behaves.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TLogicButtonMode, quint8, bmToggle, bmTally, bmInverseTally)
using TLogicButtonModes = TSet<TLogicButtonMode>;
