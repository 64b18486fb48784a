#include "DB/DatabaseClasses.h"

#include "DB/DBImportSettings.h"
#include "DB/DBSmartFolderConfig.h"
#include "DB/Templates/DBTemplate.h"

QList<TClass> DatabaseClasses()
{
    return QList<TClass>{ClassOf<TDBImportSettings>(), ClassOf<TDBSmartFolderConfig>()} + DBTemplateClasses();
}
