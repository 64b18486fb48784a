#include "DB/DatabaseClasses.h"

#include "DB/DBImportSettings.h"
#include "DB/DBSmartFolderConfig.h"
#include "DB/SQLDBConnection.h"

QList<TClass> DatabaseClasses()
{
    // The library connections, made by their "Type" in the database list.
    return {ClassOf<TDBImportSettings>(), ClassOf<TDBSmartFolderConfig>(), ClassOf<TLocalSQLDBConnection>(),
            ClassOf<TNetworkSQLDBConnection>()};
}
