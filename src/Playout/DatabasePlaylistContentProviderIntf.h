#pragma once

// The source of a playlist loaded from a database: the database, the hour
// slot and the sub-playlist.

#include "Foundation/DateTimeTools.h"
#include "Playout/PlaylistContentIntf.h"

class IDatabase;

class IDatabasePlaylistContentProvider : public virtual IPlaylistContentProvider
{
    KV_INTERFACE_ID("{B6BD1324-8C8C-409D-BDDB-D699B6BFBC60}")
public:
    virtual TRef<IDatabase> GetDatabase() const = 0;
    virtual TDateTime GetSlot() const = 0;
    virtual qint32 GetSubPlaylist() const = 0;

protected:
    ~IDatabasePlaylistContentProvider() override = default;
};
