/*
 * Registers the module class under the ID "MiscDatabases" and lists the iTunes and SAM database
 * classes as the two classes it provides.
 */
#include "modules/MiscDatabases/MiscDatabasesModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/MiscDatabases/ITunesDatabase.h"
#include "modules/MiscDatabases/SAM4Database.h"

KV_DEFINE_CLASS(TMiscDatabasesModule, [](TClassInfoBuilder<TMiscDatabasesModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("MiscDatabases")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TiTunesDatabase>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TSAM4Database>(), 0));
})
