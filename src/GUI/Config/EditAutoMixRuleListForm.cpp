#include "GUI/Config/EditAutoMixRuleListForm.h"

#include "Classes/Config/AutoMixRuleList.h"
#include <QCoreApplication>

KV_DEFINE_CLASS(TEditAutoMixRuleListForm, [](TClassInfoBuilder<TEditAutoMixRuleListForm>&) {})

TEditAutoMixRuleListForm::TEditAutoMixRuleListForm(QWidget* iParent, IInstanceData* iInstance, IInterface* iContext)
    : TConfigObjectListConfigPageForm(iParent, iInstance, iContext)
{
    setWindowTitle(QCoreApplication::translate("Kestrova", "Auto Mix Rules"));
}

TEditAutoMixRuleListForm::~TEditAutoMixRuleListForm() = default;

IAutoMixRuleList* TEditAutoMixRuleListForm::Rules()
{
    // The tree holds the list, so the pointer lives on after the query's reference.
    return Query<IAutoMixRuleList>(GetList()).Get();
}
