#pragma once

// The administration dialogs the "Database" window opens from its
// Administration, Database and Help menus. Each lives in a library of its
// own above the window, which registers how to run it; an entry whose dialog
// is not registered stays hidden. The window applies what follows a
// confirmed dialog (the caches it drops), so an opener only runs its dialog.
//
// GUI thread only.

#include <functional>

class TDBMainForm;

enum TDBMainFormDialog {
    dmdManageTemplates,
    dmdAdvertisingSettings,
    dmdManageUsers,
    dmdConfiguration,
    dmdCloneDatabase,
    dmdSQLConsole,
    // The Playlist tab's dialogs; each opener reads the hour, sub-playlist
    // and station from the window's PlaylistPage(). "Go To..." loads the
    // chosen hour itself (LoadSlot, forced) and returns false on Cancel; the
    // tab reloads its hour after a cancelled "Go To..." and after a batch
    // import.
    dmdSelectPlaylist,
    dmdImportPlaylists,
    dmdExportPlaylists
};

// Runs the modal dialog for the window; true when it was confirmed.
using TDBMainFormDialogOpener = std::function<bool(TDBMainForm& iForm)>;

// For every window; an empty opener removes the entry.
void RegisterDBMainFormDialog(TDBMainFormDialog iDialog, TDBMainFormDialogOpener iOpener);
TDBMainFormDialogOpener DBMainFormDialogOpener(TDBMainFormDialog iDialog);
