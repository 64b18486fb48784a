#include "DB/DatabaseClasses.h"

#include "DB/DBImportSettings.h"
#include "DB/DBMusicTemplate.h"
#include "DB/DBSmartFolderConfig.h"
#include "DB/DBTransitionTemplate.h"

QList<TClass> DatabaseClasses()
{
    return {ClassOf<TDBImportSettings>(),       ClassOf<TDBSmartFolderConfig>(),   ClassOf<TDBMusicBlockConfigItem>(),
            ClassOf<TDBTransitionRule>(),       ClassOf<TDBMusicTemplate>(),       ClassOf<TDBTransitionTemplate>()};
}
