/*
 * Registers the display texts for the enumerations used by actions, after those of the logging,
 * playlist and database libraries. All the work sits in the initializer of one function-local
 * static, so repeated calls do nothing more and a concurrent caller waits until the first has
 * finished. Within a table, texts belong to enumeration values by position.
 */
#include "Actions/ActionEnumerationTables.h"

#include "Actions/ActionListIntf.h"
#include "Actions/DatabaseActionTypes.h"
#include "Actions/DownloadFileTypes.h"
#include "Actions/PlaylistActionTypes.h"
#include "Actions/RemoteTypes.h"
#include "Classes/Config/EnumerationTables.h"
#include "DB/DatabaseEnumerationTables.h"
#include "Playlist/PlaylistEnumerationTables.h"
#include "logging/LoggingEnumerationTables.h"

using EnumerationTables::Register;

void RegisterActionEnumerationTables()
{
    // If a registration throws, the static stays uninitialized and the next call runs the whole
    // block again from the top.
    static const bool registered = [] {
        RegisterLoggingEnumerationTables();
        RegisterPlaylistEnumerationTables();
        RegisterDatabaseEnumerationTables();
        // The third text, for example, belongs to aoIgnoreErrors, the third value of
        // TActionOption; reordering either side alone would mislabel the options.
        Register<TActionOption>("ao", {"Enable substitution of variables", "Show confirmation dialog when run manually",
                                       "Ignore errors (keep processing action list if action fails)"});
        Register<TDataCondition>("dc", {"=", "!=", "<", "<=", ">=", ">", "*"});
        Register<TRemoteGlobalState>("gs", {"ON AIR", "PFL active", "ExtPFL active", "AUTOMATION 1 active", "VT active"});
        Register<TRESTServerMode>("sm", {"HTTP only", "HTTPS only", "HTTP and HTTPS"});
        Register<TDownloadType>("dt", {"Direct download", "RSS/Atom feed, most recent item"});
        // Two distinct enumerations share the name TPlaylistActionOption and the prefix "pao";
        // only the namespace tells them apart, so it has to stay in both calls.
        Register<PlaylistAction::TPlaylistActionOption>("pao", {"Only load current hour (if supported by file type)"});
        Register<DatabaseAction::TPlaylistActionOption>(
            "pao", {"Load the playlist for the next hour (instead of the current hour)",
                    "Skip playlists that have already been loaded", "Set fixed time on first element",
                    "Use soft fixed time", "Use an extra Dummy element for fixed time", "Skip to current time",
                    "Update advertising", "If advertising was updated, save playlist to database",
                    "Remove empty advertising containers", "Report an error if the playlist is empty",
                    "Report an error if the postprocessing script fails", "Report error and underrun count to System Log"});
        return true;
    }();
    Q_UNUSED(registered);
}
