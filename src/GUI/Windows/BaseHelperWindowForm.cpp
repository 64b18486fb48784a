#include "GUI/Windows/BaseHelperWindowForm.h"

#include <QToolBar>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TBaseHelperWindowForm, [](TClassInfoBuilder<TBaseHelperWindowForm>&) {})

TBaseHelperWindowForm::TBaseHelperWindowForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
{
    setWindowFlags(Qt::Window);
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
