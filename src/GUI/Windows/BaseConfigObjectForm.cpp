/*
 * Passes owner, context and instance on to the base form and keeps the configuration object in a
 * reference member for as long as the window lives.
 */
#include "GUI/Windows/BaseConfigObjectForm.h"

KV_DEFINE_CLASS(TBaseConfigObjectForm, [](TClassInfoBuilder<TBaseConfigObjectForm>&) {})

TBaseConfigObjectForm::TBaseConfigObjectForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                                             IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance), fConfigObject(iObject)
{
}

TBaseConfigObjectForm::~TBaseConfigObjectForm() = default;
