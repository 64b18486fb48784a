#pragma once

// The Mini Scheduler run of the database window: the parameters dialog,
// then for each chosen station one slot per chosen hour of the period
// with the templates its assignment gives (adjustable in the assignment
// dialog), the hour playlists generated, previewed and saved. Cancel in
// any dialog ends the run without saving anything. The playlists are
// stored at the end, all at once; a slot's stored playlist is overwritten
// unless the run asks first.
//
// GUI thread.

#include "DB/DBAccessIntf.h"
#include "DB/GUI/Forms/Scheduling/DBSchedulerParametersForm.h"
#include "DB/GUI/Window/DBSlotPlaylistSave.h"

#include <array>
#include <functional>

class IProgressIndicatorProvider;

class QWidget;

struct TDBMiniSchedulerHooks
{
    // Each runs its dialog; default exec().
    std::function<int(TDBSchedulerParametersForm& iForm)> RunParameters;
    std::function<int(TDBSchedulerAssignmentForm& iForm)> RunAssignment;
    std::function<int(TDBSchedulerPreviewForm& iForm)> RunPreview;
    // The overwrite question of a slot that holds a playlist (with
    // "Prompt before overwriting existing playlists"); default a message box.
    std::function<TSlotOverwriteChoice(const QString& iText, bool& ioRemember)> AskOverwrite;
    std::function<void(const QString& iMessage)> ShowMessage;
    // Opens a written decision log; default the desktop's viewer.
    std::function<void(const QString& iFilename)> OpenLog;
    // A fixed seed for repeatable runs (0: the generator's own).
    quint32 RandomSeed = 0;
    // Where "Generating playlists..." and "Saving playlists..." show; none without one.
    IProgressIndicatorProvider* Progress = nullptr;
};

struct TDBMiniSchedulerResult
{
    int SavedPlaylists = 0;
    // The run reached the saving of its playlists.
    bool Stored = false;
    // The first scheduled hour, with "Jump to first scheduled hour".
    bool JumpToFirstHour = false;
    TDateTime FirstHour;
};

// The target duration of the sub-playlist in seconds; an hour when it has none.
double SubPlaylistTargetDuration(IDBAccess* iDatabase, int iSubPlaylist);

// "SchedulerLog-<database>-<station>-yyyymmdd-hhnnss.txt" in the folder for
// the scheduler's decision logs (the instance's data folder by default).
QString MiniSchedulerLogFileName(IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iStation);

// The slots of the period: every chosen hour of every day from the first
// to the last, in time order.
QVector<TDateTime> MiniSchedulerSlots(const TDBSchedulerParameters& iParameters);

// The assigned templates of each slot for a station and sub-playlist.
TDBSlotAssignmentArray MiniSchedulerAssignments(IDBAccess* iDatabase, const QString& iStation, int iSubPlaylist,
                                                const QVector<TDateTime>& iSlots, bool iWithSpecial);

TDBMiniSchedulerResult RunMiniScheduler(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDatabase,
                                        const QString& iCurrentStation, int iSubPlaylist,
                                        const TDBMiniSchedulerHooks& iHooks = {});

class IProgressIndicator;
class TDBSelectTemplatesForm;

struct TDBChosenTemplates
{
    // Hour, music and transitions; the last two may be empty.
    std::array<QString, 3> Templates;
    // The decision log to write, when the dialog asked for one.
    QString LogFile;
};

// "Select Templates" for the slot (preselected from its assignment); false
// on Cancel or without an hour template.
bool ChooseSlotTemplates(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iStation,
                         int iSubPlaylist, TDateTime iSlot,
                         const std::function<int(TDBSelectTemplatesForm& iForm)>& iRun, TDBChosenTemplates& oChosen);

// One hour generated for the station with the sub-playlist's target
// duration, the slot as the generator's reference; nothing is stored.
TRef<IPlaylist> GenerateSlotPlaylist(IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iStation,
                                     int iSubPlaylist, TDateTime iSlot, const std::array<QString, 3>& iTemplates,
                                     const QString& iLogFile, quint32 iRandomSeed, IProgressIndicator* iProgress);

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
