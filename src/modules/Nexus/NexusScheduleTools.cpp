/*
 * Builds the request for one hour slot and reads element texts; sending the request is left to the
 * caller.
 */
#include "modules/Nexus/NexusScheduleTools.h"

#include "modules/Nexus/NexusBackend.h"

TNexusRequest ScheduleRequest(const TNexusBackend& iBackend, TDateTime iSlot, TNexusFixedFields iFields,
                              bool iIncludeAttributes)
{
    const TNexusRequest request = iBackend.PrepareRequest(QStringLiteral("getSchedule"), nstDefault);
    const QString time = DateTimeToISO(iSlot, false, false);
    request.Contents->AddChild(QStringLiteral("startTime"), time);
    request.Contents->AddChild(QStringLiteral("endTime"), time);
    iBackend.AddFieldsToRequest(request, nstDefault, iIncludeAttributes, iFields, false);
    return request;
}

QString ScheduleElementText(ISXMLNode* iElement)
{
    // A text that cannot be read becomes an empty string, so one such element does not end the
    // caller's loop over the schedule.
    try {
        return iElement->GetNodeText();
    } catch (const Exception&) {
        return {};
    }
}
