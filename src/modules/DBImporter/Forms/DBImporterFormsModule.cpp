/*
 * Announces the importer's forms through class attributes alone: the folder dialog, and the main
 * window under the name "dbimporter", by which the run mode is chosen.
 */
#include "modules/DBImporter/Forms/DBImporterFormsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/DBImporter/Forms/DBImporterFolderConfig.h"
#include "modules/DBImporter/Forms/DBImporterMainWindows.h"

KV_DEFINE_CLASS(TDBImporterFormsModule, [](TClassInfoBuilder<TDBImporterFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DBImporterForms")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesFormAttribute(ClassOf<TDBImporterFolderConfigForm>(), 0));
    b.Attribute(ProvidesMainWindowAttribute(QStringLiteral("dbimporter"), ClassOf<TDBImporterMainWindow>(), 0));
})
