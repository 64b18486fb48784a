/*
 * Checks the tables that translate enumeration values to stored keys, IDs and shown captions, and
 * back again. Two tests walk lists of expected rows and look up each table by the type information
 * of its enumeration; the others go through the typed helpers TEnum and TEnumSet, which work on
 * single values and on sets. All of them depend on the registration done in SetUp. The expected
 * numbers and texts are literals, so a value that is added, removed or moved in an enumeration
 * shows up here as a wrong count, key or caption.
 */
#include "Classes/Config/EnumerationTables.h"
#include "KestrovaUnits.h"

#include "Actions/ActionListIntf.h"
#include "Actions/DatabaseActionTypes.h"
#include "Actions/DownloadFileTypes.h"
#include "Actions/PlaylistActionTypes.h"
#include "Actions/RemoteTypes.h"
#include "Cartwall/CartwallSkinTypes.h"
#include "Cartwall/CartwallToolbarButtons.h"
#include "Cartwall/CartwallTypes.h"
#include "Classes/Persistence/AttributeKind.h"
#include "Classes/Config/ColorConfig.h"
#include "Classes/Instance/ConfiguredEmail.h"
#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/FileAccess/FileImportTypes.h"
#include "Classes/FileAccess/FileManagerTypes.h"
#include "Classes/Instance/InstanceData.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Lists/PlaylistMergerTypes.h"
#include "Classes/Config/PredefinedColor.h"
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
#include "Foundation/FaderCurves.h"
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
#include "Playlist/Containers/ContainerItemTypes.h"
#include "Foundation/CuePositionTypes.h"
#include "Playlist/Playlists/ItemSearchTypes.h"
#include "Playlist/Importers/PlaylistImportTypes.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Foundation/PlaybackControlOptionTypes.h"
#include "Foundation/PlayerCommandTypes.h"
#include "Foundation/PlayerControlOptionTypes.h"
#include "Playout/PlayoutTypes.h"
#include "logging/LogInterfaceTypes.h"
#include "logging/SystemLogIntf.h"
#include "modules/Airence/AirenceTypes.h"
#include "modules/Airlite/AirliteTypes.h"
#include "modules/Auron/AuronTypes.h"
#include "modules/AxelTech/AxelTechTypes.h"
#include "modules/Axia/AxiaTypes.h"
#include "modules/BassAudio/BassTypes.h"
#include "modules/BassAudio/DSP/StereoToolTypes.h"
#include "modules/BassAudio/Encoding/FileEncoderTypes.h"
#include "modules/DHD/DHDConsoleTypes.h"
#include "modules/DHD/DHDTypes.h"
#include "modules/DMAX/DMAXTypes.h"
#include "modules/EmberPlus/EmberPlusTypes.h"
#include "modules/Encoder/Recorders/AircheckRecorderToolbarButton.h"
#include "modules/Encoder/EncoderConfigPageTypes.h"
#include "modules/Encoder/EncoderStatusToolWindowTypes.h"
#include "modules/Encoder/EncoderTypes.h"
#include "modules/Encoder/Recorders/FileRecorderTypes.h"
#include "modules/Encoder/YbridTypes.h"
#include "modules/Nexus/NexusTypes.h"
#include "modules/Rodecaster/RodecasterTypes.h"
#include "modules/SAS/SASTypes.h"
#include "modules/Scripting/ScriptInterfaceTypes.h"
#include "modules/Sonifex/SonifexTypes.h"
#include "modules/StreamMonitor/StreamMonitorTypes.h"
#include "modules/WheatNet/WheatstoneTypes.h"

#include <gtest/gtest.h>

namespace {

// Holds no data of its own. The tables live outside the fixture and are shared by all tests of the
// process, so a test must not change them.
class EnumerationTablesTest : public ::testing::Test
{
protected:
    // gtest calls SetUp before every test, so within one run of this program the registration
    // happens several times. It therefore has to bear being repeated; BuildingAgainChangesNothing
    // looks at the same rule for the build step, by comparing the address of a table before and
    // after.
    void SetUp() override { RegisterAllEnumerationTables(); }
};

// A small sample with one row for each kind of table: names kept whole, captions given, and
// captions left out so that the key is shown instead. The next test covers many more types but has
// no row for TMessageType, TFaderCurve or TPredefinedColor, so these three are counted here alone.
TEST_F(EnumerationTablesTest, TheStartUpEnumerationsHaveTheirKeysAndCaptions)
{
    struct TRow
    {
        // Only used for the trace, to tell in a failure message which row was being checked; it
        // takes no part in any comparison.
        const char* Name;
        // The type information is what the lookup goes by. Prefixes would not do, because several
        // enumerations share one, and neither would the plain type name, which can occur in two
        // namespaces.
        const TEnumTypeInfo& Type;
        // The number of values in the whole enumeration, not of the rows listed here. TLogCategory
        // has 7 and is named in two rows, so adding a log category means changing both, and its
        // two rows in the test below as well.
        int Count;
        // Written as the enumerator and converted to int by the compiler. If a value is inserted
        // before it, this number moves along by itself; it is then the key, the caption or the
        // count that no longer fits.
        int Ordinal;
        // The text that stands for the value in stored settings. It also serves as the expected
        // ID, since the two are the same for these rows.
        QString Key;
        // The text shown to users. For a table without captions of its own the row repeats the
        // key, as with "FlashEOF".
        QString Caption;
    };
    // Two traces through the columns: lcInfo loses its prefix "lc" and becomes the key "Info",
    // while its caption is the separate text "Information". MSG_EXECUTE loses nothing, so key and
    // caption are both the full name. Rows with a late value, such as lcUnknown, also show that no
    // caption was left out or doubled further up, because that would shift the ones after it.
    const TRow rows[] = {
        {"message kinds keep their whole names", EnumTypeInfo<TMessageType>(), 222, MSG_EXECUTE,
         QStringLiteral("MSG_EXECUTE"), QStringLiteral("MSG_EXECUTE")},
        {"log category with caption", EnumTypeInfo<TLogCategory>(), 7, lcInfo, QStringLiteral("Info"),
         QStringLiteral("Information")},
        {"last log category", EnumTypeInfo<TLogCategory>(), 7, lcUnknown, QStringLiteral("Unknown"),
         QStringLiteral("Unknown")},
        {"debug log category with caption", EnumTypeInfo<TDebugLogCategory>(), 7, dlcPlaylistSync,
         QStringLiteral("PlaylistSync"), QStringLiteral("Playlist synchronization")},
        {"player state without captions", EnumTypeInfo<TPlayerState>(), 17, psFlashEOF, QStringLiteral("FlashEOF"),
         QStringLiteral("FlashEOF")},
        {"fader curve", EnumTypeInfo<TFaderCurve>(), 3, fcRodecaster, QStringLiteral("Rodecaster"),
         QStringLiteral("Rodecaster")},
        {"predefined colour", EnumTypeInfo<TPredefinedColor>(), 30, pcLightRed, QStringLiteral("LightRed"),
         QStringLiteral("LightRed")},
    };
    // The checks in this loop are non-fatal, so one wrong row does not hide the results of the
    // rows after it.
    for (const TRow& row : rows) {
        // The trace lasts until the end of the loop body and is added to each failure raised in
        // it. Without it a message would show two differing texts but not the enumeration they
        // belong to.
        SCOPED_TRACE(row.Name);
        // EnumTable hands out a reference, so there is nothing to test for null here. The next
        // test uses FindEnumTable, which returns a pointer and needs that check.
        const TEnumTable& table = EnumTable(row.Type);
        // Catches values that were added to or dropped from the enumeration even when the single
        // value checked below still has its right key and caption.
        EXPECT_EQ(table.Count(), row.Count);
        EXPECT_EQ(table.Item(row.Ordinal).Key, row.Key);
        // Key and ID are separate members of the item, though they hold the same text for every
        // row here. Code that looks up by ID relies on this as much as code that looks up by key.
        EXPECT_EQ(table.Item(row.Ordinal).ID, row.Key);
        // Asked of the table and not read from the item, because the caption may be a text of its
        // own or the key standing in for a missing one.
        EXPECT_EQ(table.Caption(row.Ordinal, {}), row.Caption);
        // The way back: the key has to lead to the very ordinal it came from. Two values with the
        // same key could not both pass this, as only one ordinal can be returned for a text.
        EXPECT_EQ(table.OrdinalOfKey(row.Key), row.Ordinal);
    }
}

// The first and the last value of every shared enumeration: the count,
// prefix, key and caption, and the key and ID leading back to the value.
// The last value's caption shows that the captions line up with the values.
TEST_F(EnumerationTablesTest, EverySharedEnumerationHasItsTable)
{
    // Unlike the row type of the test above, this one carries the prefix and has no name for the
    // trace, which is put together from the type name and the key. The texts are plain character
    // pointers, which keeps the long list below short to write; they are turned into QString when
    // compared.
    struct TRow
    {
        // Two different enumerations are called TPlaylistActionOption, one in PlaylistAction with
        // 1 value and one in DatabaseAction with 12. Each has its own type information, so each
        // row reaches its own table.
        const TEnumTypeInfo& Type;
        // The prefix as declared for the table, which need not be the one the enumerators carry.
        // TOxygenPlayerOption is declared with "ppo" while its values start with "opo", and
        // TCartwallPlayerStateCategory with "cpcs" while its values start with "cpsc". The
        // expected keys are still "PFL" and "ActivePlayer": as many characters go as the prefix is
        // long. An underscore can be part of it, as in "ilf_" and "acb_".
        const char* Prefix;
        // Repeated in every row of the same type, so a new value means changing all rows of that
        // enumeration, including those in the test above where the type is listed there too.
        int Count;
        // Index of the row's value in its table. Enumerators of different types may have equal
        // names behind a shared prefix, but the value and the type in a row have to belong
        // together, since a plain int no longer tells which enumeration it came from.
        int Ordinal;
        // What is left of the name after the prefix, with its upper and lower case kept: acb_a_1
        // gives "a_1" and encSSL gives "SSL". Keys of TImportState keep the whole name, such as
        // "isWaiting".
        const char* Key;
        // Not derivable from the key in general: dcEquals shows "=", crUnknown shows "Select..."
        // and bnacsBassDevice0 shows "BASS". Where it equals the key, the enumeration either has
        // no captions or has one that happens to read the same; this list does not tell the two
        // apart.
        const char* Caption;
    };
    // Rows of one enumeration stand together. Many have two, a low and a high value;
    // TRegionalizationOption has one because it has a single value, TDBItemListFormat has one of
    // its three, and TPlaylistGUIOption has four. Captions are matched by position, so a caption
    // missing in the middle of a list would shift those behind it, and the row with the late value
    // would fail although the early one still passes. When an enumeration gets a new last value,
    // its count changes in every row and the late row should name the new value.
    const TRow rows[] = {
        {EnumTypeInfo<TCuePositionType>(), "pt", 17, ptCueIn, "CueIn", "Cue In"},
        {EnumTypeInfo<TCuePositionType>(), "pt", 17, ptAnchor, "Anchor", "Anchor"},
        {EnumTypeInfo<TLogCategory>(), "lc", 7, lcInfo, "Info", "Information"},
        {EnumTypeInfo<TLogCategory>(), "lc", 7, lcUnknown, "Unknown", "Unknown"},
        {EnumTypeInfo<TPlaylistItemType>(), "pit", 32, pitUnknown, "Unknown", "(not set)"},
        {EnumTypeInfo<TPlaylistItemType>(), "pit", 32, pitCustom3, "Custom3", "Custom 3"},
        {EnumTypeInfo<TStandardActionList>(), "sal", 10, salMenu, "Menu", "Action Menu"},
        {EnumTypeInfo<TStandardActionList>(), "sal", 10, salExtPFLOff, "ExtPFLOff",
         "When non-player PFL output is stopped"},
        {EnumTypeInfo<TDefaultDirectory>(), "dd", 20, ddAddDirectoryBrowser, "AddDirectoryBrowser",
         "AddDirectoryBrowser"},
        {EnumTypeInfo<TDefaultDirectory>(), "dd", 20, ddMiniSchedulerLog, "MiniSchedulerLog", "MiniSchedulerLog"},
        {EnumTypeInfo<TNormalizationMethod>(), "nm", 3, nmPeak, "Peak", "Peak (dBFS)"},
        {EnumTypeInfo<TNormalizationMethod>(), "nm", 3, nmR128, "R128", "EBU R128 (LUFS + dBTP)"},
        {EnumTypeInfo<TSMTPEncryption>(), "enc", 3, encNone, "None", "none"},
        {EnumTypeInfo<TSMTPEncryption>(), "enc", 3, encSSL, "SSL", "SSL"},
        {EnumTypeInfo<TTiming>(), "tim", 6, timNormal, "Normal", "Normal"},
        {EnumTypeInfo<TTiming>(), "tim", 6, timExcluded, "Excluded", "Excluded from backtiming"},
        {EnumTypeInfo<TLevelType>(), "lt", 3, ltPeak, "Peak", "Peak (dBFS)"},
        {EnumTypeInfo<TLevelType>(), "lt", 3, ltLoudness, "Loudness", "Loudness (LUFS)"},
        {EnumTypeInfo<TNewsContainerItemRole>(), "ncir", 5, ncirOpener, "Opener", "Opener"},
        {EnumTypeInfo<TNewsContainerItemRole>(), "ncir", 5, ncirCloser, "Closer", "Closer"},
        {EnumTypeInfo<TAutoFillMethod>(), "afm", 4, afmNone, "None", "None"},
        {EnumTypeInfo<TAutoFillMethod>(), "afm", 4, afmFillerFadeIn, "FillerFadeIn",
         "Use filler (fade in and play until end)"},
        {EnumTypeInfo<TItemSearchTextCondition>(), "istc", 6, istcEquals, "Equals", "equals"},
        {EnumTypeInfo<TItemSearchTextCondition>(), "istc", 6, istcDoesNotContain, "DoesNotContain", "does not contain"},
        {EnumTypeInfo<TItemSearchEnumSetCondition>(), "isesc", 2, isescOneOf, "OneOf", "is one of"},
        {EnumTypeInfo<TItemSearchEnumSetCondition>(), "isesc", 2, isescNoneOf, "NoneOf", "is none of"},
        {EnumTypeInfo<TItemSearchAttributeCondition>(), "isac", 10, isacEquals, "Equals", "equals"},
        {EnumTypeInfo<TItemSearchAttributeCondition>(), "isac", 10, isacNoneOf, "NoneOf", "is none of"},
        {EnumTypeInfo<TFileImportOption>(), "fio", 17, fioImportComment, "ImportComment",
         "Import description from file tags"},
        {EnumTypeInfo<TFileImportOption>(), "fio", 17, fioZenonText, "ZenonText", "Import Zenon text metadata"},
        {EnumTypeInfo<TFileImportTask>(), "fit", 11, fitKMD, "KMD", "Read KMD file"},
        {EnumTypeInfo<TFileImportTask>(), "fit", 11, fitAutoSaveKMD, "AutoSaveKMD", "Save metadata in KMD"},
        {EnumTypeInfo<TDebugLogCategory>(), "dlc", 7, dlcAutomation, "Automation", "Automation"},
        {EnumTypeInfo<TDebugLogCategory>(), "dlc", 7, dlcOther, "Other", "Other"},
        {EnumTypeInfo<TFileManagementOption>(), "fmo", 3, fmoCacheNetworkFiles, "CacheNetworkFiles",
         "Cache network files"},
        {EnumTypeInfo<TFileManagementOption>(), "fmo", 3, fmoLockFiles, "LockFiles",
         "Write-protect files during playback"},
        {EnumTypeInfo<TAudioDeviceType>(), "adt", 2, adtPlayback, "Playback", "Playback"},
        {EnumTypeInfo<TAudioDeviceType>(), "adt", 2, adtRecording, "Recording", "Recording"},
        {EnumTypeInfo<TGlobalOption>(), "go", 18, goStartNextEffectiveEnd, "StartNextEffectiveEnd",
         "Regard Start Next marker as EOF"},
        {EnumTypeInfo<TGlobalOption>(), "go", 18, goDisableHistoryTab, "DisableHistoryTab",
         "Disable History tab in Properties dialog"},
        {EnumTypeInfo<TRegionalizationOption>(), "ro", 1, roAutoFile, "AutoFile",
         "Automatically regionalize files based on _REGION_ suffix"},
        {EnumTypeInfo<TRepositoryItem>(), "ri", 3, riHookOpener, "HookOpener", "Hook Opener"},
        {EnumTypeInfo<TRepositoryItem>(), "ri", 3, riHookCloser, "HookCloser", "Hook Closer"},
        {EnumTypeInfo<TUserTasklevel>(), "utl", 4, utlAnyone, "Anyone", "Anyone (not logged in)"},
        {EnumTypeInfo<TUserTasklevel>(), "utl", 4, utlDisabled, "Disabled", "Noone (disabled)"},
        {EnumTypeInfo<TUserTask>(), "ut", 12, utNone, "None", "None"},
        {EnumTypeInfo<TUserTask>(), "ut", 12, utPadding, "Padding", "Padding editing in Mix Editor"},
        {EnumTypeInfo<TUserLevel>(), "ul", 3, ulNone, "None", "Anyone (not logged in)"},
        {EnumTypeInfo<TUserLevel>(), "ul", 3, ulAdmin, "Admin", "Administrator"},
        {EnumTypeInfo<TPlayerControlOption>(), "po", 20, poAutoLoad, "AutoLoad", "Auto load in assist mode"},
        {EnumTypeInfo<TPlayerControlOption>(), "po", 20, poResetLoop, "ResetLoop",
         "Switch off loop mode when player is closed"},
        {EnumTypeInfo<TPlaybackControlOption>(), "plco", 18, plcoAllowAutomation, "AllowAutomation",
         "Allow automation mode"},
        {EnumTypeInfo<TPlaybackControlOption>(), "plco", 18, plcoRepeatMode, "RepeatMode", "Repeat mode"},
        {EnumTypeInfo<TEncoderStereoMode>(), "esm", 5, esmMono, "Mono", "mono"},
        {EnumTypeInfo<TEncoderStereoMode>(), "esm", 5, esmDualMono, "DualMono", "dual mono"},
        {EnumTypeInfo<TEncoderFileFormat>(), "eff", 11, effMP3, "MP3", "MP3"},
        {EnumTypeInfo<TEncoderFileFormat>(), "eff", 11, effCustom32, "Custom32", "Custom (32-bit)"},
        {EnumTypeInfo<TActionOption>(), "ao", 3, aoUseVariables, "UseVariables", "Enable substitution of variables"},
        {EnumTypeInfo<TActionOption>(), "ao", 3, aoIgnoreErrors, "IgnoreErrors",
         "Ignore errors (keep processing action list if action fails)"},
        {EnumTypeInfo<TPlaylistItemOption>(), "pio", 24, pioNoLogging, "NoLogging", "Exclude from logging"},
        {EnumTypeInfo<TPlaylistItemOption>(), "pio", 24, pioAutoReload, "AutoReload",
         "Try to reload player when content changes"},
        {EnumTypeInfo<TPlaylistItemState>(), "pis", 4, pisNormal, "Normal", "Normal"},
        {EnumTypeInfo<TPlaylistItemState>(), "pis", 4, pisPlaying, "Playing", "Playing"},
        {EnumTypeInfo<TAttributeKind>(), "ak", 13, akSingleLine, "SingleLine", "Single-line text field"},
        {EnumTypeInfo<TAttributeKind>(), "ak", 13, akSeason, "Season", "Season"},
        {EnumTypeInfo<TPlaylistSplitMode>(), "sm", 8, smAutomatic, "Automatic", "Automatic"},
        {EnumTypeInfo<TPlaylistSplitMode>(), "sm", 8, smExactTitleRemove, "ExactTitleRemove",
         "Exact title, remove item"},
        {EnumTypeInfo<TPlaylistImportStyle>(), "is", 3, isDay, "Day", "One file per day"},
        {EnumTypeInfo<TPlaylistImportStyle>(), "is", 3, isBlock, "Block", "One file per block"},
        {EnumTypeInfo<TTranscodeCondition>(), "tc", 3, tcNever, "Never", "Never transcode (keep original format)"},
        {EnumTypeInfo<TTranscodeCondition>(), "tc", 3, tcAlways, "Always", "Always transcode or reencode"},
        {EnumTypeInfo<TDataCondition>(), "dc", 7, dcEquals, "Equals", "="},
        {EnumTypeInfo<TDataCondition>(), "dc", 7, dcAny, "Any", "*"},
        {EnumTypeInfo<TAutoMixPlacement>(), "amp", 4, ampBeginning, "Beginning", "Beginning"},
        {EnumTypeInfo<TAutoMixPlacement>(), "amp", 4, ampEnd, "End", "End"},
        {EnumTypeInfo<TPlayerCommand>(), "pc", 16, pcNone, "None", "None"},
        {EnumTypeInfo<TPlayerCommand>(), "pc", 16, pcClose, "Close", "Close"},
        {EnumTypeInfo<TPlayerState>(), "ps", 17, psEmpty, "Empty", "Empty"},
        {EnumTypeInfo<TPlayerState>(), "ps", 17, psOffAir, "OffAir", "OffAir"},
        {EnumTypeInfo<TPlaylistItemCategory>(), "pic", 7, picFile, "File", "File"},
        {EnumTypeInfo<TPlaylistItemCategory>(), "pic", 7, picOther, "Other", "Other"},
        {EnumTypeInfo<TCartwallOnAirMode>(), "oam", 4, oamOnAir, "OnAir", "ON"},
        {EnumTypeInfo<TCartwallOnAirMode>(), "oam", 4, oamVT, "VT", "VT"},
        {EnumTypeInfo<TCartwallItemOption>(), "cio", 4, cioLoop, "Loop", "Enable loop"},
        {EnumTypeInfo<TCartwallItemOption>(), "cio", 4, cioNoIcon, "NoIcon", "Don't use icon"},
        {EnumTypeInfo<TCartwallOption>(), "co", 23, coLogging, "Logging", "Include in logging"},
        {EnumTypeInfo<TCartwallOption>(), "co", 23, coAutoReloadFavorites, "AutoReloadFavorites",
         "Auto-reload Favorites"},
        {EnumTypeInfo<TCartwallNumbering>(), "cn", 5, cnNone, "None", "None"},
        {EnumTypeInfo<TCartwallNumbering>(), "cn", 5, cnTopToBottomOccupied, "TopToBottomOccupied",
         "Top to bottom (occupied positions only)"},
        {EnumTypeInfo<TCartwallSourceType>(), "cst", 3, cstOnAir, "OnAir", "OnAir"},
        {EnumTypeInfo<TCartwallSourceType>(), "cst", 3, cstVT, "VT", "VT"},
        {EnumTypeInfo<TFileSortKey>(), "sk", 2, skName, "Name", "Filename"},
        {EnumTypeInfo<TFileSortKey>(), "sk", 2, skDate, "Date", "Date modified"},
        {EnumTypeInfo<TFileSortOrder>(), "so", 2, soAscending, "Ascending", "Ascending"},
        {EnumTypeInfo<TFileSortOrder>(), "so", 2, soDescending, "Descending", "Descending"},
        {EnumTypeInfo<TTextEncoding>(), "te", 4, teDefault, "Default", "Default"},
        {EnumTypeInfo<TTextEncoding>(), "te", 4, teEBULatin, "EBULatin", "EBU Latin"},
        {EnumTypeInfo<TLoggingScopeOption>(), "lso", 4, lsoOnStart, "OnStart", "Execute when starting an item"},
        {EnumTypeInfo<TLoggingScopeOption>(), "lso", 4, lsoNotPlaying, "NotPlaying",
         "Execute when no item is playing anymore"},
        {EnumTypeInfo<TLogInterfaceOption>(), "lio", 1, lioDisableOffAir, "DisableOffAir", "Disable when off air"},
        {EnumTypeInfo<TPlaybackState>(), "pbs", 7, pbsNone, "None", "None"},
        {EnumTypeInfo<TPlaybackState>(), "pbs", 7, pbsError, "Error", "Error"},
        {EnumTypeInfo<TEngineOption>(), "eo", 1, eoDummy, "Dummy", "Dummy"},
        {EnumTypeInfo<TRemoteGlobalState>(), "gs", 5, gsOnAir, "OnAir", "ON AIR"},
        {EnumTypeInfo<TRemoteGlobalState>(), "gs", 5, gsVTActive, "VTActive", "VT active"},
        {EnumTypeInfo<TRESTServerMode>(), "sm", 3, smHTTP, "HTTP", "HTTP only"},
        {EnumTypeInfo<TRESTServerMode>(), "sm", 3, smBoth, "Both", "HTTP and HTTPS"},
        {EnumTypeInfo<TAudioQuality>(), "aq", 4, aqDefault, "Default", "Default"},
        {EnumTypeInfo<TAudioQuality>(), "aq", 4, aqLow, "Low", "Low"},
        {EnumTypeInfo<TAudioPurpose>(), "ap", 9, apOnAir, "OnAir", "On Air Playback"},
        {EnumTypeInfo<TAudioPurpose>(), "ap", 9, apOther, "Other", "Update Dynamic Content"},
        {EnumTypeInfo<TCartwallTriggerCondition>(), "tc", 3, tcOnStart, "OnStart", "When item is started"},
        {EnumTypeInfo<TCartwallTriggerCondition>(), "tc", 3, tcOnStartNext, "OnStartNext",
         "When reaching START NEXT marker"},
        {EnumTypeInfo<TCartwallTriggerAction>(), "ta", 6, taStartItem, "StartItem", "Start another item"},
        {EnumTypeInfo<TCartwallTriggerAction>(), "ta", 6, taNothing, "Nothing",
         "Do nothing (only perform additional actions)"},
        {EnumTypeInfo<TBassNoAudioClockSource>(), "bnacs", 2, bnacsGetTickCount64, "GetTickCount64", "GetTickCount64"},
        {EnumTypeInfo<TBassNoAudioClockSource>(), "bnacs", 2, bnacsBassDevice0, "BassDevice0", "BASS"},
        {EnumTypeInfo<TBassOption>(), "bo", 4, boPitching, "Pitching", "Pitch and tempo adjustment using BASS_FX.DLL"},
        {EnumTypeInfo<TBassOption>(), "bo", 4, boAsyncFileReading, "AsyncFileReading", "Use asynchronous file reading"},
        {EnumTypeInfo<TBassNativePlaybackDeviceOption>(), "bnpdo", 4, bnpdoForceMultichannel, "ForceMultichannel",
         "Force multichannel output"},
        {EnumTypeInfo<TBassNativePlaybackDeviceOption>(), "bnpdo", 4, bnpdoSampleFloat, "SampleFloat",
         "Use floating point data (BASS_SAMPLE_FLOAT)"},
        {EnumTypeInfo<TBassNativeRecordDeviceOption>(), "bnrdo", 1, bnrdoSampleFloat, "SampleFloat",
         "Use floating point data (BASS_SAMPLE_FLOAT)"},
        {EnumTypeInfo<TWASAPIMode>(), "wm", 2, wmShared, "Shared", "Shared"},
        {EnumTypeInfo<TWASAPIMode>(), "wm", 2, wmExclusive, "Exclusive", "Exclusive"},
        {EnumTypeInfo<TWASAPIOption>(), "wo", 2, woEventDrivenBuffering, "EventDrivenBuffering",
         "Use event-driven buffering"},
        {EnumTypeInfo<TWASAPIOption>(), "wo", 2, woRawMode, "RawMode", "Raw mode (disable enhancements)"},
        {EnumTypeInfo<TBassASIODeviceOption>(), "bado", 3, badoIgnoreDevice, "IgnoreDevice", "Ignore this device"},
        {EnumTypeInfo<TBassASIODeviceOption>(), "bado", 3, badoSeparateThread, "SeparateThread",
         "Use a separate thread for processing."},
        {EnumTypeInfo<TEncoderOption>(), "eo", 7, eoLinkOnAir, "LinkOnAir",
         "Connect/disconnect encoder when switching ON AIR mode"},
        {EnumTypeInfo<TEncoderOption>(), "eo", 7, eoPFLMute, "PFLMute", "Mute local output during PFL"},
        {EnumTypeInfo<TEncoderStereoMix>(), "esm", 4, esmStereoMix1, "StereoMix1", "Stereo Mix 1"},
        {EnumTypeInfo<TEncoderStereoMix>(), "esm", 4, esmStereoMix4, "StereoMix4", "Stereo Mix 4"},
        {EnumTypeInfo<TEncoderMixer>(), "em", 4, emMaster, "Master", "Master"},
        {EnumTypeInfo<TEncoderMixer>(), "em", 4, emPlayerLineMic, "PlayerLineMic", "Player + Line + Mic"},
        {EnumTypeInfo<TEncoderBus>(), "eb", 5, ebMain, "Main", "Main"},
        {EnumTypeInfo<TEncoderBus>(), "eb", 5, ebStereoMix4, "StereoMix4", "Stereo Mix 4"},
        {EnumTypeInfo<TEncoderInput>(), "ei", 8, eiPlayer, "Player", "Player Input"},
        {EnumTypeInfo<TEncoderInput>(), "ei", 8, eiAux, "Aux", "Aux Input"},
        {EnumTypeInfo<TEncoderState>(), "es", 2, esConnected, "Connected", "Connected"},
        {EnumTypeInfo<TEncoderState>(), "es", 2, esDisconnected, "Disconnected", "Disconnected"},
        {EnumTypeInfo<TBassStreamingFormat>(), "sf", 5, sfMP3, "MP3", "MP3"},
        {EnumTypeInfo<TBassStreamingFormat>(), "sf", 5, sfCustom, "Custom", "Custom"},
        {EnumTypeInfo<TEncoderConnectionCharset>(), "eccs", 3, eccsAuto, "Auto", "Automatic"},
        {EnumTypeInfo<TEncoderConnectionCharset>(), "eccs", 3, eccsLatin1, "Latin1", "Latin1"},
        {EnumTypeInfo<TDBSchedulerOption>(), "dbso", 1, dbsoRecursiveOpenerCloser, "RecursiveOpenerCloser",
         "Use opener and closer from subfolder when selecting recursively"},
        {EnumTypeInfo<TDBUserLevel>(), "dbul", 7, dbulReadOnly, "ReadOnly", "read-only"},
        {EnumTypeInfo<TDBUserLevel>(), "dbul", 7, dbulAdmin, "Admin", "Administrator"},
        {EnumTypeInfo<TDBTemplateAssignmentCondition>(), "tac", 37, tacDefault, "Default", "Default"},
        {EnumTypeInfo<TDBTemplateAssignmentCondition>(), "tac", 37, tacSpecial, "Special", "Special"},
        {EnumTypeInfo<TDBGeneralPermission>(), "gp", 2, gpDownloadFiles, "DownloadFiles",
         "Export/download audio files"},
        {EnumTypeInfo<TDBGeneralPermission>(), "gp", 2, gpDeleteFiles, "DeleteFiles", "Delete audio files"},
        {EnumTypeInfo<TDBLibraryPermission>(), "lp", 8, lpAddItems, "AddItems", "Add items"},
        {EnumTypeInfo<TDBLibraryPermission>(), "lp", 8, lpMoveFolders, "MoveFolders", "Move folders"},
        {EnumTypeInfo<TDBSelectionMode>(), "sm", 4, smSmart, "Smart", "Smart"},
        {EnumTypeInfo<TDBSelectionMode>(), "sm", 4, smAdvancedRotation, "AdvancedRotation", "Advanced Rotation"},
        {EnumTypeInfo<TDBAdvancedRotationSortOrder>(), "so", 7, soID, "ID", "ID"},
        {EnumTypeInfo<TDBAdvancedRotationSortOrder>(), "so", 7, soAttribute, "Attribute", "Attribute"},
        {EnumTypeInfo<TDBCapability>(), "dbc", 15, dbcEditStations, "EditStations", "EditStations"},
        {EnumTypeInfo<TDBCapability>(), "dbc", 15, dbcReturnIDs, "ReturnIDs", "ReturnIDs"},
        {EnumTypeInfo<TDBOption>(), "dbo", 16, dboManagementLogin, "ManagementLogin",
         "Management software requires login"},
        {EnumTypeInfo<TDBOption>(), "dbo", 16, dboCompatibilityMode, "CompatibilityMode",
         "Compatibility mode (allow connections to older databases)"},
        {EnumTypeInfo<TDBFTSMode>(), "ftsm", 3, ftsmFast, "Fast", "Fast"},
        {EnumTypeInfo<TDBFTSMode>(), "ftsm", 3, ftsmSQLNative, "SQLNative", "SQL native"},
        {EnumTypeInfo<TDBTemplateOption>(), "to", 2, toAutoFloat, "AutoFloat", "Perform auto float after scheduling"},
        {EnumTypeInfo<TDBTemplateOption>(), "to", 2, toAutoMix, "AutoMix", "Perform Auto Mix after scheduling"},
        {EnumTypeInfo<TDBMusicSource>(), "ms", 3, msInternal, "Internal", "Internal scheduler (use Folder Selection)"},
        {EnumTypeInfo<TDBMusicSource>(), "ms", 3, msHybrid, "Hybrid",
         "Hybrid (try import first, fallback to internal scheduler)"},
        {EnumTypeInfo<TDBMusicBlockMode>(), "mbm", 5, mbmRandom, "Random",
         "Randomly pick from the list of folders/items"},
        {EnumTypeInfo<TDBMusicBlockMode>(), "mbm", 5, mbmOrderRandomRepeat, "OrderRandomRepeat",
         "Maintain order, allow random selection, repeat if necessary"},
        {EnumTypeInfo<TDBTemplateKind>(), "tk", 3, tkHour, "Hour", "Hour Templates"},
        {EnumTypeInfo<TDBTemplateKind>(), "tk", 3, tkTransitions, "Transitions", "Transition Templates"},
        {EnumTypeInfo<TDBTemplateAssignmentConditionGroup>(), "tacg", 10, tacgDefault, "Default", "Default"},
        {EnumTypeInfo<TDBTemplateAssignmentConditionGroup>(), "tacg", 10, tacgSpecial, "Special", "Special"},
        {EnumTypeInfo<TDBSQLServerType>(), "st", 6, stPG, "PG", "PostgreSQL"},
        {EnumTypeInfo<TDBSQLServerType>(), "st", 6, stSQLite, "SQLite", "SQLite"},
        {EnumTypeInfo<TDBTemplateItemOption>(), "tio", 7, tioContainerIfMany, "ContainerIfMany",
         "Create a container if more than one item"},
        {EnumTypeInfo<TDBTemplateItemOption>(), "tio", 7, tioAutoDST, "AutoDST", "Automatic DST adjustment"},
        {EnumTypeInfo<TDBOverwritePolicy>(), "op", 4, opRename, "Rename", "Rename new file"},
        {EnumTypeInfo<TDBOverwritePolicy>(), "op", 4, opSkip, "Skip", "Skip"},
        {EnumTypeInfo<TDBItemListFormat>(), "ilf_", 3, ilf_ids, "ids", "ids"},
        {EnumTypeInfo<TDBCampaignPosition>(), "cp", 3, cpEnd, "End", "Towards end"},
        {EnumTypeInfo<TDBImporterFolderOption>(), "ifo", 1, ifoEmbeddedPlaylists, "EmbeddedPlaylists",
         "Import playlist files as Embedded Playlist items"},
        {EnumTypeInfo<TDBReportType>(), "rt", 4, rtItemTypeStats, "ItemTypeStats", "Item Type Statistics"},
        {EnumTypeInfo<TDBSchedulerPeriodPreset>(), "spp", 6, sppNextWeek, "NextWeek", "Next week"},
        {EnumTypeInfo<TDBSchedulerRuntimeOption>(), "dbsro", 7, dbsroSpecialAssignment, "SpecialAssignment",
         "Use \"Special\" template assignment for all days"},
        {EnumTypeInfo<TDBSchedulerRuntimeOption>(), "dbsro", 7, dbsroDebugLogOpen, "DebugLogOpen",
         "Open debug log file after scheduling"},
        {EnumTypeInfo<TDBFilterMode>(), "fm", 2, fmSearch, "Search", "Search"},
        {EnumTypeInfo<TConflictResolution>(), "cr", 4, crUnknown, "Unknown", "Select..."},
        {EnumTypeInfo<TConflictResolution>(), "cr", 4, crBoth, "Both", "Keep both items"},
        {EnumTypeInfo<TDownloadType>(), "dt", 2, dtAtom, "Atom", "RSS/Atom feed, most recent item"},
        {EnumTypeInfo<TStereoToolSettingsType>(), "sts", 4, stsTotalIni, "TotalIni", "Entire file"},
        {EnumTypeInfo<TFileRecorderTaskState>(), "ts", 3, tsError, "Error", "Error"},
        {EnumTypeInfo<TLameStereoMode2>(), "sm", 4, smDualChannel, "DualChannel", "Dual Channel"},
        {EnumTypeInfo<TNotificationScriptOption>(), "nso", 1, nsoAutoReload, "AutoReload",
         "Automatically reload when changed on disk"},
        {EnumTypeInfo<TMonitoredStreamState>(), "mss", 4, mssOnAir, "OnAir", "on air"},
        {EnumTypeInfo<TStreamMonitorActionList>(), "smal", 2, smalOffAir, "OffAir", "When off air"},
        {EnumTypeInfo<TPlaylistNodeType>(), "nt", 2, ntUnderrun, "Underrun", "Underrun"},
        {EnumTypeInfo<TPlaylistFontCategory>(), "plfc", 27, plfcDebug, "Debug", "Debug"},
        {EnumTypeInfo<TNodeSkinColorType>(), "ct", 7, ctEditorBackground, "EditorBackground", "EditorBackground"},
        {EnumTypeInfo<TNodeSkinDimensionType>(), "dt", 12, dtCommentPadding, "CommentPadding", "CommentPadding"},
        {EnumTypeInfo<TLayoutColumn>(), "lc", 27, lcAttribute1, "Attribute1", "Attribute 1"},
        {EnumTypeInfo<TLayoutColumn>(), "lc", 27, lcEndType, "EndType", "End"},
        {EnumTypeInfo<TLayoutColumn>(), "lc", 27, lcLink, "Link", "Link"},
        {EnumTypeInfo<TGlobalColorType>(), "gct", 1, gctHeaderBackground, "HeaderBackground", "HeaderBackground"},
        {EnumTypeInfo<TGlobalDimensionType>(), "gdt", 5, gdtHeaderPaddingTop, "HeaderPaddingTop", "HeaderPaddingTop"},
        {EnumTypeInfo<TGlobalFontType>(), "gft", 1, gftHeader, "Header", "Header"},
        {EnumTypeInfo<TLayoutColumnAlignment>(), "lca", 3, lcaCenter, "Center", "Center"},
        {EnumTypeInfo<TLayoutArea>(), "la", 3, laComment, "Comment", "Comment"},
        {EnumTypeInfo<TTitleDisplayMode>(), "tdm", 7, tdmHSplitArtistTitle, "HSplitArtistTitle", "HSplitArtistTitle"},
        {EnumTypeInfo<TPeakmeterDesign>(), "pd", 2, pdModern, "Modern", "Modern"},
        {EnumTypeInfo<TPeakmeterColor>(), "pc", 7, pcClip, "Clip", "Clip"},
        {EnumTypeInfo<TPeakmeterDimension>(), "pd", 11, pdOverloadPadding, "OverloadPadding", "OverloadPadding"},
        {EnumTypeInfo<TProgressBarColor>(), "pbc", 10, pbcElapsedRamp, "ElapsedRamp", "ElapsedRamp"},
        {EnumTypeInfo<TVolumeFaderColor>(), "vfc", 5, vfcTick, "Tick", "Tick"},
        {EnumTypeInfo<TVolumeFaderDimension>(), "vfd", 6, vfdZeroTickWidth, "ZeroTickWidth", "ZeroTickWidth"},
        {EnumTypeInfo<TWaveformColor>(), "wc", 19, wcWaveformDivider, "WaveformDivider", "WaveformDivider"},
        {EnumTypeInfo<TWaveformFont>(), "wf", 4, wfPadding, "Padding", "Padding"},
        {EnumTypeInfo<TWaveformDimension>(), "wd", 4, wdFadeLineWidth, "FadeLineWidth", "FadeLineWidth"},
        {EnumTypeInfo<TCartwallColor>(), "cc", 4, ccResizeNodeInactive, "ResizeNodeInactive", "ResizeNodeInactive"},
        {EnumTypeInfo<TCartwallPlayerStateCategory>(), "cpcs", 7, cpscActivePlayer, "ActivePlayer", "ActivePlayer"},
        {EnumTypeInfo<TCartwallPlayerStateCategory>(), "cpcs", 7, cpscGrid, "Grid", "Grid"},
        {EnumTypeInfo<TCartwallDimension>(), "cd", 2, cdInverseFontColorThreshold, "InverseFontColorThreshold",
         "InverseFontColorThreshold"},
        {EnumTypeInfo<TCartwallFont>(), "cf", 3, cfTime, "Time", "Time"},
        {EnumTypeInfo<TButtonState>(), "bs", 4, bsDisabledActive, "DisabledActive", "Disabled+Active"},
        {EnumTypeInfo<TAudioRoutingStatus>(), "ars", 2, arsInvalid, "Invalid", "Invalid"},
        {EnumTypeInfo<TAudioRoutingNodeKind>(), "arnk", 3, arnkRecord, "Record", "Record"},
        {EnumTypeInfo<TPlayerCountdownType>(), "pct", 6, pctOutro, "Outro", "Remaining time to outro"},
        {EnumTypeInfo<TPlayerCountdownOption>(), "pco", 3, pcoOnlyMostRecentPlayer, "OnlyMostRecentPlayer",
         "Only consider the most recently started player"},
        {EnumTypeInfo<TMixEditorMode>(), "mem", 4, memPreviousAndThisAndNext, "PreviousAndThisAndNext",
         "Previous and this and next item"},
        {EnumTypeInfo<TCampaignFilter>(), "cf", 4, cfAll, "All", "All"},
        {EnumTypeInfo<TPredefinedPeriod>(), "pp", 9, ppOverall, "Overall", "Overall"},
        {EnumTypeInfo<TImportState>(), "", 7, isWaiting, "isWaiting", "Waiting..."},
        {EnumTypeInfo<TImportState>(), "", 7, isSkipped, "isSkipped", "Skipped"},
        {EnumTypeInfo<TToolWindowPlacement>(), "twc", 9, twcBrowserTop, "BrowserTop", "Above Browser"},
        {EnumTypeInfo<TToolWindowPlacement>(), "twc", 9, twcSeparateWindowTop, "SeparateWindowTop",
         "Separate window - always on top"},
        {EnumTypeInfo<TCueEditorOption>(), "ceo", 1, ceoStutter, "Stutter", "Use \"stutter\" mode while cueing"},
        {EnumTypeInfo<TSkinMode>(), "sm", 2, smLight, "Light", "Light"},
        {EnumTypeInfo<TSkinMode>(), "sm", 2, smDark, "Dark", "Dark"},
        {EnumTypeInfo<TShowItemColors>(), "sic", 3, sicRow, "Row", "Row"},
        {EnumTypeInfo<TShowItemColors>(), "sic", 3, sicOff, "Off", "Off"},
        {EnumTypeInfo<TBrowserOption>(), "bo", 11, boFullHeight, "FullHeight", "Use full height for the browser"},
        {EnumTypeInfo<TBrowserOption>(), "bo", 11, boSearchAutoComplete, "SearchAutoComplete",
         "Enable autocompletion for search history"},
        {EnumTypeInfo<TProgressBarOption>(), "pbo", 5, pboEnabled, "Enabled", "Enable progress bar"},
        {EnumTypeInfo<TProgressBarOption>(), "pbo", 5, pboAutoHide, "AutoHide", "Auto-hide when inactive"},
        {EnumTypeInfo<TPlayerDisplayMode>(), "dm", 4, dmElapsed, "Elapsed", "Elapsed time"},
        {EnumTypeInfo<TPlayerDisplayMode>(), "dm", 4, dmBacktime, "Backtime", "Backtiming mode"},
        {EnumTypeInfo<TPlayerFontCategory>(), "pfc", 5, pfcName, "Name", "Name"},
        {EnumTypeInfo<TPlayerFontCategory>(), "pfc", 5, pfcState, "State", "State"},
        {EnumTypeInfo<TPlaylistGUIOption>(), "plgo", 22, plgoSaveConfirmation, "SaveConfirmation",
         "Show save confirmation"},
        {EnumTypeInfo<TPlaylistGUIOption>(), "plgo", 22, plgoAlbumArt, "AlbumArt", "Show album art"},
        {EnumTypeInfo<TPlaylistGUIOption>(), "plgo", 22, plgoPlayerProgress, "PlayerProgress",
         "Show player progress as row background"},
        {EnumTypeInfo<TPlaylistGUIOption>(), "plgo", 22, plgoAutoRecycle, "AutoRecycle", "Auto recycle items on move/drop"},
        {EnumTypeInfo<TControlBarOption>(), "cbo", 10, cboVisible, "Visible", "Show control bar"},
        {EnumTypeInfo<TControlBarOption>(), "cbo", 10, cboUpDownButtons, "UpDownButtons",
         "Always show move up/down buttons"},
        {EnumTypeInfo<TMainFormOption>(), "mfo", 9, mfoRememberPosition, "RememberPosition",
         "Remember window size and position"},
        {EnumTypeInfo<TMainFormOption>(), "mfo", 9, mfoReduceRDPFlicker, "ReduceRDPFlicker",
         "Reduce flicker in RDP sessions"},
        {EnumTypeInfo<TVTOption>(), "vto", 7, vtoShowTitle, "ShowTitle", "Show artist and title of item A and B"},
        {EnumTypeInfo<TVTOption>(), "vto", 7, vtoCancelConfirmation, "CancelConfirmation", "Show cancel confirmation"},
        {EnumTypeInfo<TDHDPlayerOption>(), "dpo", 6, dpoPFL, "PFL", "Automatic PFL switch"},
        {EnumTypeInfo<TDHDPlayerOption>(), "dpo", 6, dpoChannelLabel, "ChannelLabel",
         "Set channel label to item title"},
        {EnumTypeInfo<TDHDPlayerState>(), "ps", 3, psIdle, "Idle", "Idle"},
        {EnumTypeInfo<TDHDPlayerState>(), "ps", 3, psActive, "Active", "Active"},
        {EnumTypeInfo<TDHDCartwallOption>(), "dco", 2, dcoDisableChannelOnOff, "DisableChannelOnOff",
         "Disable channel on/off switching"},
        {EnumTypeInfo<TDHDCartwallOption>(), "dco", 2, dcoMotorFaderControl, "MotorFaderControl",
         "Enable motorized fader control"},
        {EnumTypeInfo<TDHDLogicType>(), "lt", 2, ltPulse, "Pulse", "Pulse"},
        {EnumTypeInfo<TDHDLogicType>(), "lt", 2, ltTally, "Tally", "Tally"},
        {EnumTypeInfo<TDHDGlobalStateOption>(), "gso", 2, gsoConsoleIsMaster, "ConsoleIsMaster",
         "Console is master (request current state at startup)"},
        {EnumTypeInfo<TDHDGlobalStateOption>(), "gso", 2, gsoInvert, "Invert", "Invert"},
        {EnumTypeInfo<TDHDVTChannel>(), "vtc", 3, vtcPlayerA, "PlayerA", "Player A"},
        {EnumTypeInfo<TDHDVTChannel>(), "vtc", 3, vtcMic, "Mic", "Mic"},
        {EnumTypeInfo<TRM2200DPlayerOption>(), "rmpo", 2, rmpoPFL, "PFL", "Automatic PFL switch"},
        {EnumTypeInfo<TRM2200DPlayerOption>(), "rmpo", 2, rmpoUsePause, "UsePause", "Use PAUSE/STOP"},
        {EnumTypeInfo<TDHDConsoleType>(), "ct", 4, ctFirmware7, "Firmware7", "Firmware 7.x or newer"},
        {EnumTypeInfo<TDHDConsoleType>(), "ct", 4, ctRM3200D, "RM3200D", "RM3200D"},
        {EnumTypeInfo<TDHDLevelNotification>(), "ln", 3, lnNone, "None", "Off"},
        {EnumTypeInfo<TDHDLevelNotification>(), "ln", 3, lnFader, "Fader", "Fader-based"},
        {EnumTypeInfo<TCommunicationMode>(), "cm", 2, cmSerial, "Serial", "Serial"},
        {EnumTypeInfo<TCommunicationMode>(), "cm", 2, cmTCP, "TCP", "TCP"},
        {EnumTypeInfo<TLogicButtonMode>(), "bm", 3, bmToggle, "Toggle", "Toggle"},
        {EnumTypeInfo<TLogicButtonMode>(), "bm", 3, bmInverseTally, "InverseTally", "InverseTally"},
        {EnumTypeInfo<TOxygenPlayerOption>(), "ppo", 2, opoPFL, "PFL", "Automatic PFL switch"},
        {EnumTypeInfo<TOxygenPlayerOption>(), "ppo", 2, opoUsePause, "UsePause", "Use PAUSE/STOP"},
        {EnumTypeInfo<TOxygenChannelCommand>(), "occ", 6, occChannelOn, "ChannelOn", "Channel on"},
        {EnumTypeInfo<TOxygenChannelCommand>(), "occ", 6, occPFLOff, "PFLOff", "PFL off"},
        {EnumTypeInfo<TRodecasterPlayerOption>(), "rpo", 1, rpoUsePause, "UsePause", "Use PAUSE/STOP"},
        {EnumTypeInfo<TSASPlayerOption>(), "spo", 2, spoPFL, "PFL", "Automatic PFL switch"},
        {EnumTypeInfo<TSASPlayerOption>(), "spo", 2, spoUsePause, "UsePause", "Use PAUSE/STOP"},
        {EnumTypeInfo<TSASCartwallOption>(), "sco", 4, scoFaderOn, "FaderOn", "Open fader when cartwall goes ON"},
        {EnumTypeInfo<TSASCartwallOption>(), "sco", 4, scoChannelOff, "ChannelOff",
         "Turn channel off when cartwall goes OFF (Studer)"},
        {EnumTypeInfo<TSASConfigurableSource>(), "cs", 4, csCartwall, "Cartwall", "Cartwall"},
        {EnumTypeInfo<TSASConfigurableSource>(), "cs", 4, csVTMic, "VTMic", "VTMic"},
        {EnumTypeInfo<TS0ChannelEvent>(), "ce", 7, ceFaderStartOn, "FaderStartOn", "Fader+Start on"},
        {EnumTypeInfo<TS0ChannelEvent>(), "ce", 7, ceStartButton, "StartButton", "Start button"},
        {EnumTypeInfo<TWheatstoneInputCommand>(), "ic", 4, icChannelOn, "ChannelOn", "Channel On"},
        {EnumTypeInfo<TWheatstoneInputCommand>(), "ic", 4, icCueOff, "CueOff", "CUE Off"},
        {EnumTypeInfo<TLawoEmberPlusConsumerPlayerOption>(), "po", 2, poPFL, "PFL", "Automatic PFL switch"},
        {EnumTypeInfo<TLawoEmberPlusConsumerPlayerOption>(), "po", 2, poUsePause, "UsePause", "Use PAUSE/STOP"},
        {EnumTypeInfo<TDMAXKey>(), "dk", 4, dkFader, "Fader", "Fader"},
        {EnumTypeInfo<TDMAXKey>(), "dk", 4, dkOPT, "OPT", "OPT"},
        {EnumTypeInfo<TNexusFixedField>(), "nff", 22, nffArtist, "Artist", "Artist"},
        {EnumTypeInfo<TNexusFixedField>(), "nff", 22, nffColorKey, "ColorKey", "Color Key"},
        {EnumTypeInfo<TNexusStationType>(), "nst", 2, nstDefault, "Default", "Default/Child"},
        {EnumTypeInfo<TNexusStationType>(), "nst", 2, nstMaster, "Master", "Master/Parent"},
        {EnumTypeInfo<TNexusMetadataSource>(), "nms", 4, nmsMusicMaster, "MusicMaster", "MusicMaster (read/write)"},
        {EnumTypeInfo<TNexusMetadataSource>(), "nms", 4, nmsDatabaseExternalID, "DatabaseExternalID",
         "Other database (by External ID)"},
        {EnumTypeInfo<TNexusOption>(), "no", 2, noReconciliation, "Reconciliation", "Reconciliation (report song start/stop)"},
        {EnumTypeInfo<TNexusOption>(), "no", 2, noDisableFieldUpdate, "DisableFieldUpdate",
         "Disable automatic update of MusicMaster fields for new files"},
        {EnumTypeInfo<TTextPlaylistTreeViewOption>(), "po", 12, poDragSource, "DragSource", "DragSource"},
        {EnumTypeInfo<TTextPlaylistTreeViewOption>(), "po", 12, poMarkEmptyContainers, "MarkEmptyContainers",
         "MarkEmptyContainers"},
        {EnumTypeInfo<TTextPlaylistTreeViewColumn>(), "col", 8, colNumber, "Number", "#"},
        {EnumTypeInfo<TTextPlaylistTreeViewColumn>(), "col", 8, colExternalID, "ExternalID", "Ext. ID"},
        {EnumTypeInfo<TDSPPluginKind>(), "pk", 3, pkMixes, "Mixes", "Mixes"},
        {EnumTypeInfo<TDSPPluginKind>(), "pk", 3, pkInputs, "Inputs", "Inputs"},
        {EnumTypeInfo<TStreamingToolWindowOption>(), "stwo", 3, stwoShowMicButton, "ShowMicButton", "Show MIC button"},
        {EnumTypeInfo<TStreamingToolWindowOption>(), "stwo", 3, stwoAlwaysShowLevel, "AlwaysShowLevel",
         "Show audio level when offline"},
        {EnumTypeInfo<TMixEditorToolWindowOption>(), "metwo", 2, metwoFollowSelection, "FollowSelection",
         "Follow playlist selection"},
        {EnumTypeInfo<TMixEditorToolWindowOption>(), "metwo", 2, metwoAutoZoom, "AutoZoom",
         "Automatically zoom to first mix point"},
        {EnumTypeInfo<TEditBarButton>(), "ebb", 4, ebbEditTiming, "EditTiming", "EditTiming"},
        {EnumTypeInfo<TEditBarButton>(), "ebb", 4, ebbEditMoveDown, "EditMoveDown", "EditMoveDown"},
        {EnumTypeInfo<TMixEditorToolbarButton>(), "tb", 13, tbPause, "Pause", "Pause"},
        {EnumTypeInfo<TMixEditorToolbarButton>(), "tb", 13, tbCancel, "Cancel", "Cancel"},
        {EnumTypeInfo<TCartwallToolbarButtons>(), "ctb", 12, ctbMenu, "Menu", "Menu"},
        {EnumTypeInfo<TCartwallToolbarButtons>(), "ctb", 12, ctbNext, "Next", "NEXT"},
        {EnumTypeInfo<TAircheckRecorderToolbarButton>(), "artb", 4, artbRecord, "Record", "Record"},
        {EnumTypeInfo<TAircheckRecorderToolbarButton>(), "artb", 4, artbClose, "Close", "Close"},
        {EnumTypeInfo<TWaveformOption>(), "wo", 16, woVisible, "Visible", "Enable waveform display"},
        {EnumTypeInfo<TWaveformOption>(), "wo", 16, woReadOnly, "ReadOnly", "Read only"},
        {EnumTypeInfo<TCartwallWindowOption>(), "cwwo", 3, cwwoAlwaysOnTop, "AlwaysOnTop", "Always on top"},
        {EnumTypeInfo<TCartwallWindowOption>(), "cwwo", 3, cwwoAlwaysShowButton, "AlwaysShowButton",
         "Show Cartwall button in toolbar"},
        {EnumTypeInfo<TPlayerButton>(), "btn", 8, btnStart, "Start", "Show Start button"},
        {EnumTypeInfo<TPlayerButton>(), "btn", 8, btnReset, "Reset", "Show Reset button"},
        {EnumTypeInfo<TPlayerOption>(), "po", 14, poTruncateTime, "TruncateTime", "Auto-truncate time"},
        {EnumTypeInfo<TPlayerOption>(), "po", 14, poTransparentButtons, "TransparentButtons", "Transparent buttons"},
        {EnumTypeInfo<TDatabaseIcon>(), "di", 24, diFolder, "Folder", "Folder"},
        {EnumTypeInfo<TDatabaseIcon>(), "di", 24, diEverything, "Everything", "Everything"},
        {EnumTypeInfo<TBrowserImage>(), "bi", 6, biRecycleBin, "RecycleBin", "RecycleBin"},
        {EnumTypeInfo<TBrowserImage>(), "bi", 6, biSearch, "Search", "Search"},
        {EnumTypeInfo<AirenceTypes::TAirenceColor>(), "ac", 4, AirenceTypes::acNone, "None", "off"},
        {EnumTypeInfo<AirenceTypes::TAirenceColor>(), "ac", 4, AirenceTypes::acYellow, "Yellow", "Yellow"},
        {EnumTypeInfo<AirenceTypes::TAirenceBlinkSpeed>(), "abs", 3, AirenceTypes::absSlow, "Slow", "Slow"},
        {EnumTypeInfo<AirenceTypes::TAirenceBlinkSpeed>(), "abs", 3, AirenceTypes::absFast, "Fast", "Fast"},
        {EnumTypeInfo<AirenceTypes::TAirencePlayerOption>(), "apo", 2, AirenceTypes::apoPFL, "PFL",
         "Automatic PFL switch"},
        {EnumTypeInfo<AirenceTypes::TAirencePlayerOption>(), "apo", 2, AirenceTypes::apoUsePause, "UsePause",
         "Use PAUSE/STOP"},
        {EnumTypeInfo<AirenceTypes::TAirenceCartwallButtons>(), "acb", 4, AirenceTypes::acbAButtons, "AButtons",
         "\"A\" Buttons"},
        {EnumTypeInfo<AirenceTypes::TAirenceCartwallButtons>(), "acb", 4, AirenceTypes::acbAandBButtonsHorizontal,
         "AandBButtonsHorizontal", "\"A\" and \"B\" Buttons (left to right)"},
        {EnumTypeInfo<AirliteTypes::TAirliteColor>(), "alc", 3, AirliteTypes::alcNone, "None", "off"},
        {EnumTypeInfo<AirliteTypes::TAirliteColor>(), "alc", 3, AirliteTypes::alcGreen, "Green", "Green"},
        {EnumTypeInfo<AirliteTypes::TAirliteBlinkSpeed>(), "albs", 3, AirliteTypes::albsSlow, "Slow", "Slow"},
        {EnumTypeInfo<AirliteTypes::TAirliteBlinkSpeed>(), "albs", 3, AirliteTypes::albsFast, "Fast", "Fast"},
        {EnumTypeInfo<AirliteTypes::TAirliteSwitch>(), "als", 19, AirliteTypes::alsButton1A, "Button1A", "Button 1A"},
        {EnumTypeInfo<AirliteTypes::TAirliteSwitch>(), "als", 19, AirliteTypes::alsSilenceDetection, "SilenceDetection",
         "Silence Detection"},
        {EnumTypeInfo<AirliteTypes::TAirlitePlayerOption>(), "apo", 5, AirliteTypes::apoPFL, "PFL",
         "Automatic PFL switch"},
        {EnumTypeInfo<AirliteTypes::TAirlitePlayerOption>(), "apo", 5, AirliteTypes::apoDisableLine, "DisableLine",
         "Disable remote control when channel is set to Line"},
        {EnumTypeInfo<AirliteTypes::TAirliteCartwallButtons>(), "acb", 4, AirliteTypes::acbAButtons, "AButtons",
         "\"A\" Buttons"},
        {EnumTypeInfo<AirliteTypes::TAirliteCartwallButtons>(), "acb", 4, AirliteTypes::acbAandBButtonsHorizontal,
         "AandBButtonsHorizontal", "\"A\" and \"B\" Buttons (left to right)"},
        {EnumTypeInfo<AirliteTypes::TAirliteModuleCommand>(), "mc", 5, AirliteTypes::mcCue, "Cue", "Cue"},
        {EnumTypeInfo<AirliteTypes::TAirliteModuleCommand>(), "mc", 5, AirliteTypes::mcVT, "VT", "VT"},
        {EnumTypeInfo<AuronTypes::TAuronColor>(), "auc", 4, AuronTypes::aucNone, "None", "off"},
        {EnumTypeInfo<AuronTypes::TAuronColor>(), "auc", 4, AuronTypes::aucYellow, "Yellow", "Yellow"},
        {EnumTypeInfo<AuronTypes::TAuronBlinkSpeed>(), "aubs", 4, AuronTypes::aubsNone, "None", "off"},
        {EnumTypeInfo<AuronTypes::TAuronBlinkSpeed>(), "aubs", 4, AuronTypes::aubsFast, "Fast", "Fast"},
        {EnumTypeInfo<AuronTypes::TAuronPlayerOption>(), "apo", 2, AuronTypes::apoPFL, "PFL", "Automatic PFL switch"},
        {EnumTypeInfo<AuronTypes::TAuronPlayerOption>(), "apo", 2, AuronTypes::apoUsePause, "UsePause",
         "Use PAUSE/STOP"},
        {EnumTypeInfo<AuronTypes::TAuronCartwallButtons>(), "acb", 5, AuronTypes::acbNone, "None", "None"},
        {EnumTypeInfo<AuronTypes::TAuronCartwallButtons>(), "acb", 5, AuronTypes::acbAandBButtonsHorizontal,
         "AandBButtonsHorizontal", "\"A\" and \"B\" Buttons (left to right)"},
        {EnumTypeInfo<AuronTypes::TAuronControlButton>(), "acb_", 16, AuronTypes::acb_a_1, "a_1", "a_1"},
        {EnumTypeInfo<AuronTypes::TAuronControlButton>(), "acb_", 16, AuronTypes::acb_b_8, "b_8", "b_8"},
        {EnumTypeInfo<AuronTypes::TAuronAMUButtonColumn>(), "abc", 2, AuronTypes::abcA, "A", "A/Left"},
        {EnumTypeInfo<AuronTypes::TAuronAMUButtonColumn>(), "abc", 2, AuronTypes::abcB, "B", "B/Right"},
        {EnumTypeInfo<AxiaTypes::TAxiaPlayerOption>(), "apo", 2, AxiaTypes::apoPFL, "PFL", "Automatic PFL switch"},
        {EnumTypeInfo<AxiaTypes::TAxiaPlayerOption>(), "apo", 2, AxiaTypes::apoUsePause, "UsePause", "Use PAUSE/STOP"},
        {EnumTypeInfo<PlaylistAction::TPlaylistActionOption>(), "pao", 1, PlaylistAction::paoCurrentHourOnly,
         "CurrentHourOnly", "Only load current hour (if supported by file type)"},
        {EnumTypeInfo<DatabaseAction::TPlaylistActionOption>(), "pao", 12, DatabaseAction::paoNextPlaylist,
         "NextPlaylist", "Load the playlist for the next hour (instead of the current hour)"},
        {EnumTypeInfo<DatabaseAction::TPlaylistActionOption>(), "pao", 12, DatabaseAction::paoSystemLogWarnings,
         "SystemLogWarnings", "Report error and underrun count to System Log"},
        {EnumTypeInfo<Progress::TProgressTaskState>(), "ts", 4, Progress::tsPrepared, "Prepared", "Prepared"},
        {EnumTypeInfo<Progress::TProgressTaskState>(), "ts", 4, Progress::tsError, "Error", "Error"},
    };
    // Every row is checked on its own and needs nothing from the one before it, so rows can be
    // added or moved freely.
    for (const TRow& row : rows) {
        // The key is part of the trace because several rows share a type; type and key together
        // point to one row, for example TLogCategory with Info or with Unknown.
        SCOPED_TRACE(row.Type.TypeName.toStdString() + " " + row.Key);
        // Returns a pointer, so a type that was never registered can be told from one whose
        // contents are wrong.
        const TEnumTable* table = FindEnumTable(row.Type);
        // Fatal, because the following lines go through the pointer. It ends the whole test and
        // not just this pass of the loop, so one missing table leaves the rows after it unchecked
        // until it is registered.
        ASSERT_NE(table, nullptr);
        // Compares the declared prefix itself. The key check alone could not notice a wrong prefix
        // of the right length, since the keys for "ppo" and "opo" come out the same.
        EXPECT_EQ(table->Info().Prefix, QLatin1String(row.Prefix));
        // Compared before a single item is looked at, so that a failure further down can be read
        // together with the size of the table.
        EXPECT_EQ(table->Count(), row.Count);
        // A reference into the table, not a copy. It stays usable for the rest of the pass because
        // nothing below adds to the table or builds it again.
        const TEnumAttributeInfoItem& item = table->Item(row.Ordinal);
        // The only comparison with the literal key of the row. The checks below use item.Key, so
        // when this one fails they still tell whether the table agrees with itself.
        EXPECT_EQ(item.Key, QString::fromUtf8(row.Key));
        // Holds for every row listed here, and the last check of the loop depends on it: it
        // searches by ID with the text of the key.
        EXPECT_EQ(item.ID, item.Key);
        // The description is the key as well and not the caption. For lcInfo it is "Info", while
        // the caption is "Information"; code that wants the text for the user has to ask for the
        // caption.
        EXPECT_EQ(item.Description, item.Key);
        // Goes by the ordinal of the value, so this is the check that fails when the caption list
        // and the enumeration no longer run side by side. A caption that is missing altogether is
        // expected to come back as the key.
        EXPECT_EQ(table->Caption(row.Ordinal, {}), QString::fromUtf8(row.Caption));
        // Searches with the key the table itself gave out, so this tests the round trip from value
        // to key to value even if the literal in the row is wrong.
        EXPECT_EQ(table->OrdinalOfKey(item.Key), row.Ordinal);
        // The same round trip through the second lookup. It is kept apart from the one by key
        // because the table offers both ways, and either could go wrong alone.
        EXPECT_EQ(table->OrdinalOfID(item.Key), row.Ordinal);
    }
}

// The rows the rule "key = name less the prefix, caption by position" makes
// look odd, and the tables without a prefix.
TEST_F(EnumerationTablesTest, KeysAndCaptionsFollowTheDeclarationNotTheNames)
{
    // The value belongs to TAudioQuality, whose prefix is "aq", but its name starts with "ap". Two
    // characters are dropped all the same, which gives "High". A rule that removed the prefix only
    // where it matches would give "apHigh" and change the key.
    EXPECT_EQ(TEnum<TAudioQuality>::ToKey(apHigh), QStringLiteral("High"));
    // The reverse lookup goes by the finished key, so the odd start of the name plays no part in
    // it.
    EXPECT_EQ(TEnum<TAudioQuality>::FromKey(QStringLiteral("High")), apHigh);
    // This and the next value lie between esmMono and esmDualMono, the two the long list checks.
    // They show that the captions in the middle of the list are in step too, not just those at its
    // ends.
    EXPECT_EQ(TEnum<TEncoderStereoMode>::ToCaption(esmLRStereo), QStringLiteral("LR stereo"));
    EXPECT_EQ(TEnum<TEncoderStereoMode>::ToCaption(esmMSStereo), QStringLiteral("MS stereo"));
    // The caption comes from the place in the list, not from the name. For these two values name
    // and caption are crossed: the value named for dynamic content shows "Other", and apOther
    // shows "Update Dynamic Content", as its row in the long list also expects. Sorting either the
    // values or the captions would change what is shown for both.
    EXPECT_EQ(TEnum<TAudioPurpose>::ToCaption(apUpdateDynamicContent), QStringLiteral("Other"));
    // The other half of the pair. Only the captions are crossed; the key of apOther is still
    // "Other", so what is stored follows the name while what is shown follows the position.
    EXPECT_EQ(TEnum<TAudioPurpose>::ToCaption(apOther), QStringLiteral("Update Dynamic Content"));
    // A value from inside the list of 16 commands; the long list checks only pcNone and pcClose.
    EXPECT_EQ(TEnum<TPlayerCommand>::ToCaption(pcStart), QStringLiteral("Start"));
    // Two enumerations share "esm"; each keeps its own keys.
    EXPECT_EQ(TEnum<TEncoderStereoMix>::ToKey(esmStereoMix2), QStringLiteral("StereoMix2"));
    // "StereoMix2" is a good key, but of the other enumeration. Looking it up here must find
    // nothing and give back the second argument. If tables were kept by prefix, the two "esm"
    // enumerations would mix and this would return a value that TEncoderStereoMode does not have.
    EXPECT_EQ(TEnum<TEncoderStereoMode>::FromKeyDef(QStringLiteral("StereoMix2"), esmMono), esmMono);

    // The colour and font tables of this block are not in the long list, so their sizes are
    // checked only here.
    EXPECT_EQ(TEnum<TSkinColor>::Table().Count(), 65);
    // TSkinColor drops the "sc" of its names. Compare scBorder of TStyleColor below, which starts
    // with the same two letters and keeps them.
    EXPECT_EQ(TEnum<TSkinColor>::ToKey(scButtonBorder), QStringLiteral("ButtonBorder"));
    EXPECT_EQ(TEnum<TSystemColor>::Table().Count(), 30);
    // A longer prefix, "syscol", removed as a whole: syscolScrollBar becomes "ScrollBar".
    EXPECT_EQ(TEnum<TSystemColor>::ToKey(syscolScrollBar), QStringLiteral("ScrollBar"));
    // Has the same number of values as TSystemColor, so the count alone would not show the two
    // tables being mixed up; the keys checked next to it do, as one is stripped and the other is
    // not.
    EXPECT_EQ(TEnum<TStyleColor>::Table().Count(), 30);
    // Here the key is the full enumerator name. Giving this table a prefix later would shorten
    // every key in it, and names written with the old keys would no longer be found.
    EXPECT_EQ(TEnum<TStyleColor>::ToKey(scBorder), QStringLiteral("scBorder"));
    EXPECT_EQ(TEnum<TStyleFont>::Table().Count(), 85);
    // Also kept whole, although TBassStreamingFormat in the long list uses "sf" as its prefix and
    // turns sfMP3 into "MP3". Whether letters are dropped is set for each table and not by how a
    // name starts.
    EXPECT_EQ(TEnum<TStyleFont>::ToKey(sfButtonTextDisabled), QStringLiteral("sfButtonTextDisabled"));
    // Asks for the prefix directly, which explains the full name in the check before: with nothing
    // to remove, key and enumerator name are the same.
    EXPECT_EQ(TEnum<TStyleFont>::GetPrefix(), QString());
}

// The stored keys of the values the configuration and the files used
// before the tables existed stay the same.
TEST_F(EnumerationTablesTest, TablesKeepTheStoredKeys)
{
    // Compares two sources of the same text, the table and the function DefaultDirectoryKey, so
    // that neither can change without the other. The value is the one the long list gives as the
    // late row of 20 directories, where a shift in the order would show.
    EXPECT_EQ(TEnum<TDefaultDirectory>::ToKey(ddMiniSchedulerLog), DefaultDirectoryKey(ddMiniSchedulerLog));
    // The value between encNone and encSSL, which the long list does not check. Its key stays in
    // capitals, because only the prefix "enc" is taken off and the rest is left as written.
    EXPECT_EQ(TEnum<TSMTPEncryption>::ToKey(encSTARTTLS), QStringLiteral("STARTTLS"));
    // The key is short and fixed, while the caption, "When non-player PFL output is stopped", is a
    // sentence that can be reworded without touching what is stored.
    EXPECT_EQ(TEnum<TStandardActionList>::ToKey(salExtPFLOff), QStringLiteral("ExtPFLOff"));
    // TBrowserOption also uses the prefix "bo", so the key has to come from the table of
    // TBassOption.
    EXPECT_EQ(TEnum<TBassOption>::ToKey(boAsyncFileReading), QStringLiteral("AsyncFileReading"));
    // Key and caption differ here: the stored text is "BassDevice0", the shown one "BASS". Writing
    // the caption to a file in place of the key would give a text that the lookup by key is not
    // made for.
    EXPECT_EQ(TEnum<TBassNoAudioClockSource>::ToKey(bnacsBassDevice0), QStringLiteral("BassDevice0"));
}

// Sets are turned into text in two ways: as captions for display and as keys for storage. The
// checks also fix the order of the parts, which follows the enumeration and not the order in which
// a caller names the values.
TEST_F(EnumerationTablesTest, OptionSetsShowTheirCaptions)
{
    using TGlobalOptionSet = TEnumSet<TGlobalOptions>;
    // The values are passed with goDebugMode first, yet the caption of goStartOnAir comes first in
    // the result. A set keeps no order of insertion, so callers can compare or show such lists
    // without sorting them.
    EXPECT_EQ(TGlobalOptionSet::GetCaptionsFiltered({goDebugMode, goStartOnAir}),
              (QStringList{QStringLiteral("Start in ON AIR mode"), QStringLiteral("Debug mode")}));
    // The same two values as keys, joined by a comma without a space, again in the order of the
    // enumeration. Equal sets therefore give equal texts, however they were put together.
    EXPECT_EQ(TGlobalOptionSet::ToString({goDebugMode, goStartOnAir}), QStringLiteral("StartOnAir,DebugMode"));
    // Without a filter the list has one caption for each value of the enumeration. This one has a
    // single value, so the whole result can be written out here.
    EXPECT_EQ(TEnumSet<TRegionalizationOptions>::GetCaptions(),
              QStringList{QStringLiteral("Automatically regionalize files based on _REGION_ suffix")});
    // The key of encNone is "None" with a capital; "none" is its caption. The lower-case word adds
    // nothing to the result: encNone is not in it, the entry "SSL" before it is still taken, and
    // the empty set given as second argument is not what comes back.
    EXPECT_EQ(TEnumSet<TSMTPEncryptions>::FromString(QStringLiteral("SSL,none"), {}), TSMTPEncryptions{encSSL});
    // Uses the value that the long list has as the late row of 23 options, so a full set that
    // ended too early would be noticed.
    EXPECT_TRUE(TEnumSet<TCartwallOptions>::AllValues().Contains(coAutoReloadFavorites));
}

// Other code may hold a pointer or reference to a table for a long time, as the loops above do for
// a short one. Building again must leave those valid, so the test compares addresses and not
// contents.
TEST_F(EnumerationTablesTest, BuildingAgainChangesNothing)
{
    // The tables exist already at this point, because SetUp has registered them. The call below is
    // thus a repeated build and not the first one.
    const TEnumTable* before = FindEnumTable(EnumTypeInfo<TLogCategory>());
    // A second build must not treat tables that are already there as an error, for instance as
    // duplicate entries.
    EXPECT_NO_THROW(BuildEnumerationTables());
    // The same address means that the table was neither replaced nor moved. It also covers the
    // case that the table is gone, as long as the first lookup found one. A new table with equal
    // contents would fail here, and rightly so: pointers to the old one would be left without
    // their object.
    EXPECT_EQ(FindEnumTable(EnumTypeInfo<TLogCategory>()), before);
}

// Joins the pieces for one type: from a set to text, the short form for a full set, and from text
// to a set. The last two lines add single lookups for types whose other values are checked further
// up.
TEST_F(EnumerationTablesTest, LogCategorySetsUseTheKeys)
{
    using TLogCategories = TEnumSet<TSet<TLogCategory>>;
    // Keys and not captions are written: the result says "Info", although the caption of lcInfo is
    // "Information". The order is again that of the enumeration, with lcInfo before lcError.
    EXPECT_EQ(TLogCategories::ToString({lcError, lcInfo}), QStringLiteral("Info,Error"));
    // A set with every value is written as the one word "All" and not as a list of seven keys.
    // Code that reads or compares such texts has to expect this word beside the comma-separated
    // form.
    EXPECT_EQ(TLogCategories::ToString(TLogCategories::AllValues()), QStringLiteral("All"));
    // The text names Debug before Status and the expected set lists them the other way round. Both
    // are equal, since only membership counts.
    EXPECT_EQ(TLogCategories::FromString(QStringLiteral("Debug,Status"), {}), (TSet<TLogCategory>{lcStatus, lcDebug}));
    // The key is the full name with "MSG_", as TMessageType keeps its names whole. Looking for
    // "NONE" alone would be a different key.
    EXPECT_EQ(TEnum<TMessageType>::FromKey(QStringLiteral("MSG_NONE")), MSG_NONE);
    // The default psEmpty differs from the expected result on purpose of the check: getting
    // psOffAir proves that the key was found and that the fallback was not used. The check with
    // "StereoMix2" above shows the opposite case, where the key is unknown and the default comes
    // back.
    EXPECT_EQ(TEnum<TPlayerState>::FromKeyDef(QStringLiteral("OffAir"), psEmpty), psOffAir);
}

} // namespace
