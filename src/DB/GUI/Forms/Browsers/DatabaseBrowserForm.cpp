/*
 * Registers the database tree pane under its class ID, caption and constructors; the behaviour is
 * inherited from TBaseDatabaseBrowserForm.
 */
#include "DB/GUI/Forms/Browsers/DatabaseBrowserForm.h"

#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TDatabaseBrowserForm, [](TClassInfoBuilder<TDatabaseBrowserForm>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DatabaseBrowser")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Database")));
    b.Attribute(BrowserPaneAttribute(DefaultPaneConstructors<TDatabaseBrowserForm>()));
})

TDatabaseBrowserForm::~TDatabaseBrowserForm() = default;
