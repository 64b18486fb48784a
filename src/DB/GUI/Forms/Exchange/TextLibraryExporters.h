#pragma once

// Library exporters of a text line per item in a format the user types in
// and of a playlist file in any playlist format that can save.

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
    // Items come through the database when there is one, so their file
    // names are the local ones a playlist can play.
    void DoExport(IDBAccess* iDatabase, IProgressIndicator* iProgress, IStrings* iSettings,
                  const TItemBatchIterator& iIterator);
};
