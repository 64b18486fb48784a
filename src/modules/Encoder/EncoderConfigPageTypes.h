#pragma once

// The tabs of the encoder's sound processing page.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TDSPPluginKind, quint8, pkMixes, pkBusses, pkInputs)
using TDSPPluginKinds = TSet<TDSPPluginKind>;
