/*
 * Registers the hidden module "DBClientForms", through which the factory gets the settings dialog
 * TDBClientDatabaseConfigForm for database server connections.
 */
#include "modules/DBClient/Forms/DBClientFormsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/DBClient/Forms/DBClientDatabaseConfigForm.h"

KV_DEFINE_CLASS(TDBClientFormsModule, [](TClassInfoBuilder<TDBClientFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DBClientForms")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesFormAttribute(ClassOf<TDBClientDatabaseConfigForm>(), 0));
})
