#include "Classes/EnumerationTables.h"

#include "Actions/ActionListIntf.h"
#include "Actions/DatabaseActionTypes.h"
#include "Actions/DownloadFileTypes.h"
#include "Actions/PlaylistActionTypes.h"
#include "Actions/RemoteTypes.h"
#include "Cartwall/CartwallSkinTypes.h"
#include "Cartwall/CartwallToolbarButtons.h"
#include "Cartwall/CartwallTypes.h"
#include "Classes/AttributeKind.h"
#include "Classes/ColorConfig.h"
#include "Classes/ConfiguredEmail.h"
#include "Classes/DefaultDirectories.h"
#include "Classes/FileImportTypes.h"
#include "Classes/FileManagerTypes.h"
#include "Classes/InstanceData.h"
#include "Classes/InstanceDataIntf.h"
#include "Classes/ItemRoutines.h"
#include "Classes/KestrovaMessages.h"
#include "Classes/KestrovaTypes.h"
#include "Classes/PlaylistMergerTypes.h"
#include "Classes/PredefinedColor.h"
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
#include "Foundation/EnumHelpers.h"
#include "Foundation/CuePositionTypes.h"
#include "Foundation/FaderCurves.h"
#include "Foundation/PlayerCommandTypes.h"
#include "Foundation/SystemLogEntry.h"
#include "GUI/AudioRoutingTreeViewTypes.h"
#include "GUI/ButtonSkinTypes.h"
#include "GUI/KestrovaGUITypes.h"
#include "GUI/MixEditorToolWindowTypes.h"
#include "GUI/MixEditorToolbarButton.h"
#include "GUI/MixEditorTypes.h"
#include "GUI/PeakmeterTypes.h"
#include "GUI/PlaybackEditBarButton.h"
#include "GUI/PlaybackTreeViewTypes.h"
#include "GUI/PlayerCountdownTypes.h"
#include "GUI/ProgressBarTypes.h"
#include "GUI/ProgressTypes.h"
#include "GUI/VTTypes.h"
#include "GUI/VolumeFaderTypes.h"
#include "GUI/WaveformSkinTypes.h"
#include "Playlist/ContainerItemTypes.h"
#include "Playlist/ItemSearchTypes.h"
#include "Playlist/PlaylistImportTypes.h"
#include "Playlist/PlaylistItemMetadataIntf.h"
#include "Playlist/PlaylistItemTypes.h"
#include "Playout/PlaybackControlOptionTypes.h"
#include "Playout/PlayerControlOptionTypes.h"
#include "Playout/PlayoutTypes.h"
#include "logging/LogInterfaceTypes.h"
#include "modules/Airence/AirenceTypes.h"
#include "modules/Airlite/AirliteTypes.h"
#include "modules/Auron/AuronTypes.h"
#include "modules/AxelTech/AxelTechTypes.h"
#include "modules/Axia/AxiaTypes.h"
#include "modules/BassAudio/BassTypes.h"
#include "modules/BassAudio/DSP/StereoToolTypes.h"
#include "modules/BassAudio/FileEncoderTypes.h"
#include "modules/DHD/DHDConsoleTypes.h"
#include "modules/DHD/DHDTypes.h"
#include "modules/DMAX/DMAXTypes.h"
#include "modules/EmberPlus/EmberPlusTypes.h"
#include "modules/Encoder/AircheckRecorderToolbarButton.h"
#include "modules/Encoder/EncoderConfigPageTypes.h"
#include "modules/Encoder/EncoderStatusToolWindowTypes.h"
#include "modules/Encoder/EncoderTypes.h"
#include "modules/Encoder/FileRecorderTypes.h"
#include "modules/Encoder/YbridTypes.h"
#include "modules/Nexus/NexusTypes.h"
#include "modules/Rodecaster/RodecasterTypes.h"
#include "modules/SAS/SASTypes.h"
#include "modules/Scripting/ScriptInterfaceTypes.h"
#include "modules/Sonifex/SonifexTypes.h"
#include "modules/StreamMonitor/StreamMonitorTypes.h"
#include "modules/WheatNet/WheatstoneTypes.h"

#include <QtGlobal>

#include <initializer_list>

namespace {

// One caption per value, in value order, or none (the keys are the captions).
template <class E>
void Register(const char* iPrefix, std::initializer_list<const char*> iCaptions = {})
{
    QStringList captions;
    for (const char* caption : iCaptions)
        captions.append(QString::fromUtf8(caption));
    RegisterEnum<E>(QString::fromLatin1(iPrefix), captions);
}

// The program's shared types, the message kinds and the colour roles.
void RegisterSharedTypes()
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
    Register<TNewsContainerItemRole>("ncir", {"Opener", "Music Bed", "Bumper", "Container content bumper", "Closer"});
    Register<TAutoFillMethod>(
        "afm", {"None", "Silence", "Use filler (fade out at end)", "Use filler (fade in and play until end)"});
    Register<TItemSearchTextCondition>(
        "istc", {"equals", "starts with", "contains", "does not equal", "does not start with", "does not contain"});
    Register<TItemSearchEnumSetCondition>("isesc", {"is one of", "is none of"});
    Register<TItemSearchAttributeCondition>("isac", {"equals", "starts with", "contains", "is between",
                                                     "does not equal", "does not start with", "does not contain",
                                                     "is not between", "is one of", "is none of"});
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
    // Each caption names what its mode does (LAME "s" is left/right, "f" mid/side).
    Register<TEncoderStereoMode>("esm", {"mono", "joint stereo", "LR stereo", "MS stereo", "dual mono"});
    Register<TEncoderFileFormat>("eff", {"MP3", "MP2 (requires twolame.exe)", "Ogg Vorbis", "Opus", "FLAC",
                                         "WAV (linear PCM, 16-bit)", "WAV (linear PCM, 16-bit, RF64)",
                                         "WAV (linear PCM, 32-bit)", "WAV (linear PCM, 32-bit, RF64)", "Custom",
                                         "Custom (32-bit)"});
    Register<TActionOption>("ao", {"Enable substitution of variables", "Show confirmation dialog when run manually",
                                   "Ignore errors (keep processing action list if action fails)"});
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
    Register<TPlaylistItemState>("pis", {"Normal", "Played", "Skipped", "Playing"});
    Register<TAttributeKind>("ak", {"Single-line text field", "Text field with drop-down option list", "Option list",
                                    "Multi-line text field", "Checkbox", "Multi-checkboxes", "Number", "Date", "Time",
                                    "Date and time", "iTunes Track ID", "Database Item (Internal ID)", "Season"});
    Register<TPlaylistSplitMode>("sm", {"Automatic", "Don't split", "Fixed time", "Duration", "Title", "Exact title",
                                        "Title, remove item", "Exact title, remove item"});
    Register<TPlaylistImportStyle>("is", {"One file per day", "One file per hour", "One file per block"});
    Register<TTranscodeCondition>("tc", {"Never transcode (keep original format)",
                                         "Transcode if file has a different format", "Always transcode or reencode"});
    Register<TDataCondition>("dc", {"=", "!=", "<", "<=", ">=", ">", "*"});
    Register<TAutoMixPlacement>("amp", {"Beginning", "Middle", "Random", "End"});
    Register<TPlayerCommand>("pc");
    Register<TPlayerState>("ps");
    Register<TPlaylistItemCategory>("pic", {"File", "Stream", "Break", "Command", "Container", "Dummy", "Other"});
    Register<TCartwallOnAirMode>("oam", {"ON", "OFF", "PFL", "VT"});
    Register<TCartwallItemOption>("cio",
                                  {"Enable loop", "Exit loop on click", "Fade out when stopped", "Don't use icon"});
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
    Register<TFileSortKey>("sk", {"Filename", "Date modified"});
    Register<TFileSortOrder>("so", {"Ascending", "Descending"});
    Register<TTextEncoding>("te", {"Default", "ANSI", "UTF-8", "EBU Latin"});
    Register<TLoggingScopeOption>("lso",
                                  {"Execute when starting an item", "Execute when stopping an item",
                                   "Execute when stream title changes", "Execute when no item is playing anymore"});
    Register<TLogInterfaceOption>("lio", {"Disable when off air"});
    Register<TPlaybackState>("pbs");
    Register<TEngineOption>("eo");
    Register<TRemoteGlobalState>("gs", {"ON AIR", "PFL active", "ExtPFL active", "AUTOMATION 1 active", "VT active"});
    Register<TRESTServerMode>("sm", {"HTTP only", "HTTPS only", "HTTP and HTTPS"});
    Register<TAudioQuality>("aq", {"Default", "High", "Medium", "Low"});
    Register<TAudioPurpose>("ap", {"On Air Playback", "PFL", "Voice Tracking", "Mixdown", "Analysis", "Import",
                                   "Export", "Other", "Update Dynamic Content"});
    Register<TCartwallTriggerCondition>(
        "tc", {"When item is started", "When item is stopped", "When reaching START NEXT marker"});
    Register<TCartwallTriggerAction>(
        "ta", {"Start another item", "Stop another item", "Fade out another item", "Stop all other items on this page",
               "Fade out all other items on this page", "Do nothing (only perform additional actions)"});
}

// The audio engine's options and modes, and the Stereo Tool processor's.
void RegisterAudioEngineTypes()
{
    Register<TBassNoAudioClockSource>("bnacs", {"GetTickCount64", "BASS"});
    Register<TBassOption>("bo", {"Pitch and tempo adjustment using BASS_FX.DLL",
                                 "Force high precision cueing for VBR files (BASS_STREAM_PRESCAN)",
                                 "Cache remote files (faster opening, needs RAM)", "Use asynchronous file reading"});
    Register<TBassNativePlaybackDeviceOption>("bnpdo", {"Force multichannel output", "Enable multichannel device",
                                                        "Ignore speaker assignment",
                                                        "Use floating point data (BASS_SAMPLE_FLOAT)"});
    Register<TBassNativeRecordDeviceOption>("bnrdo", {"Use floating point data (BASS_SAMPLE_FLOAT)"});
    Register<TWASAPIMode>("wm", {"Shared", "Exclusive"});
    Register<TWASAPIOption>("wo", {"Use event-driven buffering", "Raw mode (disable enhancements)"});
    Register<TBassASIODeviceOption>("bado", {"Ignore this device", "Use floating point data (BASS_SAMPLE_FLOAT)",
                                             "Use a separate thread for processing."});
    Register<TStereoToolSettingsType>(
        "sts", {"All audio settings", "All audio and FM settings", "All settings (import)", "Entire file"});
}

// The streaming encoder's, the file recorder's and the Ybrid push's.
void RegisterEncoderTypes()
{
    Register<TEncoderOption>("eo", {"Connect/disconnect encoder when switching ON AIR mode",
                                    "Switch ON AIR mode when connecting/disconnecting encoder",
                                    "Duck player volume while microphone is active", "Line input is high priority",
                                    "Filter microphone signal from local playback", "Local playback is pre-DSP",
                                    "Mute local output during PFL"});
    Register<TEncoderStereoMix>("esm", {"Stereo Mix 1", "Stereo Mix 2", "Stereo Mix 3", "Stereo Mix 4"});
    Register<TEncoderMixer>("em", {"Master", "Master (Pre-DSP)", "Player + Line", "Player + Line + Mic"});
    Register<TEncoderBus>("eb", {"Main", "Stereo Mix 1", "Stereo Mix 2", "Stereo Mix 3", "Stereo Mix 4"});
    Register<TEncoderInput>("ei", {"Player Input", "Player Input 2", "Player Input 3", "Player Input 4",
                                   "High Priority Input", "Mic Input", "Line Input", "Aux Input"});
    Register<TEncoderState>("es");
    Register<TBassStreamingFormat>("sf", {"MP3", "Ogg Vorbis", "Opus", "FLAC", "Custom"});
    Register<TEncoderConnectionCharset>("eccs", {"Automatic", "UTF-8", "Latin1"});
    Register<TFileRecorderTaskState>("ts", {"Recording", "Finished", "Error"});
    Register<TLameStereoMode2>("sm", {"Stereo", "Joint Stereo", "Dual Channel", "Mono"});
}

// The database layer's and its windows'.
void RegisterDatabaseTypes()
{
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
         "Keep SQL connections open", "Compatibility mode (allow connections to older databases)"});
    Register<TDBFTSMode>("ftsm", {"Fast", "Full", "SQL native"});
    Register<TDBTemplateOption>("to", {"Perform auto float after scheduling", "Perform Auto Mix after scheduling"});
    Register<TDBMusicSource>("ms", {"Internal scheduler (use Folder Selection)",
                                    "External scheduler (import from file or external source)",
                                    "Hybrid (try import first, fallback to internal scheduler)"});
    Register<TDBMusicBlockMode>("mbm",
                                {"Randomly pick from the list of folders/items", "Use exact order",
                                 "Use exact order, repeat if necessary", "Maintain order, allow random selection",
                                 "Maintain order, allow random selection, repeat if necessary"});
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
    Register<TDBReportType>("rt");
    Register<TDBSchedulerPeriodPreset>(
        "spp", {"Custom", "Today", "Tomorrow", "One week, from today", "One week, from tomorrow", "Next week"});
    Register<TDBSchedulerRuntimeOption>(
        "dbsro", {"Preview playlists before saving", "Prompt before overwriting existing playlists",
                  "Use \"Special\" template assignment for all days", "Adjust template assigment before scheduling",
                  "Jump to first scheduled hour when finished", "Generate debug log file",
                  "Open debug log file after scheduling"});
    Register<TDBFilterMode>("fm");
    Register<TCampaignFilter>("cf", {"Current", "Future", "Expired", "All"});
    Register<TPredefinedPeriod>("pp", {"Today", "Yesterday", "This week", "Last week", "This month", "Last month",
                                       "This year", "Last year", "Overall"});
    Register<TImportState>(
        "", {"Waiting...", "Ready for upload", "Converting...", "Uploading...", "Done", "Error", "Skipped"});
    Register<TTextPlaylistTreeViewOption>("po");
}

// The playlist merger's, the actions', notification scripts' and the stream
// monitor's.
void RegisterFurtherTypes()
{
    Register<TConflictResolution>("cr", {"Select...", "Keep local change", "Keep remote change", "Keep both items"});
    Register<TDownloadType>("dt", {"Direct download", "RSS/Atom feed, most recent item"});
    Register<TNotificationScriptOption>("nso", {"Automatically reload when changed on disk"});
    Register<TMonitoredStreamState>("mss", {"disabled", "offline", "available", "on air"});
    Register<TStreamMonitorActionList>("smal", {"When on air", "When off air"});
    Register<PlaylistAction::TPlaylistActionOption>("pao", {"Only load current hour (if supported by file type)"});
    Register<DatabaseAction::TPlaylistActionOption>(
        "pao", {"Load the playlist for the next hour (instead of the current hour)",
                "Skip playlists that have already been loaded", "Set fixed time on first element",
                "Use soft fixed time", "Use an extra Dummy element for fixed time", "Skip to current time",
                "Update advertising", "If advertising was updated, save playlist to database",
                "Remove empty advertising containers", "Report an error if the playlist is empty",
                "Report an error if the postprocessing script fails", "Report error and underrun count to System Log"});
}

// The playlist view's rows, columns, areas and skin roles.
void RegisterPlaylistViewTypes()
{
    Register<TPlaylistNodeType>("nt");
    Register<TPlaylistFontCategory>("plfc");
    Register<TNodeSkinColorType>("ct");
    Register<TNodeSkinDimensionType>("dt");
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
}

// The colour, dimension and font roles of the skins.
void RegisterSkinRoles()
{
    Register<TPeakmeterDesign>("pd");
    Register<TPeakmeterColor>("pc");
    Register<TPeakmeterDimension>("pd");
    Register<TProgressBarColor>("pbc");
    Register<TVolumeFaderColor>("vfc");
    Register<TVolumeFaderDimension>("vfd");
    Register<TWaveformColor>("wc");
    Register<TWaveformFont>("wf");
    Register<TWaveformDimension>("wd");
    Register<TCartwallColor>("cc");
    Register<TCartwallPlayerStateCategory>("cpcs");
    Register<TCartwallDimension>("cd");
    Register<TCartwallFont>("cf");
}

// The options, modes and states of further windows, and the toolbar and edit
// bar buttons (their toolbar attributes belong to the toolbars).
void RegisterWindowTypes()
{
    Register<TButtonState>("bs", {"Inactive", "Active", "Disabled", "Disabled+Active"});
    Register<TAudioRoutingStatus>("ars");
    Register<TAudioRoutingNodeKind>("arnk");
    Register<TPlayerCountdownType>("pct", {"Remaining time", "Elapsed time", "Duration", "Remaining ramp",
                                           "EOF warning", "Remaining time to outro"});
    Register<TPlayerCountdownOption>("pco", {"Show only nearest ramp", "Show EOF warning after effective end",
                                             "Only consider the most recently started player"});
    Register<TMixEditorMode>(
        "mem", {"Selection", "Previous and this item", "This and next item", "Previous and this and next item"});
    Register<TDSPPluginKind>("pk", {"Mixes", "Busses", "Inputs"});
    Register<TStreamingToolWindowOption>("stwo",
                                         {"Show MIC button", "Show LINE button", "Show audio level when offline"});
    Register<TMixEditorToolWindowOption>("metwo",
                                         {"Follow playlist selection", "Automatically zoom to first mix point"});
    Register<TEditBarButton>("ebb");
    Register<TMixEditorToolbarButton>("tb",
                                      {"Pause", "Play", "", "", "Jump to previous mixpoint", "Jump to next mixpoint",
                                       "Zoom in", "Zoom out", "Zoom out full", "Undo", "Redo", "OK", "Cancel"});
    Register<TCartwallToolbarButtons>("ctb", {"Menu", "Favorites", "New Page", "Open...", "Save...", "Close Page",
                                              "Design Mode", "Color", "Waveform", "ON", "PFL", "NEXT"});
    Register<TAircheckRecorderToolbarButton>("artb", {"Record", "Pause", "Open", "Close"});
    Register<Progress::TProgressTaskState>("ts");
}

// The GUI's settings values, the player panel's buttons, the icon sets (the
// image index of a value is its ordinal) and the voice tracking options.
void RegisterGUISettingTypes()
{
    Register<TToolWindowPlacement>(
        "twc", {"Above Browser", "Below Browser", "Tools window - top", "Tools window - bottom", "Tools window - left",
                "Tools window - right", "Tools window - middle", "Separate window", "Separate window - always on top"});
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
    Register<TPlaylistGUIOption>(
        "plgo", {"Show save confirmation", "Show ramp countdown overlay", "Show only nearest ramp",
                 "Show EOF warning countdown overlay", "Expand new items by default",
                 "Click on playlist icon toggles Extra PFL", "Always show duration", "Always show ramp",
                 "Auto-truncate time", "Automatically scroll to playing item", "Spacebar triggers AUTOMATION NEXT",
                 "Escape triggers AUTOMATION BREAK", "Escape triggers AUTOMATION STOP", "Show color ribbon",
                 "Use item colors for color ribbon", "Use item colors for row color",
                 "Item-specific colors have priority over skin.ini", "Show break duration", "Show album art"});
    Register<TControlBarOption>("cbo", {"Show control bar", "Position at bottom (default is at top)",
                                        "Separate ASSIST/AUTO buttons", "Show NEXT button in assist mode",
                                        "Alwayse use automation for NEXT button", "AUTO button flashes while playing",
                                        "Show next event time box", "Show item count and duration boxes",
                                        "Show Edit button", "Always show move up/down buttons"});
    Register<TMainFormOption>("mfo", {"Remember window size and position", "Show status bar",
                                      "Show close confirmation if there are active players", "Minimize to tray",
                                      "Use small icons", "Use separate tabs for playlists",
                                      "Show players inside playlist tabs", "Side-by-side alignment of playlists",
                                      "Reduce flicker in RDP sessions"});
    Register<TVTOption>("vto", {"Show artist and title of item A and B", "Adjust player volume",
                                "Auto fadeout player A at Fade Out", "Use cartwall (requires VTCartwall module)",
                                "Automatically stop cart players at the end of recording", "Show save confirmation",
                                "Show cancel confirmation"});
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
    Register<TPlayerOption>("po",
                            {"Auto-truncate time", "Show cue editor during PFL", "Show save buttons in PFL cue dialog",
                             "Flash during EOF warning", "Show ramp", "Show ramp when idle", "Show only nearest ramp",
                             "Swap artist and title", "Use item color when idle", "Use \"stutter\" mode while cueing",
                             "Allow dragging", "Show peakmeter", "Show volume slider", "Transparent buttons"});
    Register<TDatabaseIcon>("di");
    Register<TBrowserImage>("bi");
}

// The console remotes' and the Nexus link's.
void RegisterConsoleRemoteTypes()
{
    Register<TDHDPlayerOption>("dpo", {"Automatic PFL switch", "Use PAUSE/STOP",
                                       "Keep channel on when player is paused", "Disable channel on/off switching",
                                       "Enable motorized fader control", "Set channel label to item title"});
    Register<TDHDPlayerState>("ps");
    Register<TDHDCartwallOption>("dco", {"Disable channel on/off switching", "Enable motorized fader control"});
    Register<TDHDLogicType>("lt");
    Register<TDHDGlobalStateOption>("gso", {"Console is master (request current state at startup)", "Invert"});
    Register<TDHDVTChannel>("vtc", {"Player A", "Player B", "Mic"});
    Register<TRM2200DPlayerOption>("rmpo", {"Automatic PFL switch", "Use PAUSE/STOP"});
    Register<TDHDConsoleType>("ct", {"Firmware 7.x or newer", "Firmware 6.x", "Firmware 5.x", "RM3200D"});
    Register<TDHDLevelNotification>("ln", {"Off", "Channel-based", "Fader-based"});
    Register<TLogicButtonMode>("bm");
    Register<TOxygenPlayerOption>("ppo", {"Automatic PFL switch", "Use PAUSE/STOP"});
    Register<TOxygenChannelCommand>(
        "occ", {"Channel on", "Channel off", "Faderstart on", "Faderstart off", "PFL on", "PFL off"});
    Register<TRodecasterPlayerOption>("rpo", {"Use PAUSE/STOP"});
    Register<TSASPlayerOption>("spo", {"Automatic PFL switch", "Use PAUSE/STOP"});
    Register<TSASCartwallOption>(
        "sco", {"Open fader when cartwall goes ON", "Turn channel on when cartwall goes ON (Studer)",
                "Close fader when cartwall goes OFF", "Turn channel off when cartwall goes OFF (Studer)"});
    Register<TSASConfigurableSource>("cs");
    Register<TS0ChannelEvent>(
        "ce", {"Fader+Start on", "Fader+Start off", "PFL on", "PFL off", "Fader open", "Fader close", "Start button"});
    Register<TWheatstoneInputCommand>("ic", {"Channel On", "Channel Off", "CUE On", "CUE Off"});
    Register<TLawoEmberPlusConsumerPlayerOption>("po", {"Automatic PFL switch", "Use PAUSE/STOP"});
    Register<TDMAXKey>("dk");
    Register<TNexusFixedField>("nff");
    Register<TNexusStationType>("nst");
    Register<TNexusMetadataSource>("nms");
    Register<TNexusOption>("no");
    Register<AirenceTypes::TAirenceColor>("ac", {"off", "Red", "Green", "Yellow"});
    Register<AirenceTypes::TAirenceBlinkSpeed>("abs", {"Slow", "Normal", "Fast"});
    Register<AirenceTypes::TAirencePlayerOption>("apo", {"Automatic PFL switch", "Use PAUSE/STOP"});
    Register<AirenceTypes::TAirenceCartwallButtons>("acb", {"\"A\" Buttons", "\"B\" Buttons",
                                                            "\"A\" and \"B\" Buttons (top to bottom)",
                                                            "\"A\" and \"B\" Buttons (left to right)"});
    Register<AirliteTypes::TAirliteColor>("alc", {"off", "Red", "Green"});
    Register<AirliteTypes::TAirliteBlinkSpeed>("albs", {"Slow", "Normal", "Fast"});
    Register<AirliteTypes::TAirliteSwitch>("als", {"Button 1A", "Button 2A", "Button 3A", "Button 4A", "Button 5A",
                                                   "Button 6A", "Button 7A", "Button 8A", "Button 1B", "Button 2B",
                                                   "Button 3B", "Button 4B", "Button 5B", "Button 6B", "Button 7B",
                                                   "Button 8B", "Non-Stop", "Mic On", "Silence Detection"});
    Register<AirliteTypes::TAirlitePlayerOption>("apo", {"Automatic PFL switch", "Use PAUSE/STOP", "Send track state",
                                                         "Disable remote control during voice tracking",
                                                         "Disable remote control when channel is set to Line"});
    Register<AirliteTypes::TAirliteCartwallButtons>("acb", {"\"A\" Buttons", "\"B\" Buttons",
                                                            "\"A\" and \"B\" Buttons (top to bottom)",
                                                            "\"A\" and \"B\" Buttons (left to right)"});
    Register<AirliteTypes::TAirliteModuleCommand>("mc", {"Cue", "On", "Fader", "Start", "VT"});
    Register<AuronTypes::TAuronColor>("auc", {"off", "Red", "Green", "Yellow"});
    Register<AuronTypes::TAuronBlinkSpeed>("aubs", {"off", "Slow", "Normal", "Fast"});
    Register<AuronTypes::TAuronPlayerOption>("apo", {"Automatic PFL switch", "Use PAUSE/STOP"});
    Register<AuronTypes::TAuronCartwallButtons>("acb", {"None", "\"A\" Buttons", "\"B\" Buttons",
                                                        "\"A\" and \"B\" Buttons (top to bottom)",
                                                        "\"A\" and \"B\" Buttons (left to right)"});
    Register<AuronTypes::TAuronControlButton>("acb_");
    Register<AuronTypes::TAuronAMUButtonColumn>("abc", {"A/Left", "B/Right"});
    Register<AxiaTypes::TAxiaPlayerOption>("apo", {"Automatic PFL switch", "Use PAUSE/STOP"});
}

// The GUI's predefined colours and the visual style's colours and fonts,
// whose keys are their whole names.
void RegisterStyleTypes()
{
    Register<TPredefinedColor>("pc");
    Register<TStyleColor>("");
    Register<TStyleFont>("");
}

void RegisterEnumerations()
{
    RegisterSharedTypes();
    RegisterAudioEngineTypes();
    RegisterEncoderTypes();
    RegisterDatabaseTypes();
    RegisterFurtherTypes();
    RegisterPlaylistViewTypes();
    RegisterSkinRoles();
    RegisterWindowTypes();
    RegisterGUISettingTypes();
    RegisterConsoleRemoteTypes();
    RegisterStyleTypes();
}

} // namespace

void BuildEnumerationTables()
{
    // A build that raised is not marked done: later calls raise too.
    static const bool built = (RegisterEnumerations(), true);
    Q_UNUSED(built);
}
