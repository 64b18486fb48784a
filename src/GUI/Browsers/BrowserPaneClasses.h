#pragma once

// The pane classes of the GUI library, in the order the "Add" menu lists
// them. The core GUI module registers the first group (recycle bin,
// folder, folder tree, playlist file) under TBaseBrowserForm; the clock
// group (clock, LED clock, comment viewer) follows the database panes in
// the menu, so the database forms module registers it right after them.

#include "Foundation/ClassInfo.h"

#include <QList>

QList<TClass> BrowserPaneClasses();
QList<TClass> ClockBrowserPaneClasses();
