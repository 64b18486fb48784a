#pragma once

// The state of a monitored stream and the action lists the stream monitor
// runs when the stream on air changes.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TMonitoredStreamState, quint8, mssDisabled, mssOffline, mssAvailable, mssOnAir)

KV_ENUM(TStreamMonitorActionList, quint8, smalOnAir, smalOffAir)
