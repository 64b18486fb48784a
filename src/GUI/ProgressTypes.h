#pragma once

// The state of a task in the progress window. In a namespace of its own: the
// file recorder's task states use the same value names (tsError).

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

namespace Progress {

KV_ENUM(TProgressTaskState, quint8, tsPrepared, tsWorking, tsCompleted, tsError)

} // namespace Progress
