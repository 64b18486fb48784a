#pragma once

// What the object-layer tests need to work with the real playlists.

#include "Classes/Objects/FactoryConstructors.h"

// While it lives, the shared message dispatchers the playlists' queues use
// run; on construction it registers the item and metadata enumerations the
// playlists store. Create it before the first playlist and let it outlive
// the last.
class TRealPlaylistRuntime
{
public:
    TRealPlaylistRuntime();
    ~TRealPlaylistRuntime();
    TRealPlaylistRuntime(const TRealPlaylistRuntime&) = delete;
    TRealPlaylistRuntime& operator=(const TRealPlaylistRuntime&) = delete;
};

// The factory's constructor table with the real playlists and the fake
// items of FakePlaylistItems.h.
TFactoryConstructors RealPlaylistConstructors();
