#pragma once

// Storing a list of generated or imported hour playlists, each under its
// station and slot, with a fresh version stamp. Without iForce a slot that
// already holds a playlist (the save is refused with 409) asks whether to
// overwrite it; "Remember decision" answers every later conflict of the
// same run the same way. Cancel stops and keeps what was stored before.
//
// GUI thread.

#include "DB/GUI/Forms/Scheduling/DBSchedulerParametersForm.h"

#include <functional>

class IDBAccess;
class IProgressIndicatorProvider;
class QWidget;

enum class TSlotOverwriteChoice
{
    Overwrite,
    Skip,
    Cancel
};

struct TSlotPlaylistSaveHooks
{
    // The overwrite question for the entry's text ("dddddd t", with the
    // station's name when the database has several); ioRemember is the
    // "Remember decision" box, unchecked when asked. Default: a message box.
    std::function<TSlotOverwriteChoice(const QString& iText, bool& ioRemember)> AskOverwrite;
    // Where "Saving playlists..." shows; none without one.
    IProgressIndicatorProvider* Progress = nullptr;
};

struct TSlotPlaylistSaveResult
{
    int Saved = 0;
    int Skipped = 0;
    bool Cancelled = false;
};

// "dddddd t" of the slot, with " (<station name>)" when the database has
// more than one station.
QString SlotPlaylistCaption(IDBAccess* iDatabase, const QString& iStation, TDateTime iSlot);

// Entries without a playlist are passed over. Errors other than the
// conflict pass on and end the save; what was stored stays stored.
TSlotPlaylistSaveResult SaveSlotPlaylists(QWidget* iOwner, IDBAccess* iDatabase, int iSubPlaylist,
                                          const TDBSlotPlaylists& iEntries, bool iForce,
                                          const TSlotPlaylistSaveHooks& iHooks = {});
