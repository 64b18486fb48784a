#include "GUI/Windows/BaseHelperWindowForm.h"

#include "Foundation/KestrovaAttributes.h"

#include <QToolBar>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TBaseHelperWindowForm, [](TClassInfoBuilder<TBaseHelperWindowForm>& b) {
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Helper window")));
})

TUserTask TBaseHelperWindowForm::GetUserTask(TClass iClass)
{
    for (TClass cls = iClass; cls; cls = cls->Parent())
        if (const auto* task = cls->FindAttribute<UserTaskAttribute>())
            return task->Value();
    return utNone;
}

bool TBaseHelperWindowForm::IsAvailable(TClass iClass, IInstanceData* iInstance)
{
    const TUserTask task = GetUserTask(iClass);
    return task == utNone || (iInstance && iInstance->UserCanPerformTask(task));
}

QString TBaseHelperWindowForm::GetPreferencesSection() const
{
    const QString section = TBaseInstanceForm::GetPreferencesSection();
    if (!section.isEmpty())
        return section;
    const auto* id = ClassInfo().FindAttribute<ClassIDAttribute>();
    return id ? id->Value() : ClassInfo().ClassName();
}

TBaseHelperWindowForm::TBaseHelperWindowForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
{
    // Its own task-bar button: a top-level window even with an owner.
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    fToolBar = new QToolBar(this);
    fToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(fToolBar);
    fMainPanel = new QWidget(this);
    layout->addWidget(fMainPanel, 1);
}

TBaseHelperWindowForm::~TBaseHelperWindowForm() = default;
