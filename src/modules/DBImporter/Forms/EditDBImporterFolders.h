#pragma once

// The page "Monitored Folders" of the importer window: the database's
// watched folders with Add, Configure, Remove, Import and Export of the
// list page. The database access goes into the context under "DBAccess",
// where the folder dialogs find it.

#include "DB/DBAccessIntf.h"
#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"

class TEditDBImporterFoldersForm : public TConfigObjectListConfigPageForm
{
    KV_CLASS(TEditDBImporterFoldersForm, TConfigObjectListConfigPageForm)

public:
    TEditDBImporterFoldersForm(QWidget* iOwner, IDBAccess* iDBAccess, IInterface* iContext, IInstanceData* iInstance);
    ~TEditDBImporterFoldersForm() override;

    IDBAccess* DBAccess() const { return fDBAccess.Get(); }

private:
    const TRef<IDBAccess> fDBAccess;
};
