#pragma once

// The "designer" run mode: the playout run with the free-layout window and
// the layout designer over it. The window comes from the designer form
// factory, which the program body installs where a display is there;
// without one the run cannot start.

#include "Playout/PlayoutMainWindow.h"

void SetDesignerFormFactory(TPlayoutFormFactory iFactory);

class TDesignerMainWindow : public TBasePlayoutMainWindow
{
    KV_CLASS(TDesignerMainWindow, TBasePlayoutMainWindow)

public:
    using TBasePlayoutMainWindow::TBasePlayoutMainWindow;

protected:
    // Raises EMessage when no factory is installed or it made no window.
    std::unique_ptr<TPlayoutForm> DoCreateForm() override;
};
