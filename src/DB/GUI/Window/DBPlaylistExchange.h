#pragma once

// The Playlist tab's batch exchange: "Multiple Playlists..." of its Import
// menu loads several playlist files (item lookup against the database) and
// spreads them over hours from the shown one on; "Multiple Playlists..." of
// its Export menu writes stored hours to files. Both work on the window's
// current station and the tab's hour and sub-playlist. GUI thread.

#include "GUI/Tools/PlaylistDialogs.h"

#include <functional>

class TDBBatchPlaylistExportForm;
class TDBBatchPlaylistImportForm;
class TDBMainForm;

struct TDBPlaylistExchangeHooks
{
    // The open dialog of "Import Playlists" (default the standard one).
    TFileDialogRunner OpenDialog;
    // Each runs its dialog; default exec().
    std::function<int(TDBBatchPlaylistImportForm& iForm)> RunImport;
    std::function<int(TDBBatchPlaylistExportForm& iForm)> RunExport;
};

// True when hours were saved; the tab reloads its hour afterwards.
bool ImportMultiplePlaylists(TDBMainForm& iForm, const TDBPlaylistExchangeHooks& iHooks = {});
// True when the export ran to its end.
bool ExportMultiplePlaylists(TDBMainForm& iForm, const TDBPlaylistExchangeHooks& iHooks = {});

// "Multiple Playlists..." on the Playlist tab's Import drop-down and on an
// Export drop-down beside it; errors are shown.
void AddPlaylistExchangeEntries(TDBMainForm& iForm);
