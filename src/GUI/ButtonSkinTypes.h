#pragma once

// The states a skinned button has a look for.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TButtonState, quint8, bsInactive, bsActive, bsDisabled, bsDisabledActive)
using TButtonStates = TSet<TButtonState>;
