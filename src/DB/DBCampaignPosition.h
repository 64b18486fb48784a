#pragma once

// Where in an advertising block a campaign's spot wants to stand.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TDBCampaignPosition, quint8, cpAnywhere, cpBeginning, cpEnd)
using TDBCampaignPositions = TSet<TDBCampaignPosition>;
