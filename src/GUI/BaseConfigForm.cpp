/*
 * Picks the dialog for an object, runs it and saves the result, and holds the base of the
 * configuration pages. Class attributes are collected in the class configurations, and
 * FindFormClass scores the registered form classes with them against the object's class chain. The
 * Auto functions build the winner through NewForm, Load it and hand it back or run it modally.
 * From then on the buttons work on the object that Load kept. Both accept and Apply must pass
 * CanSave before anything is saved.
 */
#include "GUI/BaseConfigForm.h"

#include "Classes/Persistence/FormClassRegistry.h"
#include "Classes/Persistence/FormControlBinding.h"
#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/UpdateObject.h"

#include "Foundation/KestrovaAttributes.h"
#include "Foundation/UpdateScope.h"
#include "GUI/Tools/SignInForm.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QList>
#include <QMessageBox>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Whether a class of iObjectClass's chain names iInterface.
bool ClassImplements(TClass iObjectClass, const QUuid& iInterface)
{
    // Goes up the parent chain because an interface may be named by an ancestor only. A null class
    // ends the loop at once with false.
    for (TClass cls = iObjectClass; cls; cls = cls->Parent())
        if (cls->Interfaces().contains(iInterface))
            return true;
    return false;
}

// Null when the object yields no TInstanceObject; the callers here treat that as no match, not as
// an error.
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
    int score = 0;
    // With two supported interfaces, an object that has both scores 2 and an object that has one
    // of them scores 0, not 1. A form class that names no interface also ends at 0, which
    // FindFormClass never accepts.
    for (const QUuid& supported : GetClassConfig<TBaseConfigFormClassConfig>(iFormClass).SupportedGUIDs()) {
        if (!ClassImplements(iObjectClass, supported))
            return 0;
        ++score;
    }
    return score;
}

} // namespace

// ---- TBaseConfigForm ----

KV_DEFINE_CLASS(TBaseConfigFormClassConfig, [](TClassInfoBuilder<TBaseConfigFormClassConfig>&) {})

TBaseConfigFormClassConfig::TBaseConfigFormClassConfig(TClass iClass)
    : TBaseInstanceFormClassConfig(iClass)
{
}

// Appends without looking for duplicates, so an interface named twice counts twice in ScoreOf.
void TBaseConfigFormClassConfig::HandleAttribute(const TCustomAttribute& iAttribute)
{
    TInherited::HandleAttribute(iAttribute);
    if (const auto* supports = AttributeAs<SupportsObjectAttribute>(iAttribute))
        fSupportedGUIDs.append(supports->Value());
}

KV_DEFINE_CLASS(TBaseConfigForm, [](TClassInfoBuilder<TBaseConfigForm>& b) {
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Configuration dialog")));
    b.Attribute(ClassConfigClassAttribute(ClassOf<TBaseConfigFormClassConfig>()));
})

TBaseConfigForm::TBaseConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
{
}

TBaseConfigForm::~TBaseConfigForm() = default;

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

// The object is stored before the controls are filled, so DoLoad and AfterLoad can already use
// Object(). If DoLoad raises, the form still holds the object and AfterLoad is skipped.
void TBaseConfigForm::Load(IInterface* iObject)
{
    fObject = TRef<IInterface>(iObject);
    // A dialog without a caption of its own is named after what it edits.
    if (windowTitle().isEmpty())
        if (const TRef<IUpdateObject> object = Query<IUpdateObject>(iObject))
            setWindowTitle(object->GetObjectClassDescription());
    DoLoad(iObject);
    AfterLoad();
}

void TBaseConfigForm::Save(IInterface* iObject)
{
    // One change message for everything one save changes.
    if (const TRef<IUpdateObject> object = Query<IUpdateObject>(iObject)) {
        // Lives until the return below, and also ends when DoSave raises. Being declared after the
        // reference it works on, it is destroyed before that reference is released.
        const TUpdateScope update(*object);
        DoSave(iObject);
        return;
    }
    DoSave(iObject);
}

// ValidateInput starts with an empty message and a null control; only when it sets both is the
// input refused. The control is brought into view before the message box blocks.
bool TBaseConfigForm::CanSave()
{
    QString message;
    QWidget* control = nullptr;
    ValidateInput(message, control);
    if (message.isEmpty() || !control)
        return true;
    // Every tab sheet the control lies on becomes its tab widget's current one.
    for (QWidget* widget = control; widget && widget != this; widget = widget->parentWidget()) {
        // QTabWidget keeps its pages in a QStackedWidget, so a page is known by a stack as parent
        // and a tab widget as grandparent. The walk continues after a hit because tab widgets can
        // be nested: for a control on an inner page, the inner tab widget switches first, then the
        // outer one.
        auto* stack = qobject_cast<QStackedWidget*>(widget->parentWidget());
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs)
            tabs->setCurrentWidget(widget);
    }
    // Comes after the tabs are switched, since a control on a hidden page cannot take the focus
    // yet.
    control->setFocus(Qt::OtherFocusReason);
    QMessageBox::warning(this, windowTitle(), message);
    return false;
}

// Both handlers return before QDialog::accept, so a failed save never reaches RunForm as Accepted.
// Without a loaded object the dialog just closes. DoSave is called directly, so the update scope
// of Save is not opened here.
void TBaseConfigForm::accept()
{
    try {
        if (!CanSave())
            return;
        if (fObject)
            DoSave(fObject.Get());
    } catch (const EAbort&) {
        return;
    } catch (const Exception& error) {
        QMessageBox::critical(this, windowTitle(), error.Message());
        return;
    }
    QDialog::accept();
}

// Unlike in accept, both handlers fall through to the inherited reject, so a failing DoCancel
// cannot keep the user in the dialog.
void TBaseConfigForm::reject()
{
    try {
        DoCancel();
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        QMessageBox::critical(this, windowTitle(), error.Message());
    }
    QDialog::reject();
}

void TBaseConfigForm::Apply()
{
    try {
        // The check comes first and runs even without an object, so wrong input is still reported
        // then.
        if (CanSave() && fObject)
            Save(fObject.Get());
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        QMessageBox::critical(this, windowTitle(), error.Message());
    }
}

// Installs the form's top-level layout, so the form must not have one yet. The returned panel
// takes the spare height through its stretch of 1, while the button row keeps its own. The parts
// belong to the form as child widgets.
QWidget* TBaseConfigForm::CreateStandardPanels()
{
    auto* layout = new QVBoxLayout(this);
    auto* main = new QWidget(this);
    layout->addWidget(main, 1);
    fButtonsPanel = new QWidget(this);
    auto* buttons = new QHBoxLayout(fButtonsPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    fOkButton = new QPushButton(Translated("OK"), fButtonsPanel);
    fOkButton->setDefault(true);
    fCancelButton = new QPushButton(Translated("Cancel"), fButtonsPanel);
    fApplyButton = new QPushButton(Translated("Apply"), fButtonsPanel);
    buttons->addWidget(fOkButton);
    buttons->addWidget(fCancelButton);
    buttons->addWidget(fApplyButton);
    layout->addWidget(fButtonsPanel);
    // The lambdas call the virtual accept and reject, so a subclass's overrides run for these
    // buttons too.
    connect(fOkButton, &QPushButton::clicked, this, [this] { accept(); });
    connect(fCancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(fApplyButton, &QPushButton::clicked, this, [this] { Apply(); });
    return main;
}

void TBaseConfigForm::SetEmbedded(bool iValue)
{
    // A form keeps the window flags its constructor chose until it is embedded.
    if (iValue == fEmbedded)
        return;
    fEmbedded = iValue;
    if (fButtonsPanel)
        fButtonsPanel->setVisible(!iValue);
    // Forms that lay out their own button boxes lose them the same way.
    for (QDialogButtonBox* box : findChildren<QDialogButtonBox*>(Qt::FindDirectChildrenOnly))
        box->setVisible(!iValue);
    // Changing the window flags hides a visible widget in Qt, so the caller has to show the form
    // again afterwards.
    setWindowFlags(iValue ? Qt::Widget : Qt::Dialog);
    setAutoFillBackground(!iValue);
}

// QueryForced raises for an object that is no TUpdateObject, before any control is filled.
void TBaseConfigForm::DoLoad(IInterface* iObject)
{
    LoadControlsFromObject(AddressOf(*this), *QueryForced<TUpdateObject>(iObject));
    if (windowTitle().isEmpty())
        if (const TRef<IUpdateObject> object = Query<IUpdateObject>(iObject))
            setWindowTitle(Translated("Configure %1").arg(object->GetObjectClassDescription()));
}

// Makes the same demand on the object as DoLoad. It opens no update scope of its own; Save does
// that around it.
void TBaseConfigForm::DoSave(IInterface* iObject)
{
    SaveControlsToObject(AddressOf(*this), *QueryForced<TUpdateObject>(iObject));
}

bool TBaseConfigForm::Supports(TClass iFormClass, IInterface* iObject)
{
    return SupportsObject(iFormClass, iObject) > 0;
}

int TBaseConfigForm::SupportsObject(TClass iFormClass, IInterface* iObject)
{
    const TClass objectClass = ObjectClass(iObject);
    return objectClass ? ScoreOf(iFormClass, objectClass) : 0;
}

// Sets oClass in both cases; it is null when the answer is false.
bool TBaseConfigForm::TryGetClassForObject(IInterface* iObject, TClass& oClass)
{
    oClass = FindFormClass(iObject);
    return oClass != nullptr;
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
        // The strict comparison keeps out classes that scored 0 and lets the earlier of two equals
        // stay. With scores 1, 2, 2 in registry order the second class wins.
        if (score > bestScore) {
            best = formClass;
            bestScore = score;
        }
    }
    return best;
}

namespace {

// Shows iForm modally on iObject; true when OK saved and closed it.
bool RunForm(TBaseConfigForm& iForm, IInterface* iObject)
{
    // What Load raises goes to the caller, as the dialog is not open yet.
    iForm.Load(iObject);
    return iForm.exec() == QDialog::Accepted;
}

// Takes the instance before the context but passes them on in the constructor's order, context
// first. The cast is unchecked, so iFormClass must descend from TBaseConfigForm.
std::unique_ptr<TBaseConfigForm> NewForm(TClass iFormClass, QWidget* iOwner, IInstanceData* iInstance,
                                         IInterface* iContext)
{
    // Registered form classes are config forms (FindFormClass asks for them).
    return std::unique_ptr<TBaseConfigForm>(
        static_cast<TBaseConfigForm*>(iFormClass->NewInstance<TBaseInstanceForm>(iOwner, iContext, iInstance)));
}

} // namespace

// The form is destroyed again when Load raises, since the unique_ptr holds it from the start. It
// is returned without being shown.
std::unique_ptr<TBaseConfigForm> TBaseConfigForm::AutoCreate(QWidget* iOwner, IInstanceData* iInstance,
                                                             IInterface* iContext, IInterface* iObject,
                                                             bool iEmbedded)
{
    const TClass formClass = FindFormClass(iObject);
    if (!formClass)
        throw Exception(QStringLiteral("No configuration dialog class found"));
    std::unique_ptr<TBaseConfigForm> form = NewForm(formClass, iOwner, iInstance, iContext);
    form->Load(iObject);
    form->SetEmbedded(iEmbedded);
    return form;
}

bool TBaseConfigForm::AutoRunForExistingObject(QWidget* iOwner, IInstanceData* iInstance, IInterface* iObject,
                                               IInterface* iContext)
{
    const TClass formClass = FindFormClass(iObject);
    if (!formClass)
        return false;
    // The temporary pointer lives to the end of this statement, so the form outlasts exec and is
    // gone when the function returns.
    return RunForm(*NewForm(formClass, iOwner, iInstance, iContext), iObject);
}

bool TBaseConfigForm::AutoRunForNewObject(QWidget* iOwner, IInstanceData* iInstance, IInterface* iObject,
                                          IInterface* iContext)
{
    const TClass formClass = FindFormClass(iObject);
    if (!formClass)
        return true;
    const std::unique_ptr<TBaseConfigForm> form = NewForm(formClass, iOwner, iInstance, iContext);
    // Runs before Load, so what it sets in the new object appears in the controls; Object() is
    // still null at this point.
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

KV_DEFINE_CLASS(TBaseConfigPageFormClassConfig, [](TClassInfoBuilder<TBaseConfigPageFormClassConfig>&) {})

TBaseConfigPageFormClassConfig::TBaseConfigPageFormClassConfig(TClass iClass)
    : TBaseInstanceFormClassConfig(iClass)
{
}

// A later path replaces an earlier one, while the runtime mark stays once it is set.
void TBaseConfigPageFormClassConfig::HandleAttribute(const TCustomAttribute& iAttribute)
{
    TInherited::HandleAttribute(iAttribute);
    if (const auto* path = AttributeAs<ConfigPathAttribute>(iAttribute))
        fConfigPath = path->Value();
    else if (AttributeAs<RuntimeConfigPageAttribute>(iAttribute))
        fRuntimeConfigPage = true;
}

KV_DEFINE_CLASS(TBaseConfigPageForm, [](TClassInfoBuilder<TBaseConfigPageForm>& b) {
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Configuration page")));
    b.Attribute(ClassConfigClassAttribute(ClassOf<TBaseConfigPageFormClassConfig>()));
})

TBaseConfigPageForm::TBaseConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : QWidget(iParent)
    , fInstance(iInstance)
{
}

TBaseConfigPageForm::~TBaseConfigPageForm() = default;

void TBaseConfigPageForm::RequestClose()
{
    if (fOnRequestClose)
        fOnRequestClose(this);
}

const TBaseConfigPageFormClassConfig& TBaseConfigPageForm::GetClassConfig(TClass iClass)
{
    // The leading :: is needed because the bare name would find the member functions, which hide
    // the global template.
    return ::GetClassConfig<TBaseConfigPageFormClassConfig>(iClass);
}
