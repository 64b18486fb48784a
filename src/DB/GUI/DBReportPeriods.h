/*
 * Lists day, week, month and year periods plus an overall one, with a set type for combining them.
 */
#pragma once

// The report periods offered ready-made.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TPredefinedPeriod, quint8, ppToday, ppYesterday, ppThisWeek, ppLastWeek, ppThisMonth, ppLastMonth, ppThisYear,
        ppLastYear, ppOverall)
using TPredefinedPeriods = TSet<TPredefinedPeriod>;
