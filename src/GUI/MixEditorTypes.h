#pragma once

// Which items the mix editor opens with.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TMixEditorMode, quint8, memSelection, memPreviousAndThis, memThisAndNext, memPreviousAndThisAndNext)
