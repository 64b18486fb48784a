/*
 * Adds a user task and an availability check to the class configuration of helper windows, and
 * builds their common frame of tool bar and main panel. HandleAttribute collects both values from
 * a class's attributes; the static GetUserTask and IsAvailable read them by class, so a window can
 * be judged before it is created. Descendants put their contents into the tool bar and the panel.
 */
#include "GUI/Windows/BaseHelperWindowForm.h"

#include "Foundation/KestrovaAttributes.h"

#include <QToolBar>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TBaseHelperWindowFormClassConfig, [](TClassInfoBuilder<TBaseHelperWindowFormClassConfig>&) {})

TBaseHelperWindowFormClassConfig::TBaseHelperWindowFormClassConfig(TClass iClass)
    : TBaseInstanceFormClassConfig(iClass)
{
}

void TBaseHelperWindowFormClassConfig::HandleAttribute(const TCustomAttribute& iAttribute)
{
    // The base takes the preferences section from the same attributes; without this call it would
    // stay empty.
    TInherited::HandleAttribute(iAttribute);
    if (const auto* task = AttributeAs<UserTaskAttribute>(iAttribute))
        fUserTask = task->Value();
    if (const auto* availability = AttributeAs<HelperWindowAvailabilityAttribute>(iAttribute))
        fAvailability = availability->Value();
}

KV_DEFINE_CLASS(TBaseHelperWindowForm, [](TClassInfoBuilder<TBaseHelperWindowForm>& b) {
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Helper window")));
    // Makes the configuration of this class the type that the static methods below ask for.
    b.Attribute(ClassConfigClassAttribute(ClassOf<TBaseHelperWindowFormClassConfig>()));
})

TUserTask TBaseHelperWindowForm::GetUserTask(TClass iClass)
{
    return ::GetClassConfig<TBaseHelperWindowFormClassConfig>(iClass).UserTask();
}

bool TBaseHelperWindowForm::IsAvailable(TClass iClass, IInstanceData* iInstance)
{
    const auto& config = ::GetClassConfig<TBaseHelperWindowFormClassConfig>(iClass);
    const TUserTask task = config.UserTask();
    // A class that needs a task is refused when there is no instance to ask; with utNone the
    // question is skipped and only the availability function decides.
    if (task != utNone && !(iInstance && iInstance->UserCanPerformTask(task)))
        return false;
    return !config.Availability() || config.Availability()(iInstance);
}

QString TBaseHelperWindowForm::GetPreferencesSection() const
{
    const QString section = TBaseInstanceForm::GetPreferencesSection();
    // The base form restores and saves a position only under a section that is not empty, so the
    // fallback below gives windows without the attribute a saved position too.
    if (!section.isEmpty())
        return section;
    // The class ID, the class name unless ClassIDAttribute names one.
    return GetClassConfig().ID();
}

TBaseHelperWindowForm::TBaseHelperWindowForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
{
    // Its own task-bar button: a top-level window even with an owner.
    setWindowFlags(Qt::Window);
    // An open helper window does not keep the application running once its other windows are
    // closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    fToolBar = new QToolBar(this);
    fToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(fToolBar);
    fMainPanel = new QWidget(this);
    // The stretch factor gives the panel all height that the tool bar leaves.
    layout->addWidget(fMainPanel, 1);
}

TBaseHelperWindowForm::~TBaseHelperWindowForm() = default;
