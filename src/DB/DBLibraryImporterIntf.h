#pragma once

// A reader of an outside system's library file into the library database:
// the items it finds are added or updated, and the playlists given collect
// the changed and the new ones for the caller to show.

#include "Classes/Objects/UpdateObject.h"
#include "DB/DBAccessIntf.h"

class IPlaylist;
class IProgressIndicator;

class IDBLibraryImporter : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{739C2C59-0585-44AA-A6D3-5F3CBDC37294}")
public:
    virtual void ImportFile(IDBAccess* iDatabase, const QString& iFilename, IPlaylist* iPlaylistModified,
                            IPlaylist* iPlaylistNew, IProgressIndicator* iProgressIndicator) = 0;

protected:
    ~IDBLibraryImporter() override = default;
};
