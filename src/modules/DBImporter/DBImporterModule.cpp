/*
 * Registers the importer's module under the class ID "DBImporter" and makes TDBImporterFolder
 * available to the factory; it has no behaviour of its own.
 */
#include "modules/DBImporter/DBImporterModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/DBImporter/DBImporterFolder.h"

KV_DEFINE_CLASS(TDBImporterModule, [](TClassInfoBuilder<TDBImporterModule>& b) {
    b.Implements<IDBImporterModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("DBImporter")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("KestrovaDB Auto Importer")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TDBImporterFolder>(), 0));
})
