#pragma once

// The settings values of play-log interfaces: when an interface fires, what
// it leaves out and the encoding of the text it writes.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TLoggingScopeOption, quint8, lsoOnStart, lsoOnStop, lsoCurrentTitle, lsoNotPlaying)
using TLoggingScopeOptions = TSet<TLoggingScopeOption>;

KV_ENUM(TLogInterfaceOption, quint8, lioDisableOffAir)
using TLogInterfaceOptions = TSet<TLogInterfaceOption>;

KV_ENUM(TTextEncoding, quint8, teDefault, teANSI, teUTF8, teEBULatin)
using TTextEncodings = TSet<TTextEncoding>;
