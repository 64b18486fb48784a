#pragma once

// Values shared by the remote controls: the instance states a remote can
// show, how a received value is compared with a rule's value, and which
// protocols the REST server listens on.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TRemoteGlobalState, quint8, gsOnAir, gsPFL, gsExtPFL, gsAutomation1, gsVTActive)
using TRemoteGlobalStates = TSet<TRemoteGlobalState>;

// Shown by their operators ("=", "<=", "*" for any value).
KV_ENUM(TDataCondition, quint8, dcEquals, dcNotEquals, dcLess, dcLessOrEqual, dcGreaterOrEqual, dcGreater, dcAny)
using TDataConditions = TSet<TDataCondition>;

KV_ENUM(TRESTServerMode, quint8, smHTTP, smHTTPS, smBoth)
using TRESTServerModes = TSet<TRESTServerMode>;
