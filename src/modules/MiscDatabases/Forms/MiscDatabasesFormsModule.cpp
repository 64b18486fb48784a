/*
 * Registers the iTunes settings form with a hidden module, which adds no behaviour of its own
 * beyond the attributes given here.
 */
#include "modules/MiscDatabases/Forms/MiscDatabasesFormsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/MiscDatabases/Forms/ITunesDatabaseConfigForm.h"

KV_DEFINE_CLASS(TMiscDatabasesFormsModule, [](TClassInfoBuilder<TMiscDatabasesFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("MiscDatabasesForms")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesFormAttribute(ClassOf<TiTunesDatabaseConfigForm>(), 0));
})
