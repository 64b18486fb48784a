#pragma once

// The state of one file in the importer's list. No prefix: the keys are the
// whole names ("isWaiting").

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TImportState, quint8, isWaiting, isReady, isConverting, isUploading, isDone, isError, isSkipped)
