#pragma once

// The keys of a D-MAX console channel.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TDMAXKey, quint8, dkFader, dkPFL, dkNext, dkOPT)
using TDMAXKeys = TSet<TDMAXKey>;
