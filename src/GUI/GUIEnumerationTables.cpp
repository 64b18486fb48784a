/*
 * Hands the GUI's enumerations to EnumerationTables::Register, each with a short prefix and some
 * with a list of captions. The enumeration itself is the template argument, and that is what tells
 * two entries with the same prefix apart. Caption lists carry no keys, so a caption's position is
 * its only link to an enumerator; a change to an enum in one of the included headers has to be
 * matched here. The calls all sit in the initialiser of one static, so a repeated call of the
 * function registers nothing again.
 */
#include "GUI/GUIEnumerationTables.h"

#include "Classes/Config/EnumerationTables.h"
#include "GUI/AudioRoutingTreeViewTypes.h"
#include "GUI/ButtonSkinTypes.h"
#include "GUI/KestrovaGUITypes.h"
#include "GUI/MainWindow/MainFormTypes.h"
#include "GUI/MixEditorToolWindowTypes.h"
#include "GUI/MixEditorToolbarButton.h"
#include "GUI/MixEditorTypes.h"
#include "GUI/PeakmeterTypes.h"
#include "GUI/Playback/PlaybackFormTypes.h"
#include "GUI/PlaybackEditBarButton.h"
#include "GUI/PlaybackTreeViewTypes.h"
#include "GUI/PlayerCountdownTypes.h"
#include "GUI/ProgressBarTypes.h"
#include "GUI/ProgressTypes.h"
#include "GUI/VTTypes.h"
#include "GUI/VolumeFaderTypes.h"
#include "GUI/WaveformSkinTypes.h"
#include "GUI/Waveform/CueMarkerTreeViewTypes.h"
#include "GUI/Waveform/WaveformDisplayTypes.h"
#include "Playlist/PlaylistEnumerationTables.h"

using EnumerationTables::Register;

// Callable from several places and threads: the language runs the initialiser of the local static
// once and makes concurrent callers wait for it. If a registration throws, the static counts as
// not initialised and the next call starts again from the first line.
void RegisterGUIEnumerationTables()
{
    // The lambda exists to turn a series of statements into one initialiser. Nothing called inside
    // may lead back to this function, since re-entering the initialisation of a static from within
    // itself is undefined behaviour.
    static const bool registered = [] {
        // The playlist tables go first, so whoever calls this function has both sets and need not
        // call the other one separately.
        RegisterPlaylistEnumerationTables();
        // Entries with a prefix alone, like this one, supply no display text from here.
        Register<TPlaylistNodeType>("nt");
        Register<TPlaylistFontCategory>("plfc");
        Register<TNodeSkinColorType>("ct");
        Register<TNodeSkinDimensionType>("dt");
        // Counted from zero, the seven fixed columns take 0 to 6, "Attribute 1" to "Attribute 8"
        // take 7 to 14, "Dynamic 1" to "Dynamic 8" take 15 to 22, and "Ramp" is 23. A column
        // inserted in the middle shifts the caption of each later one.
        Register<TLayoutColumn>(
            "lc", {"Player",      "Peakmeter",   "Timing",      "Time",        "Expand",      "Icon",        "Title",
                   "Attribute 1", "Attribute 2", "Attribute 3", "Attribute 4", "Attribute 5", "Attribute 6", "Attribute 7",
                   "Attribute 8", "Dynamic 1",   "Dynamic 2",   "Dynamic 3",   "Dynamic 4",   "Dynamic 5",   "Dynamic 6",
                   "Dynamic 7",   "Dynamic 8",   "Ramp",        "Duration",    "End",         "Link"});
        Register<TGlobalColorType>("gct");
        Register<TGlobalDimensionType>("gdt");
        Register<TGlobalFontType>("gft");
        Register<TLayoutColumnAlignment>("lca");
        Register<TLayoutArea>("la");
        Register<TTitleDisplayMode>("tdm");
        Register<TSkinCriterion>("sc");
        Register<TPlaylistContentCommand>("pcc", {"New", "Open...", "Open Default", "Save", "Save As...",
                                                  "Save Default", "Insert...", "Append..."});
        // The prefix "pd" is used again for TPeakmeterDimension below, so a prefix does not
        // identify an enumeration by itself. The same holds for "po", "bs" and "twc".
        Register<TPeakmeterDesign>("pd");
        Register<TPeakmeterOrientation>("po");
        Register<TPeakmeterColor>("pc");
        Register<TPeakmeterDimension>("pd");
        Register<TProgressBarColor>("pbc");
        Register<TVolumeFaderColor>("vfc");
        Register<TVolumeFaderDimension>("vfd");
        Register<TWaveformColor>("wc");
        Register<TWaveformFont>("wf");
        Register<TWaveformDimension>("wd");
        Register<TWaveformHitType>("ht");
        Register<TEnvelopeDirection>("ed");
        Register<TCueButtonType>("bt");
        // The positions read like two bits: 1 is active, 2 is disabled, and 3 is both together.
        Register<TButtonState>("bs", {"Inactive", "Active", "Disabled", "Disabled+Active"});
        Register<TButtonStyle>("bs");
        Register<TAudioRoutingStatus>("ars");
        Register<TAudioRoutingNodeKind>("arnk");
        Register<TPlayerCountdownType>("pct", {"Remaining time", "Elapsed time", "Duration", "Remaining ramp",
                                               "EOF warning", "Remaining time to outro"});
        Register<TPlayerCountdownOption>("pco", {"Show only nearest ramp", "Show EOF warning after effective end",
                                                 "Only consider the most recently started player"});
        Register<TMixEditorMode>(
            "mem", {"Selection", "Previous and this item", "This and next item", "Previous and this and next item"});
        Register<TMixEditorToolWindowOption>("metwo",
                                             {"Follow playlist selection", "Automatically zoom to first mix point"});
        Register<TEditBarButton>("ebb");
        // The first two entries share the caption "ASSIST", so a button cannot be found from its
        // caption alone; its position has to be used.
        Register<TControlBarButton2>("cbb", {"ASSIST", "ASSIST", "AUTO", "STOP", "PLAY", "NEXT", "Next event",
                                             "Count and duration", "Auto float", "Edit", "Move up", "Move down"});
        Register<TDurationButtonType>("dbt", {"End time", "Remaining time", "Total time"});
        // This list needs an entry for each position, also where there is no text to show, or the
        // captions after it would move to the wrong button.
        Register<TMixEditorToolbarButton>("tb",
                                          {"Pause", "Play", "", "", "Jump to previous mixpoint", "Jump to next mixpoint",
                                           "Zoom in", "Zoom out", "Zoom out full", "Undo", "Redo", "OK", "Cancel"});
        // Qualified because only Register is brought in by a using declaration; the type lives in
        // the Progress namespace.
        Register<Progress::TProgressTaskState>("ts");
        // Positions 0 to 6 are places within the main window, 7 and 8 the two kinds of separate
        // window.
        Register<TToolWindowPlacement>(
            "twc", {"Above Browser", "Below Browser", "Tools window - top", "Tools window - bottom", "Tools window - left",
                    "Tools window - right", "Tools window - middle", "Separate window", "Separate window - always on top"});
        Register<TToolWindowCapability>("twc");
        // This is the option the cue editor form knows as ceoStutter. The players have one with
        // the same caption at position 9 of TPlayerOption; the two are separate settings.
        Register<TCueEditorOption>("ceo", {"Use \"stutter\" mode while cueing"});
        Register<TSkinMode>("sm", {"Light", "Dark"});
        Register<TShowItemColors>("sic");
        Register<TBrowserOption>(
            "bo", {"Use full height for the browser", "Show Browser button in toolbar", "Visible at startup",
                   "Use a separate window for the browser", "Separate browser window is always on top",
                   "Allow stack of panes to be minimized", "Show panes as tabs", "Show file durations (may be slow)",
                   "Auto update folder contents", "Keep search history", "Enable autocompletion for search history"});
        Register<TProgressBarOption>("pbo",
                                     {"Enable progress bar", "Show ramp in progress bar", "Split progress bar during ramp",
                                      "Show only nearest ramp", "Auto-hide when inactive"});
        Register<TPlayerDisplayMode>("dm",
                                     {"Elapsed time", "Remaining time", "Elapsed and remaining time", "Backtiming mode"});
        Register<TPlayerFontCategory>("pfc");
        // Two entries deal with the Escape key, position 11 for BREAK and 12 for STOP. They are
        // independent captions in the list, so swapping them would exchange the meaning the user
        // sees without any error from the compiler.
        Register<TPlaylistGUIOption>(
            "plgo", {"Show save confirmation", "Show ramp countdown overlay", "Show only nearest ramp",
                     "Show EOF warning countdown overlay", "Expand new items by default",
                     "Click on playlist icon toggles Extra PFL", "Always show duration", "Always show ramp",
                     "Auto-truncate time", "Automatically scroll to playing item", "Spacebar triggers AUTOMATION NEXT",
                     "Escape triggers AUTOMATION BREAK", "Escape triggers AUTOMATION STOP", "Show color ribbon",
                     "Use item colors for color ribbon", "Use item colors for row color",
                     "Item-specific colors have priority over skin.ini", "Show break duration", "Show album art",
                     "Show player state", "Show player progress as row background",
                     "Auto recycle items on move/drop"});
        Register<TControlBarOption>("cbo", {"Show control bar", "Position at bottom (default is at top)",
                                            "Separate ASSIST/AUTO buttons", "Show NEXT button in assist mode",
                                            "Alwayse use automation for NEXT button", "AUTO button flashes while playing",
                                            "Show next event time box", "Show item count and duration boxes",
                                            "Show Edit button", "Always show move up/down buttons"});
        Register<TMainToolbarButton>("mtb");
        Register<TMainFormWindow>("mfw");
        Register<TMainFormOption>("mfo", {"Remember window size and position", "Show status bar",
                                          "Show close confirmation if there are active players", "Minimize to tray",
                                          "Use small icons", "Use separate tabs for playlists",
                                          "Show players inside playlist tabs", "Side-by-side alignment of playlists",
                                          "Reduce flicker in RDP sessions"});
        Register<TVTOption>("vto", {"Show artist and title of item A and B", "Adjust player volume",
                                    "Auto fadeout player A at Fade Out", "Use cartwall (requires VTCartwall module)",
                                    "Automatically stop cart players at the end of recording", "Show save confirmation",
                                    "Show cancel confirmation"});
        // Captions are passed as they stand and not translated in this function, so code that
        // shows them has to look up the translation itself if it wants one.
        Register<TWaveformOption>("wo", {"Enable waveform display", "Live update", "Show current position as line",
                                         "Show segment before current position using a different color", "Show cue markers",
                                         "Show cue marker labels", "Show cue marker position",
                                         "Immediately test cue markers after modification", "Show fade envelope",
                                         "Show volume envelope", "Show timeline", "Show item titles", "Show scrollbar",
                                         "Mouse navigation", "Allow seek on mouse click", "Read only"});
        Register<TCartwallWindowOption>(
            "cwwo", {"Always on top", "Remember window position and size", "Show Cartwall button in toolbar"});
        Register<TPlayerButton>("btn",
                                {"Show Start button", "Show Stop button", "Show Pause button", "Show Close button",
                                 "Show PFL button", "Show Loop button", "Show Fade Out button", "Show Reset button"});
        // Some captions, such as "Auto-truncate time" and "Show only nearest ramp", also occur in
        // TPlaylistGUIOption at other positions, 8 and 2 there against 0 and 6 here. Lists must
        // not be copied from one type to the other.
        Register<TPlayerOption>("po",
                                {"Auto-truncate time", "Show cue editor during PFL", "Show save buttons in PFL cue dialog",
                                 "Flash during EOF warning", "Show ramp", "Show ramp when idle", "Show only nearest ramp",
                                 "Swap artist and title", "Use item color when idle", "Use \"stutter\" mode while cueing",
                                 "Allow dragging", "Show peakmeter", "Show volume slider", "Transparent buttons"});
        Register<TDatabaseIcon>("di");
        Register<TBrowserImage>("bi");
        // The value carries no information; a static needs something to be initialised with.
        return true;
    }();
    // The static is read nowhere else, and this keeps compilers from warning about it.
    Q_UNUSED(registered);
}
