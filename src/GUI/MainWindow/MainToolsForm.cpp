#include "GUI/MainWindow/MainToolsForm.h"

#include <QCloseEvent>
#include <QCoreApplication>

KV_DEFINE_CLASS(TMainToolsForm, [](TClassInfoBuilder<TMainToolsForm>& b) {
    b.Attribute(PreferencesSectionAttribute(QStringLiteral("MainTools")));
})

TMainToolsForm::TMainToolsForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
{
    setObjectName(QStringLiteral("MainToolsForm"));
    setWindowTitle(QCoreApplication::translate("TMainToolsForm", "Tools"));
    setWindowFlags(Qt::Tool);
}

void TMainToolsForm::closeEvent(QCloseEvent* iEvent)
{
    iEvent->ignore();
    hide();
}
