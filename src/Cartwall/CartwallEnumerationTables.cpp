/*
 * Registers the cartwall's enumerations with EnumerationTables, each under a short prefix and some
 * with a list of display texts. One function does the work: it first has the playout, action and
 * logging tables registered, then adds its own. A repeated call changes nothing, so code that
 * needs the tables can call it without asking whether they exist yet.
 */
#include "Cartwall/CartwallEnumerationTables.h"

#include "Actions/ActionEnumerationTables.h"
#include "Cartwall/CartwallSkinTypes.h"
#include "Cartwall/CartwallToolbarButtons.h"
#include "Cartwall/CartwallTypes.h"
#include "Classes/Config/EnumerationTables.h"
#include "Playout/PlayoutEnumerationTables.h"
#include "logging/LoggingEnumerationTables.h"

using EnumerationTables::Register;

void RegisterCartwallEnumerationTables()
{
    // The initialiser of a function-local static runs once, and C++ makes other threads that call
    // meanwhile wait until it is done. If a registration throws, the static stays uninitialised
    // and the next call starts again from the top. Nothing called in the lambda may come back to
    // this function, because re-entering the initialiser is undefined behaviour.
    static const bool registered = [] {
        RegisterPlayoutEnumerationTables();
        RegisterActionEnumerationTables();
        RegisterLoggingEnumerationTables();
        // Register gets no enumerator values here, so texts can be matched to them only by
        // position. A new enumerator needs its text at the same place in the list, or the texts
        // after it shift by one.
        Register<TCartwallOnAirMode>("oam", {"ON", "OFF", "PFL", "VT"});
        Register<TCartwallItemOption>("cio",
                                      {"Enable loop", "Exit loop on click", "Fade out when stopped", "Don't use icon"});
        // The two "Prevent leaving" texts describe coLockOnAir and coLockPFL, which SetOnAirModeEx
        // obeys.
        Register<TCartwallOption>("co", {"Include in logging",
                                         "Always show grid",
                                         "Always show cart numbers in grid",
                                         "Show ON button in toolbar",
                                         "Show PFL button in toolbar",
                                         "Show artist",
                                         "Show ramp",
                                         "Show ramp when idle",
                                         "Show only nearest ramp",
                                         "Show icon instead of title when available",
                                         "Show peakmeter",
                                         "Show volume slider",
                                         "Flash during EOF warning",
                                         "Show save confirmation",
                                         "Ask for confirmation when closing pages",
                                         "Prevent leaving ON mode when players are active",
                                         "Prevent leaving PFL mode when players are active",
                                         "Automatically switch to ON mode when player is started in OFF mode",
                                         "Ignore mouse clicks",
                                         "Allow dragging of items to playlist",
                                         "Only one cart per column can be selected",
                                         "Selection per column is locked while cart is playing",
                                         "Auto-reload Favorites"});
        Register<TCartwallNumbering>("cn", {"None", "Left to right", "Left to right (occupied positions only)",
                                            "Top to bottom", "Top to bottom (occupied positions only)"});
        Register<TCartwallSourceType>("cst");
        Register<TCartwallTriggerCondition>(
            "tc", {"When item is started", "When item is stopped", "When reaching START NEXT marker"});
        // The last text suits a trigger that exists only for its additional actions; these also
        // run after the other actions.
        Register<TCartwallTriggerAction>(
            "ta", {"Start another item", "Stop another item", "Fade out another item", "Stop all other items on this page",
                   "Fade out all other items on this page", "Do nothing (only perform additional actions)"});
        Register<TCartwallColor>("cc");
        Register<TCartwallPlayerStateCategory>("cpcs");
        Register<TCartwallDimension>("cd");
        Register<TCartwallFont>("cf");
        Register<TCartwallToolbarButtons>("ctb", {"Menu", "Favorites", "New Page", "Open...", "Save...", "Close Page",
                                                  "Design Mode", "Color", "Waveform", "ON", "PFL", "NEXT"});
        return true;
    }();
    // The variable exists only for its initialiser; this keeps the compiler from reporting it as
    // unused.
    Q_UNUSED(registered);
}
