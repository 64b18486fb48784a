#pragma once

// What the play logger reports about one play: the start, a new current
// title and the stop of an item, each with the counts of what is playing
// after it. Records are passed and queued by value.

#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Foundation/PlaylistItemTypes.h"
#include "logging/LogInterfaceTypes.h"

#include <QString>
#include <QtGlobal>

#include <array>

struct TLoggingEvent
{
    // When the event was reported (the instance's clock).
    TDateTime CurrentTimestamp;
    TLoggingScopeOption Scope = lsoOnStart;
    TRef<IPlaylistItem> Item;
    // 0: the common region.
    quint8 Region = 0;
    // Whether the instance was on air when the ticket was opened.
    bool OnAir = false;
    // Of the play's logging ticket: the same for all its events.
    QString UniqueID;
    TDateTime StartTime;
    // Seconds the item actually played; set in stop events only.
    double ActualDuration = 0.0;
    // The title reported, such as a stream title; set in current-title events.
    QString CurrentTitle;
    // The event goes no further than the logger's caller.
    bool NoForward = false;
    // For the outputs' not-playing logic; 0 in events from tickets.
    qint64 NotPlayingSeq = 0;
};

inline constexpr int cLoggingRegionCount = 256;

// The number of items of each type currently playing for each region.
using TLoggingStats = std::array<std::array<qint32, cLoggingRegionCount>, cPlaylistItemTypeCount>;

struct TLoggingEventAndStats
{
    TLoggingEvent Event;
    // The counts as they stand after Event.
    TLoggingStats Stats{};
};
