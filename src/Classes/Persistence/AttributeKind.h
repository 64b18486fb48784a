#pragma once

// How a standard attribute's value is entered and shown.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TAttributeKind, quint8, akSingleLine, akDropDown, akDropDownList, akMultiLine, akCheck, akMultiCheck,
        akNumber, akDate, akTime, akDateTime, akITunesTrackID, akDatabaseItem, akSeason)
