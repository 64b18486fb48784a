#pragma once

// Filling the hour the database window's playlist editor shows, and ranges
// of hours, from the database's templates:
// - the Generate menu (`mnuPlaylistGenerate`): "Scheduler", "This
//   Playlist...", "Insert Advertising", "Update Advertising" and, when the
//   database offers the templates menu (dboTemplatesMenu), every hour
//   template with its music and transitions templates below it, the
//   assigned ones of the shown hour in bold;
// - a leaf of that menu and "This Playlist..." generate the shown hour into
//   the editor's content, which then counts as changed; nothing is stored;
// - "Scheduler" runs the Mini Scheduler for the editor's station and
//   sub-playlist and then shows its first stored hour or reloads the hour.
// Each command passes the editor's unsaved-changes guard first.
//
// GUI thread.

#include "DB/GUI/Window/DBMiniScheduler.h"
#include "Foundation/DateTimeTools.h"

#include <QString>

#include <functional>

class IDBAccess;
class IInstanceData;
class IProgressIndicatorProvider;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class TDBMainForm;
class TDBPlaylistEditor;
class TDBSelectPlaylistForm;
class TDBSelectTemplatesForm;

struct TDBPlaylistGenerationTarget
{
    QWidget* Owner = nullptr;
    IInstanceData* Instance = nullptr;
    IDBAccess* Database = nullptr;
    // The editor of the shown hour (its station, slot and sub-playlist).
    TDBPlaylistEditor* Editor = nullptr;
    // Where "Generate playlist" shows; none without one.
    IProgressIndicatorProvider* Progress = nullptr;
    // Loads a slot into the editor and shows it; default the editor's own load.
    std::function<bool(TDateTime iSlot, int iSubPlaylist, bool iForce)> LoadSlot;
    // Told after generated content went into the editor.
    std::function<void()> OnContentGenerated;
    // The tab's advertising commands; their entries stay hidden without them.
    std::function<void()> InsertAdvertising;
    std::function<void()> UpdateAdvertising;
    // The dialogs, replaceable by tests; default exec().
    std::function<int(TDBSelectTemplatesForm& iForm)> RunSelectTemplates;
    std::function<int(TDBSelectPlaylistForm& iForm)> RunSelectPlaylist;
    // What the Mini Scheduler asks (and its seed and progress).
    TDBMiniSchedulerHooks Scheduler;
    // Opens a written decision log; default the desktop's viewer.
    std::function<void(const QString& iFilename)> OpenLog;
    // A fixed seed for repeatable runs (0: the generator's own).
    quint32 RandomSeed = 0;
};

// The shown hour generated with the templates (music and transitions may be
// empty) into the editor; false when the guard cancelled. With iLogFile the
// generator writes its decisions there.
bool GenerateShownHour(const TDBPlaylistGenerationTarget& iTarget, const QString& iHourTemplate,
                       const QString& iMusicTemplate, const QString& iTransitionsTemplate,
                       const QString& iLogFile = {});

// "This Playlist...": the templates chosen in "Select Templates"
// (preselected from the hour's assignment); false on Cancel.
bool GenerateShownHourWithChosenTemplates(const TDBPlaylistGenerationTarget& iTarget);

// "Scheduler": the Mini Scheduler for the editor's station and
// sub-playlist, then the first stored hour (with "Jump to first scheduled
// hour") or the shown hour loaded again.
TDBMiniSchedulerResult RunSchedulerForShownHour(const TDBPlaylistGenerationTarget& iTarget);

// "Go To...": the "Select Playlist" dialog on the shown hour; OK loads its
// hour and sub-playlist, anything else reloads the shown hour (the dialog
// may have deleted or changed it). False when the guard cancelled.
bool SelectDBPlaylist(const TDBPlaylistGenerationTarget& iTarget);

class TDBPlaylistGenerateMenu
{
public:
    // The entries every menu has, separators included.
    static constexpr int cFixedEntries = 6;

    TDBPlaylistGenerateMenu(QMenu* iMenu, TDBPlaylistGenerationTarget iTarget);

    // What opening the menu does: the template entries built anew.
    void Rebuild();

    QMenu* Menu() const { return fMenu; }
    QAction* SchedulerAction() const { return fScheduler; }
    QAction* ThisPlaylistAction() const { return fThisPlaylist; }
    QAction* InsertAdvertisingAction() const { return fInsertAdvertising; }
    QAction* UpdateAdvertisingAction() const { return fUpdateAdvertising; }
    const TDBPlaylistGenerationTarget& Target() const { return fTarget; }

private:
    void Guarded(const std::function<void()>& iAction) const;

    QMenu* const fMenu;
    const TDBPlaylistGenerationTarget fTarget;
    QAction* fScheduler = nullptr;
    QAction* fThisPlaylist = nullptr;
    QAction* fInsertAdvertising = nullptr;
    QAction* fUpdateAdvertising = nullptr;
};

// The window's "Playlist" menu: "Go To..." and the Generate menu, on the
// Playlist tab's editor. The Generate menu is returned for the tab's own
// tool bar button; it lives as long as the window.
TDBPlaylistGenerateMenu* AddPlaylistGenerationMenu(TDBMainForm& iForm);
