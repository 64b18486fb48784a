#pragma once

// The main window's toolbar buttons (skin keys "Show" + key) and the windows
// of other parts that its menus open.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TMainToolbarButton, quint8, mtbNew, mtbOpen, mtbSave, mtbSeparator0, mtbInsert, mtbProperties, mtbDelete,
        mtbSeparator1, mtbActions, mtbEvents, mtbCartwall, mtbSeparator2, mtbMixEditor, mtbVoiceTracking, mtbBrowser,
        mtbTools, mtbSeparator3, mtbAbout)

// Windows of other parts of the program that the main window opens from its
// menus. An entry is shown only once its opener is registered
// (RegisterMainFormWindow): this is the one place to switch them on.
KV_ENUM(TMainFormWindow, quint8, mfwControlPanel, mfwSystemLog, mfwAbout, mfwEventScheduler, mfwMixEditor,
        mfwVoiceTracking, mfwBrowser, mfwDatabase, mfwRunScript, mfwUpdateCheck)
