#include "GUI/BaseConfigForm.h"

#include "Classes/FormClassRegistry.h"
#include "Classes/FormControlBinding.h"
#include "Classes/InstanceObject.h"
#include "Classes/UpdateObject.h"

#include <QShowEvent>

#include <memory>

namespace {

// The depth of iInterface in the class chain of iObject's class: 0 for the
// most derived class; -1 when no class of the chain names it.
int ImplementationDepth(TClass iClass, const QUuid& iInterface)
{
    int depth = 0;
    for (TClass cls = iClass; cls; cls = cls->Parent(), ++depth)
        if (cls->Interfaces().contains(iInterface))
            return depth;
    return -1;
}

TClass ObjectClass(IInterface* iObject)
{
    const TRef<TInstanceObject> object = Query<TInstanceObject>(iObject);
    return object ? &object->ClassInfo() : nullptr;
}

// The smallest depth of the form's supported interfaces in the object's chain.
int FitOf(TClass iFormClass, TClass iObjectClass)
{
    int best = -1;
    for (TClass cls = iFormClass; cls; cls = cls->Parent())
        for (const SupportsObjectAttribute* supports : cls->Attributes<SupportsObjectAttribute>()) {
            const int depth = ImplementationDepth(iObjectClass, supports->Value());
            if (depth >= 0 && (best < 0 || depth < best))
                best = depth;
        }
    return best;
}

} // namespace

// ---- TBaseInstanceForm ----

KV_DEFINE_CLASS(TBaseInstanceForm, [](TClassInfoBuilder<TBaseInstanceForm>&) {})

TBaseInstanceForm::TBaseInstanceForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : QDialog(iOwner)
    , fContext(iContext)
    , fInstance(iInstance)
{
}

TBaseInstanceForm::~TBaseInstanceForm() = default;

QString TBaseInstanceForm::GetPreferencesSection() const
{
    for (TClass cls = &ClassInfo(); cls; cls = cls->Parent())
        if (const auto* section = cls->FindAttribute<PreferencesSectionAttribute>())
            return section->Value();
    return {};
}

void TBaseInstanceForm::showEvent(QShowEvent* iEvent)
{
    QDialog::showEvent(iEvent);
    if (fShown)
        return;
    fShown = true;
    RestorePosition();
}

// ---- TBaseConfigForm ----

KV_DEFINE_CLASS(TBaseConfigForm, [](TClassInfoBuilder<TBaseConfigForm>&) {})

TBaseConfigForm::TBaseConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
{
}

TBaseConfigForm::~TBaseConfigForm() = default;

void TBaseConfigForm::Load(IInterface* iObject)
{
    DoLoad(iObject);
}

void TBaseConfigForm::Save(IInterface* iObject)
{
    DoSave(iObject);
}

void TBaseConfigForm::DoLoad(IInterface* iObject)
{
    LoadControlsFromObject(AddressOf(*this), *QueryForced<TUpdateObject>(iObject));
}

void TBaseConfigForm::DoSave(IInterface* iObject)
{
    SaveControlsToObject(AddressOf(*this), *QueryForced<TUpdateObject>(iObject));
}

bool TBaseConfigForm::Supports(TClass iFormClass, IInterface* iObject)
{
    const TClass objectClass = ObjectClass(iObject);
    return objectClass && FitOf(iFormClass, objectClass) >= 0;
}

TClass TBaseConfigForm::FindFormClass(IInterface* iObject)
{
    const TClass objectClass = ObjectClass(iObject);
    if (!objectClass)
        return nullptr;
    TClass best = nullptr;
    int bestFit = -1;
    // Highest priority first, so among equal fits the first one stays.
    for (TClass formClass : FormClassRegistry().GetClassesByClassType(ClassOf<TBaseConfigForm>())) {
        const int fit = FitOf(formClass, objectClass);
        if (fit >= 0 && (bestFit < 0 || fit < bestFit)) {
            best = formClass;
            bestFit = fit;
        }
    }
    return best;
}

namespace {

// Shows iForm modally on iObject; saves and returns true on OK.
bool RunForm(TBaseConfigForm& iForm, IInterface* iObject)
{
    iForm.Load(iObject);
    if (iForm.exec() != QDialog::Accepted)
        return false;
    iForm.Save(iObject);
    return true;
}

std::unique_ptr<TBaseConfigForm> NewForm(TClass iFormClass, QWidget* iOwner, IInstanceData* iInstance,
                                         IInterface* iContext)
{
    // Registered form classes are config forms (FindFormClass asks for them).
    return std::unique_ptr<TBaseConfigForm>(
        static_cast<TBaseConfigForm*>(iFormClass->NewInstance<TBaseInstanceForm>(iOwner, iContext, iInstance)));
}

} // namespace

bool TBaseConfigForm::AutoRunForExistingObject(QWidget* iOwner, IInstanceData* iInstance, IInterface* iObject,
                                               IInterface* iContext)
{
    const TClass formClass = FindFormClass(iObject);
    if (!formClass)
        return false;
    return RunForm(*NewForm(formClass, iOwner, iInstance, iContext), iObject);
}

bool TBaseConfigForm::AutoRunForNewObject(QWidget* iOwner, IInstanceData* iInstance, IInterface* iObject,
                                          IInterface* iContext)
{
    const TClass formClass = FindFormClass(iObject);
    if (!formClass)
        return false;
    const std::unique_ptr<TBaseConfigForm> form = NewForm(formClass, iOwner, iInstance, iContext);
    if (!form->PreConfigureObject(iInstance, iContext, iObject))
        return false;
    return RunForm(*form, iObject);
}

bool TBaseConfigForm::PreConfigureObject(IInstanceData* /*iInstance*/, IInterface* /*iContext*/,
                                         IInterface* /*iObject*/)
{
    return true;
}

// ---- TBaseConfigPageForm ----

KV_DEFINE_CLASS(TBaseConfigPageForm, [](TClassInfoBuilder<TBaseConfigPageForm>&) {})

TBaseConfigPageForm::TBaseConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : QWidget(iParent)
    , fInstance(iInstance)
{
}

TBaseConfigPageForm::~TBaseConfigPageForm() = default;
