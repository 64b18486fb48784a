/*
 * Lets the inherited editor work on a clone of the instance's standard attribute list and hands
 * the result back in two steps. ApplyConfig assigns the edited list to the instance. SaveConfig
 * stores the instance's list, not the edited one, so edits reach the file only if ApplyConfig ran
 * first.
 */
#include "GUI/Config/Pages/Options/StandardAttributesConfigPage.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TStandardAttributesConfigPageForm, [](TClassInfoBuilder<TStandardAttributesConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Miscellaneous\\Standard Attributes")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TStandardAttributesConfigPageForm::TStandardAttributesConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TEditStandardAttributesForm(iParent, iInstance)
{
    // The clone keeps edits out of the live list until ApplyConfig; without a list, SetList is not
    // called at all.
    if (IStandardAttributeList* attributes = iInstance ? iInstance->GetStandardAttributes() : nullptr)
        SetList(Query<IBaseList>(attributes->Clone()).Get());
}

TStandardAttributesConfigPageForm::~TStandardAttributesConfigPageForm() = default;

void TStandardAttributesConfigPageForm::ApplyConfig()
{
    IStandardAttributeList* attributes = Instance() ? Instance()->GetStandardAttributes() : nullptr;
    if (attributes && Attributes())
        attributes->Assign(Attributes());
}

void TStandardAttributesConfigPageForm::SaveConfig()
{
    IStandardAttributeList* attributes = Instance() ? Instance()->GetStandardAttributes() : nullptr;
    if (!attributes)
        return;
    // The list is saved before the old section is erased, so an exception while saving leaves that
    // section in place.
    SaveInstanceStandardAttributes(Instance(), attributes);
    if (IConfiguration* config = Instance()->GetConfig())
        config->EraseSection(QStringLiteral("gui"), QStringLiteral("Attributes"));
}
