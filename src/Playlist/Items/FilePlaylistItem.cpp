/*
 * Turns a stored file name into playable audio or plain file data, with a cached copy, a backup
 * file and regional variants as alternatives. BuildSource and CreateFileData both start from
 * GetEffectiveFilenames and, when the first attempt throws, try again with the backup name.
 * Opening and analysing use copies of the fields taken under the item's lock, so this slow work
 * does not hold it. The three levels are saved, loaded and assigned by hand-written code here,
 * with cUnknownLevel marking one that has not been measured.
 */
#include "Playlist/Items/FilePlaylistItem.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/FileAccess/FileManagerIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "DB/DBClientDatabaseIntf.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PathTools.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Items/FileItemAudioAccess.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Sources/SilenceFileData.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QThread>

#include <cmath>
#include <exception>

namespace {

const QString cMainCategory = QStringLiteral("Kestrova");
const QString cLevelsKey = QStringLiteral("Levels");
const QString cURLKey = QStringLiteral("URL");
constexpr int cLevelCount = 3;

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

TLevelType LevelType(int iIndex)
{
    return static_cast<TLevelType>(iIndex);
}

// Raises for a value outside 0 to 2, so GetLevel and SetLevel never index past the array.
int LevelIndex(TLevelType iType)
{
    const int index = static_cast<int>(iType);
    if (index < 0 || index >= cLevelCount)
        throw EArgumentOutOfRangeException(QStringLiteral("Level type out of range (%1)").arg(index));
    return index;
}

// The comparison is exact, so code that rejects a level has to store cUnknownLevel itself and not
// some other odd value.
bool IsMeasured(double iLevel)
{
    return iLevel != cUnknownLevel;
}

// "." or "," as the decimal separator; cUnknownLevel for anything else.
double ParseLevel(const QString& iText)
{
    // "-1,5" becomes "-1.5" and parses. "1,234.5" becomes "1.234.5" and is rejected, so thousands
    // separators are not accepted.
    QString text = iText.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(value) ? value : cUnknownLevel;
}

QString MessageOf(const std::exception& iError)
{
    return QString::fromUtf8(iError.what());
}

} // namespace

// The strings are the stored keys, so changing one cuts the link to data saved under it. fLevels
// and fRAMFileData are not registered: the levels have their own code in the save and load
// methods, and the data in memory is handed on only by AssignFields.
KV_DEFINE_CLASS(TFilePlaylistItem, [](TClassInfoBuilder<TFilePlaylistItem>& b) {
    b.Implements<IDBAddablePlaylistItem, IAddablePlaylistItem, IFilePlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("File")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("File")));
    b.Attribute(ItemCategoryAttribute(picFile));
    b.Attribute(FactoryClassAdapterClassAttribute(ClassOf<TFilePlaylistItemClassAdapter>()));
    b.Field("fFilename", &TFilePlaylistItem::fFilename,
            PersistentStringAttribute(QStringLiteral("Filename"), QString(), false, pidFilename));
    b.Field("fBackupFilename", &TFilePlaylistItem::fBackupFilename,
            PersistentStringAttribute(QStringLiteral("BackupFilename"), QString(), false, pidFilename));
    b.Field("fCacheFilename", &TFilePlaylistItem::fCacheFilename,
            PersistentStringAttribute(QStringLiteral("CacheFilename"), QString(), false, pidFilename));
    b.Field("fMaxAge", &TFilePlaylistItem::fMaxAge,
            PersistentIntegerAttribute(QStringLiteral("MaxAge"), 0, false, pidOther));
    b.Field("fMaxAgeFilename", &TFilePlaylistItem::fMaxAgeFilename,
            PersistentStringAttribute(QStringLiteral("MaxAgeFilename"), QString(), false, pidOther));
})

KV_DEFINE_CLASS(TFilePlaylistItemClassAdapter, [](TClassInfoBuilder<TFilePlaylistItemClassAdapter>& b) {
    b.Implements<IFilePlaylistItemClass>();
})

bool TFilePlaylistItemClassAdapter::SupportsExtension(const QString& iExtension)
{
    return TFilePlaylistItem::SupportsExtension(iExtension);
}

TFilePlaylistItem::TFilePlaylistItem(IInstanceData* iInstance)
    : TCueablePlaylistItem(iInstance)
{
}

TFilePlaylistItem::~TFilePlaylistItem() = default;

bool TFilePlaylistItem::SupportsExtension(const QString&)
{
    return true;
}

// ---- fields ----

QString TFilePlaylistItem::GetFilename() const
{
    return LockedRead(fFilename);
}

void TFilePlaylistItem::SetFilename(const QString& iValue)
{
    // The setters pass cdPIItemData as the kind of change, the same one that DoExpandVariables and
    // Normalize report by hand with MarkChanged.
    LockedWrite(fFilename, iValue, cdPIItemData);
}

QString TFilePlaylistItem::GetBackupFilename() const
{
    return LockedRead(fBackupFilename);
}

void TFilePlaylistItem::SetBackupFilename(const QString& iValue)
{
    LockedWrite(fBackupFilename, iValue, cdPIItemData);
}

QString TFilePlaylistItem::GetCacheFilename() const
{
    return LockedRead(fCacheFilename);
}

void TFilePlaylistItem::SetCacheFilename(const QString& iValue)
{
    LockedWrite(fCacheFilename, iValue, cdPIItemData);
}

qint32 TFilePlaylistItem::GetMaxAge() const
{
    return LockedRead(fMaxAge);
}

void TFilePlaylistItem::SetMaxAge(qint32 iValue)
{
    LockedWrite(fMaxAge, iValue, cdPIItemData);
}

QString TFilePlaylistItem::GetMaxAgeFilename() const
{
    return LockedRead(fMaxAgeFilename);
}

void TFilePlaylistItem::SetMaxAgeFilename(const QString& iValue)
{
    LockedWrite(fMaxAgeFilename, iValue, cdPIItemData);
}

TRef<IFileData> TFilePlaylistItem::GetRAMFileData() const
{
    return LockedRead(fRAMFileData);
}

void TFilePlaylistItem::SetRAMFileData(TRef<IFileData> iValue)
{
    LockedWrite(fRAMFileData, iValue, cdPIItemData);
}

double TFilePlaylistItem::GetLevel(TLevelType iType) const
{
    return LockedRead(fLevels[LevelIndex(iType)]);
}

void TFilePlaylistItem::SetLevel(TLevelType iType, double iValue)
{
    LockedWrite(fLevels[LevelIndex(iType)], iValue, cdPIItemData);
}

// ---- queries ----

QString TFilePlaylistItem::GetSummary() const
{
    return GetFilename();
}

TPlaylistItemCapabilities TFilePlaylistItem::GetCapabilities() const
{
    TPlaylistItemCapabilities result = TCueablePlaylistItem::GetCapabilities();
    result.Include(picEditDuration);
    result.Include(picAutoCue);
    return result;
}

QString TFilePlaylistItem::GetFileTagData(const QString& iKey) const
{
    // The handler is created for a non-const item, hence the cast in this const query. A new
    // handler is made for each call.
    auto* self = const_cast<TFilePlaylistItem*>(this);
    return Instance()->GetFactory()->CreateMetadataHandler(self)->GetTagData(iKey);
}

TRef<IStrings> TFilePlaylistItem::DoConsistencyCheck() const
{
    // Adds to the inherited list of complaints. Only the main name is required here; the backup
    // and cache names may stay empty.
    TRef<IStrings> result = TCueablePlaylistItem::DoConsistencyCheck();
    if (fFilename.isEmpty())
        result->Add(Tr("Filename/URL must not be empty."));
    return result;
}

void TFilePlaylistItem::DoExpandVariables(TDateTime iTime, bool& oChanged)
{
    TCueablePlaylistItem::DoExpandVariables(iTime, oChanged);
    // Writes the expanded text back into the fields, so the variables themselves are gone
    // afterwards. GetEffectiveFilenames expands copies instead and leaves the fields alone.
    for (QString* field : {&fFilename, &fBackupFilename, &fCacheFilename}) {
        TExpandVariablesContext context;
        context.CurrentTime = iTime;
        const QString expanded = ExpandVariablesEx(Instance(), context, this, *field);
        // An unchanged name is neither marked nor reported. oChanged is only ever set to true
        // here, so a change found by the inherited step is kept.
        if (expanded == *field)
            continue;
        *field = expanded;
        MarkChanged(cdPIItemData);
        oChanged = true;
    }
}

void TFilePlaylistItem::CheckMaxAge()
{
    QString filename;
    qint32 maxAge = 0;
    // Both values are copied in one read so that they belong together, and the disk is asked after
    // the lock is released. The main name serves when no separate name is given for the age check.
    RunInRead([&] {
        maxAge = fMaxAge;
        filename = fMaxAgeFilename.isEmpty() ? fFilename : fMaxAgeFilename;
    });
    // A maximum of 0 turns the check off. Names that are not local files pass without a check, and
    // so does a file whose time cannot be read.
    if (maxAge == 0 || ClassifyFileName(filename) != fnkLocal)
        return;
    const QDateTime modified = QFileInfo(filename).lastModified();
    if (!modified.isValid())
        return;
    // The age is in minutes, 60000 ms each. With a maximum of 90, a file changed 90.5 minutes ago
    // raises EMaxAge with "90.50" in its message, while one of exactly 90 minutes passes.
    const float age = float(modified.msecsTo(QDateTime::currentDateTime()) / 60000.0);
    if (age > float(maxAge))
        throw EMaxAge(Tr("File is too old: %1 minutes").arg(double(age), 0, 'f', 2));
}

void TFilePlaylistItem::HoldPendingWork(IPendingItemWork* iWork)
{
    TRef<IPendingItemWork> replaced;
    // The swap happens under the lock, so two callers cannot both take out the same earlier work.
    // Cancelling waits until the lock is released, for the reason given in CancelPendingWork.
    RunInUpdate([&] { replaced = std::exchange(fPendingWork, TRef<IPendingItemWork>(iWork)); });
    // Holding the same work again must not cancel it. A null iWork leaves nothing held and cancels
    // what was there.
    if (replaced && replaced.Get() != iWork)
        replaced->Cancel();
}

void TFilePlaylistItem::CancelPendingWork()
{
    TRef<IPendingItemWork> work;
    RunInUpdate([&] { work = std::exchange(fPendingWork, {}); });
    // Outside the lock: the worker may be waiting for it while it holds the ticket.
    if (work)
        work->Cancel();
}

void TFilePlaylistItem::BeforeDestroy()
{
    // Before anything else goes: a worker that reached the item finishes first.
    TRef<IPendingItemWork> work = std::exchange(fPendingWork, {});
    if (work)
        work->Cancel();
    TCueablePlaylistItem::BeforeDestroy();
}

void TFilePlaylistItem::AutoSearchPositions(TCuePositionTypes iTypes)
{
    // The whole search runs inside one update, so others who need the item's lock wait until the
    // engine returns. BuildSource calls this for items with pioAutoAutoCue.
    RunInUpdate([&] {
        const TRef<IAutoCueEngine> engine =
            QueryForced<IAutoCueEngine>(Instance()->GetFactory()->CreateObject(IAutoCueEngine::InterfaceID(), 0));
        engine->PerformAutoCueSelective(this, iTypes, true);
    });
}

// ---- sidecar and levels ----

bool TFilePlaylistItem::LoadKMD()
{
    bool result = false;
    RunInUpdate([&] {
        const TRef<IMetadataHandler> handler = Instance()->GetFactory()->CreateMetadataHandler(this);
        // Sets every bit from 0 up to mpArtwork: if mpArtwork were 4, (1 << 5) - 1 = 31 would
        // select parts 0 to 4. A part declared after mpArtwork would not be asked for. The cue
        // mask is built the same way from a count, so it needs no + 1.
        const TMetadataParts allParts = TMetadataParts::FromMask((1u << (int(mpArtwork) + 1)) - 1);
        const TCuePositionTypes allCues = TCuePositionTypes::FromMask((1u << cCuePositionCount) - 1);
        TMetadataParts parts = allParts;
        TCuePositionTypes cues = allCues;
        handler->ReadKMDEx(parts, cues);
        // ReadKMDEx receives both sets as variables it can alter. The answer is true as soon as
        // one of them comes back different from the full set that went in.
        result = !(parts == allParts) || !(cues == allCues);
    });
    return result;
}

void TFilePlaylistItem::SaveKMD()
{
    Instance()->GetFactory()->CreateMetadataHandler(this)->WriteKMD();
}

// Works in three steps: get the levels, by analysing if need be, read the target levels, and set
// the amplification to target minus level. If the level that iMethod needs is still unknown after
// analysing, the amplification stays as it was.
void TFilePlaylistItem::Normalize(TNormalizationMethod iMethod, IProgressIndicator* iProgress)
{
    TRef<IProgressIndicator> progress(iProgress);
    // The caller may pass null for no progress display; the dummy spares the analyser that case.
    if (!progress)
        progress = MakeRef<TDummyProgressIndicator>();
    std::array<double, 3> levels = LockedRead(fLevels);
    // One missing level is enough to analyse again, even if iMethod does not use it, because a
    // single run delivers all three.
    if (!IsMeasured(levels[ltPeak]) || !IsMeasured(levels[ltTruePeak]) || !IsMeasured(levels[ltLoudness])) {
        TRef<ILoudnessAnalyzer> analyzer;
        if (!Supports<ILoudnessAnalyzer>(
                Instance()->GetFactory()->TryCreateObject(ILoudnessAnalyzer::InterfaceID(), 0), analyzer))
            throw EMessage(Tr("No loudness analyser is available"));
        const TRef<IFileData> data = CreateFileData(apAnalyze);
        TLoudnessInfo info;
        // Without the item's lock: analysing takes seconds.
        analyzer->AnalyzeFile(data.Get(), info, progress.Get());
        levels = info.Levels;
        RunInUpdate([&] {
            // Only a real difference marks the item as changed, so analysing again with the same
            // outcome does not make it look edited.
            if (fLevels != levels) {
                fLevels = levels;
                MarkChanged(cdPIItemData);
            }
        });
    }
    // These values apply when there is no configuration or it has no entry. Each entry's name is
    // the level type's key followed by "TargetLevel", so renaming a key also changes which setting
    // is read.
    double targets[cLevelCount] = {0.0, -1.0, -23.0};
    if (IConfiguration* config = Instance()->GetConfig()) {
        for (int i = 0; i < cLevelCount; ++i)
            targets[i] = config->ReadFloat(cMainCategory, QStringLiteral("Normalization"),
                                           TEnum<TLevelType>::ToKey(LevelType(i)) + QStringLiteral("TargetLevel"),
                                           targets[i]);
    }
    // With a target of 0 and a measured peak of -3.5 the gain is 0 - (-3.5) = 3.5. A gain computed
    // from an unknown level means nothing, so each case below checks the level first.
    const double peakGain = targets[ltPeak] - levels[ltPeak];
    const double truePeakGain = targets[ltTruePeak] - levels[ltTruePeak];
    const double loudnessGain = targets[ltLoudness] - levels[ltLoudness];
    switch (iMethod) {
    case nmPeak:
        if (IsMeasured(levels[ltPeak]))
            SetAmplification(peakGain);
        break;
    case nmTruePeak:
        if (IsMeasured(levels[ltTruePeak]))
            SetAmplification(truePeakGain);
        break;
    case nmR128:
        // The smaller gain wins, so reaching the loudness target cannot push the true peak over
        // its own. With targets -23 and -1, a loudness of -30 asks for 7 but a true peak of -5
        // allows only 4, so 4 is set. Both levels must be known for this choice.
        if (IsMeasured(levels[ltLoudness]) && IsMeasured(levels[ltTruePeak]))
            SetAmplification(loudnessGain < truePeakGain ? loudnessGain : truePeakGain);
        break;
    }
}

void TFilePlaylistItem::SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const
{
    TCueablePlaylistItem::SaveFieldsToXML(iNode, iFilter);
    // A set bit in iFilter leaves the part out, so pidLevels here means that no levels are
    // written.
    if ((iFilter & pidLevels) != 0)
        return;
    TRef<ISXMLNode> levels;
    for (int i = 0; i < cLevelCount; ++i) {
        if (!IsMeasured(fLevels[i]))
            continue;
        // The parent node is made with the first measured level, so an item without measurements
        // gets no empty node.
        if (!levels)
            levels = iNode->AddChild(cLevelsKey, QString());
        // Three decimals are kept: -23.04567 is written as "-23.046". SaveFields stores the number
        // without this rounding.
        levels->AddChild(TEnum<TLevelType>::ToKey(LevelType(i)), QString::number(fLevels[i], 'f', 3));
    }
}

void TFilePlaylistItem::LoadFieldsFromXML(ISXMLNode* iNode)
{
    TCueablePlaylistItem::LoadFieldsFromXML(iNode);
    // Levels missing from the XML must read as unknown; without this reset, values from before the
    // load would survive.
    fLevels.fill(cUnknownLevel);
    const TRef<ISXMLNodeList> children = iNode->GetChildNodes();
    for (int i = 0; i < children->GetCount(); ++i) {
        const TRef<ISXMLNode> child = children->GetItem(i);
        const QString name = child->GetNodeName();
        // This runs after the inherited loading, so a name found under this key replaces one
        // loaded from the registered field.
        if (name == cURLKey) {
            // Older files kept the file name under this key.
            fFilename = child->GetNodeText();
        } else if (name == cLevelsKey) {
            const TRef<ISXMLNodeList> values = child->GetChildNodes();
            for (int j = 0; j < values->GetCount(); ++j) {
                const TRef<ISXMLNode> value = values->GetItem(j);
                TLevelType type;
                // Text and comment nodes between the values are skipped, and so are elements whose
                // name is not a level type's key.
                if (IsElementNode(*value) && TEnum<TLevelType>::TryFromKey(value->GetNodeName(), type))
                    fLevels[type] = ParseLevel(value->GetNodeText());
            }
        }
    }
}

TRef<IPersistentObject> TFilePlaylistItem::SaveFields(quint32 iFilter) const
{
    TRef<IPersistentObject> result = TCueablePlaylistItem::SaveFields(iFilter);
    if ((iFilter & pidLevels) != 0)
        return result;
    TRef<IPersistentObject> levels = CreatePersistentObject();
    for (int i = 0; i < cLevelCount; ++i) {
        if (IsMeasured(fLevels[i]))
            levels->SetNumber(TEnum<TLevelType>::ToKey(LevelType(i)), fLevels[i]);
    }
    // As in the XML form, an item without measured levels gets no entry at all.
    if (levels->GetCount() > 0)
        result->SetObject(cLevelsKey, levels);
    return result;
}

void TFilePlaylistItem::LoadFields(const IPersistentObject* iObject)
{
    TCueablePlaylistItem::LoadFields(iObject);
    // The reset comes before the early return, so an object without levels leaves all three
    // unknown and not at their earlier values.
    fLevels.fill(cUnknownLevel);
    TRef<IPersistentObject> levels;
    if (!iObject->FindObject(cLevelsKey, levels))
        return;
    for (int i = 0; i < cLevelCount; ++i) {
        const double value = levels->FindNumber(TEnum<TLevelType>::ToKey(LevelType(i)), cUnknownLevel);
        // A number that is not finite counts as not measured, as in ParseLevel.
        fLevels[i] = std::isfinite(value) ? value : cUnknownLevel;
    }
}

void TFilePlaylistItem::AssignFields(const ISerializable* iSource, bool iCopy)
{
    TCueablePlaylistItem::AssignFields(iSource, iCopy);
    const TRef<const IFilePlaylistItem> source = Query<const IFilePlaylistItem>(iSource);
    // A source that is not a file item has no levels or memory data to give, so this item keeps
    // its own. The same goes for assigning an item to itself.
    if (!source || source.Get() == static_cast<const IFilePlaylistItem*>(this))
        return;
    // Takes over the reference the source hands out; the audio data is not duplicated here.
    fRAMFileData = source->GetRAMFileData();
    for (int i = 0; i < cLevelCount; ++i)
        fLevels[i] = source->GetLevel(LevelType(i));
}

// ---- audio ----

namespace {

// Seconds a caller waits for file data that is still downloading.
constexpr int cDefaultOpenTimeout = 300;

bool InSimulationMode(IInstanceData* iInstance)
{
    return iInstance->GetOptions().Contains(goSimulationMode);
}

void LogWarning(IInstanceData* iInstance, const QString& iMessage)
{
    // Without a system log the warning is dropped, so a missing log cannot stop playback.
    if (ISystemLog* log = iInstance->GetSystemLog())
        log->Log(lcWarning, iMessage);
}

} // namespace

void TFilePlaylistItem::CancelFileDataWaits()
{
    // Each wait in OpenFileData remembers the count it started with and gives up once it differs.
    // One increment thus ends all of this item's running waits, and later ones start with the new
    // count, so nothing has to be reset.
    ++fCancelGeneration;
}

TFilePlaylistItem::TEffectiveFilenames TFilePlaylistItem::GetEffectiveFilenames() const
{
    TEffectiveFilenames result;
    bool expand = false;
    // All three names and the option are read under one lock, so the names cannot come from two
    // different edits.
    RunInRead([&] {
        result.File = fFilename;
        result.Backup = fBackupFilename;
        result.Cache = fCacheFilename;
        expand = fOptions.Contains(pioExpandVariables);
    });
    if (expand) {
        auto* self = const_cast<TFilePlaylistItem*>(this);
        // Only the copies are expanded, outside the lock. Each name gets a fresh context, so
        // nothing left in it by one expansion reaches the next.
        for (QString* name : {&result.File, &result.Backup, &result.Cache}) {
            TExpandVariablesContext context;
            context.CurrentTime = Instance()->FakeNow();
            *name = ExpandVariablesEx(Instance(), context, self, *name);
        }
    }
    // This must follow the expansion, because the choice looks up both names on disk and a name
    // with variables in it would not be found.
    result.Effective = ChooseEffectiveFilename(result.File, result.Cache);
    return result;
}

TRef<IFileData> TFilePlaylistItem::OpenFileData(const QString& iFilename, TAudioPurpose iPurpose)
{
    TRef<IFileData> ramData;
    bool inMemory = false;
    bool monitor = false;
    RunInRead([&] {
        inMemory = ClassifyFileName(fFilename) == fnkRAM;
        ramData = fRAMFileData;
        monitor = fOptions.Contains(pioAutoReload);
    });
    // Data in memory is returned as it stands: it needs no file manager, no timeout and no
    // waiting.
    if (inMemory) {
        if (!ramData)
            throw EMessage(Tr("No data in memory for %1").arg(iFilename));
        return ramData;
    }
    IFileManager* fileManager = Instance()->GetFileManager();
    if (!fileManager)
        throw EMessage(Tr("Cannot open %1: there is no file manager").arg(iFilename));
    TRef<IFileData> data = fileManager->CreateFileDataForFile(iFilename, iPurpose, monitor);
    int timeout = cDefaultOpenTimeout;
    if (IConfiguration* config = Instance()->GetConfig())
        timeout = config->ReadInteger(cMainCategory, QStringLiteral("Options"), QStringLiteral("FileOpenTimeout"),
                                      cDefaultOpenTimeout);
    // The count is taken just before waiting, so a CancelFileDataWaits call from here on ends this
    // wait.
    const quint32 generation = fCancelGeneration;
    // The setting is in seconds and is limited to one day before the conversion: 86400 * 1000 =
    // 86400000 still fits an int, while a setting of 3000000 would overflow without the limit. A
    // negative setting becomes 0, which accepts only data that is already complete.
    WaitForCompleteFileData(data.Get(), iFilename, qBound(0, timeout, 24 * 3600) * 1000,
                            [&] { return fCancelGeneration != generation; });
    return data;
}

void TFilePlaylistItem::LogBackupWarning(const QString& iFilename, const QString& iError,
                                         const QString& iBackup) const
{
    LogWarning(Instance(), Tr("Error opening %1: %2. Trying backup file: %3").arg(iFilename, iError, iBackup));
}

TRef<IFileData> TFilePlaylistItem::CreateFileData(TAudioPurpose iPurpose)
{
    // In simulation no file is touched; silence as long as the item takes the place of its audio.
    if (InSimulationMode(Instance()))
        return MakeRef<TSilenceFileData>(Instance(), GetDuration());
    const TEffectiveFilenames names = GetEffectiveFilenames();
    try {
        return OpenFileData(names.Effective, iPurpose);
    } catch (const std::exception& e) {
        // Without a backup the caller gets the original exception, not a new one.
        if (names.Backup.isEmpty())
            throw;
        LogBackupWarning(names.Effective, MessageOf(e), names.Backup);
    }
    // Opened outside the try, so an error in the backup goes straight to the caller and there is
    // no third attempt.
    return OpenFileData(names.Backup, iPurpose);
}

TRef<IAudioSource> TFilePlaylistItem::BuildSource(TAudioPurpose iPurpose)
{
    IFactory* factory = Instance()->GetFactory();
    if (InSimulationMode(Instance())) {
        const TRef<IFileData> silence = MakeRef<TSilenceFileData>(Instance(), GetDuration());
        return factory->CreateFileDataAudioSource(this, silence.Get());
    }
    const TEffectiveFilenames names = GetEffectiveFilenames();
    try {
        TRef<IAudioSource> source = BuildRegionalSource(names.Effective, iPurpose);
        const TPlaylistItemOptions options = GetOptions();
        // Both automatic steps lie inside the try, so an exception from them leads to the backup
        // just as a failed opening does. The backup path below runs neither of them.
        if (options.Contains(pioAutoAutoCue))
            AutoSearchPositions({ptCueIn, ptFadeOut, ptCueOut});
        // A source built for apUpdateDynamicContent is not normalised, though the automatic cue
        // search above still runs for it.
        if (iPurpose != apUpdateDynamicContent && options.Contains(pioAutoNormalize))
            NormalizeFileItem(Instance(), this, nullptr);
        return source;
    } catch (const std::exception& e) {
        if (names.Backup.isEmpty())
            throw;
        LogBackupWarning(names.Effective, MessageOf(e), names.Backup);
    }
    return BuildRegionalSource(names.Backup, iPurpose);
}

// Chooses between three outcomes: the file as named, one regional variant for everybody when
// mapping[0] is set, or a multi playlist with one clone for each mapped region. A mapping entry of
// 0 means that no region is assigned.
TRef<IAudioSource> TFilePlaylistItem::BuildRegionalSource(const QString& iFilename, TAudioPurpose iPurpose)
{
    IInstanceData* instance = Instance();
    if (!instance->GetRegionalizationOptions().Contains(roAutoFile) || !IsRegionalFilename(iFilename))
        return BuildSourceForFile(iFilename, iPurpose);
    const TByteMap mapping = instance->GetRegionMapping();
    const TAllRegionConfigArray regions = instance->GetAllRegionConfig();
    const auto regionalName = [&](int iRegion) {
        const QStringList candidates = RegionalCandidates(iFilename, iRegion, regions.at(iRegion).Code);
        const TFileNameKind kind = ClassifyFileName(iFilename);
        // These names cannot be looked up on disk, so the first candidate, the plain number, is
        // taken unchecked. For region 7, "Spot_REGION_1.wav" becomes "Spot_REGION_7.wav".
        if (kind == fnkDBServer || kind == fnkRAM || kind == fnkEmpty)
            return candidates.value(0, iFilename);
        QStringList tried;
        // The order of the candidates decides when several exist. If none does, the warning lists
        // the names tried and the name with its original mark is used.
        for (const QString& candidate : candidates) {
            if (QFileInfo::exists(candidate))
                return candidate;
            tried.append(QFileInfo(candidate).fileName());
        }
        LogWarning(instance, Tr("No regional file found for region %1 (tried %2), using original file: %3")
                                 .arg(QString::number(iRegion), tried.join(QLatin1Char(',')), iFilename));
        return iFilename;
    };
    if (mapping[0] != 0)
        return BuildSourceForFile(regionalName(mapping[0]), iPurpose);
    // Region numbers are passed on as quint8 below, so the count must not exceed 255.
    const int activeRegions = qBound(0, instance->GetActiveRegionCount(), 255);
    if (activeRegions == 0)
        return BuildSourceForFile(iFilename, iPurpose);
    IFactory* factory = instance->GetFactory();
    const TRef<IMultiPlaylist> multiPlaylist = factory->CreateMultiPlaylist();
    bool empty = true;
    for (int region = 1; region <= activeRegions; ++region) {
        // With two active regions, mapping[1] = 3 and mapping[2] = 0, the playlist gets one entry:
        // the variant for region 3, played in region 1. Region 2 gets none.
        if (mapping[region] == 0)
            continue;
        const TRef<IFilePlaylistItem> clone = QueryForced<IFilePlaylistItem>(Clone());
        const QString name = regionalName(mapping[region]);
        // The three changes form one update. The catch block ends it as well, so an exception
        // cannot leave the clone in an open update.
        clone->BeginUpdate();
        try {
            clone->SetFilename(name);
            // The clone inherits names that belong to the unregionalised file. A leftover cache
            // could be chosen in place of the regional file, and a leftover backup could play
            // there when it fails.
            clone->SetBackupFilename(QString());
            clone->SetCacheFilename(QString());
        } catch (...) {
            clone->EndUpdate();
            throw;
        }
        clone->EndUpdate();
        multiPlaylist->AddItem(clone.Get(), 0.0, false, quint8(region), 0, nullptr);
        empty = false;
    }
    // No active region is mapped, so the original file plays instead of an empty playlist.
    if (empty)
        return BuildSourceForFile(iFilename, iPurpose);
    TSetOfByte allRegions;
    allRegions.set();
    // Either the item's own option or the instance-wide one is enough to turn this on.
    const bool failsafe =
        GetOptions().Contains(pioFailsafeContainerPlayback) || instance->GetOptions().Contains(goFailsafeContainers);
    return factory->CreateMultiAudioSource(this, multiPlaylist.Get(), allRegions, iPurpose, failsafe);
}

TRef<IAudioSource> TFilePlaylistItem::BuildSourceForFile(const QString& iFilename, TAudioPurpose iPurpose)
{
    IFactory* factory = Instance()->GetFactory();
    if (ClassifyFileName(iFilename) == fnkLocal) {
        IFileManager* fileManager = Instance()->GetFileManager();
        // Local files can be opened by name without the file manager, so they still play when it
        // is absent, disabled or turned off for this item. Other kinds of name go through
        // OpenFileData whatever that option says.
        if (GetOptions().Contains(pioNoFileManager) || !fileManager || !fileManager->GetEnabled())
            return factory->CreateFileAudioSource(this, iFilename);
    }
    const TRef<IFileData> data = OpenFileData(iFilename, iPurpose);
    return factory->CreateFileDataAudioSource(this, data.Get());
}

bool TFilePlaylistItem::GetFileDate(TDateTime& oDate)
{
    const TEffectiveFilenames names = GetEffectiveFilenames();
    // The backup is asked only when the effective name yields no date.
    return TryGetFileDate(names.Effective, oDate) || TryGetFileDate(names.Backup, oDate);
}

bool TFilePlaylistItem::TryGetFileDate(const QString& iFilename, TDateTime& oDate) const
{
    switch (ClassifyFileName(iFilename)) {
    case fnkLocal: {
        const QDateTime modified = QFileInfo(iFilename).lastModified();
        // A file that is missing or cannot be read gives no valid time; oDate is then left
        // untouched.
        if (!modified.isValid())
            return false;
        oDate = TDateTime::FromQDateTime(modified);
        return true;
    }
    case fnkDBServer: {
        IDatabaseList* databases = Instance()->GetDatabases();
        if (!databases)
            return false;
        for (int i = 0; i < databases->GetCount(); ++i) {
            TRef<IDBClientDatabase> client;
            // A client that is not connected (or cannot reach its server)
            // does not know the date: the next one is asked.
            try {
                // The first client that knows the file settles the date, so the order of the
                // database list matters.
                if (Supports<IDBClientDatabase>(databases->GetItem(i), client) && client->GetFileDate(iFilename, oDate))
                    return true;
            } catch (const Exception&) {
            }
        }
        return false;
    }
    default:
        // Other kinds of name have no date here, which lets GetFileDate move on to the backup.
        return false;
    }
}
