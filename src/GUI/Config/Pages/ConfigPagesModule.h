#pragma once

// The configuration pages of the program's own settings (main window,
// databases, remotes, action commands and standard actions, item colours,
// serial ports, passwords, system log, data folders, file import, the
// general options, modules, standard attributes, auto mix, hooks, cue
// editor, default folders, backup and restore, update, upgrade, e-mail,
// regions, cartwall, screen objects, progress bar and browser). A hidden
// module that provides them to the configuration program and the run-time
// Control Panel.

#include "Classes/Objects/Module.h"

#include <QList>

class TConfigPagesModule : public TModule
{
    KV_CLASS(TConfigPagesModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TConfigPagesModule() override = default;
};

// Every page class the module provides, in menu order.
QList<TClass> ConfigPageClasses();
