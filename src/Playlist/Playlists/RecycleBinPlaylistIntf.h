#pragma once

// The instance's recycle bin: a playlist of the items removed from the
// on-air playlists, newest first, kept to a maximum size (see
// RecycleBinPlaylist.h).

#include "Foundation/Interface.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QtGlobal>

class IRecycleBinPlaylist : public virtual IPlaylist
{
    KV_INTERFACE_ID("{D84F2A61-7E3C-4B05-A9D2-3F6C18E5B4A7}")
public:
    // The most items kept; 0 or less keeps every item.
    virtual qint32 GetMaxSize() const = 0;
    // A changed maximum takes effect when this call's update ends.
    virtual void SetMaxSize(qint32 iValue) = 0;

protected:
    ~IRecycleBinPlaylist() override = default;
};
