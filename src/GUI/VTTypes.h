/*
 * Defines an enumeration stored in a quint8 and a set type over it, which IVTModule passes by
 * value.
 */
#pragma once

// The options of voice tracking.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TVTOption, quint8, vtoShowTitle, vtoAdjustPlayerVolume, vtoAutoFadeOutPlayerA, vtoCartwall, vtoAutoStopCartwall,
        vtoSaveConfirmation, vtoCancelConfirmation)
using TVTOptions = TSet<TVTOption>;
