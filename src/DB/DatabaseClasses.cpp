#include "DB/DatabaseClasses.h"

#include "DB/DBImportSettings.h"
#include "DB/DBSmartFolderConfig.h"

QList<TClass> DatabaseClasses()
{
    return {ClassOf<TDBImportSettings>(), ClassOf<TDBSmartFolderConfig>()};
}
