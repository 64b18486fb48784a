/*
 * Three exporters that differ only in the text they produce: each overrides DoGenerateLine, which
 * turns one item into one line handed back through oLine, and inherits its constructors from the
 * line-based base class. Only the MusicGen exporter also overrides GetHeaderLines, since its
 * columns stand under a header.
 */
#pragma once

// The library as the import files of three music schedulers: Powergold
// (comma text), MusicMaster (tab-separated) and MusicGen (fixed columns
// under a header line).

#include "Playlist/Importers/LineBasedDBLibraryExporter.h"

class TPowergoldDBExporter : public TLineBasedDBLibraryExporter
{
    KV_CLASS(TPowergoldDBExporter, TLineBasedDBLibraryExporter)

public:
    using TLineBasedDBLibraryExporter::TLineBasedDBLibraryExporter;

protected:
    // Protected, so outside code can neither delete an exporter directly nor create one on the
    // stack.
    ~TPowergoldDBExporter() override = default;
    void DoGenerateLine(IDBAccess* iDatabase, IPlaylistItem* iItem, QString& oLine) override;
};

class TMusicMasterDBExporter : public TLineBasedDBLibraryExporter
{
    KV_CLASS(TMusicMasterDBExporter, TLineBasedDBLibraryExporter)

public:
    using TLineBasedDBLibraryExporter::TLineBasedDBLibraryExporter;

protected:
    ~TMusicMasterDBExporter() override = default;
    void DoGenerateLine(IDBAccess* iDatabase, IPlaylistItem* iItem, QString& oLine) override;
};

class TMusicGenDBExporter : public TLineBasedDBLibraryExporter
{
    KV_CLASS(TMusicGenDBExporter, TLineBasedDBLibraryExporter)

public:
    using TLineBasedDBLibraryExporter::TLineBasedDBLibraryExporter;

protected:
    ~TMusicGenDBExporter() override = default;
    void GetHeaderLines(IDBAccess* iDatabase, int iCount, QStringList& ioLines) override;
    void DoGenerateLine(IDBAccess* iDatabase, IPlaylistItem* iItem, QString& oLine) override;
};
