#pragma once

// TStandardAttributesConfigPageForm: the page "Miscellaneous\Standard
// Attributes" (also at run time): a copy of the instance's standard
// attribute list; ApplyConfig hands it to the instance, SaveConfig writes
// "StandardAttributes.xml" in the config folder and drops the older
// section "Attributes" of category "gui".

#include "GUI/Config/EditStandardAttributesForm.h"
#include "Foundation/Interface.h"

class TStandardAttributesConfigPageForm : public TEditStandardAttributesForm
{
    KV_CLASS(TStandardAttributesConfigPageForm, TEditStandardAttributesForm)

public:
    TStandardAttributesConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TStandardAttributesConfigPageForm() override;

    void ApplyConfig() override;
    void SaveConfig() override;
};
