#pragma once

// What the play logger reports about one play, as far as templates of log
// lines and log file names show it.

#include "Foundation/DateTimeTools.h"

#include <QString>
#include <QtGlobal>

struct TLoggingEvent
{
    // When the event was reported.
    TDateTime CurrentTimestamp;
    // Seconds the item actually played.
    double ActualDuration = 0.0;
    TDateTime StartTime;
    // Of the play's logging ticket.
    QString UniqueID;
    // The title reported, such as a stream title.
    QString CurrentTitle;
    quint8 Region = 0;
};
