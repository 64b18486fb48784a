#pragma once

// TAutoMixConfigPageForm: the page "Auto Mix" (also at run time): a copy
// of the instance's automix rules in the embedded rule list on the tab
// "Rules"; ApplyConfig hands it to the instance, SaveConfig writes it as
// the numbered "Rule" sections of category "automix".

#include "Foundation/Interface.h"
#include "GUI/BaseConfigForm.h"

class IAutoMixRuleList;
class TEditAutoMixRuleListForm;

class TAutoMixConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TAutoMixConfigPageForm, TBaseConfigPageForm)

public:
    TAutoMixConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TAutoMixConfigPageForm() override;

    void ApplyConfig() override;
    void SaveConfig() override;

    IAutoMixRuleList* Rules() const { return fRules.Get(); }
    TEditAutoMixRuleListForm* RuleListPage() const { return fRuleList; }

private:
    TRef<IAutoMixRuleList> fRules;
    TEditAutoMixRuleListForm* fRuleList = nullptr;
};
