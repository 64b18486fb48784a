#include "Classes/Config/EnumerationTables.h"

#include "Classes/Config/ColorConfig.h"
#include "Classes/Config/PredefinedColor.h"
#include "Classes/FileAccess/FileImportTypes.h"
#include "Classes/FileAccess/FileManagerTypes.h"
#include "Classes/Instance/ConfiguredEmail.h"
#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Persistence/AttributeKind.h"
#include "Foundation/CuePositionTypes.h"
#include "Foundation/FaderCurves.h"
#include "Foundation/PlaybackControlOptionTypes.h"
#include "Foundation/PlayerCommandTypes.h"
#include "Foundation/PlayerControlOptionTypes.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Foundation/SystemLogEntry.h"

#include <QtGlobal>

namespace {

using EnumerationTables::Register;

// The object model's and the instance's, with the foundation's shared ones.
void RegisterEnumerations()
{
    Register<TMessageType>("");
    Register<TSkinColor>("sc");
    Register<TSystemColor>("syscol");
    Register<TFaderCurve>("fc");
    Register<TCuePositionType>("pt", {"Cue In", "Fade In", "Ramp 1", "Ramp 2", "Ramp 3", "Hook In", "Hook Fade",
                                      "Hook Out", "Loop In", "Loop Out", "Outro", "Start Next", "Fade Out", "Fade End",
                                      "Cue Out", "Preroll", "Anchor"});
    Register<TLogCategory>("lc", {"Information", "Error", "Warning", "Status", "Playlist", "Debug", "Unknown"});
    Register<TPlaylistItemType>(
        "pit", {"(not set)", "Music",      "Voice Track",   "News",         "Weather", "Traffic",     "Advertising",
                "Package",   "Jingle",     "Sound",         "Trailer",      "Promo",   "Sponsorship", "Sweeper",
                "Drop",      "Station ID", "Bed",           "Instrumental", "Show",    "Stream",      "Container",
                "Playlist",  "Command",    "Cartwall Page", "Break",        "Dummy",   "Silence",     "Error",
                "Other",     "Custom 1",   "Custom 2",      "Custom 3"});
    Register<TStandardActionList>("sal", {"Action Menu", "After Startup", "Before Shutdown",
                                          "When playlist runs empty during automation", "When entering ON AIR mode",
                                          "When entering OFF AIR mode", "When PFL output is started",
                                          "When PFL output is stopped", "When non-player PFL output is started",
                                          "When non-player PFL output is stopped"});
    Register<TDefaultDirectory>("dd");
    Register<TNormalizationMethod>("nm", {"Peak (dBFS)", "True Peak (dBTP)", "EBU R128 (LUFS + dBTP)"});
    Register<TSMTPEncryption>("enc", {"none", "STARTTLS", "SSL"});
    Register<TTiming>(
        "tim", {"Normal", "Hard fixed time", "Soft fixed time", "Backtimed", "Fixed", "Excluded from backtiming"});
    Register<TLevelType>("lt", {"Peak (dBFS)", "True Peak (dBTP)", "Loudness (LUFS)"});
    Register<TFileImportOption>(
        "fio",
        {"Import description from file tags", "Import file tags as attributes", "Import album artwork from file tags",
         "Import Date field in Vorbis Comments as Year", "Import MusiFile Outro markers as Fade Out",
         "Import ~ in filename as Start Next", "Import ~ in filename as Outro", "Import ~ in filename as Fade Out",
         "Strip leading and trailing whitespace from tag data", "Import ReplayGain as Amplification",
         "Use Album ReplayGain values if available", "Prevent clipping when using ReplayGain amplification",
         "Import artist/title from filename if no tags exist",
         "Import filename (without path or extension) as External ID", "Import ## in filename as External ID",
         "Import ukimedia text metadata", "Import Zenon text metadata"});
    Register<TFileImportTask>("fit",
                              {"Read KMD file", "Read XML file tag", "Read native file tag",
                               "Determine playback duration", "Process tilde information", "Perform Auto Cue",
                               "Perform R128 loudness analysis", "Perform normalization", "Look up file in databases",
                               "Unpack embedded playlists", "Save metadata in KMD"});
    Register<TDebugLogCategory>("dlc", {"Automation", "Playlist cache", "Playlist synchronization", "Remote control",
                                        "WASAPI", "Aircheck", "Other"});
    Register<TFileManagementOption>("fmo",
                                    {"Cache network files", "Cache all files", "Write-protect files during playback"});
    Register<TAudioDeviceType>("adt");
    Register<TGlobalOption>(
        "go", {"Regard Start Next marker as EOF", "Regard Fade Out marker as EOF", "Use Cue Out marker for end of fade",
               "Use Outro marker for EOF warning", "Start in ON AIR mode",
               "Show confirmation dialog when entering or leaving ON AIR mode",
               "Enable remote controls in file tagger and database applications", "Debug mode", "Simulation mode",
               "Container playback ignores erroneous items", "Use reverse order in Hook Containers",
               "Auto-save changes made in Control Panel", "Only a single Item Properties dialog may be open at a time",
               "Do not execute any events during switch to standard time", "Enable detection of growing files",
               "Enable optimizations for right-to-left languages", "Disable Scheduling tab in Properties dialog",
               "Disable History tab in Properties dialog"});
    Register<TRegionalizationOption>("ro", {"Automatically regionalize files based on _REGION_ suffix"});
    Register<TRepositoryItem>("ri", {"Hook Opener", "Hook Sweeper", "Hook Closer"});
    Register<TUserTasklevel>("utl", {"Anyone (not logged in)", "Manager", "Administrator", "Noone (disabled)"});
    Register<TUserTask>("ut",
                        {"None", "Configuration and Control Panel", "Skin Editor", "Exit playout application",
                         "Mixdown", "Item Properties and PFL dialogs", "Save to Tag in Item Properties and PFL dialogs",
                         "Save to KMD in Item Properties and PFL dialogs",
                         "Save to Database in Item Properties and PFL dialogs", "Option menus in playlist context menu",
                         "Option menus in player context menu", "Padding editing in Mix Editor"});
    Register<TUserLevel>("ul", {"Anyone (not logged in)", "Manager", "Administrator"});
    Register<TPlayerControlOption>("po", {"Auto load in assist mode",
                                          "Auto load on demand",
                                          "Only auto-load if all other players are empty",
                                          "Auto close on STOP in assist mode",
                                          "Auto close on ERROR in assist mode",
                                          "Auto close at EOF in assist mode",
                                          "Auto rewind at EOF in assist mode",
                                          "Auto release PAUSE when other player is playing or started",
                                          "Auto PFL OFF on START",
                                          "Auto close PFL at EOF",
                                          "Auto fadeout at Fade Out marker in assist mode",
                                          "Use in automation mode",
                                          "Move item to history when closing paused/EOF player",
                                          "Move item to history when closing loaded player",
                                          "Include in logging",
                                          "Allow simultaneous playback and PFL",
                                          "Only use PFL audio device while player is playing",
                                          "PFL during playback starts End Mon",
                                          "Loop audio",
                                          "Switch off loop mode when player is closed"});
    Register<TPlaybackControlOption>(
        "plco",
        {"Allow automation mode", "Use only a single player in automation mode",
         "Move played/skipped items to Recycle Bin", "Only move items at the top of the playlist to Recycle Bin",
         "Only move items to Recycle Bin after End Of Hour is reached",
         "Automatically mark non-playable items as played in assist mode",
         "Keep non-playable items in automation mode if playlist would run empty otherwise",
         "Include non-playable items in logging", "Move deleted items into Recycle Bin",
         "Automatically unpack embedded playlists", "Keep Embedded Playlist as Dummy after unpacking",
         "Automatically jump to fixed time items in automation mode", "Wait for hard fixed time items",
         "Wait for soft fixed time items", "Update backtiming with current time when idle", "Auto Float", "Auto Mix",
         "Repeat mode"});
    Register<TPlaylistItemOption>("pio", {"Exclude from logging",
                                          "Skip in automation mode",
                                          "Fade out all other players in automation mode",
                                          "Don't fade out in automation",
                                          "Don't fade out in automation when after Start Next",
                                          "Avoid overlap with previous item",
                                          "Set internal clock to fixed time when started",
                                          "Always fade out on STOP",
                                          "Linked to next item",
                                          "Don't move to history",
                                          "Hourly fixed time",
                                          "Do not prebuffer",
                                          "Do not use File Manager",
                                          "Extra handling for VBR files",
                                          "Expand variables in URL/filename",
                                          "Don't automatically update duration field",
                                          "Never consider as erroneous during error check",
                                          "Always consider as erroneous during error check",
                                          "Failsafe container playback",
                                          "Prevent auto float around this item",
                                          "Automatically redo Auto Cue every time the file is opened",
                                          "Automatically redo normalization every time the file is opened",
                                          "Dynamic content",
                                          "Try to reload player when content changes"});
    Register<TAttributeKind>("ak", {"Single-line text field", "Text field with drop-down option list", "Option list",
                                    "Multi-line text field", "Checkbox", "Multi-checkboxes", "Number", "Date", "Time",
                                    "Date and time", "iTunes Track ID", "Database Item (Internal ID)", "Season"});
    Register<TPlayerCommand>("pc");
    Register<TPlayerState>("ps");
    Register<TPlaylistItemCategory>("pic", {"File", "Stream", "Break", "Command", "Container", "Dummy", "Other"});
    Register<TAudioPurpose>("ap", {"On Air Playback", "PFL", "Voice Tracking", "Mixdown", "Analysis", "Import",
                                   "Export", "Other", "Update Dynamic Content"});
    Register<TPredefinedColor>("pc");
    Register<TStyleColor>("");
    Register<TStyleFont>("");
}

} // namespace

void BuildEnumerationTables()
{
    // A build that raised is not marked done: later calls raise too.
    static const bool built = (RegisterEnumerations(), true);
    Q_UNUSED(built);
}
