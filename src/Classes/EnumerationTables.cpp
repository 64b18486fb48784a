#include "Classes/EnumerationTables.h"

#include "Classes/AttributeKind.h"
#include "Classes/ColorConfig.h"
#include "Classes/FileImportTypes.h"
#include "Classes/FileManagerIntf.h"
#include "Classes/KestrovaMessages.h"
#include "Classes/KestrovaTypes.h"
#include "Classes/PredefinedColor.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/FaderCurves.h"
#include "Foundation/CuePositionTypes.h"
#include "Playlist/PlaylistItemTypes.h"
#include "Foundation/PlayerCommandTypes.h"
#include "Foundation/SystemLogEntry.h"

#include <QtGlobal>

namespace {

void RegisterEnumerations()
{
    RegisterEnum<TMessageType>(QString());
    RegisterEnum<TLogCategory>(QStringLiteral("lc"),
                               {QStringLiteral("Information"), QStringLiteral("Error"), QStringLiteral("Warning"),
                                QStringLiteral("Status"), QStringLiteral("Playlist"), QStringLiteral("Debug"),
                                QStringLiteral("Unknown")});
    RegisterEnum<TDebugLogCategory>(QStringLiteral("dlc"),
                                    {QStringLiteral("Automation"), QStringLiteral("Playlist cache"),
                                     QStringLiteral("Playlist synchronization"), QStringLiteral("Remote control"),
                                     QStringLiteral("WASAPI"), QStringLiteral("Aircheck"), QStringLiteral("Other")});
    RegisterEnum<TPlayerState>(QStringLiteral("ps"));
    RegisterEnum<TFaderCurve>(QStringLiteral("fc"));
    RegisterEnum<TPredefinedColor>(QStringLiteral("pc"));
    RegisterEnum<TSkinColor>(QStringLiteral("sc"));
    RegisterEnum<TSystemColor>(QStringLiteral("syscol"));
    RegisterEnum<TCuePositionType>(
        QStringLiteral("pt"),
        {QStringLiteral("Cue In"), QStringLiteral("Fade In"), QStringLiteral("Ramp 1"), QStringLiteral("Ramp 2"),
         QStringLiteral("Ramp 3"), QStringLiteral("Hook In"), QStringLiteral("Hook Fade"), QStringLiteral("Hook Out"),
         QStringLiteral("Loop In"), QStringLiteral("Loop Out"), QStringLiteral("Outro"), QStringLiteral("Start Next"),
         QStringLiteral("Fade Out"), QStringLiteral("Fade End"), QStringLiteral("Cue Out"), QStringLiteral("Preroll"),
         QStringLiteral("Anchor")});
    RegisterEnum<TPlaylistItemType>(
        QStringLiteral("pit"),
        {QStringLiteral("(not set)"), QStringLiteral("Music"), QStringLiteral("Voice Track"), QStringLiteral("News"),
         QStringLiteral("Weather"), QStringLiteral("Traffic"), QStringLiteral("Advertising"), QStringLiteral("Package"),
         QStringLiteral("Jingle"), QStringLiteral("Sound"), QStringLiteral("Trailer"), QStringLiteral("Promo"),
         QStringLiteral("Sponsorship"), QStringLiteral("Sweeper"), QStringLiteral("Drop"), QStringLiteral("Station ID"),
         QStringLiteral("Bed"), QStringLiteral("Instrumental"), QStringLiteral("Show"), QStringLiteral("Stream"),
         QStringLiteral("Container"), QStringLiteral("Playlist"), QStringLiteral("Command"),
         QStringLiteral("Cartwall Page"), QStringLiteral("Break"), QStringLiteral("Dummy"), QStringLiteral("Silence"),
         QStringLiteral("Error"), QStringLiteral("Other"), QStringLiteral("Custom 1"), QStringLiteral("Custom 2"),
         QStringLiteral("Custom 3")});
    RegisterEnum<TNormalizationMethod>(QStringLiteral("nm"), {QStringLiteral("Peak (dBFS)"),
                                                              QStringLiteral("True Peak (dBTP)"),
                                                              QStringLiteral("EBU R128 (LUFS + dBTP)")});
    RegisterEnum<TLevelType>(QStringLiteral("lt"), {QStringLiteral("Peak (dBFS)"), QStringLiteral("True Peak (dBTP)"),
                                                    QStringLiteral("Loudness (LUFS)")});
    RegisterEnum<TFileImportOption>(
        QStringLiteral("fio"),
        {QStringLiteral("Import description from file tags"), QStringLiteral("Import file tags as attributes"),
         QStringLiteral("Import album artwork from file tags"),
         QStringLiteral("Import Date field in Vorbis Comments as Year"),
         QStringLiteral("Import MusiFile Outro markers as Fade Out"), QStringLiteral("Import ~ in filename as Start Next"),
         QStringLiteral("Import ~ in filename as Outro"), QStringLiteral("Import ~ in filename as Fade Out"),
         QStringLiteral("Strip leading and trailing whitespace from tag data"),
         QStringLiteral("Import ReplayGain as Amplification"),
         QStringLiteral("Use Album ReplayGain values if available"),
         QStringLiteral("Prevent clipping when using ReplayGain amplification"),
         QStringLiteral("Import artist/title from filename if no tags exist"),
         QStringLiteral("Import filename (without path or extension) as External ID"),
         QStringLiteral("Import ## in filename as External ID"), QStringLiteral("Import ukimedia text metadata"),
         QStringLiteral("Import Zenon text metadata")});
    RegisterEnum<TFileManagementOption>(QStringLiteral("fmo"), {QStringLiteral("Cache network files"),
                                                                QStringLiteral("Cache all files"),
                                                                QStringLiteral("Write-protect files during playback")});
    RegisterEnum<TFileImportTask>(
        QStringLiteral("fit"),
        {QStringLiteral("Read KMD file"), QStringLiteral("Read XML file tag"), QStringLiteral("Read native file tag"),
         QStringLiteral("Determine playback duration"), QStringLiteral("Process tilde information"),
         QStringLiteral("Perform Auto Cue"), QStringLiteral("Perform R128 loudness analysis"),
         QStringLiteral("Perform normalization"), QStringLiteral("Look up file in databases"),
         QStringLiteral("Unpack embedded playlists"), QStringLiteral("Save metadata in KMD")});
    RegisterEnum<TPlayerCommand>(QStringLiteral("pc"));
    RegisterEnum<TAttributeKind>(
        QStringLiteral("ak"),
        {QStringLiteral("Single-line text field"), QStringLiteral("Text field with drop-down option list"),
         QStringLiteral("Option list"), QStringLiteral("Multi-line text field"), QStringLiteral("Checkbox"),
         QStringLiteral("Multi-checkboxes"), QStringLiteral("Number"), QStringLiteral("Date"), QStringLiteral("Time"),
         QStringLiteral("Date and time"), QStringLiteral("iTunes Track ID"),
         QStringLiteral("Database Item (Internal ID)"), QStringLiteral("Season")});
}

} // namespace

void BuildEnumerationTables()
{
    // A build that raised is not marked done: later calls raise too.
    static const bool built = (RegisterEnumerations(), true);
    Q_UNUSED(built);
}
