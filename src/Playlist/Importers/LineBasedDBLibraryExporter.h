#pragma once

// The bases of the library exporters: a file storage that writes database
// items, and one that writes a text file in the ANSI code page with header
// lines and one line per item.

#include "DB/DBLibraryExporterIntf.h"
#include "Playlist/Formats/BaseFileStorage.h"

class TBaseFileDBLibraryExporter : public TBaseFileStorage, public virtual IDBLibraryExporter
{
    KV_CLASS(TBaseFileDBLibraryExporter, TBaseFileStorage)

public:
    using TBaseFileStorage::TBaseFileStorage;

protected:
    ~TBaseFileDBLibraryExporter() override = default;
};

class TLineBasedDBLibraryExporter : public TBaseFileDBLibraryExporter
{
    KV_CLASS(TLineBasedDBLibraryExporter, TBaseFileDBLibraryExporter)

public:
    using TBaseFileDBLibraryExporter::TBaseFileDBLibraryExporter;

    void ExportItems(IDBAccess* iDatabase, const QList<TRef<IPlaylistItem>>& iItems, const QString& iFilename,
                     IProgressIndicator* iProgress) override;

protected:
    ~TLineBasedDBLibraryExporter() override = default;

    // None in the base.
    virtual QStringList HeaderLines() const { return {}; }
    virtual void DoGenerateLine(IDBAccess* iDatabase, IPlaylistItem* iItem, QString& oLine) = 0;
};

// The item's ID as the database shows it: the external ID when the
// database uses external IDs, else the database ID; iIsExternal tells which.
QString ExportedItemID(IDBAccess* iDatabase, IPlaylistItem* iItem, bool& oIsExternal);
