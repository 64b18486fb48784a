#pragma once

// TEditMidiCommandsForm: the list page of a MIDI remote's commands, one
// row per command, its tree shown as TMidiCommandListTreeView lays it out.

#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"

class TEditMidiCommandsForm : public TConfigObjectListConfigPageForm
{
    KV_CLASS(TEditMidiCommandsForm, TConfigObjectListConfigPageForm)

public:
    TEditMidiCommandsForm(QWidget* iParent, IInstanceData* iInstance);
    ~TEditMidiCommandsForm() override;
};
