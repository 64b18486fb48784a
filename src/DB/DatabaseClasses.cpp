#include "DB/DatabaseClasses.h"

#include "DB/DBImportSettings.h"
#include "DB/Templates/DBMusicTemplate.h"
#include "DB/DBSmartFolderConfig.h"
#include "DB/Templates/DBTransitionTemplate.h"
#include "DB/SQL/SQLDBConnection.h"
#include "DB/Templates/DBTemplate.h"

QList<TClass> DatabaseClasses()
{
    // The library connections are made by their "Type" in the database list.
    return QList<TClass>{ClassOf<TDBImportSettings>(),     ClassOf<TDBSmartFolderConfig>(),
                         ClassOf<TLocalSQLDBConnection>(), ClassOf<TNetworkSQLDBConnection>(),
                         ClassOf<TDBMusicBlockConfigItem>(), ClassOf<TDBTransitionRule>(),
                         ClassOf<TDBMusicTemplate>(),      ClassOf<TDBTransitionTemplate>()} +
           DBTemplateClasses();
}
