/*
 * Turns a file name into a playlist item and reads the settings that steer this. CreateItem picks
 * the kind of item by extension and passes ordinary files to CreateFileItem, which first asks the
 * databases and otherwise fills a new item in two passes. The first pass takes title, artist and
 * cue numbers from the name. The second runs the readers and analysers over two shrinking sets of
 * metadata parts and cue positions still wanted, so the order of the sources is their precedence.
 * Cue numbers travel from the first pass to the second because positions counted from the end need
 * the duration.
 */
#include "Classes/FileAccess/FileItemImport.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/FileTools.h"
#include "Foundation/PathTools.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/RegexTools.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"
#include "Foundation/UpdateScope.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

const QString cCategory = QStringLiteral("Kestrova");
const QString cFileImportSection = QStringLiteral("FileImport");

// The start value of the wanted parts in FillFromContent. A part left out here would not be asked
// of the readers, and an import could count as complete without it.
constexpr TMetadataParts cAllMetadataParts{mpGeneral, mpComment,  mpAttributes,    mpDuration,
                                           mpCueData, mpLoudness, mpNormalization, mpArtwork};
// Sets the bits 0 to ptAnchor: one bit is shifted just past it and subtracting 1 fills everything
// below, so an ordinal of 3 would give 16 - 1 = 15. A position type with a higher ordinal than
// ptAnchor is not covered.
constexpr TCuePositionTypes cAllCuePositions = TCuePositionTypes::FromMask((quint32(1) << (ptAnchor + 1)) - 1);
// The markers the automatic cue engine can detect.
constexpr TCuePositionTypes cAutoCuePositions{ptCueIn, ptFadeOut, ptCueOut};

// Looks only at what follows the last dot, so "notes.old.TXT" counts as "txt". The extension is
// passed without its dot.
bool HasExtension(const QString& iPath, QLatin1String iExtension)
{
    return QFileInfo(iPath).suffix().compare(iExtension, Qt::CaseInsensitive) == 0;
}

// The tasks that older installations kept as on/off keys of "FileImport".
void MoveOlderImportTasks(IConfiguration& iConfig, TFileImportTasks& ioTasks)
{
    const std::pair<QString, TFileImportTask> olderKeys[] = {{QStringLiteral("Loudness"), fitLoudness},
                                                             {QStringLiteral("Normalize"), fitNormalize},
                                                             {QStringLiteral("AutoSaveKMD"), fitAutoSaveKMD}};
    const TRef<IConfigValues> section = iConfig.ReadSectionValues(cCategory, cFileImportSection);
    for (const auto& [key, task] : olderKeys) {
        // An absent key is skipped, not read as off, so nothing is deleted where the key never
        // existed.
        if (section->IndexOfName(key) < 0)
            continue;
        if (section->ReadOnOff(key, false))
            ioTasks.Include(task);
        // A key that was found goes whether it was on or off. An off key adds nothing, but it does
        // not take its task out of ioTasks either.
        iConfig.DeleteKey(cCategory, cFileImportSection, key);
    }
}

// Each "Item" line holds up to three fields split at ";". For example "D:\Music\;E:\Backup\" gives
// the original path "d:\music\", the backup path "E:\Backup\" and an empty cache path, because
// value() returns an empty string for a field that is not there. Fields after the third are
// ignored.
QList<TAutoBackupCacheConfig> ReadAutoBackupCache(IConfiguration& iConfig)
{
    QList<TAutoBackupCacheConfig> result;
    const TRef<IStrings> lines =
        iConfig.ReadSectionValues(cCategory, QStringLiteral("AutoBackupCache"))->ReadList(QStringLiteral("Item"));
    for (const QString& line : lines->ToStringArray()) {
        const QStringList parts = line.split(QLatin1Char(';'));
        result.append({parts.value(0).toLower(), parts.value(1), parts.value(2)});
    }
    return result;
}

// Text that is no key of an item type ends as pitUnknown, so a mistyped setting does not stop the
// import.
TPlaylistItemType ReadItemType(IConfiguration& iConfig, const QString& iKey)
{
    return TEnum<TPlaylistItemType>::FromKeyDef(iConfig.ReadString(cCategory, cFileImportSection, iKey, QString()),
                                                pitUnknown);
}

// Searches for the format inside the type, so "image/jpeg", "image/jpg" and a bare "JPG" give the
// same name. Other formats such as "image/gif" end as "cover.dat"; the name is then the item's
// icon file name.
QString CoverFilename(const QString& iMimeType)
{
    const QString mimeType = iMimeType.toLower();
    if (mimeType.contains(QLatin1String("jpg")) || mimeType.contains(QLatin1String("jpeg")))
        return QStringLiteral("cover.jpg");
    if (mimeType.contains(QLatin1String("png")))
        return QStringLiteral("cover.png");
    return QStringLiteral("cover.dat");
}

// Sets the marker when it is still wanted; it is wanted no more then.
void SetWantedCuePosition(IFilePlaylistItem& iItem, TCuePositionTypes& ioWanted, TCuePositionType iType,
                          double iPosition)
{
    // An earlier source has already placed this marker, and its value is kept. This check makes
    // the call order in FillFromContent decide which source wins.
    if (!ioWanted.Contains(iType))
        return;
    iItem.SetCuePosition(iType, iPosition);
    ioWanted.Exclude(iType);
}

// The item's update bracket around iFill, closed also when iFill raises.
template <class F>
void InUpdate(IUpdateObject& iObject, F&& iFill)
{
    // The bracket ends when this object is destroyed, on return as well as during an exception, so
    // iFill must run within its lifetime.
    const TUpdateScope update(iObject);
    iFill();
}

} // namespace

TFileImportSettings ReadFileImportSettings(IConfiguration* iConfig)
{
    // The members start with the defaults of the struct, so a null configuration still yields a
    // complete set of settings.
    TFileImportSettings settings;
    if (!iConfig)
        return settings;
    settings.Options = TEnumSetConfig<TFileImportOptions>::FromConfig(iConfig, cCategory, cFileImportSection,
                                                                      cDefaultFileImportOptions, QString(), QString());
    // The older on/off keys are merged into the defaults before the task set is read, because
    // FromConfig takes these defaults as an argument. Done afterwards, the moved tasks would not
    // reach the settings returned here.
    TFileImportTasks defaultTasks = cDefaultFileImportTasks;
    MoveOlderImportTasks(*iConfig, defaultTasks);
    settings.DefaultTasks = TEnumSetConfig<TFileImportTasks>::FromConfig(
        iConfig, cCategory, QStringLiteral("FileImportTasks"), defaultTasks, QString(), QString());
    settings.DefaultItemType = ReadItemType(*iConfig, QStringLiteral("DefaultItemType"));
    settings.DefaultTrackCueDataItemType = ReadItemType(*iConfig, QStringLiteral("DefaultTrackCueDataItemType"));
    settings.KMDFolder =
        iConfig->ReadString(cCategory, QStringLiteral("Options"), QStringLiteral("KMDFolder"), QString());
    settings.AutoBackupCache = ReadAutoBackupCache(*iConfig);
    return settings;
}

// ---- TFileItemImport ----

// The numbers of a name ending in " [A-B-C-D]", in tenths of seconds.
struct TFileItemImport::TCueNumbers
{
    // For a name ending in " [12-250-30-5]" the fields become true, 12, 250, 30 and 5: cue in at
    // 1.2 s, ramp at 25 s, and a fade-out 3 s before the end. The order of the fields matters, as
    // FillFromFilename assigns them by position.
    bool Found = false;
    int CueIn = 0;
    int Ramp1 = 0;
    int FromEnd = 0;
    // Which marker FromEnd places.
    int EndMarker = 0;
};

// The backup and cache list is fixed for the life of the object, while the import options are
// fetched from the factory for each new file item.
TFileItemImport::TFileItemImport(IInstanceData* iInstance, IFactory& iFactory,
                                 const TFactoryConstructors& iConstructors,
                                 QList<TAutoBackupCacheConfig> iAutoBackupCache)
    : fInstance(iInstance)
    , fFactory(iFactory)
    , fConstructors(iConstructors)
    , fAutoBackupCache(std::move(iAutoBackupCache))
{
}

// The two fixed extensions are tested before the factory is asked, so a ".txt" or ".kcp" file is
// not treated as a playlist even if the factory would accept it. The tasks and the default type
// matter only in the last branch, the lookup only for playlists.
TRef<IPlaylistItem> TFileItemImport::CreateItem(const QString& iFilename, TFileImportTasks iTasks,
                                                TPlaylistItemType iDefaultItemType, IItemLookup* iLookup) const
{
    if (HasExtension(iFilename, QLatin1String("txt")))
        return CreateTextNoteItem(iFilename);
    if (HasExtension(iFilename, QLatin1String("kcp")))
        return CreateCartwallPageItem(iFilename);
    if (fFactory.IsPlaylistFile(iFilename))
        return CreateEmbeddedPlaylistItem(iFilename, iLookup);
    return CreateFileItem(iFilename, iTasks, iDefaultItemType);
}

TRef<IPlaylistItem> TFileItemImport::CreateFileItem(const QString& iFilename, TFileImportTasks iTasks,
                                                    TPlaylistItemType iDefaultItemType) const
{
    // A shortcut is replaced by its target first, so the database lookup, the title and the
    // readers work with the real file.
    const QString filename = HasExtension(iFilename, QLatin1String("lnk")) ? ResolveShellLink(iFilename) : iFilename;
    // A database hit ends the import: neither the file name nor the tasks change the item that was
    // found.
    if (iTasks.Contains(fitDatabaseLookup)) {
        if (TRef<IPlaylistItem> known = LookUpInDatabases(filename))
            return known;
    }
    const TRef<IFilePlaylistItem> item =
        ConstructOrRaise(fConstructors.FilePlaylistItem, QStringLiteral("file items"), fInstance);
    const TFileImportOptions options = fFactory.GetFileImportOptions();
    InUpdate(*item, [&] {
        // Filled by the first call and read by the second. The first call stands outside the inner
        // try, so an error there does reach the caller, while an error of the readers ends only
        // the second pass.
        TCueNumbers cueNumbers;
        FillFromFilename(*item, filename, iDefaultItemType, options, cueNumbers);
        // What the file name gave stays whatever the readers do.
        try {
            FillFromContent(*item, filename, iTasks, options, cueNumbers);
        } catch (const std::exception&) {
        }
    });
    return item;
}

// Lines such as "#TITLE Evening news" set a field and are left out of the comment; other lines
// form the comment in file order. A repeated header replaces the earlier one, and without "#TITLE"
// the file name is the title. A header word with nothing after it does not match and stays in the
// comment.
TRef<IPlaylistItem> TFileItemImport::CreateTextNoteItem(const QString& iFilename) const
{
    QString title = ExtractFileNameWithoutExt(iFilename);
    QString artist;
    double duration = 0.0;
    bool hasDuration = false;
    QStringList comment;
    for (const QString& line : ReadTextFileLines(iFilename)) {
        TRegExValues values;
        if (RegExMatchValues(line, QStringLiteral("^#TITLE\\s+(.*)"), values)) {
            title = values.GetString(1);
        } else if (RegExMatchValues(line, QStringLiteral("^#ARTIST\\s+(.*)"), values)) {
            artist = values.GetString(1);
        } else if (RegExMatchValues(line, QStringLiteral("^#DURATION\\s+(.*)"), values)) {
            duration = ParseDuration(values.GetString(1));
            hasDuration = true;
        } else {
            comment.append(line);
        }
    }
    const TRef<IPlaylistItem> item = fFactory.CreateDummyPlaylistItem();
    InUpdate(*item, [&] {
        item->SetTitle(title);
        item->SetArtist(artist);
        // Without a "#DURATION" line the dummy item keeps the duration it was created with,
        // instead of being set to 0.
        if (hasDuration)
            item->SetDuration(duration);
        item->SetComment(comment.join(QStringLiteral("\r\n")));
    });
    return item;
}

TRef<IPlaylistItem> TFileItemImport::CreateCartwallPageItem(const QString& iFilename) const
{
    // The fallback title. It stays when the page cannot be read as XML or has no caption, so a
    // page item is still constructed from such a file.
    QString title = ExtractFileNameWithoutExt(iFilename);
    // The page's caption is a child of the page element.
    try {
        const TRef<ISXMLDocument> page = CreateXMLDocFromFile(iFilename);
        TRef<ISXMLNode> caption;
        if (const TRef<ISXMLNode> root = page->GetDocumentElement();
            root && root->TrySelectNode(QStringLiteral("/*/Caption"), caption))
            title = caption->GetNodeText();
    } catch (const std::exception&) {
    }
    return ConstructOrRaise(fConstructors.CartwallPagePlaylistItem, QStringLiteral("cartwall page items"), fInstance,
                            iFilename, title);
}

// Errors while loading the playlist reach the caller here, unlike those of the readers in
// CreateFileItem. The update bracket is still closed on that way out.
TRef<IPlaylistItem> TFileItemImport::CreateEmbeddedPlaylistItem(const QString& iFilename, IItemLookup* iLookup) const
{
    const TRef<IContainerLikePlaylistItem> item = ConstructOrRaise(
        fConstructors.EmbeddedPlaylistPlaylistItem, QStringLiteral("embedded playlist items"), fInstance);
    InUpdate(*item, [&] {
        item->SetTitle(ExtractFileNameWithoutExt(iFilename));
        item->GetPlaylist()->LoadFromFileEx(iFilename, iLookup, nullptr);
    });
    return item;
}

// Asks the databases in list order and takes the first item found, so the order of the list
// decides when several know the file. An empty result means that no database knows it or that
// there is no list.
TRef<IPlaylistItem> TFileItemImport::LookUpInDatabases(const QString& iFilename) const
{
    const IDatabaseList* databases = fInstance->GetDatabases();
    if (!databases)
        return {};
    for (int i = 0; i < databases->GetCount(); ++i) {
        const TRef<IDatabase> database = databases->GetItem(i);
        if (!database->GetCapabilities().Contains(dcReverseLookup))
            continue;
        // A database that fails does not know the file.
        try {
            if (TRef<IPlaylistItem> item = database->ReverseLookup(iFilename))
                return item;
        } catch (const std::exception&) {
        }
    }
    return {};
}

void TFileItemImport::FillFromFilename(IFilePlaylistItem& iItem, const QString& iFilename,
                                       TPlaylistItemType iDefaultItemType, TFileImportOptions iOptions,
                                       TCueNumbers& oCueNumbers) const
{
    iItem.SetFilename(iFilename);
    // The full name is kept beside the title because it serves as the external ID, including a
    // "_REGION_" part that the title loses: "Show_REGION_2" gives the title "Show" but the ID
    // "Show_REGION_2".
    const QString baseName = ExtractFileNameWithoutExt(iFilename);
    QString title = baseName;
    if (const qsizetype region = title.indexOf(QLatin1String("_REGION_"), 0, Qt::CaseInsensitive); region >= 0)
        title.truncate(region);

    TRegExValues values;
    if (iOptions.Contains(fioFilenameAsExternalID)) {
        iItem.SetExternalID(baseName);
    } else if (iOptions.Contains(fioExtractExternalID) &&
               RegExMatchValues(title, QStringLiteral("(.*)##(.*)"), values)) {
        // The greedy first group splits at the last "##": "Song##1234" gives the title "Song" and
        // the ID "1234", and "A##B##C" gives "A##B" and "C". This form is tried only when the
        // whole name is not already used as the ID.
        title = values.GetString(1);
        iItem.SetExternalID(values.GetString(2));
    }
    // Set before the patterns below run, so a name that matches none of them still leaves a title.
    iItem.SetTitle(title);
    iItem.SetItemType(iDefaultItemType);
    if (!iOptions.Contains(fioArtistTitleFromFilename))
        return;

    // The bracket must stand at the very end, after white space. It is cut off before the artist
    // patterns run; otherwise it would end up in the title and hide a year at the end of the name.
    if (RegExMatchValues(title, QStringLiteral("(.*)\\s+\\[(\\d+)-(\\d+)-(\\d+)-(\\d+)\\]$"), values)) {
        title = values.GetString(1);
        // The bracket holds cue numbers, never a part of the title.
        iItem.SetTitle(title);
        // toInt() gives 0 for digits beyond the range of int. The numbers are only stored here,
        // because the duration is not known until the readers have run.
        oCueNumbers = {true, values.GetString(2).toInt(), values.GetString(3).toInt(), values.GetString(4).toInt(),
                       values.GetString(5).toInt()};
    }
    // "Artist - Title - 1999" is tried on its own first: in one pattern with
    // an optional year the greedy artist swallows the title and the year
    // lands in the title, so the year could never be found.
    const QString artistTitlePatterns[] = {QStringLiteral("(.*)\\s+--\\s+(.*)~.*"),
                                           QStringLiteral("(.*)\\s+--\\s+(.*)"),
                                           QStringLiteral("^(.*)\\s+-\\s+(.*)\\s+-\\s+(\\d\\d\\d\\d)$"),
                                           QStringLiteral("(.*)\\s+-\\s+(.*)")};
    // The first match wins, so the order matters. The "--" forms come before the single dash: "Foo
    // -- Bar - Baz" gives the artist "Foo" and the title "Bar - Baz", where the last pattern would
    // split at the final dash. The "~" form stands before its plain twin to keep the tail out of
    // the title: "Foo -- Bar~5" gives "Bar".
    for (const QString& pattern : artistTitlePatterns) {
        if (!RegExMatchValues(title, pattern, values))
            continue;
        // Groups 1 and 2 are artist and title in all four patterns; a third group, the year,
        // exists only in the one with four digits at the end.
        iItem.SetArtist(values.GetString(1));
        iItem.SetTitle(values.GetString(2));
        // The stored key is fixed whatever the user's language; only its caption is translated.
        if (const QString year = values.GetString(3); !year.isEmpty())
            iItem.GetAttributes()->SetValue(QStringLiteral("Year"), year);
        return;
    }
    // Reached only when no dash pattern matched. "12 (Foo) Bar" gives the artist "Foo" and the
    // title "Bar"; the leading number is dropped.
    if (RegExMatchValues(title, QStringLiteral("^(\\d+\\s+)?\\((.*)\\)\\s+(\\d\\d\\?\\s+)?(.*)"), values)) {
        iItem.SetArtist(values.GetString(2));
        iItem.SetTitle(values.GetString(4));
    }
}

// Runs the sources from the most to the least preferred. An exception from a reader or analyser
// leaves the method and skips the remaining steps, and CreateFileItem swallows it. The cue sheet,
// marker and save steps have their own handlers, so that a failure there does not stop what
// follows.
void TFileItemImport::FillFromContent(IFilePlaylistItem& iItem, const QString& iFilename, TFileImportTasks iTasks,
                                      TFileImportOptions iOptions, const TCueNumbers& iCueNumbers) const
{
    const TRef<IMetadataHandler> handler = fFactory.CreateMetadataHandler(&iItem);
    TMetadataParts parts = cAllMetadataParts;
    TCuePositionTypes cues = cAllCuePositions;
    // Evaluated anew at each use, since the sets shrink from reader to reader. Once both are
    // empty, the remaining readers are not called.
    const auto somethingWanted = [&] { return !parts.IsEmpty() || !cues.IsEmpty(); };
    // Whether the sidecar or the custom tag supplied every part.
    bool complete = false;
    if (iTasks.Contains(fitKMD)) {
        handler->ReadKMDEx(parts, cues);
        // Looks at the parts only, so cue positions still missing do not make the import
        // incomplete. Parts supplied by the later readers leave the flag false, and the auto-save
        // at the end then writes them.
        complete = parts.IsEmpty();
    }
    if (iTasks.Contains(fitTags) && somethingWanted()) {
        handler->ReadCustomTagEx(parts, cues);
        complete = parts.IsEmpty();
    }
    if (iTasks.Contains(fitDuration) && somethingWanted())
        handler->ReadDurationEx(parts, cues);
    if (iTasks.Contains(fitNativeTags) && somethingWanted())
        handler->ReadNativeTagsEx(parts, cues);

    // The picture is fetched only if no earlier source supplied artwork, and the part counts as
    // done only when one was actually found.
    if (iTasks.Contains(fitTags) && iOptions.Contains(fioImportArtwork) && parts.Contains(mpArtwork)) {
        QString mimeType;
        QByteArray picture;
        if (handler->ReadAlbumArt(mimeType, picture)) {
            iItem.SetIconData(picture);
            iItem.SetIconFilename(CoverFilename(mimeType));
            parts.Exclude(mpArtwork);
        }
    }

    // Must be read after the readers, which may have set it. The tilde and bracket positions below
    // count back from this value.
    const double duration = iItem.GetDuration();
    TRegExValues tilde;
    if (iTasks.Contains(fitTilde) &&
        RegExMatchValues(ExtractFileNameWithoutExt(iFilename), QStringLiteral("~(\\d+([.,](\\d+))?)$"), tilde)) {
        // With a duration of 200 s, "Song~4,5" gives 195.5 s; a point works like the comma. A
        // number larger than the duration is clamped to 0.
        const double position = std::max(0.0, duration - StrToFloatAnySep(tilde.GetString(1)));
        const std::pair<TFileImportOption, TCuePositionType> tildeMarkers[] = {
            {fioTildeAsStartNext, ptStartNext}, {fioTildeAsOutro, ptOutro}, {fioTildeAsFadeOut, ptFadeOut}};
        for (const auto& [option, type] : tildeMarkers) {
            // The options do not exclude each other: one number can place all three markers at the
            // same position.
            if (iOptions.Contains(option))
                SetWantedCuePosition(iItem, cues, type, position);
        }
    }

    if (iCueNumbers.Found) {
        SetWantedCuePosition(iItem, cues, ptCueIn, iCueNumbers.CueIn / 10.0);
        SetWantedCuePosition(iItem, cues, ptRamp1, iCueNumbers.Ramp1 / 10.0);
        // Without a known duration there is no end to count from, and a FromEnd of 0 means no end
        // marker. For a 200 s file, 30 gives 197 s; the marker number 0 selects start next, 1 to 9
        // fade-out and 10 cue out, while higher numbers place nothing.
        if (duration > 0.0 && iCueNumbers.FromEnd > 0) {
            const double position = std::max(0.0, duration - iCueNumbers.FromEnd / 10.0);
            if (iCueNumbers.EndMarker == 0)
                SetWantedCuePosition(iItem, cues, ptStartNext, position);
            else if (iCueNumbers.EndMarker >= 1 && iCueNumbers.EndMarker <= 9)
                SetWantedCuePosition(iItem, cues, ptFadeOut, position);
            else if (iCueNumbers.EndMarker == 10)
                SetWantedCuePosition(iItem, cues, ptCueOut, position);
        }
    }

    // Normalizing brings the loudness analysis with it even when fitLoudness is not asked for, and
    // the analysis must come first. Both are skipped for values that a reader has already
    // supplied.
    const bool normalize = iTasks.Contains(fitNormalize) && parts.Contains(mpNormalization);
    if (normalize || (iTasks.Contains(fitLoudness) && parts.Contains(mpLoudness))) {
        AnalyzeLoudness(iItem);
        if (normalize)
            Normalize(iItem);
    }

    // Starts the engine only if at least one marker it can detect is still missing. The remaining
    // set goes along, so the engine is told which positions are still open.
    if (iTasks.Contains(fitAutoCue) && (cues.Mask() & cAutoCuePositions.Mask()) != 0 &&
        iItem.GetCapabilities().Contains(picAutoCue)) {
        // Decoding takes seconds a file: an engine that can, fills the
        // markers later off this thread (a list of files loads at once).
        if (const TRef<IInterface> engine = fFactory.TryCreateObject(IAutoCueEngine::InterfaceID(), 0)) {
            // The queue receives the same save condition as the auto-save below, because its
            // markers may arrive only after that save has run.
            if (const TRef<IAutoCueAnalysisQueue> queue = Query<IAutoCueAnalysisQueue>(engine))
                queue->QueueAutoCue(&iItem, cues, iTasks.Contains(fitAutoSaveKMD) && !complete);
            else
                QueryForced<IAutoCueEngine>(engine)->PerformAutoCueSelective(&iItem, cues, false);
        }
    }

    // The side files carry the full name plus their own extension: "a.mp3" is paired with
    // "a.mp3.cue" and "a.mp3.csv", not with "a.cue".
    if (parts.Contains(mpCueData)) {
        try {
            if (const QString cueSheet = iFilename + QStringLiteral(".cue"); QFileInfo::exists(cueSheet))
                iItem.GetCueData()->LoadFromCueSheet(cueSheet);
        } catch (const std::exception&) {
        }
        // A handler of its own, so an unreadable cue sheet does not keep the marker file from
        // being loaded.
        try {
            if (const QString markers = iFilename + QStringLiteral(".csv"); QFileInfo::exists(markers))
                iItem.GetCueData()->LoadFromAuditionCSV(markers);
        } catch (const std::exception&) {
        }
    }

    // Has to follow the steps that fill the item, or their results would be missing from what is
    // saved. Nothing is written when the sidecar or custom tag already held every part.
    if (iTasks.Contains(fitAutoSaveKMD) && !complete) {
        try {
            iItem.SaveKMD();
        } catch (const std::exception&) {
        }
    }

    SetBackupAndCacheNames(iItem, iFilename);
}

void TFileItemImport::AnalyzeLoudness(IFilePlaylistItem& iItem) const
{
    const TLevelType levels[] = {ltPeak, ltTruePeak, ltLoudness};
    // Decoding is skipped only if all three levels are known. With a single one unknown the file
    // is analysed and all three are replaced, so they come from the same measurement.
    if (std::none_of(std::begin(levels), std::end(levels),
                     [&](TLevelType iType) { return iItem.GetLevel(iType) == cUnknownLevel; }))
        return;
    // Without a registered analyser the levels stay as they are and no error is raised; a
    // requested normalization still follows.
    const TRef<IInterface> analyzerObject = fFactory.TryCreateObject(ILoudnessAnalyzer::InterfaceID(), 0);
    if (!analyzerObject)
        return;
    const TRef<ILoudnessAnalyzer> analyzer = QueryForced<ILoudnessAnalyzer>(analyzerObject);
    const TRef<IFileData> data = iItem.CreateFileData(apAnalyze);
    TLoudnessInfo info;
    analyzer->AnalyzeFile(data.Get(), info, nullptr);
    for (TLevelType type : levels)
        iItem.SetLevel(type, info.Levels[type]);
}

void TFileItemImport::Normalize(IFilePlaylistItem& iItem) const
{
    // The method used when there is no configuration, and also when the configured key is unknown.
    TNormalizationMethod method = nmTruePeak;
    if (IConfiguration* config = fInstance->GetConfig())
        method = TEnum<TNormalizationMethod>::FromKeyDef(
            config->ReadString(cCategory, QStringLiteral("Normalization"), QStringLiteral("Method"),
                               TEnum<TNormalizationMethod>::ToKey(nmTruePeak)),
            nmTruePeak);
    // The temporary indicator lives until the end of this statement, which covers the whole call.
    iItem.Normalize(method, MakeRef<TDummyProgressIndicator>().Get());
}

void TFileItemImport::SetBackupAndCacheNames(IFilePlaylistItem& iItem, const QString& iFilename) const
{
    // The loop does not stop at a match, so when several entries fit the file, the last one with a
    // path set decides that name.
    for (const TAutoBackupCacheConfig& config : fAutoBackupCache) {
        // The original path is stored lower case; comparing without case
        // keeps the rest's position right for every letter.
        if (config.OriginalPath.isEmpty() || !iFilename.startsWith(config.OriginalPath, Qt::CaseInsensitive))
            continue;
        // With the original path "d:\music\" the file "D:\Music\Pop\a.mp3" leaves "Pop\a.mp3", and
        // the backup path "E:\Bak\" then gives "E:\Bak\Pop\a.mp3". No delimiter is added, so the
        // configured paths must all end with one or all without.
        const QString rest = iFilename.mid(config.OriginalPath.size());
        if (!config.BackupPath.isEmpty())
            iItem.SetBackupFilename(config.BackupPath + rest);
        if (!config.CachePath.isEmpty())
            iItem.SetCacheFilename(config.CachePath + rest);
    }
}
