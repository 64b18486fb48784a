/*
 * Registers the module through class attributes alone: they tie the user settings form and, under
 * the name "dbserver", the main window to it, so the class needs no methods.
 */
#include "modules/DBServer/Forms/DBServerFormsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/DBServer/Forms/DBServerMainWindow.h"
#include "modules/DBServer/Forms/DBServerUserConfigForm.h"

KV_DEFINE_CLASS(TDBServerFormsModule, [](TClassInfoBuilder<TDBServerFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DBServerForms")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesFormAttribute(ClassOf<TDBServerUserConfigForm>(), 0));
    b.Attribute(ProvidesMainWindowAttribute(QStringLiteral("dbserver"), ClassOf<TDBServerMainWindow>(), 0));
})
