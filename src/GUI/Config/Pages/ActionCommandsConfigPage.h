#pragma once

// TActionCommandsConfigPageForm: the page "Actions\Commands" (also at run
// time) over the action-command controller's own list; Add offers the
// classes registered for IActionCommand. ApplyConfig saves the list to
// "ActionCommands.json" in the configuration folder, where the instance
// reads it at start-up.

#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"

class IActionCommandList;

class TActionCommandsConfigPageForm : public TConfigObjectListConfigPageForm
{
    KV_CLASS(TActionCommandsConfigPageForm, TConfigObjectListConfigPageForm)

public:
    TActionCommandsConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TActionCommandsConfigPageForm() override;

    void ApplyConfig() override;

private:
    TRef<IActionCommandList> fCommands;
};
