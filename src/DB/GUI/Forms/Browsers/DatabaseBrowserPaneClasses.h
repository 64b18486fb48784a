#pragma once

// The database panes of the side panel in the order of the "Add" menu
// (database, database playlist, database search), and the GUI library's
// clock panes that follow them.

#include "Foundation/ClassInfo.h"
#include "GUI/Browsers/BrowserPaneClasses.h"

#include <QList>

QList<TClass> DatabaseBrowserPaneClasses();
