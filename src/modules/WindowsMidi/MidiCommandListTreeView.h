#pragma once

// TMidiCommandListTreeView: how the list page of a MIDI remote's commands
// shows them: the headed columns "St/Ch" (96 pixels), "D1" (64), "?" (32),
// "D2" (64) and "Command" (the rest), and each command's cells. The page
// (TEditMidiCommandsForm) owns the tree widget and applies this to it.

#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"

#include <QList>
#include <QStringList>

class TMidiCommandListTreeView
{
public:
    TMidiCommandListTreeView() = delete;

    static QList<TListColumn> Columns();
    // Empty for an object that is no MIDI command.
    static QStringList CellTexts(IInterface* iObject);
};
