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

class IStrings;
class IPersistentArray;

// A writer of the library into an outside system that is no file (a
// scheduling server, say): its settings are name=value lines that the
// caller keeps between the interactive setup and the export.
class IDBLibrarySettingsExporter : public virtual IInterface
{
    KV_INTERFACE_ID("{6F3C1B8A-2D47-4E95-A0C6-8B1E7D2F4A93}")
public:
    // False when the user cancelled; the settings are then unchanged.
    virtual bool SetupInteractive(IStrings* iSettings) = 0;
    // The library's serialised items, each with its "DatabaseID".
    virtual void ExportItems(IDBAccess* iDatabase, IPersistentArray* iItems, IProgressIndicator* iProgress,
                             IStrings* iSettings) = 0;
    // The same for the items of these database IDs.
    virtual void ExportItemsByID(IDBAccess* iDatabase, IStrings* iItemIDs, IProgressIndicator* iProgress,
                                 IStrings* iSettings) = 0;

protected:
    ~IDBLibrarySettingsExporter() override = default;
};
