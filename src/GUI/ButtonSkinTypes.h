#pragma once

// The states a skinned button has a look for.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TButtonState, quint8, bsInactive, bsActive, bsDisabled, bsDisabledActive)
using TButtonStates = TSet<TButtonState>;

// A skinned button that runs its list on each press, or one that keeps an
// active state and runs one list on activation and another on deactivation.
KV_ENUM(TButtonStyle, quint8, bsButton, bsToggle)
