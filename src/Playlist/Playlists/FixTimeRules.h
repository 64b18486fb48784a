#pragma once

// Where a fixed time of day (or of the hour) falls relative to a moment:
// the time calculation places fixed-time items and the backtiming base with
// these. Both work on whole milliseconds, so a tie (exactly half a day or
// half an hour either way) is recognised as a tie and resolves forward.

#include "Foundation/DateTimeTools.h"

// The moment nearest to iReference whose time of day is iTimeOfDay's (its
// date part is ignored): within 12 hours of iReference.
TDateTime NearestDailyOccurrence(TDateTime iTimeOfDay, TDateTime iReference);

// The moment nearest to iReference whose minutes, seconds and milliseconds
// are iTime's: within 30 minutes of iReference.
TDateTime NearestHourlyOccurrence(TDateTime iTime, TDateTime iReference);
