#pragma once

// TEditAutoMixRuleListForm: the embedded list page of an automix rule list
// (the instance's, or a database's global and station-specific ones),
// given through SetList: the rules by caption with their enabled boxes, in
// the order they are tried; Add offers the registered rule classes, and
// Configure opens a rule's own dialog.
//
// GUI thread only.

#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"

class IAutoMixRuleList;

class TEditAutoMixRuleListForm : public TConfigObjectListConfigPageForm
{
    KV_CLASS(TEditAutoMixRuleListForm, TConfigObjectListConfigPageForm)

public:
    TEditAutoMixRuleListForm(QWidget* iParent, IInstanceData* iInstance, IInterface* iContext = nullptr);
    ~TEditAutoMixRuleListForm() override;

    // The shown list; null when none (or a list of another kind) is shown.
    IAutoMixRuleList* Rules();
};
