#pragma once

// The browser options as stored: configuration category "gui", section
// "Browser", one on/off key per member (the member's name without "bo").
// The host, the main window and every pane read them when they are made.

#include "GUI/KestrovaGUITypes.h"

class IConfiguration;

TBrowserOptions DefaultBrowserOptions();
// The defaults without a configuration.
TBrowserOptions ReadBrowserOptions(IConfiguration* iConfig);
