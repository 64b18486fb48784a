#pragma once

// The Ember+ consumer remote's player options.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TLawoEmberPlusConsumerPlayerOption, quint8, poPFL, poUsePause)
using TLawoEmberPlusConsumerPlayerOptions = TSet<TLawoEmberPlusConsumerPlayerOption>;
