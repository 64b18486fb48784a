/*
 * Ties a configuration object to the window that shows it. HandleAttribute records the form class
 * in the class config, GetFormClassConfig finds that config for the object's own class, and
 * CreateFormInstance builds the window from it and applies the configuration before handing it
 * out.
 */
#include "GUI/Windows/FormConfigObject.h"

#include "GUI/Windows/BaseConfigObjectForm.h"

#include <memory>

KV_DEFINE_CLASS(TFormConfigObjectClassConfig, [](TClassInfoBuilder<TFormConfigObjectClassConfig>&) {})

TFormConfigObjectClassConfig::TFormConfigObjectClassConfig(TClass iClass)
    : TSerializableObjectClassConfig(iClass)
{
}

void TFormConfigObjectClassConfig::HandleAttribute(const TCustomAttribute& iAttribute)
{
    // The inherited handler sees the attribute first. One that is not a FormClassAttribute leaves
    // fFormClass unchanged, while a later form attribute replaces an earlier one.
    TInherited::HandleAttribute(iAttribute);
    if (const auto* form = AttributeAs<FormClassAttribute>(iAttribute))
        fFormClass = form->Value();
}

KV_DEFINE_CLASS(TFormConfigObject, [](TClassInfoBuilder<TFormConfigObject>& b) {
    b.Attribute(ClassConfigClassAttribute(ClassOf<TFormConfigObjectClassConfig>()));
    b.Implements<IFormConfigObject>();
})

TFormConfigObject::TFormConfigObject(IInstanceData* iInstance)
    : TConfigObject(iInstance)
{
}

TFormConfigObject::~TFormConfigObject() = default;

const TFormConfigObjectClassConfig& TFormConfigObject::GetFormClassConfig() const
{
    return ::GetClassConfig<TFormConfigObjectClassConfig>(ClassConfig().Class());
}

TBaseConfigObjectForm* TFormConfigObject::CreateFormInstance(QWidget* iOwner, IInterface* iContext)
{
    const TClass formClass = GetFormClassConfig().FormClass();
    // NewInstance is reached only with a class of the right base; no class or an unrelated one
    // raises here.
    if (!formClass || !formClass->InheritsFrom(ClassOf<TBaseConfigObjectForm>()))
        throw EAssertionFailed(QStringLiteral("No screen object window for ") + ClassConfig().Class()->ClassName());
    // The unique_ptr deletes the form if ApplyConfig throws; after release() the pointer is the
    // caller's.
    std::unique_ptr<TBaseConfigObjectForm> form(
        formClass->NewInstance<TBaseConfigObjectForm>(iOwner, static_cast<IFormConfigObject*>(this), iContext, Instance()));
    form->ApplyConfig();
    return form.release();
}
