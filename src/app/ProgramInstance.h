#pragma once

// How the executable gets its running instance: the root folder it runs on,
// the members the instance takes from the libraries above the object model,
// and the plain main window that runs until a run mode of its own exists.

#include "Classes/Instance/BaseMainWindow.h"

#include <QString>

// The first non-empty of the "-rootfolder" switch, the "RootFolder" local
// setting and the per-user data folder.
QString ChooseRootFolder(const QString& iCommandLineFolder, const QString& iLocalSettingFolder,
                         const QString& iUserDataFolder);
// ChooseRootFolder from the command line, the local settings and the system's folders.
QString ResolveRootFolder();
// Creates the root folder and its "config" folder where missing. Raises
// EMessage "Fatal: Unable to create root folder %s" or "Fatal: Unable to
// create config folder %s".
void CreateRootFolder(const QString& iRootFolder);

// Gives every instance of the program what the libraries above the object
// model make: the system log, the observe adapter, the recycle bin and the
// factory's constructors of items, playlists and action lists.
void FillProgramInstanceServices();

// Registers the program's module classes in their fixed order; once, before
// the first instance exists.
void RegisterProgramModules();

// The main window when no module provides a run mode: its run prints the version.
class TVersionMainWindow : public TBaseMainWindow
{
    KV_CLASS(TVersionMainWindow, TBaseMainWindow)

public:
    using TBaseMainWindow::TBaseMainWindow;

    void Run(const IStrings* iParameters) override;
};

// The main-window class of the run mode iMode among the registered modules'
// ProvidesMainWindowAttribute: the first whose ID is iMode exactly; for an
// empty iMode the highest priority (the first of equal ones, none below 0).
// Null when none fits.
TClass SelectMainWindowClass(const QString& iMode);

// The crash report's "audio" section: the playback and record assignments
// and devices, lines ended by CR LF.
QString BuildAudioDeviceReport(IInstanceData* iInstance);
// The crash report's "filemanager" section.
QString BuildFileManagerReport(IInstanceData* iInstance);

// The program body after the unit start-up: the root folder, the instance
// through the main window, its run. The exit code.
int RunProgram();
