#pragma once

// A writer of the library for an outside system: the database window hands
// it a database and the items to export, and it writes one file.

#include "DB/DBAccessIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QList>

class IProgressIndicator;

class IDBLibraryExporter : public virtual IFileStorage
{
    KV_INTERFACE_ID("{C961AA37-0D69-4FE4-813F-C9265FDE6AED}")
public:
    // Writes the items in order into iFilename (replaced atomically).
    // Raises when the file cannot be written.
    virtual void ExportItems(IDBAccess* iDatabase, const QList<TRef<IPlaylistItem>>& iItems,
                             const QString& iFilename, IProgressIndicator* iProgress) = 0;

protected:
    ~IDBLibraryExporter() override = default;
};
