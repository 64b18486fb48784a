#pragma once

// What the schedule importer and the Nexus database share: the
// "getSchedule" request of an hour slot and the text of an element.

#include "Foundation/DateTimeTools.h"
#include "modules/Nexus/NexusIntf.h"

class TNexusBackend;

// "getSchedule" for the Default station with startTime and endTime both
// the slot (year-month-dayThh:nn:ss) and the fields of iFields (with the
// attributes when iIncludeAttributes), no cue positions.
TNexusRequest ScheduleRequest(const TNexusBackend& iBackend, TDateTime iSlot, TNexusFixedFields iFields,
                              bool iIncludeAttributes);
// The element's text; empty when it holds elements of its own.
QString ScheduleElementText(ISXMLNode* iElement);
