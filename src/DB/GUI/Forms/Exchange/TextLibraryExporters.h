#pragma once

// Library exporters of a text line per item in a format the user types in,
// of a playlist file in any playlist format that can save, and of the
// Raduga album and rotation files (each in the list's order or shuffled).

#include "GUI/Tools/PlaylistDialogs.h"
#include "Playlist/Importers/LineBasedDBLibraryExporter.h"

class TInputQueryHistoryForm;

// The dialogs of the interactive setups; tests answer them.
struct TLibraryExportDialogs
{
    // Runs the format prompt (default exec()).
    std::function<int(TInputQueryHistoryForm&)> FormatPrompt;
    // The playlist save dialog (default the standard file dialog).
    TFileDialogRunner PlaylistSave;
};
TLibraryExportDialogs& LibraryExportDialogs();
// The save dialog of the file exporters' setup: the standard file dialog.
void InstallLibraryExportFileDialog();

class TCustomDBLibraryExporter : public TLineBasedDBLibraryExporter
{
    KV_CLASS(TCustomDBLibraryExporter, TLineBasedDBLibraryExporter)

public:
    using TLineBasedDBLibraryExporter::TLineBasedDBLibraryExporter;

    // The file, then the line format ("Format").
    bool SetupInteractive(IStrings* iSettings) override;

protected:
    ~TCustomDBLibraryExporter() override = default;
    void DoGenerateLine(IDBAccess* iDatabase, IPlaylistItem* iItem, QString& oLine) override;
};

// Writes the items as a playlist in the format of "ExporterClass".
class TPlaylistDBLibraryExporter : public TUpdateObject, public virtual IDBLibrarySettingsExporter
{
    KV_CLASS(TPlaylistDBLibraryExporter, TUpdateObject)

public:
    using TUpdateObject::TUpdateObject;

    bool SetupInteractive(IStrings* iSettings) override;
    void ExportItems(IDBAccess* iDatabase, IPersistentArray* iItems, IProgressIndicator* iProgress,
                     IStrings* iSettings) override;
    void ExportItemsByID(IDBAccess* iDatabase, IStrings* iItemIDs, IProgressIndicator* iProgress,
                         IStrings* iSettings) override;

protected:
    ~TPlaylistDBLibraryExporter() override = default;

private:
    void DoExport(IProgressIndicator* iProgress, IStrings* iSettings, const TItemBatchIterator& iIterator);
};

class TBaseRadugaAlbumDBExporter : public TLineBasedDBLibraryExporter
{
    KV_CLASS(TBaseRadugaAlbumDBExporter, TLineBasedDBLibraryExporter)

public:
    using TLineBasedDBLibraryExporter::TLineBasedDBLibraryExporter;

protected:
    ~TBaseRadugaAlbumDBExporter() override = default;
    void DoGenerateLine(IDBAccess* iDatabase, IPlaylistItem* iItem, QString& oLine) override;
};

class TRadugaAlbumDBExporter : public TBaseRadugaAlbumDBExporter
{
    KV_CLASS(TRadugaAlbumDBExporter, TBaseRadugaAlbumDBExporter)

public:
    using TBaseRadugaAlbumDBExporter::TBaseRadugaAlbumDBExporter;

protected:
    ~TRadugaAlbumDBExporter() override = default;
};

class TShuffledRadugaAlbumDBExporter : public TBaseRadugaAlbumDBExporter
{
    KV_CLASS(TShuffledRadugaAlbumDBExporter, TBaseRadugaAlbumDBExporter)

public:
    using TBaseRadugaAlbumDBExporter::TBaseRadugaAlbumDBExporter;

protected:
    ~TShuffledRadugaAlbumDBExporter() override = default;
    bool IsShuffled() const override { return true; }
};

class TBaseRadugaRotationDBExporter : public TLineBasedDBLibraryExporter
{
    KV_CLASS(TBaseRadugaRotationDBExporter, TLineBasedDBLibraryExporter)

public:
    using TLineBasedDBLibraryExporter::TLineBasedDBLibraryExporter;

protected:
    ~TBaseRadugaRotationDBExporter() override = default;
    void BeginExport(IDBAccess* iDatabase) override;
    void GetHeaderLines(IDBAccess* iDatabase, int iCount, QStringList& ioLines) override;
    void DoGenerateLine(IDBAccess* iDatabase, IPlaylistItem* iItem, QString& oLine) override;
    // The files change places; the entries stay numbered from 1.
    void ShuffleItemLines(QStringList& ioLines, quint32 iSeed) override;

private:
    int fIndex = 0;
};

class TRadugaRotationDBExporter : public TBaseRadugaRotationDBExporter
{
    KV_CLASS(TRadugaRotationDBExporter, TBaseRadugaRotationDBExporter)

public:
    using TBaseRadugaRotationDBExporter::TBaseRadugaRotationDBExporter;

protected:
    ~TRadugaRotationDBExporter() override = default;
};

class TShuffledRadugaRotationDBExporter : public TBaseRadugaRotationDBExporter
{
    KV_CLASS(TShuffledRadugaRotationDBExporter, TBaseRadugaRotationDBExporter)

public:
    using TBaseRadugaRotationDBExporter::TBaseRadugaRotationDBExporter;

protected:
    ~TShuffledRadugaRotationDBExporter() override = default;
    bool IsShuffled() const override { return true; }
};
