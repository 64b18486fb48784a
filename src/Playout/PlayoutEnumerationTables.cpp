/*
 * Fills the enumeration tables the playout uses, those of the libraries beneath it before its own.
 */
#include "Playout/PlayoutEnumerationTables.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/EnumerationTables.h"
#include "Playlist/PlaylistEnumerationTables.h"
#include "Playout/PlayoutTypes.h"
#include "logging/LoggingEnumerationTables.h"

using EnumerationTables::Register;

void RegisterPlayoutEnumerationTables()
{
    // A static local is initialized once, even when first calls coincide, so further calls
    // register nothing again.
    static const bool registered = [] {
        RegisterPlaylistEnumerationTables();
        RegisterActionEnumerationTables();
        RegisterLoggingEnumerationTables();
        Register<TAutoMixPlacement>("amp", {"Beginning", "Middle", "Random", "End"});
        Register<TPlaybackState>("pbs");
        Register<TEngineOption>("eo");
        return true;
    }();
    Q_UNUSED(registered);
}
