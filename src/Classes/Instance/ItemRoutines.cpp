/*
 * Derives file names, cue positions, hook and container items, import filters and countdown texts
 * from playlist items and the services of an IInstanceData. The functions keep no state between
 * calls; what they need beyond their arguments they fetch from the instance's configuration,
 * factory, modules or databases. Where such a service is absent, some fall back to defaults or an
 * empty result and others raise EMessage, while those that create objects need an instance with a
 * factory. Countdown functions first reduce an item to TCueCountdownValues, let RampCountdownsOf
 * find the ramps still ahead and only then format them. Positions and lengths are in seconds, and
 * a marker at 0 counts as not set.
 */
#include "Classes/Instance/ItemRoutines.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Config/AutoMixRuleList.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Objects/FactoryClassAdapter.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Lists/StandardAttributes.h"
#include "DB/DBClientDatabaseIntf.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PathTools.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/EnvelopeIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/PlayoutEngineIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/Scripting/ScriptingModuleIntf.h"
#include "Foundation/UpdateScope.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <optional>

namespace {

const QString cMainCategory = QStringLiteral("Kestrova");
const QString cOptionsSection = QStringLiteral("Options");

// Looks texts up in the translation context "Kestrova". Messages thrown without it stay in English
// in every language.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The blank is in the set too, so SanitizeFileName also shortens a run of plain blanks to one.
bool IsForbiddenInFileName(QChar iChar)
{
    return QStringLiteral("\t\n\r \"*/:<>?\\|").contains(iChar);
}

// All four values are in seconds. The initial values apply when there is no configuration, and the
// first two also serve as defaults for missing keys.
struct THookSettings
{
    double Start = 60.0;
    double Duration = 10.0;
    double FadeIn = 0.5;
    double FadeOut = 1.0;
};

// Accepts a null iInstance and then returns the built-in defaults, as it does for an instance
// without a configuration.
THookSettings ReadHookSettings(IInstanceData* iInstance)
{
    THookSettings settings;
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    if (!config)
        return settings;
    settings.Start =
        config->ReadFloat(cMainCategory, cOptionsSection, QStringLiteral("DefaultHookStart"), settings.Start);
    settings.Duration =
        config->ReadFloat(cMainCategory, cOptionsSection, QStringLiteral("DefaultHookDuration"), settings.Duration);
    // Both fades are stored as whole milliseconds, unlike start and duration: 500 becomes 0.5. The
    // divisor must stay a floating-point number, since an integer division would turn 500 into 0.
    settings.FadeIn =
        config->ReadInteger(cMainCategory, cOptionsSection, QStringLiteral("DefaultFadeIn"), 500) / 1000.0;
    settings.FadeOut =
        config->ReadInteger(cMainCategory, cOptionsSection, QStringLiteral("DefaultFadeOut"), 1000) / 1000.0;
    return settings;
}

// Positions within the file, not lengths: FadeOut is where the fade begins and CueOut where the
// hook ends.
struct THookRange
{
    double CueIn = 0.0;
    double FadeOut = 0.0;
    double CueOut = 0.0;
};

// Fills the gaps in the item's hook markers from the settings. With the built-in defaults, an item
// without markers gives 60, 70, 71; a hook in at 30 alone gives 30, 40, 41; with a hook fade at 42
// it gives 30, 42, 43; with a hook out at 45 instead, 30, 44, 45.
THookRange HookRangeOf(const IPlaylistItem& iItem, const THookSettings& iSettings)
{
    const double hookIn = iItem.GetCuePosition(ptHookIn);
    const double hookFade = iItem.GetCuePosition(ptHookFade);
    const double hookOut = iItem.GetCuePosition(ptHookOut);
    // Without a hook in the other two markers are ignored, even when set, because they have no
    // start to belong to. A hook in at exactly 0 counts as not set.
    if (hookIn <= 0.0)
    {
        const double fadeOut = iSettings.Start + iSettings.Duration;
        return {iSettings.Start, fadeOut, fadeOut + iSettings.FadeOut};
    }
    if (hookFade > 0.0 && hookOut > 0.0)
        return {hookIn, hookFade, hookOut};
    if (hookFade > 0.0)
        return {hookIn, hookFade, hookFade + iSettings.FadeOut};
    // Here the end is fixed, so the fade is counted back from it instead of being added after it.
    if (hookOut > 0.0)
        return {hookIn, hookOut - iSettings.FadeOut, hookOut};
    const double fadeOut = hookIn + iSettings.Duration;
    return {hookIn, fadeOut, fadeOut + iSettings.FadeOut};
}

// Ramp is the marker's own position and Seconds the time left until it. Both are kept because
// Seconds is limited to the audible range and can no longer tell two late markers apart.
struct TRampCountdown
{
    double Ramp;
    double Seconds;
};

// By ramp marker; empty for a marker that is not set or not ahead of iPosition.
using TRampCountdowns = std::array<std::optional<TRampCountdown>, 3>;

// The test uses the raw marker, the remaining time the marker limited to CueIn..DisplayEnd. With
// CueIn 2, DisplayEnd 20 and position 5, a ramp at 25 yields 20 - 5 = 15 seconds. A ramp at 1 seen
// from position 0 yields 2, since playback starts no earlier than the cue in.
TRampCountdowns RampCountdownsOf(const TCueCountdownValues& iValues, double iPosition)
{
    TRampCountdowns result;
    for (std::size_t i = 0; i < result.size(); ++i)
    {
        const double ramp = iValues.Ramps[i];
        if (ramp > 0.0 && ramp > iPosition)
            result[i] = TRampCountdown{ramp, std::max(std::min(ramp, iValues.DisplayEnd), iValues.CueIn) - iPosition};
    }
    return result;
}

// Takes a snapshot of the item, so that the overloads for items and for bare values share one
// calculation.
TCueCountdownValues CountdownValuesOf(const IPlaylistItem& iItem)
{
    TCueCountdownValues values;
    values.CueIn = iItem.GetCuePosition(ptCueIn);
    values.DisplayEnd = iItem.GetEffectiveDisplayEnd();
    values.Ramps = {iItem.GetCuePosition(ptRamp1), iItem.GetCuePosition(ptRamp2), iItem.GetCuePosition(ptRamp3)};
    return values;
}

// The countdown to the nearest ramp ahead.
std::optional<TRampCountdown> NearestOf(const TRampCountdowns& iCountdowns)
{
    std::optional<TRampCountdown> nearest;
    for (const std::optional<TRampCountdown>& countdown : iCountdowns)
    {
        // Compares marker positions rather than Seconds: ramps at 25 and 30 with a display end of
        // 20 have the same time left, yet 25 is the nearer one. Of equal markers the first is
        // kept.
        if (countdown && (!nearest || countdown->Ramp < nearest->Ramp))
            nearest = countdown;
    }
    return nearest;
}

// A null iSource, or one that is not cueable, has no usable position; the countdown then starts at
// the item's cue in.
double CountdownStart(const IPlaylistItem& iItem, const IAudioSource* iSource)
{
    return iSource && iSource->IsCueable() ? iSource->GetPosition() : iItem.GetCuePosition(ptCueIn);
}

} // namespace

// An empty artist drops the separator as well. Both values go into one arg call, so a "%2" inside
// a title is not taken for a placeholder.
QString FormatTitleArtist(const IPlaylistItem& iItem)
{
    const QString title = iItem.GetTitle();
    const QString artist = iItem.GetArtist();
    return artist.isEmpty() ? title : QStringLiteral("%1 - %2").arg(title, artist);
}

QString FormatArtistTitle(const IPlaylistItem& iItem)
{
    const QString title = iItem.GetTitle();
    const QString artist = iItem.GetArtist();
    return artist.isEmpty() ? title : QStringLiteral("%1 - %2").arg(artist, title);
}

QString SanitizeFileName(const QString& iText)
{
    // A marked character after a blank or another mark becomes '*' and is
    // dropped below, so a whole run collapses into the one space before it.
    QString text = iText;
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        if (!IsForbiddenInFileName(text[i]))
            continue;
        // Looks at the preceding character as already rewritten in this pass, which is how a run
        // is recognised; the scan must therefore go from left to right in place.
        const bool startsRun = i == 0 || (text[i - 1] != u' ' && text[i - 1] != u'*');
        text[i] = startsRun ? u' ' : u'*';
    }
    // Removes only marks set by the loop: a '*' in the input is itself forbidden and has been
    // replaced by now.
    text.remove(u'*');
    text = text.trimmed();
    if (text.isEmpty())
        throw EMessage(QStringLiteral("Resulting FileName was empty Input string was: ") + iText);
    return text;
}

// Keeps the file's own name when no format is configured. Otherwise the expanded format supplies
// the name and the source file its extension; iNumber is available to the format as the context's
// index. A format that expands to nothing usable raises EMessage through SanitizeFileName.
QString GetExportFileName(IInstanceData* iInstance, IFilePlaylistItem* iItem, int iNumber)
{
    const QFileInfo file(iItem->GetFilename());
    IConfiguration* config = iInstance->GetConfig();
    const QString format =
        config ? config->ReadString(cMainCategory, cOptionsSection, QStringLiteral("ExportFilenameFormat"), {})
               : QString();
    if (format.isEmpty())
        return file.fileName();
    TExpandVariablesContext context = TExpandVariablesContext::Default();
    context.Index = iNumber;
    const QString name = SanitizeFileName(ExpandVariablesEx(iInstance, context, iItem, format));
    // Only the part after the last dot counts, so "a.b.wav" gives "wav". It is added after
    // sanitizing.
    const QString suffix = file.suffix();
    return suffix.isEmpty() ? name : name + u'.' + suffix;
}

// Appends to both lists without clearing them; entries added at the same step belong together.
// Items that are not files, and files whose names are not local, are left out.
void BuildExportFileList(IInstanceData* iInstance, IPlaylist* iPlaylist, QStringList& oFileNames,
                         QStringList& oExportNames)
{
    int number = 0;
    for (int i = 0; i < iPlaylist->GetCount(); ++i)
    {
        TRef<IFilePlaylistItem> item;
        if (!Supports<IFilePlaylistItem>(iPlaylist->GetItem(i), item))
            continue;
        const QString fileName = item->GetFilename();
        if (ClassifyFileName(fileName) != fnkLocal)
            continue;
        oFileNames.append(fileName);
        // Counts accepted files, not playlist rows: a local file, a URL and another local file are
        // numbered 1 and 2.
        oExportNames.append(GetExportFileName(iInstance, item.Get(), ++number));
    }
}

// Clears to 0 each marker outside the file, before the cue in or after the cue out. With a
// duration of 100, cue in 10 and cue out 90, a fade out at 95 and a ramp at 5 are both cleared. A
// cue out before the cue in is cleared itself and limits nothing.
TCuePositions SanitizeCuePositions(const TCuePositions& iPositions, double iDuration)
{
    // The bounds themselves first, so that a cleared one bounds nothing.
    const auto inFile = [iDuration](double iPosition) { return iPosition >= 0.0 && iPosition <= iDuration; };
    const double cueIn = inFile(iPositions[ptCueIn]) ? iPositions[ptCueIn] : 0.0;
    const double cueOut = inFile(iPositions[ptCueOut]) && iPositions[ptCueOut] >= cueIn ? iPositions[ptCueOut] : 0.0;
    TCuePositions result = iPositions;
    for (std::size_t i = 0; i < result.size(); ++i)
    {
        const double position = result[i];
        const bool outside = !inFile(position);
        const bool beforeCueIn = i != ptCueIn && position < cueIn;
        // The test for a set cue out is essential: compared against 0, each marker of an item
        // without one would be cleared.
        const bool afterCueOut = cueOut > 0.0 && i != ptCueOut && position > cueOut;
        if (outside || beforeCueIn || afterCueOut)
            result[i] = 0.0;
    }
    return result;
}

// Tries in order: a set fade end, the cue out if the settings ask for it, then the fade length. In
// a file of 200 with a fade out at 180, no fade end, no iFadeLength and a default of 5, the result
// is 185; a cue out at 183 limits it to 183, or at 190 with FadeOutToCueOut yields 190.
double GetEffectiveFadeEnd(const TFadeEndSettings& iSettings, const TCuePositions& iPositions, double iFadeLength,
                           double iDuration)
{
    const TCuePositions positions = SanitizeCuePositions(iPositions, iDuration);
    const double fadeOut = positions[ptFadeOut];
    const double fadeEnd = positions[ptFadeEnd];
    const double cueOut = positions[ptCueOut];
    // With no fade there is nothing to measure, and the item ends at its cue out or at the end of
    // the file.
    if (fadeOut <= 0.0)
        return cueOut > 0.0 ? cueOut : iDuration;
    // A fade end at or before the fade out, including one not set, is ignored and the end is
    // worked out below.
    if (fadeOut < fadeEnd)
    {
        const double result = std::min(iDuration, fadeEnd);
        return cueOut > 0.0 ? std::min(result, cueOut) : result;
    }
    if (iSettings.FadeOutToCueOut && cueOut > fadeOut)
        return cueOut;
    const double fadeLength = iFadeLength > 0.0 ? iFadeLength : iSettings.DefaultFadeDuration;
    const double result = std::min(iDuration, fadeOut + fadeLength);
    if (cueOut <= 0.0)
        return result;
    // Sanitizing has already cleared a fade out behind the cue out, so the first case is met only
    // when both coincide and no time is left for fading.
    return cueOut <= fadeOut ? fadeOut : std::min(result, cueOut);
}

// Works on a clone and leaves iItem unchanged. Raises EMessage for an item that is not cueable,
// before anything is cloned.
TRef<IPlaylistItem> CreateHookItem(IInstanceData* iInstance, IPlaylistItem* iItem)
{
    if (!iItem->GetCapabilities().Contains(picCueable))
        throw EMessage(Tr("The item %1 is not cueable for this operation.").arg(iItem->GetTitle()));
    const THookSettings settings = ReadHookSettings(iInstance);
    const THookRange range = HookRangeOf(*iItem, settings);

    TRef<IPlaylistItem> hook = QueryForced<IPlaylistItem>(iItem->Clone());
    {
        // Ends with the enclosing block, so the update is closed before the hook is returned.
        const TUpdateScope update(*hook);
        // The copy must not pass for the database entry it was cloned from, so both parts of that
        // reference are emptied.
        hook->SetDatabase(QString());
        hook->SetDatabaseID(QString());
        hook->GetCueData()->Clear();
        if (const TRef<IEnvelope> envelope = hook->GetVolumeEnvelope())
            envelope->Clear();
        hook->SetPadding(0.0);
        hook->SetItemType(pitUnknown);
        // Wipes the cloned markers before the hook's own are set; the other order would erase
        // them. It relies on the enumeration running without gaps from ptCueIn to ptAnchor: a
        // marker type added outside that range would keep the source item's value.
        for (int type = ptCueIn; type <= ptAnchor; ++type)
            hook->SetCuePosition(static_cast<TCuePositionType>(type), 0.0);
        hook->SetTitle(QStringLiteral("[HOOK] %1").arg(iItem->GetTitle()));
        hook->SetCuePosition(ptCueIn, range.CueIn);
        hook->SetCuePosition(ptFadeOut, range.FadeOut);
        hook->SetCuePosition(ptCueOut, range.CueOut);
        // A hook near the start would otherwise fade in from before the file.
        hook->SetCuePosition(ptFadeIn, std::max(0.0, range.CueIn - settings.FadeIn));
    }
    return hook;
}

// Needs an instance that has a factory. The container brings its own inner playlist, which is
// filled from iPlaylist by Copy or by Assign, depending on iCopy.
TRef<IContainerPlaylistItem> CreateContainerItem(IInstanceData* iInstance, IPlaylist* iPlaylist, bool iCopy)
{
    TRef<IContainerPlaylistItem> container = iInstance->GetFactory()->CreateContainerPlaylistItem();
    container->SetTitle(Tr("Container"));
    const TRef<IPlaylist> inner = container->GetPlaylist();
    if (iCopy)
        inner->Copy(iPlaylist);
    else
        inner->Assign(iPlaylist);
    return container;
}

// Raises EMessage for an item that is not a file. True peak applies without a configuration and is
// also the default for the configured method.
void NormalizeFileItem(IInstanceData* iInstance, IPlaylistItem* iItem, IProgressIndicator* iProgress)
{
    TRef<IFilePlaylistItem> fileItem;
    if (!Supports<IFilePlaylistItem>(iItem, fileItem))
        throw EMessage(Tr("not a file"));
    TNormalizationMethod method = nmTruePeak;
    if (IConfiguration* config = iInstance->GetConfig())
        method = TEnum<TNormalizationMethod>::FromKeyDef(
            config->ReadString(cMainCategory, QStringLiteral("Normalization"), QStringLiteral("Method"),
                               TEnum<TNormalizationMethod>::ToKey(nmTruePeak)),
            nmTruePeak);
    fileItem->Normalize(method, iProgress);
}

// Returns false without a module list, without a playout module or when the module has no engine.
bool TryGetPlayoutEngine(IInstanceData* iInstance, TRef<IPlayoutEngine>& oEngine)
{
    // Cleared first, so that a reference the caller passed in does not survive a false result.
    oEngine = {};
    IModuleList* modules = iInstance->GetModules();
    if (!modules)
        return false;
    const TRef<IPlayoutModule> module = modules->Find<IPlayoutModule>(false);
    if (module)
        oEngine = module->GetEngine();
    return static_cast<bool>(oEngine);
}

// For callers that cannot go on without an engine: raises EMessage where TryGetPlayoutEngine
// returns false.
TRef<IPlayoutEngine> GetPlayoutEngine(IInstanceData* iInstance)
{
    TRef<IPlayoutEngine> engine;
    if (!TryGetPlayoutEngine(iInstance, engine))
        throw EMessage(QStringLiteral("Engine not found"));
    return engine;
}

void RunScriptFile(IInstanceData* iInstance, const QString& iFilename, const QStringList& iParameters)
{
    IModuleList* modules = iInstance->GetModules();
    if (!modules)
        throw EMessage(QStringLiteral("Module not found"));
    // The result is used without a test, so this depends on Find not returning empty when given
    // true. TryGetPlayoutEngine passes false and tests what it gets.
    modules->Find<IScriptingModule>(true)->RunScript(iFilename, iParameters, nullptr);
}

// Asks the databases in list order and stops at the first that resolves iURL. Databases that are
// not IDBClientDatabase are passed over; false means that none resolved it or that there is no
// database list.
bool ResolveDBServerURL(IInstanceData* iInstance, const QString& iURL, TAudioPurpose iPurpose, QString& oResolvedURL)
{
    IDatabaseList* databases = iInstance->GetDatabases();
    if (!databases)
        return false;
    const int count = databases->GetCount();
    for (int i = 0; i < count; ++i)
    {
        TRef<IDBClientDatabase> client;
        if (Supports<IDBClientDatabase>(databases->GetItem(i), client) &&
            client->ResolveDBUrl(iURL, iPurpose, oResolvedURL, true))
            return true;
    }
    return false;
}

namespace
{

// Hands each database's list to iVisit, in list order.
template <typename TVisit> void ForEachDatabase(IInstanceData* iInstance, TVisit&& iVisit)
{
    IDatabaseList* databases = iInstance->GetDatabases();
    if (!databases)
        return;
    const int count = databases->GetCount();
    // The pointer is held only for the duration of the call, so iVisit must not keep it.
    for (int i = 0; i < count; ++i)
        iVisit(databases->GetItem(i).Get());
}

// A copy of iList, or a new empty list of TEmpty when the instance has none.
template <typename TEmpty, typename TList, typename... TArgs>
TRef<TList> CloneOrCreate(IInstanceData* iInstance, TList* iList, TArgs... iArgs)
{
    // The callers merge further entries into the result; without the clone they would change the
    // instance's own list.
    if (iList)
        return QueryForced<TList>(iList->CloneList());
    return MakeInstanceObject<TEmpty>(iInstance, iArgs...);
}

} // namespace

// iItem comes first whatever its type; the filter applies to the items after it. Only the first
// playback control is asked. Without an engine or a control, or when iItem is not among the items
// returned, the result holds iItem alone.
TRef<IPlaylist> GetUpcomingItems(IInstanceData* iInstance, IPlaylistItem* iItem, TPlaylistItemTypes iIncludeItemTypes)
{
    // A temporary playlist keeps the start times given to it; a plain one
    // would calculate its own from 0 and lose them.
    TRef<IPlaylist> result = iInstance->GetFactory()->CreateTemporaryPlaylist();
    TRef<IPlayoutEngine> engine;
    const bool hasControl = TryGetPlayoutEngine(iInstance, engine) && engine->GetPlaybackControlCount() > 0;
    const TRef<IPlaylist> next =
        hasControl ? engine->GetPlaybackControl(0)->GetNextItems(iItem, iIncludeItemTypes) : TRef<IPlaylist>();
    {
        const TUpdateScope update(*result);
        result->Add(iItem);
        const int found = next ? next->IndexOf(iItem) : -1;
        // Copying starts behind iItem: found at 1, it begins at 2. The test of found must precede
        // the use of next, because a missing next also gives -1 and would otherwise be
        // dereferenced.
        for (int index = found + 1; found >= 0 && index < next->GetCount(); ++index) {
            const TRef<IPlaylistItem> upcoming = next->GetItem(index);
            if (!iIncludeItemTypes.Contains(upcoming->GetItemType()))
                continue;
            const int added = result->Add(upcoming.Get());
            // The two lists are indexed differently, since skipped items shift the rows: the item
            // at 4 in next may be at 2 in the result.
            result->GetMetadata(added)->SetStartTime(sttCalculated, next->GetStartTime(index, sttCalculated));
        }
    }
    return result;
}

// Starts from a copy of the instance's attributes and merges those of the databases in list order,
// so changing the result leaves the sources alone. A database without a list adds nothing.
TRef<IStandardAttributeList> GetAllStandardAttributes(IInstanceData* iInstance)
{
    TRef<IStandardAttributeList> result = CloneOrCreate<TStandardAttributeList>(iInstance, iInstance->GetStandardAttributes(), true);
    ForEachDatabase(iInstance, [&](IDatabase* iDatabase) {
        if (const TRef<IStandardAttributeList> own = iDatabase->GetStandardAttributes())
            result->Merge(own.Get());
    });
    return result;
}

// Built like GetAllStandardAttributes: the instance's rules are copied first, then each database's
// are appended in list order.
TRef<IAutoMixRuleList> GetAllAutoMixRules(IInstanceData* iInstance)
{
    TRef<IAutoMixRuleList> result = CloneOrCreate<TAutoMixRuleList>(iInstance, iInstance->GetAutoMixRules());
    ForEachDatabase(iInstance, [&](IDatabase* iDatabase) {
        if (const TRef<IAutoMixRuleList> own = iDatabase->GetAutoMixRules())
            result->Append(own.Get(), true);
    });
    return result;
}

// A value named salXyz is stored as "XyzActions.kva" in the configuration folder. Renaming an
// enumeration value therefore changes the file name, and lists saved before are no longer found.
QString GetStandardActionListFileName(IInstanceData* iInstance, TStandardActionList iKind)
{
    // The key is the value's name less its "sal" prefix.
    const QString key = EnumName(iKind).mid(3);
    return QDir(iInstance->GetConfigFolder()).filePath(key + QStringLiteral("Actions.kva"));
}

// Always hands out a new list: a missing file is normal and gives an empty one without a log
// entry. A file that fails to load is only logged as a warning, so a damaged list does not stop
// the caller, which gets the list as the failed load left it.
TRef<IActionList> LoadStandardActionList(IInstanceData* iInstance, TStandardActionList iKind)
{
    TRef<IActionList> list = iInstance->GetFactory()->CreateActionList();
    const QString fileName = GetStandardActionListFileName(iInstance, iKind);
    if (!QFileInfo::exists(fileName))
        return list;
    try
    {
        list->LoadFromFile(fileName);
    }
    catch (const Exception& e)
    {
        if (ISystemLog* log = iInstance->GetSystemLog())
            log->Log(lcWarning, Tr("Error loading %1: %2").arg(fileName, e.Message()));
    }
    return list;
}

// Unlike loading, a failure is not caught here, so the caller learns that the list was not saved.
void SaveStandardActionList(IInstanceData* iInstance, TStandardActionList iKind, const IActionList* iList)
{
    iList->SaveToFile(GetStandardActionListFileName(iInstance, iKind));
}

// Builds description and pattern pairs separated by '|'. Two importers for "Abc" and "xyz" give
// "All supported files|*.Abc;*.xyz|First|*.Abc|Second|*.xyz|All files|*.*". oClasses is refilled
// in the order of the importers' own entries, so its element 0 belongs to the second filter entry.
QString GetPlaylistImportFilter(IInstanceData* iInstance, QList<TRef<IFactoryClass>>& oClasses)
{
    oClasses.clear();
    // Sorted without regard to case; an extension two importers share is listed once.
    QMap<QString, QString> allExtensions;
    QString parts;
    for (const TRef<IFactoryClass>& cls : iInstance->GetFactory()->GetClasses(IPlaylistImporter::InterfaceID()))
    {
        TRef<IFileStorageClass> storage;
        if (!Supports<IFileStorageClass>(cls, storage))
            continue;
        const QStringList extensions = storage->GetExtensions()->ToStringArray();
        if (extensions.isEmpty())
            continue;
        // Added only after both checks, so that oClasses and the entries in parts stay in step.
        oClasses.append(cls);
        for (const QString& extension : extensions)
            allExtensions.insert(extension.toLower(), allExtensions.value(extension.toLower(), extension));
        parts += QStringLiteral("%1|*.%2|").arg(cls->GetClassDescription(), extensions.join(QStringLiteral(";*.")));
    }
    return Tr("All supported files") + QStringLiteral("|*.") + allExtensions.values().join(QStringLiteral(";*.")) +
           u'|' + parts + Tr("All files") + QStringLiteral("|*.*");
}

QString GetPlaylistImportFilterText(IInstanceData* iInstance)
{
    QList<TRef<IFactoryClass>> classes;
    return GetPlaylistImportFilter(iInstance, classes);
}

// Takes the first importer class that accepts the extension, in the factory's order, and creates a
// new object from it. Only the text after the last dot is compared; EMessage is raised if no class
// accepts it.
TRef<IPlaylistImporter> CreatePlaylistImporterForFile(IInstanceData* iInstance, const QString& iFilename)
{
    const QString extension = QFileInfo(iFilename).suffix();
    for (const TRef<IFactoryClass>& cls : iInstance->GetFactory()->GetClasses(IPlaylistImporter::InterfaceID()))
    {
        TRef<IFileStorageClass> storage;
        if (Supports<IFileStorageClass>(cls, storage) && storage->SupportsExtension(extension))
            return QueryForced<IPlaylistImporter>(cls->CreateInstance(iInstance));
    }
    throw EMessage(Tr("Unknown file extension: %1").arg(extension.isEmpty() ? QString() : u'.' + extension));
}

// The first class in iClasses that supports the ID creates the object; an ID that none supports
// raises EMessage.
TRef<IInterface> CreateObjectByClassID(IInstanceData* iInstance, const QList<TRef<IFactoryClass>>& iClasses,
                                       const QString& iClassID)
{
    for (const TRef<IFactoryClass>& cls : iClasses)
    {
        if (cls->SupportsClassID(iClassID))
            return cls->CreateInstance(iInstance);
    }
    throw EMessage(QStringLiteral("Unknown class: %1").arg(iClassID));
}

void FormatCueCountdownsEx(const IPlaylistItem& iItem, bool iSingle, const QString& iFormat, QString& oText,
                           double& oSeconds, const QString& iSeparator, double iPosition)
{
    FormatCueCountdownsEx(CountdownValuesOf(iItem), iSingle, iFormat, oText, oSeconds, iSeparator, iPosition);
}

// With ramps at 5 and 12, position 4 and a late display end, iSingle gives the text and seconds
// for 1. Otherwise the texts for 1 and 8 are joined and oSeconds is 8, the longest countdown, not
// the nearest. With no ramp ahead the text is empty and oSeconds 0.
void FormatCueCountdownsEx(const TCueCountdownValues& iValues, bool iSingle, const QString& iFormat, QString& oText,
                           double& oSeconds, const QString& iSeparator, double iPosition)
{
    const auto format = [&iFormat](double iSeconds) {
        // TDateTime counts in days, hence the division by the seconds of a day: 43200 seconds
        // become 0.5.
        return FormatDateTimeEx(iFormat, false, TDateTime(iSeconds / 86400.0));
    };
    const TRampCountdowns countdowns = RampCountdownsOf(iValues, iPosition);
    oText.clear();
    oSeconds = 0.0;
    if (iSingle)
    {
        if (const std::optional<TRampCountdown> nearest = NearestOf(countdowns))
        {
            oSeconds = nearest->Seconds;
            oText = format(oSeconds);
        }
        return;
    }
    QStringList texts;
    for (const std::optional<TRampCountdown>& countdown : countdowns)
    {
        if (!countdown)
            continue;
        texts.append(format(countdown->Seconds));
        oSeconds = std::max(oSeconds, countdown->Seconds);
    }
    oText = texts.join(iSeparator);
}

// For callers that need only the text; the seconds are discarded.
void FormatCueCountdowns(const IPlaylistItem& iItem, bool iSingle, const QString& iFormat, QString& oText,
                         const QString& iSeparator, double iPosition)
{
    double seconds = 0.0;
    FormatCueCountdownsEx(iItem, iSingle, iFormat, oText, seconds, iSeparator, iPosition);
}

// Takes the position from the running source where possible, instead of from the caller.
void FormatCueCountdowns(const IPlaylistItem& iItem, const IAudioSource* iSource, bool iSingle, QString& oText,
                         double& oSeconds, const QString& iSeparator, const QString& iFormat)
{
    FormatCueCountdownsEx(iItem, iSingle, iFormat, oText, oSeconds, iSeparator, CountdownStart(iItem, iSource));
}

// An item that is not cueable gives an empty text even with iIncludeZero.
QString FormatCueCountdownDurations(const IPlaylistItem& iItem, const IAudioSource* iSource, const QString& iFormat,
                                    const QString& iSeparator, bool iIncludeZero, bool iStrip, bool iSingle)
{
    if (!iItem.GetCapabilities().Contains(picCueable))
        return {};
    return FormatCueCountdownDurations(CountdownValuesOf(iItem), CountdownStart(iItem, iSource), iFormat, iSeparator,
                                       iIncludeZero, iStrip, iSingle);
}

// Formats lengths of time through FormatDuration, not as a time of day. For ramps at 5 and 12, the
// third not set and position 4, the entries are 1 and 8, or 1, 8 and 0 with iIncludeZero.
QString FormatCueCountdownDurations(const TCueCountdownValues& iValues, double iPosition, const QString& iFormat,
                                    const QString& iSeparator, bool iIncludeZero, bool iStrip, bool iSingle)
{
    const TRampCountdowns countdowns = RampCountdownsOf(iValues, iPosition);
    if (iSingle)
    {
        const std::optional<TRampCountdown> nearest = NearestOf(countdowns);
        if (!nearest && !iIncludeZero)
            return {};
        return FormatDuration(iFormat, iStrip, nearest ? nearest->Seconds : 0.0);
    }
    QStringList texts;
    for (const std::optional<TRampCountdown>& countdown : countdowns)
    {
        // With iIncludeZero there is one entry per ramp marker, so each keeps its place in the
        // text when an earlier ramp has passed.
        if (countdown || iIncludeZero)
            texts.append(FormatDuration(iFormat, iStrip, countdown ? countdown->Seconds : 0.0));
    }
    return texts.join(iSeparator);
}
