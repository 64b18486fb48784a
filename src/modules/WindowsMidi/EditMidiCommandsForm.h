#pragma once

// TEditMidiCommandsForm: the list page of a MIDI remote's commands, one
// row per command with the columns "St/Ch", "D1", "?", "D2" and "Command".

#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"

class TEditMidiCommandsForm : public TConfigObjectListConfigPageForm
{
    KV_CLASS(TEditMidiCommandsForm, TConfigObjectListConfigPageForm)

public:
    TEditMidiCommandsForm(QWidget* iParent, IInstanceData* iInstance);
    ~TEditMidiCommandsForm() override;
};
