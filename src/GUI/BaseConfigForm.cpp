#include "GUI/BaseConfigForm.h"

#include "Classes/Persistence/FormClassRegistry.h"
#include "Classes/Persistence/FormControlBinding.h"
#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/UpdateObject.h"

#include <QList>
#include <QShowEvent>

#include <memory>

namespace {

// Whether a class of iObjectClass's chain names iInterface.
bool ClassImplements(TClass iObjectClass, const QUuid& iInterface)
{
    for (TClass cls = iObjectClass; cls; cls = cls->Parent())
        if (cls->Interfaces().contains(iInterface))
            return true;
    return false;
}

TClass ObjectClass(IInterface* iObject)
{
    const TRef<TInstanceObject> object = Query<TInstanceObject>(iObject);
    return object ? &object->ClassInfo() : nullptr;
}

// The number of the form's supported interfaces (its own and its
// ancestors'), or 0 as soon as the object lacks one of them: a form made
// for a more specific interface outranks its base only for objects that
// have that interface too.
int ScoreOf(TClass iFormClass, TClass iObjectClass)
{
    QList<TClass> chain;
    for (TClass cls = iFormClass; cls; cls = cls->Parent())
        chain.prepend(cls);
    int score = 0;
    for (TClass cls : chain)
        for (const SupportsObjectAttribute* supports : cls->Attributes<SupportsObjectAttribute>()) {
            if (!ClassImplements(iObjectClass, supports->Value()))
                return 0;
            ++score;
        }
    return score;
}

} // namespace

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
    return objectClass && ScoreOf(iFormClass, objectClass) > 0;
}

TClass TBaseConfigForm::FindFormClass(IInterface* iObject)
{
    const TClass objectClass = ObjectClass(iObject);
    if (!objectClass)
        return nullptr;
    TClass best = nullptr;
    int bestScore = 0;
    // Highest priority first, so among equal scores the first one stays.
    for (TClass formClass : FormClassRegistry().GetClassesByClassType(ClassOf<TBaseConfigForm>())) {
        const int score = ScoreOf(formClass, objectClass);
        if (score > bestScore) {
            best = formClass;
            bestScore = score;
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
