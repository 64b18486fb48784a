#pragma once

// The library import of the database window: the file and its importer
// are chosen, the importer reports modified and new items, the preview
// decides, and the chosen items are written to the database.

#include "GUI/Tools/PlaylistDialogs.h"
#include "Foundation/PlaylistItemTypes.h"

#include <functional>

class IDBAccess;
class IInstanceData;
class IInterface;
class IPlaylist;
class IProgressIndicator;
class TDBAccess;
class TDBImportPreviewForm;
class QWidget;

// What the preview decided for the new items.
struct TLibraryImportChoice
{
    bool AddUnidentified = false;
    // pitUnknown keeps each item's own type.
    TPlaylistItemType ItemType = pitUnknown;
    QString Folder;
};

struct TLibraryImportHooks
{
    // The open dialog (default the standard one).
    TFileDialogRunner OpenDialog;
    // The import preview: false for Cancel (none: nothing is saved).
    std::function<bool(IPlaylist* iModified, IPlaylist* iNew, TLibraryImportChoice& oChoice)> Preview;
    // The progress windows by title; the default shows them over iParent.
    std::function<TRef<IProgressIndicator>(const QString& iTitle)> Progress;
};

// The whole action; raises EMessage when no importer is registered.
// iReload runs at the end whatever the saving did.
void RunLibraryImport(IInstanceData* iInstance, TDBAccess& iAccess, const TLibraryImportHooks& iHooks,
                      const std::function<void()>& iReload);

// The "Import Preview" dialog on the two lists: false for Cancel, else its
// choices in oChoice. iRun runs the dialog (default exec()).
bool PreviewLibraryImport(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDatabase, IInterface* iContext,
                          IPlaylist* iModified, IPlaylist* iNew, TLibraryImportChoice& oChoice,
                          const std::function<int(TDBImportPreviewForm& iForm)>& iRun = {});
