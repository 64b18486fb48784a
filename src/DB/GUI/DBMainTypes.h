#pragma once

// What the database window's search box does with its text: search the
// library, or filter the list shown.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TDBFilterMode, quint8, fmSearch, fmFilter)
