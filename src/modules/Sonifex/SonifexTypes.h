#pragma once

// The channel events of the Sonifex S0 remote that commands are set for.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TS0ChannelEvent, quint8, ceFaderStartOn, ceFaderStartOff, cePFLOn, cePFLOff, ceFaderOpen, ceFaderClose,
        ceStartButton)
