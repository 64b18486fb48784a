#include "GUI/Layout/DetachedScreenObjectContainerForm.h"

#include <QCloseEvent>
#include <QKeyEvent>

KV_DEFINE_CLASS(TDetachedScreenObjectContainerForm, [](TClassInfoBuilder<TDetachedScreenObjectContainerForm>&) {})

TDetachedScreenObjectContainerForm::TDetachedScreenObjectContainerForm(QWidget* iOwner, IInterface* iContext,
                                                                       IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
{
    // A window of its own (no parent window), without a close button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("Kestrova"));
}

TDetachedScreenObjectContainerForm::~TDetachedScreenObjectContainerForm() = default;

void TDetachedScreenObjectContainerForm::closeEvent(QCloseEvent* iEvent)
{
    // Only the user's close is refused; the application quitting closes it.
    if (iEvent->spontaneous())
        iEvent->ignore();
    else
        TBaseInstanceForm::closeEvent(iEvent);
}

void TDetachedScreenObjectContainerForm::keyPressEvent(QKeyEvent* iEvent)
{
    // A dialog would close on Escape.
    if (iEvent->key() == Qt::Key_Escape || (iEvent->key() == Qt::Key_F4 && iEvent->modifiers() & Qt::AltModifier)) {
        iEvent->accept();
        return;
    }
    TBaseInstanceForm::keyPressEvent(iEvent);
}
