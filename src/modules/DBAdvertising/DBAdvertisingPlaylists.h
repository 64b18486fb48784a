#pragma once

// Bringing playlists up to date with the campaigns: the content of every
// advertising container anywhere in a playlist is built anew from the
// advertising scheduler, and the blocks of an hour slot that a playlist
// lacks are put in at the places their projected times give.

#include "Foundation/DateTimeTools.h"
#include "modules/DBAdvertising/AdvertisingUpdate.h"

#include <QString>

class IDBAccess;
class IInstanceData;
class IPlaylist;
class IProgressIndicator;

// Raises (and stops) for a container without a database, a database the
// instance does not know and none is the default for, or one that is not a
// library connection; containers already updated stay updated.
TAdvertisingUpdateResult UpdatePlaylistAdvertising(IInstanceData* iInstance, IPlaylist* iPlaylist,
                                                   IProgressIndicator* iProgress);

// Raises EMessage, changing nothing, when a configured block is not a
// container.
void InsertAdvertising(IInstanceData* iInstance, IPlaylist* iPlaylist, IDBAccess* iDatabase, const QString& iStation,
                       TDateTime iSlot);
