#include "DB/GUI/Forms/BaseDBAccessForm.h"

KV_DEFINE_CLASS(TBaseDBAccessForm, [](TClassInfoBuilder<TBaseDBAccessForm>&) {})

TBaseDBAccessForm::TBaseDBAccessForm(QWidget* iOwner, IDBAccess* iDBAccess, IInterface* iContext,
                                     IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
    , fDBAccess(iDBAccess)
{
}

TBaseDBAccessForm::~TBaseDBAccessForm() = default;
