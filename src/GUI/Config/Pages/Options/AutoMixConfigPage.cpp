/*
 * Edits a private copy of the automix rules. The constructor copies the instance's rules into
 * fRules and hands that list to the embedded editor form; ApplyConfig assigns the copy back to the
 * instance, and SaveConfig writes it to the configuration without going through the instance.
 */
#include "GUI/Config/Pages/Options/AutoMixConfigPage.h"

#include "Classes/Config/AutoMixRuleList.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/InstanceObject.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Config/EditAutoMixRuleListForm.h"
#include "GUI/Config/Pages/ConfigPageControls.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString cCategory = QStringLiteral("automix");

} // namespace

KV_DEFINE_CLASS(TAutoMixConfigPageForm, [](TClassInfoBuilder<TAutoMixConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Auto Mix")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TAutoMixConfigPageForm::TAutoMixConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    fRules = TRef<IAutoMixRuleList>(MakeInstanceObject<TAutoMixRuleList>(iInstance).Get());
    if (IAutoMixRuleList* rules = iInstance ? iInstance->GetAutoMixRules() : nullptr)
        fRules->Assign(rules);
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    auto* rulesTab = new QWidget(tabs);
    auto* rulesLayout = new QVBoxLayout(rulesTab);
    rulesLayout->setContentsMargins(0, 0, 0, 0);
    fRuleList = new TEditAutoMixRuleListForm(rulesTab, iInstance);
    // The form gets the list object itself. No method here copies rules back from the form, so
    // ApplyConfig and SaveConfig rely on it editing this very list.
    fRuleList->SetList(fRules.Get());
    rulesLayout->addWidget(fRuleList);
    tabs->addTab(rulesTab, PageText("Rules"));
    layout->addWidget(tabs);
}

// Left to Qt, the child form would be deleted in the base class destructor, after the member
// fRules has released its reference. Deleting it here reverses that order and also removes it from
// its parent, so Qt does not delete it again.
TAutoMixConfigPageForm::~TAutoMixConfigPageForm()
{
    // The embedded list page lets go of the rules before the page does.
    delete fRuleList;
    fRuleList = nullptr;
}

void TAutoMixConfigPageForm::ApplyConfig()
{
    if (IAutoMixRuleList* rules = Instance() ? Instance()->GetAutoMixRules() : nullptr)
        rules->Assign(fRules.Get());
}

void TAutoMixConfigPageForm::SaveConfig()
{
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr)
        config->WriteMultiSectionValues(cCategory, fRules->GetSectionPrefix(), fRules->GetConfig().Get());
}
