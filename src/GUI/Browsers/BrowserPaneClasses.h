#pragma once

// The pane classes of the GUI library, in the order the "Add" menu lists
// them: recycle bin, folder, folder tree, playlist file. The core GUI
// module registers them under TBaseBrowserForm; the database and clock
// panes of other libraries join through their own modules.

#include "Foundation/ClassInfo.h"

#include <QList>

QList<TClass> BrowserPaneClasses();
