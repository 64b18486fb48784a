/*
 * Registers a short prefix and a list of display captions for each of the playlist enumerations.
 * All of it happens in the initialiser of a function-local static, so repeated or simultaneous
 * calls do the work once.
 */
#include "Playlist/PlaylistEnumerationTables.h"

#include "Classes/Config/EnumerationTables.h"
#include "Playlist/Containers/ContainerItemTypes.h"
#include "Playlist/Importers/PlaylistImportTypes.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "Playlist/Playlists/ItemSearchTypes.h"
#include "Playlist/Playlists/PlaylistMerger.h"

using EnumerationTables::Register;

void RegisterPlaylistEnumerationTables()
{
    // If a registration throws, the static stays uninitialised and the next call runs the whole
    // block again.
    static const bool registered = [] {
        BuildEnumerationTables();
        // Captions are matched to values by position, here and below, so a value inserted into an
        // enumeration needs its caption at the same place in the list.
        Register<TNewsContainerItemRole>("ncir", {"Opener", "Music Bed", "Bumper", "Container content bumper", "Closer"});
        Register<TAutoFillMethod>(
            "afm", {"None", "Silence", "Use filler (fade out at end)", "Use filler (fade in and play until end)"});
        Register<TItemSearchTextCondition>(
            "istc", {"equals", "starts with", "contains", "does not equal", "does not start with", "does not contain"});
        Register<TItemSearchEnumSetCondition>("isesc", {"is one of", "is none of"});
        Register<TItemSearchAttributeCondition>("isac", {"equals", "starts with", "contains", "is between",
                                                         "does not equal", "does not start with", "does not contain",
                                                         "is not between", "is one of", "is none of"});
        // For example, pisSkipped has the value 2 and so gets the third caption, "Skipped".
        Register<TPlaylistItemState>("pis", {"Normal", "Played", "Skipped", "Playing"});
        Register<TPlaylistSplitMode>("sm", {"Automatic", "Don't split", "Fixed time", "Duration", "Title", "Exact title",
                                            "Title, remove item", "Exact title, remove item"});
        Register<TPlaylistImportStyle>("is", {"One file per day", "One file per hour", "One file per block"});
        Register<TFileSortKey>("sk", {"Filename", "Date modified"});
        Register<TFileSortOrder>("so", {"Ascending", "Descending"});
        Register<TConflictResolution>("cr", {"Select...", "Keep local change", "Keep remote change", "Keep both items"});
        return true;
    }();
    // The variable exists only for its initialiser; this avoids an unused-variable warning.
    Q_UNUSED(registered);
}
