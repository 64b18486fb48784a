#pragma once

// What the views that colour rows by item type share: the core GUI
// module's colours (none without the module) and whether a message of the
// module says they changed.

#include "GUI/CoreGUIModuleIntf.h"

struct TMessageRec;

// The module's colours; every type clNone without a module.
TPlaylistItemTypeColorArray ItemTypeColorsOf(ICoreGUIModule* iModule);
// A change message of iModule with the item-type colour bit (2) set.
bool IsItemTypeColorChange(const TMessageRec& iMessage, ICoreGUIModule* iModule);
