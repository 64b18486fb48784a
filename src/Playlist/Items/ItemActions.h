#pragma once

// How an item's start and stop actions are run: always through here, so
// that each run is logged. Actions can reach an item from files others
// wrote (playlists, sidecars), and the log shows what ran on air.

class IInstanceData;
class IPlaylistItem;

// Runs the item's start (iStart) or stop actions on their worker thread
// and logs one entry naming the item and the actions; nothing when the list
// is empty.
void RunItemActions(IInstanceData* iInstance, IPlaylistItem* iItem, bool iStart, int iDefaultPlaylist,
                    double iTimeOffset);
