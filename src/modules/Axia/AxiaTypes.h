#pragma once

// The Axia (Livewire) remote's player options. In a namespace of their own:
// other remotes use the same value names (apoPFL).

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

namespace AxiaTypes {

KV_ENUM(TAxiaPlayerOption, quint8, apoPFL, apoUsePause)
using TAxiaPlayerOptions = TSet<TAxiaPlayerOption>;

} // namespace AxiaTypes
