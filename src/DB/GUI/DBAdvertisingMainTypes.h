#pragma once

// The campaign list's filter tabs.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TCampaignFilter, quint8, cfCurrent, cfFuture, cfExpired, cfAll)
using TCampaignFilters = TSet<TCampaignFilter>;
