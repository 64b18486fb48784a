#pragma once

// "Playlist Contents..." of the database window: playlist files of another
// system, one per day or one per hour and named by their date (and hour),
// become hour playlists of the current station. The files are chosen in
// "Import Playlist Contents", read under a progress window, shown in the
// Mini Scheduler preview and, on its OK, saved into the sub-playlist with a
// question before stored hours are overwritten. A file whose name gives no
// date stops the whole import before anything is saved; Cancel in either
// dialog ends it silently.
//
// GUI thread.

#include "DB/DBAccessIntf.h"
#include "DB/GUI/Window/DBMiniScheduler.h"
#include "Playlist/Importers/PlaylistImportTypes.h"

#include <functional>

class IPlaylistImporter;
class IProgressIndicator;
class TDBPlaylistImportSelectFilesForm;
class QWidget;

struct TPlaylistContentsImportHooks
{
    // Each runs its dialog; default exec().
    std::function<int(TDBPlaylistImportSelectFilesForm& iForm)> RunSelectFiles;
    std::function<int(TDBSchedulerPreviewForm& iForm)> RunPreview;
    // The overwrite question of an hour that holds a playlist (the slot
    // playlist save's); default a message box.
    std::function<TSlotOverwriteChoice(const QString& iText, bool& ioRemember)> AskOverwrite;
    // The progress window of the reading, by title; none without one.
    std::function<TRef<IProgressIndicator>(const QString& iTitle)> Progress;
};

// The hour playlists the files give: for a day file its hours 0 to 23 on
// the file's day, for an hour file the whole file at its hour. Raises
// EMessage for block files and for a name that gives no date.
TDBSlotPlaylists ReadPlaylistContents(IPlaylistImporter* iImporter, const QStringList& iFilenames,
                                      TPlaylistImportStyle iStyle, const QString& iStation,
                                      IProgressIndicator* iProgress);

// The whole action; what was saved (nothing after a Cancel).
TSlotPlaylistSaveResult RunPlaylistContentsImport(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDatabase,
                                                     IInterface* iContext, const QString& iStation, int iSubPlaylist,
                                                     const TPlaylistContentsImportHooks& iHooks = {});
