#pragma once

// TOptionsConfigPageForm: the page "Miscellaneous\Options" (also at run
// time): the instance's global options on the tab "Misc. Options".
// ApplyConfig hands the ticked set to the instance; SaveConfig writes one
// on/off key per option from the instance's set.

#include "GUI/BaseConfigForm.h"

class TOptionCheckList;

class TOptionsConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TOptionsConfigPageForm, TBaseConfigPageForm)

public:
    TOptionsConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TOptionsConfigPageForm() override;

    void ApplyConfig() override;
    void SaveConfig() override;

    TOptionCheckList* OptionsList() const { return fOptions; }

private:
    TOptionCheckList* fOptions = nullptr;
};
