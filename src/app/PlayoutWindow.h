#pragma once

// The on-air window as the playout run's form: made where a display is
// there (a QApplication runs), so the same run command opens the window on
// a desktop and stays headless on a server.

#include "Playout/PlayoutMainWindow.h"

class IPlayoutEngine;
class TMainForm;

// The main window the playout run shows: the free layout when the
// configuration has a layout file and the layout support is there, else
// the automatic arrangement.
std::unique_ptr<TMainForm> CreatePlayoutMainForm(IInstanceData* iInstance, IPlayoutEngine* iEngine);
// The run's form with the main window shown; null without a QApplication.
std::unique_ptr<TPlayoutForm> CreateWindowPlayoutForm(IInstanceData* iInstance, IPlayoutEngine* iEngine);
// The "designer" run's form: the free-layout window with the designer.
std::unique_ptr<TPlayoutForm> CreateDesignerPlayoutForm(IInstanceData* iInstance, IPlayoutEngine* iEngine);
// Installs CreateWindowPlayoutForm as the playout run's form factory and
// CreateDesignerPlayoutForm as the designer run's.
void InstallPlayoutWindow();
