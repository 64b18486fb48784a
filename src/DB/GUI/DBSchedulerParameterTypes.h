/*
 * Lists the period presets, with a custom choice beside the fixed ranges, and the run options;
 * each enum has a set type so that several values can be held together.
 */
#pragma once

// The period presets and run options of the scheduler's parameters dialog.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TDBSchedulerPeriodPreset, quint8, sppCustom, sppToday, sppTomorrow, sppTodayOneWeek, sppTomorrowOneWeek,
        sppNextWeek)
using TDBSchedulerPeriodPresets = TSet<TDBSchedulerPeriodPreset>;

KV_ENUM(TDBSchedulerRuntimeOption, quint8, dbsroPreview, dbsroOverwritePrompt, dbsroSpecialAssignment,
        dbsroAdjustAssignment, dbsroJumpToFirstHour, dbsroDebugLog, dbsroDebugLogOpen)
using TDBSchedulerRuntimeOptions = TSet<TDBSchedulerRuntimeOption>;
