#pragma once

// A reader of an outside system's library file: every record becomes a
// changed copy of a library item ("modified") or a new item ("new"); the
// importer itself writes nothing to the database.

#include "Classes/Objects/UpdateObject.h"
#include "DB/DBAccessIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"

class IPlaylist;
class IProgressIndicator;

class IDBLibraryImporter : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{739C2C59-0585-44AA-A6D3-5F3CBDC37294}")
public:
    virtual void ImportFile(IDBAccess* iDatabase, const QString& iFilename, IPlaylist* iPlaylistModified,
                            IPlaylist* iPlaylistNew, IProgressIndicator* iProgressIndicator) = 0;
    virtual void ImportWithCallback(IDBAccess* iDatabase, const QString& iFilename,
                                    const TItemCallback& iCallbackModified, const TItemCallback& iCallbackNew,
                                    IProgressIndicator* iProgressIndicator) = 0;

protected:
    ~IDBLibraryImporter() override = default;
};
