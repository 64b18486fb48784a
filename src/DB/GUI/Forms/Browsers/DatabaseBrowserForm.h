#pragma once

// TDatabaseBrowserForm ("DatabaseBrowser", "Database"): the category tree
// of every database of the instance as a pane of the side panel.
//
// GUI thread only.

#include "DB/GUI/Forms/Browsers/BaseDatabaseBrowserForm.h"

class TDatabaseBrowserForm : public TBaseDatabaseBrowserForm
{
    KV_CLASS(TDatabaseBrowserForm, TBaseDatabaseBrowserForm)

public:
    using TBaseDatabaseBrowserForm::TBaseDatabaseBrowserForm;
    ~TDatabaseBrowserForm() override;
};
