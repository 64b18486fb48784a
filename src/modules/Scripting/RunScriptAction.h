#pragma once

// The action that runs a script file once through the scripting module,
// with the file name's variables expanded (when the action's option says
// so) at the action's time. Errors reach the action framework.

#include "Actions/PlaylistActions.h"

class TRunScriptAction final : public TBaseFileAction
{
    KV_CLASS(TRunScriptAction, TBaseFileAction)

public:
    using TBaseFileAction::TBaseFileAction;

    // The file dialog filter of script files.
    static QString FileFilter();

protected:
    ~TRunScriptAction() override = default;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};
