#pragma once

// The Mini Scheduler run of the database window: the parameters dialog,
// then for each chosen station one slot per chosen hour of the period
// with the templates its assignment gives (adjustable in the assignment
// dialog), the hour playlists generated, previewed and saved. Cancel in
// any dialog ends the run without saving anything.
//
// GUI thread.

#include "DB/DBAccessIntf.h"
#include "DB/GUI/Forms/Scheduling/DBSchedulerParametersForm.h"

#include <functional>

class IProgressIndicatorProvider;

class QWidget;

struct TDBMiniSchedulerHooks
{
    // Each runs its dialog; default exec().
    std::function<int(TDBSchedulerParametersForm& iForm)> RunParameters;
    std::function<int(TDBSchedulerAssignmentForm& iForm)> RunAssignment;
    std::function<int(TDBSchedulerPreviewForm& iForm)> RunPreview;
    std::function<bool(const QString& iQuestion)> AskYesNo;
    std::function<void(const QString& iMessage)> ShowMessage;
    // Opens a written decision log; default the desktop's viewer.
    std::function<void(const QString& iFilename)> OpenLog;
    // A fixed seed for repeatable runs (0: the generator's own).
    quint32 RandomSeed = 0;
    // Where "Generating playlists..." shows; none without one.
    IProgressIndicatorProvider* Progress = nullptr;
};

struct TDBMiniSchedulerResult
{
    int SavedPlaylists = 0;
    // The first scheduled hour, with "Jump to first scheduled hour".
    bool JumpToFirstHour = false;
    TDateTime FirstHour;
};

// The slots of the period: every chosen hour of every day from the first
// to the last, in time order.
QVector<TDateTime> MiniSchedulerSlots(const TDBSchedulerParameters& iParameters);

// The assigned templates of each slot for a station and sub-playlist.
TDBSlotAssignmentArray MiniSchedulerAssignments(IDBAccess* iDatabase, const QString& iStation, int iSubPlaylist,
                                                const QVector<TDateTime>& iSlots, bool iWithSpecial);

struct TDBSlotPlaylistsSaveResult
{
    int SavedPlaylists = 0;
    // The first saved slot.
    TDateTime FirstHour;
};

// Saves the entries that have a playlist into their station's slots of
// iSubPlaylist. With iOverwritePrompt the slots already holding a playlist
// are counted first and iAsk decides once whether they are overwritten or
// kept; without it they are overwritten.
TDBSlotPlaylistsSaveResult SaveSlotPlaylists(IDBAccess* iDatabase, int iSubPlaylist, const TDBSlotPlaylists& iEntries,
                                             bool iOverwritePrompt, const std::function<bool(const QString&)>& iAsk);

TDBMiniSchedulerResult RunMiniScheduler(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDatabase,
                                        const QString& iCurrentStation, int iSubPlaylist,
                                        const TDBMiniSchedulerHooks& iHooks = {});

class TDBSelectTemplatesForm;

// One slot scheduled with the templates chosen in "Select Templates"
// (preselected from its assignment), generated and saved, with the
// decision log when asked for; false on Cancel. For the scheduling action
// of a single hour (the window's playlist editor).
bool ScheduleSlotWithChosenTemplates(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDatabase,
                                     const QString& iStation, int iSubPlaylist, TDateTime iSlot,
                                     const std::function<int(TDBSelectTemplatesForm& iForm)>& iRun = {},
                                     quint32 iRandomSeed = 0);

class QMenu;

// "Mini Scheduler..." (one entry per sub-playlist when there are several)
// on the window's Templates menu, for the station iCurrentStation gives
// when chosen. Errors are shown.
void AddSchedulingEntries(QMenu* iMenu, QWidget* iWindow, IInstanceData* iInstance, IDBAccess* iDatabase,
                          std::function<QString()> iCurrentStation, IProgressIndicatorProvider* iProgress = nullptr);

// Registers "Manage Templates" with the database window's administration
// dialogs: the window's current station, on the window's access.
void RegisterSchedulingDialogs();
