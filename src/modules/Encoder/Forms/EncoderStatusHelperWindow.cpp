#include "modules/Encoder/Forms/EncoderStatusHelperWindow.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Encoder/Forms/EncoderStatusToolWindow.h"

#include <QCoreApplication>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TEncoderStatusHelperWindowForm, [](TClassInfoBuilder<TEncoderStatusHelperWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Encoder Status")));
})

TEncoderStatusHelperWindowForm::TEncoderStatusHelperWindowForm(QWidget* iOwner, IInterface* iContext,
                                                               IInstanceData* iInstance)
    : TBaseHelperWindowForm(iOwner, iContext, iInstance)
    , fConfig(MakeInstanceObject<TEncoderStatusToolWindowConfigObject>(iInstance))
{
    setWindowTitle(QCoreApplication::translate("Kestrova", "Encoder Status"));
    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    fStatusWindow = new TEncoderStatusToolWindowForm(MainPanel(), static_cast<IFormConfigObject*>(fConfig.Get()),
                                                     iContext, iInstance);
    fStatusWindow->ApplyConfig();
    layout->addWidget(fStatusWindow);
    fStatusWindow->show();
}

TEncoderStatusHelperWindowForm::~TEncoderStatusHelperWindowForm()
{
    delete fStatusWindow;
}
