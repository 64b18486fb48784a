#pragma once

// TBaseDBAccessForm: the base of every dialog that works on one library
// database connection. The access is stored before the instance form's
// constructor runs, so what descendants build in their constructors may
// already use it; the form holds it for its whole life.

#include "DB/DBAccessIntf.h"
#include "GUI/Windows/BaseInstanceForm.h"

class TBaseDBAccessForm : public TBaseInstanceForm
{
    KV_CLASS(TBaseDBAccessForm, TBaseInstanceForm)

public:
    TBaseDBAccessForm(QWidget* iOwner, IDBAccess* iDBAccess, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseDBAccessForm() override;

    IDBAccess* DBAccess() const { return fDBAccess.Get(); }

protected:
    const TRef<IDBAccess> fDBAccess;
};
