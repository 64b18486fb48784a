#include "DB/DatabaseEnumerationTables.h"

#include "Classes/Config/EnumerationTables.h"
#include "DB/DBCampaignPosition.h"
#include "DB/DBImporterTypes.h"
#include "DB/DBItemListFormat.h"
#include "DB/DBReportsTypes.h"
#include "DB/DBServerTypes.h"
#include "DB/DBTypes.h"
#include "DB/GUI/DBAdvertisingMainTypes.h"
#include "DB/GUI/DBImporterMainTypes.h"
#include "DB/GUI/DBMainTypes.h"
#include "DB/GUI/DBReportPeriods.h"
#include "DB/GUI/DBSchedulerParameterTypes.h"
#include "DB/GUI/TreeViews/TextPlaylistTreeViewTypes.h"

using EnumerationTables::Register;

void RegisterDatabaseEnumerationTables()
{
    static const bool registered = [] {
        BuildEnumerationTables();
        Register<TAudioQuality>("aq", {"Default", "High", "Medium", "Low"});
        Register<TDBSchedulerOption>("dbso", {"Use opener and closer from subfolder when selecting recursively"});
        Register<TDBUserLevel>("dbul",
                               {"read-only", "Studio", "DJ", "VT DJ", "Folder Manager", "Manager", "Administrator"});
        Register<TDBTemplateAssignmentCondition>(
            "tac",
            {"Default",      "Season 1",     "Season 2",    "Season 3",    "Season 4",     "Season 5",     "Season 6",
             "Season 7",     "Season 8",     "Even week",   "Odd week",    "1st in month", "2nd in month", "3rd in month",
             "4th in month", "5th in month", "Week 1 of 2", "Week 2 of 2", "Week 1 of 3",  "Week 2 of 3",  "Week 3 of 3",
             "Week 1 of 4",  "Week 2 of 4",  "Week 3 of 4", "Week 4 of 4", "Week 1 of 5",  "Week 2 of 5",  "Week 3 of 5",
             "Week 4 of 5",  "Week 5 of 5",  "Week 1 of 6", "Week 2 of 6", "Week 3 of 6",  "Week 4 of 6",  "Week 5 of 6",
             "Week 6 of 6",  "Special"});
        Register<TDBGeneralPermission>("gp", {"Export/download audio files", "Delete audio files"});
        Register<TDBLibraryPermission>("lp", {"Add items", "Edit items", "Delete items", "Move items", "Add folders",
                                              "Edit folders", "Delete folders", "Move folders"});
        Register<TDBSelectionMode>("sm", {"Smart", "Random", "Rotation", "Advanced Rotation"});
        Register<TDBAdvancedRotationSortOrder>(
            "so", {"ID", "External ID", "Title", "Filename", "Filename without path", "Last Use", "Attribute"});
        Register<TDBCapability>("dbc");
        Register<TDBOption>(
            "dbo",
            {"Management software requires login", "Auto Importer requires login", "Allow login with default credentials",
             "Show Database button in playout window", "Show templates in popup/dropdown menus",
             "Sort stations alphabetically", "Use external IDs for import and export", "Disable internal logging",
             "Disable internal logging when OFF AIR", "Import new voice tracks recorded in the playlist editor",
             "Import new voice tracks recorded in the playout window",
             "Refuse advertising update when new block has errors", "Use as default database for Update Advertising",
             "Keep SQL connections open", "Compatibility mode (allow connections to older databases)",
             "Allow hour templates to run post-processing scripts"});
        Register<TDBFTSMode>("ftsm", {"Fast", "Full", "SQL native"});
        Register<TDBAuthenticationMethod>("am", {"User name and password", "Token"});
        Register<TDBTemplateOption>("to", {"Perform auto float after scheduling", "Perform Auto Mix after scheduling"});
        Register<TDBMusicSource>("ms", {"Internal scheduler (use Folder Selection)",
                                        "External scheduler (import from file or external source)",
                                        "Hybrid (try import first, fallback to internal scheduler)"});
        Register<TDBMusicBlockMode>("mbm",
                                    {"Randomly pick from the list of folders/items", "Use exact order",
                                     "Use exact order, repeat if necessary", "Maintain order, allow random selection",
                                     "Maintain order, allow random selection, repeat if necessary"});
        Register<TDBMusicBlockConfigItemMode>("im", {"Random item from folder", "Specific item"});
        Register<TDBTemplateKind>("tk", {"Hour Templates", "Music Templates", "Transition Templates"});
        Register<TDBTemplateAssignmentConditionGroup>("tacg", {"Default", "Seasons", "Calendar Weeks", "Weekday in Month",
                                                               "2-Week Cycle", "3-Week Cycle", "4-Week Cycle",
                                                               "5-Week Cycle", "6-Week Cycle", "Special"});
        Register<TDBSQLServerType>("st", {"PostgreSQL", "PostgreSQL (9.3 or older)", "Microsoft SQL Server",
                                          "MySQL 5.7.22+/MariaDB 10.5+", "MySQL/MariaDB (older version)", "SQLite"});
        Register<TDBTemplateItemOption>("tio",
                                        {"Create a container if more than one item", "Always create a container",
                                         "Prevent auto float around this item", "Reset timing to Normal after scheduling",
                                         "Ignore errors (do not generate error dummy item)",
                                         "Expand variables in URL/filename", "Automatic DST adjustment"});
        Register<TDBOverwritePolicy>("op",
                                     {"Rename new file", "Replace old file", "Replace old file and metadata", "Skip"});
        Register<TDBItemListFormat>("ilf_");
        Register<TDBCampaignPosition>("cp", {"Anywhere", "Towards beginning", "Towards end"});
        Register<TDBImporterFolderOption>("ifo", {"Import playlist files as Embedded Playlist items"});
        Register<TDBReportType>(
            "rt", {"On Air Log", "Item Statistics", "Artist Statistics", "Item Type Statistics"});
        Register<TDBSchedulerPeriodPreset>(
            "spp", {"Custom", "Today", "Tomorrow", "One week, from today", "One week, from tomorrow", "Next week"});
        Register<TDBSchedulerRuntimeOption>(
            "dbsro", {"Preview playlists before saving", "Prompt before overwriting existing playlists",
                      "Use \"Special\" template assignment for all days", "Adjust template assigment before scheduling",
                      "Jump to first scheduled hour when finished", "Generate debug log file",
                      "Open debug log file after scheduling"});
        Register<TDBFilterMode>("fm");
        Register<TDisplayType>("dt");
        Register<TClipboardOperation>("co");
        Register<TCampaignFilter>("cf", {"Current", "Future", "Expired", "All"});
        Register<TPredefinedPeriod>("pp", {"Today", "Yesterday", "This week", "Last week", "This month", "Last month",
                                           "This year", "Last year", "Overall"});
        Register<TImportState>(
            "", {"Waiting...", "Ready for upload", "Converting...", "Uploading...", "Done", "Error", "Skipped"});
        Register<TTextPlaylistTreeViewOption>("po");
        Register<TTextPlaylistTreeViewColumn>("col", {"#", "Time", "ID", "Ext. ID", "Title", "Artist", "Duration",
                                                      "Filename"});
        return true;
    }();
    Q_UNUSED(registered);
}
