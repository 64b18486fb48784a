#pragma once

// How stream and live-feed items build their sources: the engine's stream
// source from the factory, and for the finite kinds a wrapper that plays it
// for the item's duration (logging and actions left to the inner source).

#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"

#include <QString>
#include <QtGlobal>

class IAudioSource;
class IInstanceData;
class IPlaylistItem;

struct TStreamSourceSettings
{
    QString URL;
    qint32 Timeout = 10;
    qint32 FadeIn = 0;
    qint32 SilenceDetection = 0;
};

struct TLiveFeedSourceSettings
{
    qint32 RecordDeviceIndex = 1;
    // Seconds.
    double Delay = 0.0;
    qint32 FadeIn = 0;
    qint32 SilenceDetection = 0;
};

// iDuration < 0: the endless kind, the stream source itself.
TRef<IAudioSource> BuildStreamItemSource(IInstanceData* iInstance, IPlaylistItem* iItem,
                                         const TStreamSourceSettings& iSettings, double iDuration);
// The device routed to "LiveFeed_Input<n>"; a node nobody registered raises
// "Unknown audio routing node ID: %s".
TRef<IAudioSource> BuildLiveFeedItemSource(IInstanceData* iInstance, IPlaylistItem* iItem,
                                           const TLiveFeedSourceSettings& iSettings, double iDuration);

// Expands the variables of a stream item's URL at iTime; true when that
// changed it (the item then marks itself changed).
bool ExpandStreamURL(IInstanceData* iInstance, IPlaylistItem* iItem, TDateTime iTime, QString& ioURL);

// "LiveFeed_Input<n>".
QString LiveFeedNodeID(qint32 iRecordDeviceIndex);
