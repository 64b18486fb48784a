/*
 * Returns the class infos of the three database panes; the order of the list is the order offered
 * to users.
 */
#include "DB/GUI/Forms/Browsers/DatabaseBrowserPaneClasses.h"

#include "DB/GUI/Forms/Browsers/DatabaseBrowserForm.h"
#include "DB/GUI/Forms/Browsers/DatabasePlaylistBrowserForm.h"
#include "DB/GUI/Forms/Browsers/DatabaseSearchBrowserForm.h"

QList<TClass> DatabaseBrowserPaneClasses()
{
    return {ClassOf<TDatabaseBrowserForm>(), ClassOf<TDatabasePlaylistBrowserForm>(),
            ClassOf<TDatabaseSearchBrowserForm>()};
}
