#include "GUI/ScreenObjects/DynamicTextToolWindow.h"

#include "Classes/Instance/ExpandVariables.h"
#include "Foundation/KestrovaAttributes.h"

#include <QTimer>

KV_DEFINE_CLASS(TDynamicTextToolWindowConfigObject, [](TClassInfoBuilder<TDynamicTextToolWindowConfigObject>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DynamicText")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Dynamic Text")));
    b.Attribute(FormClassAttribute(ClassOf<TDynamicTextToolWindowForm>()));
    b.Implements<IDynamicTextToolWindow>();
})

TDynamicTextToolWindowConfigObject::TDynamicTextToolWindowConfigObject(IInstanceData* iInstance)
    : TStaticTextToolWindowConfigObject(iInstance)
{
}

TDynamicTextToolWindowConfigObject::~TDynamicTextToolWindowConfigObject() = default;

KV_DEFINE_CLASS(TDynamicTextToolWindowForm, [](TClassInfoBuilder<TDynamicTextToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Dynamic Text")));
})

TDynamicTextToolWindowForm::TDynamicTextToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject,
                                                       IInterface* iContext, IInstanceData* iInstance)
    : TStaticTextToolWindowForm(iOwner, iObject, iContext, iInstance)
{
    fUpdateTimer = new QTimer(this);
    fUpdateTimer->setInterval(1000);
    connect(fUpdateTimer, &QTimer::timeout, this, [this] { UpdateText(); });
    fUpdateTimer->start();
}

TDynamicTextToolWindowForm::~TDynamicTextToolWindowForm() = default;

// Errors reach the text base's refresh, which shows their message.
QString TDynamicTextToolWindowForm::DoGetText() { return ExpandVariables(Instance(), Text()); }
