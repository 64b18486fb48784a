/*
 * Defines TDBFormsModule and attaches to it, as attributes, the form classes it provides. The code
 * is one builder callback: single dialogs are named directly, while template item forms and
 * browser panes come from functions that return class lists. A class added to one of those lists
 * is therefore picked up here without a change.
 */
#include "DB/GUI/Forms/DBFormsModule.h"

#include "DB/GUI/Forms/BaseConfigurableSQLDatabaseConfigForm.h"
#include "DB/GUI/Forms/EditItemSearchQueryForm.h"
#include "DB/GUI/Forms/ItemPages/DBEditPlaylistItemPageForm.h"
#include "DB/GUI/Forms/ItemPages/DBHistoryEditPlaylistItemPageForm.h"
#include "DB/GUI/Forms/Browsers/DatabaseBrowserPaneClasses.h"
#include "DB/GUI/Forms/DBPermissionsConfigForm.h"
#include "DB/GUI/Forms/LocalSQLDBConnectionConfigForm.h"
#include "DB/GUI/Forms/NetworkSQLDBConnectionConfigForm.h"
#include "DB/GUI/Forms/Templates/DBTemplateItemKindForms.h"
#include "DB/GUI/Forms/Templates/DBMusicBlockConfigItemConfigForm.h"
#include "DB/GUI/Forms/Templates/DBTransitionTemplateEditForm.h"
#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TDBFormsModule, [](TClassInfoBuilder<TDBFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DBForms")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesFormAttribute(ClassOf<TDBPermissionsConfigForm>(), 0));
    // Adds one attribute per class in the list, so these forms are declared in the same way as the
    // ones named singly below.
    for (const TClass form : DBTemplateItemConfigFormClasses())
        b.Attribute(ProvidesFormAttribute(form, 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TDBTransitionRuleConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TDBMusicBlockConfigItemConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TLocalSQLDBConnectionConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TNetworkSQLDBConnectionConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseConfigurableSQLDatabaseConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TEditItemSearchQueryForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TDBEditPlaylistItemPageForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TDBHistoryEditPlaylistItemPageForm>(), 0));
    // The database panes of the side panel, then the clock panes that the
    // "Add" menu lists after them.
    for (const TClass paneClass : DatabaseBrowserPaneClasses())
        b.Attribute(ProvidesFormAttribute(paneClass, 0));
    // This loop must stay after the one for the database panes, because the attributes are added
    // in this order and the menu order mentioned above depends on it.
    for (const TClass paneClass : ClockBrowserPaneClasses())
        b.Attribute(ProvidesFormAttribute(paneClass, 0));
})
