/*
 * Serves database requests through back ends and keeps the slowly changing replies in memory until
 * they are invalidated. A getter takes the object's update lock, lets a load step fetch the part
 * if fConfigCacheValid or a per-key hash says it is missing, and hands its caller a copy.
 * Attribute lists and automix rules are not fetched by themselves: they are parsed out of the
 * cached configuration text. Locked sections call one another, so the code relies on the lock
 * being recursive. Open must run after construction, because the database ID and the first weekday
 * come from the configuration it reads.
 */
#include "DB/DBAccess.h"

#include "Classes/Config/AutoMixRuleList.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Lists/StandardAttributes.h"
#include "DB/Backend/DBBackendIntf.h"
#include "DB/DBExceptions.h"
#include "DB/Auth/DBPermissions.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <algorithm>

KV_DEFINE_CLASS(TDBAccess, [](TClassInfoBuilder<TDBAccess>& b) {
    b.Implements<IDBAccess>();
    b.Implements<IItemLookup>();
})

namespace {

const QString cGet = QStringLiteral("GET");

// An empty path stays empty, so a storage without a location does not turn into the root "/".
// Either slash counts as an ending: "D:\Audio" becomes "D:\Audio/", while "D:\Audio\" is returned
// unchanged.
QString WithTrailingDelimiter(const QString& iPath)
{
    if (iPath.isEmpty() || iPath.endsWith(QLatin1Char('/')) || iPath.endsWith(QLatin1Char('\\')))
        return iPath;
    return iPath + QLatin1Char('/');
}

// A null list reads like a list without the name, so callers need only test for an empty result.
QString ValueOf(const TRef<IStrings>& iLines, const QString& iName)
{
    return iLines ? iLines->GetValue(iName) : QString();
}

// A missing reply or one of another type becomes an empty array, so the load loops run zero times
// instead of failing. The part is then cached as empty and not requested again until it is
// invalidated.
TRef<IPersistentArray> ArrayOf(const TRef<IPersistentStorage>& iReply)
{
    if (iReply && iReply->GetType() == ptArray)
        return iReply->AsArray();
    return CreatePersistentArray();
}

// Being [[noreturn]], it can be the whole body of a function that has a return type. iOperation is
// read as Latin-1.
[[noreturn]] void RaiseNotSupported(const char* iOperation)
{
    throw EDBNotSupported(QStringLiteral("%1 is not supported by this database access").arg(QLatin1String(iOperation)));
}

} // namespace

// Copying iConfig copies only the references to the three location lists, which is why the loop
// below clones them; a null list becomes an empty one. CreateBackend is pure virtual here and
// cannot be called during construction, so everything that needs a back end waits for Open.
TDBAccess::TDBAccess(IInstanceData* iInstance, const TDBAccessConfig& iConfig, bool iPersistentBackend)
    : TUpdateObject(iInstance)
    , fConfig(iConfig)
    , fPersistentBackend(iPersistentBackend)
{
    // The caller's lists are copied: a later change of theirs is not ours.
    for (TRef<IStrings>* lines : {&fConfig.OverrideLocations, &fConfig.BackupLocations, &fConfig.CacheLocations})
        *lines = *lines ? (*lines)->Clone() : MakeRef<TStringsAdapter>();
    // These three lists must exist from the start: LoadedAttributes and InvalidateConfigCache call
    // into the attribute lists without a null test.
    fCachedStandardAttributes = NewAttributeList();
    fCachedPlaylistStandardAttributes = NewAttributeList();
    fCachedAutoMixRules = NewRuleList();
}

// Defined here rather than in the header, where several of the interfaces held by the members are
// only forward declared.
TDBAccess::~TDBAccess() = default;

void TDBAccess::Open()
{
    // A database that cannot serve requests fails the creation here.
    static_cast<void>(CreateBackend());
    // Fetched before the update section below. This also fills the configuration cache, so the
    // first GetConfigValue after Open needs no request.
    const TRef<IConfigValues> config = GetAllConfigValues();
    RunInUpdate([&] {
        fDatabaseID = config->ReadString(QStringLiteral("dbid"), QString());
        fDatabaseUniqueID = QStringLiteral("KestrovaDB:%1").arg(fDatabaseID);
        // Values outside the range move to the nearest end: 0 gives 1 and 9 gives 7.
        fFirstDayOfWeek = std::clamp(config->ReadInteger(QStringLiteral("FirstDayOfWeek"), 1), 1, 7);
    });
}

// In persistent mode the back end is created on first use, under the lock, so two threads cannot
// each make one. If CreateBackend raises, fCachedBackend stays null and the next call tries again.
// Otherwise each call creates its own, which lives as long as the caller holds the reference.
TRef<IDBBackend> TDBAccess::GetBackend()
{
    if (!fPersistentBackend)
        return CreateBackend();
    TRef<IDBBackend> backend;
    RunInUpdate([&] {
        if (!fCachedBackend)
            fCachedBackend = CreateBackend();
        backend = fCachedBackend;
    });
    return backend;
}

TRef<IPersistentStorage> TDBAccess::ProcessRequest(const QString& iMethod, const QString& iURL, IStrings* iParameters,
                                                   IPersistentStorage* iUploadDocument,
                                                   IProgressIndicator* iProgressIndicator)
{
    return ProcessRequestForStation(iMethod, iURL, GetDefaultStation(), iParameters, iUploadDocument,
                                    iProgressIndicator);
}

// All requests that name a station end here, including those of ProcessRequest, which adds the
// default station. Parameters, upload document and progress indicator may be null; the loaders in
// this class pass null for them.
TRef<IPersistentStorage> TDBAccess::ProcessRequestForStation(const QString& iMethod, const QString& iURL,
                                                             const QString& iStation, IStrings* iParameters,
                                                             IPersistentStorage* iUploadDocument,
                                                             IProgressIndicator* iProgressIndicator)
{
    TDBRequest request;
    request.APIVersion = DBAPIVersion;
    request.Method = iMethod;
    request.Document = iURL;
    request.Station = iStation;
    request.Parameters = TRef<IStrings>(iParameters);
    request.UploadDocument = TRef<IPersistentStorage>(iUploadDocument);
    // The reference returned by GetBackend lives until the end of this statement, which keeps a
    // non-persistent back end alive for the whole request. Called from outside a locked section,
    // the request runs without the object's lock.
    return GetBackend()->ProcessRequest(request, iProgressIndicator);
}

QString TDBAccess::GetDatabaseCaption()
{
    return RunInRead([&] { return fConfig.DatabaseCaption; });
}

// Empty until Open has read "dbid", and also afterwards when the configuration has no such entry.
QString TDBAccess::GetDatabaseID()
{
    return RunInRead([&] { return fDatabaseID; });
}

QString TDBAccess::GetDatabaseUniqueID()
{
    return RunInRead([&] { return fDatabaseUniqueID; });
}

QString TDBAccess::GetDefaultStation()
{
    return RunInRead([&] { return fConfig.DefaultStation; });
}

QString TDBAccess::GetInboxFolder()
{
    return RunInRead([&] { return fConfig.InboxFolder; });
}

TDBOptions TDBAccess::GetOptions()
{
    return RunInRead([&] { return fConfig.Options; });
}

int TDBAccess::GetFirstDayOfWeek()
{
    return RunInRead([&] { return fFirstDayOfWeek; });
}

TDBCapabilities TDBAccess::GetCapabilities()
{
    TDBCapabilities capabilities;
    RunInUpdate([&] {
        // A separate flag is needed because an empty capability set is a valid answer and could
        // not be told from "not loaded". InvalidateConfigCache does not reset it, so the
        // capabilities are asked for once per object.
        if (!fCapabilitiesLoaded) {
            fCapabilities = GetBackend()->GetCapabilities();
            fCapabilitiesLoaded = true;
        }
        capabilities = fCapabilities;
    });
    return capabilities;
}

// The permissions are fetched once and are not among the parts InvalidateConfigCache drops. Those
// that offer ISimpleAuthPermissions are handed out as a clone; any other kind is returned as the
// cached object itself.
TRef<IDBPermissions> TDBAccess::GetPermissions()
{
    TRef<IDBPermissions> kept;
    RunInUpdate([&] {
        if (!fCachedPermissions)
            fCachedPermissions = GetBackend()->GetPermissions();
        kept = fCachedPermissions;
    });
    if (const TRef<ISimpleAuthPermissions> permissions = Query<ISimpleAuthPermissions>(kept.Get()))
        return QueryForced<IDBPermissions>(permissions->Clone().Get());
    return kept;
}

// ---- configuration ----

TRef<IConfigValues> TDBAccess::CloneValues(const IConfigValues* iValues) const
{
    return TRef<IConfigValues>(TConfigStringList::CreateCloned(iValues).Get());
}

// The caller must hold the update lock, as for the other load steps. After a normal return
// fCachedConfig is not null, which the callers rely on when they read from it directly.
void TDBAccess::LoadCachedConfig()
{
    if (fConfigCacheValid.Contains(ccpConfig) && fCachedConfig)
        return;
    const TRef<TConfigStringList> values = MakeRef<TConfigStringList>();
    values->LoadMap(ProcessRequest(cGet, QStringLiteral("/config"), nullptr, nullptr, nullptr).Get());
    // Reached only when the request and LoadMap succeeded; an exception leaves the part unmarked
    // and the next call asks again.
    fCachedConfig = TRef<IConfigValues>(values.Get());
    fConfigCacheValid.Include(ccpConfig);
}

TRef<IConfigValues> TDBAccess::GetAllConfigValues()
{
    TRef<IConfigValues> copy;
    RunInUpdate([&] {
        LoadCachedConfig();
        copy = CloneValues(fCachedConfig.Get());
    });
    return copy;
}

QString TDBAccess::GetConfigValue(const QString& iName, const QString& iDefault)
{
    QString value;
    RunInUpdate([&] {
        LoadCachedConfig();
        value = fCachedConfig->ReadString(iName, iDefault);
    });
    return value;
}

// The database is written first and the cached copy changed only after that succeeded, so a failed
// request leaves the cache as it was.
void TDBAccess::SetConfigValue(const QString& iName, const QString& iValue)
{
    const TRef<IPersistentObject> body = CreatePersistentObject();
    body->SetString(iName, iValue);
    ProcessRequest(QStringLiteral("POST"), QStringLiteral("/config"), nullptr, body.Get(), nullptr);
    RunInUpdate([&] {
        // Nothing is loaded yet, so there is nothing to adjust; the next load brings the new value
        // along.
        if (!fCachedConfig)
            return;
        // An empty value removes the key from the cached copy, so that later reads give the
        // caller's default instead of an empty string.
        if (iValue.isEmpty())
            fCachedConfig->DeleteKey(iName);
        else
            fCachedConfig->WriteString(iName, iValue);
    });
}

// Returns the cached object itself, not a copy, and must be called under the update lock. Whether
// a station is loaded is decided by its entry in the hash, not by ccpStationConfig, since that one
// flag cannot speak for several stations. A failing request passes to the caller and leaves no
// entry.
TRef<IConfigValues> TDBAccess::LoadedStationConfig(const QString& iStation)
{
    if (const TRef<IConfigValues> kept = fCachedStationConfig.value(iStation))
        return kept;
    const TRef<TConfigStringList> values = MakeRef<TConfigStringList>();
    values->LoadMap(ProcessRequestForStation(cGet, QStringLiteral("/stations/%1/config").arg(iStation), iStation,
                                             nullptr, nullptr, nullptr)
                        .Get());
    const TRef<IConfigValues> loaded(values.Get());
    fCachedStationConfig.insert(iStation, loaded);
    fConfigCacheValid.Include(ccpStationConfig);
    return loaded;
}

TRef<IConfigValues> TDBAccess::GetAllStationConfigValues(const QString& iStation)
{
    TRef<IConfigValues> copy;
    RunInUpdate([&] { copy = CloneValues(LoadedStationConfig(iStation).Get()); });
    return copy;
}

QString TDBAccess::GetStationConfigValue(const QString& iStation, const QString& iName, const QString& iDefault)
{
    QString value;
    RunInUpdate([&] { value = LoadedStationConfig(iStation)->ReadString(iName, iDefault); });
    return value;
}

// Unlike SetConfigValue, the name goes into the path and the body is the bare value. Passing both
// texts to one arg call replaces them in a single pass, so a "%2" inside the station ID is not
// taken for a placeholder.
void TDBAccess::SetStationConfigValue(const QString& iStation, const QString& iName, const QString& iValue)
{
    ProcessRequestForStation(QStringLiteral("PUT"), QStringLiteral("/stations/%1/config/%2").arg(iStation, iName),
                             iStation, nullptr, CreatePersistentString(iValue).Get(), nullptr);
    RunInUpdate([&] {
        // This reference points to the object in the hash, so the change below is made in the
        // cache itself.
        const TRef<IConfigValues> kept = fCachedStationConfig.value(iStation);
        if (!kept)
            return;
        if (iValue.isEmpty())
            kept->DeleteKey(iName);
        else
            kept->WriteString(iName, iValue);
    });
}

// ---- stations, storages, sub-playlists, folders ----

void TDBAccess::LoadCachedStations()
{
    if (fConfigCacheValid.Contains(ccpStations))
        return;
    const TRef<IPersistentArray> reply = ArrayOf(GetBackend()->ProcessRequest2(cGet, QStringLiteral("/stations"), {}));
    // Built in a local list and assigned at the end: an exception halfway leaves the cached list
    // untouched and the part unmarked. Entries that are not objects are skipped, and a missing
    // field reads as an empty string.
    TDBStationInfoArray stations;
    for (int index = 0; index < reply->GetCount(); ++index) {
        const TRef<IPersistentStorage> element = reply->GetItem(index);
        if (!element || element->GetType() != ptObject)
            continue;
        const TRef<IPersistentObject> object = element->AsObject();
        stations.append(TDBStationInfo{object->FindString(QStringLiteral("ID"), QString()),
                                       object->FindString(QStringLiteral("Name"), QString())});
    }
    fCachedStations = stations;
    fConfigCacheValid.Include(ccpStations);
}

TDBStationInfoArray TDBAccess::GetStations()
{
    TDBStationInfoArray stations;
    RunInUpdate([&] {
        LoadCachedStations();
        stations = fCachedStations;
    });
    return stations;
}

void TDBAccess::LoadCachedStorages()
{
    if (fConfigCacheValid.Contains(ccpStorages))
        return;
    // Cleared before the request, so that after a failed reload no location of an earlier load can
    // be looked up in the dictionary.
    fCachedStoragesDict.clear();
    const TRef<IPersistentArray> reply = ArrayOf(GetBackend()->ProcessRequest2(cGet, QStringLiteral("/storages"), {}));
    QHash<QString, TDBStorageInfo> storages;
    for (int index = 0; index < reply->GetCount(); ++index) {
        const TRef<IPersistentStorage> element = reply->GetItem(index);
        if (!element || element->GetType() != ptObject)
            continue;
        const TRef<IPersistentObject> object = element->AsObject();
        TDBStorageInfo info;
        info.ID = object->FindString(QStringLiteral("ID"), QString());
        info.Name = object->FindString(QStringLiteral("Name"), QString());
        info.Description = object->FindString(QStringLiteral("Description"), QString());
        // The location is chosen in three steps: a configured override wins, then the server form
        // if UseDBServerURLs is set, then the database's own default. With database ID "7" and
        // storage "M1" the server form is "dbserver:7:M1:"; it ends in a colon and gets no slash.
        const QString override = ValueOf(fConfig.OverrideLocations, info.ID);
        if (!override.isEmpty())
            info.Location = WithTrailingDelimiter(override);
        else if (fConfig.UseDBServerURLs)
            info.Location = QStringLiteral("dbserver:%1:%2:").arg(fDatabaseID, info.ID);
        else
            info.Location = WithTrailingDelimiter(object->FindString(QStringLiteral("DefaultLocation"), QString()));
        info.BackupLocation = ValueOf(fConfig.BackupLocations, info.ID);
        info.CacheLocation = ValueOf(fConfig.CacheLocations, info.ID);
        // Keyed by ID, so when the reply names an ID twice the later entry replaces the earlier
        // one.
        storages.insert(info.ID, info);
    }
    // A hash has no defined order, so the list is sorted by ID to give callers the same order
    // after each load. Name mapping that takes the first matching storage depends on this order.
    TDBStorageInfoArray sorted(storages.begin(), storages.end());
    std::sort(sorted.begin(), sorted.end(), [](const TDBStorageInfo& iA, const TDBStorageInfo& iB) {
        return CompareTextNatural(iA.ID, iB.ID) < 0;
    });
    fCachedStoragesDict = storages;
    fCachedStorages = sorted;
    fConfigCacheValid.Include(ccpStorages);
}

TDBStorageInfoArray TDBAccess::GetStorages()
{
    TDBStorageInfoArray storages;
    RunInUpdate([&] {
        LoadCachedStorages();
        storages = fCachedStorages;
    });
    return storages;
}

QString TDBAccess::GetStorageLocation(const QString& iID)
{
    QString location;
    RunInUpdate([&] {
        LoadCachedStorages();
        // An unknown ID yields a default-constructed entry and so an empty location; value() does
        // not insert it.
        location = fCachedStoragesDict.value(iID).Location;
    });
    return location;
}

void TDBAccess::LoadCachedSubPlaylists()
{
    if (fConfigCacheValid.Contains(ccpSubPlaylists))
        return;
    // Asked for the default station, through ProcessRequest. The reply's order is kept, and an
    // entry without "TargetDuration" gets 0.
    const TRef<IPersistentArray> reply =
        ArrayOf(ProcessRequest(cGet, QStringLiteral("/subplaylists"), nullptr, nullptr, nullptr));
    TDBSubPlaylistInfoArray subPlaylists;
    for (int index = 0; index < reply->GetCount(); ++index) {
        const TRef<IPersistentStorage> element = reply->GetItem(index);
        if (!element || element->GetType() != ptObject)
            continue;
        const TRef<IPersistentObject> object = element->AsObject();
        subPlaylists.append(TDBSubPlaylistInfo{object->FindString(QStringLiteral("Name"), QString()),
                                               object->FindNumber(QStringLiteral("TargetDuration"), 0)});
    }
    fCachedSubPlaylists = subPlaylists;
    fConfigCacheValid.Include(ccpSubPlaylists);
}

TDBSubPlaylistInfoArray TDBAccess::GetSubPlaylists()
{
    TDBSubPlaylistInfoArray subPlaylists;
    RunInUpdate([&] {
        LoadCachedSubPlaylists();
        subPlaylists = fCachedSubPlaylists;
    });
    return subPlaylists;
}

void TDBAccess::LoadCachedFolders()
{
    if (fConfigCacheValid.Contains(ccpFolders))
        return;
    const TRef<IPersistentArray> reply = ArrayOf(ProcessRequest(cGet, QStringLiteral("/folders"), nullptr, nullptr, nullptr));
    TDBFolderInfoArray folders;
    for (int index = 0; index < reply->GetCount(); ++index) {
        const TRef<IPersistentStorage> element = reply->GetItem(index);
        if (!element || element->GetType() != ptObject)
            continue;
        const TRef<IPersistentObject> object = element->AsObject();
        TDBFolderInfo info;
        info.ID = object->FindString(QStringLiteral("ID"), QString());
        info.Parent = object->FindString(QStringLiteral("Parent"), QString());
        info.Name = object->FindString(QStringLiteral("Name"), QString());
        info.IsSmartFolder = object->FindBoolean(QStringLiteral("Smart"), false);
        // Clamped as a 64-bit number before the cast, so the narrowing cannot wrap: -1 becomes 0
        // and 3000000000 becomes 2147483647.
        info.SubfolderCount = static_cast<qint32>(
            std::clamp<qint64>(object->FindInteger(QStringLiteral("SubfolderCount"), 0), 0, INT32_MAX));
        folders.append(info);
    }
    fCachedFolders = folders;
    fConfigCacheValid.Include(ccpFolders);
}

TDBFolderInfoArray TDBAccess::GetFolders()
{
    TDBFolderInfoArray folders;
    RunInUpdate([&] {
        LoadCachedFolders();
        folders = fCachedFolders;
    });
    return folders;
}

// Cached per folder and station. In contrast to the station configuration, a failed request is not
// passed on: the empty result is cached like a real one and stays until ccpFolderConfig or
// ccpFolders is invalidated.
TRef<IConfigValues> TDBAccess::GetFolderConfig(const QString& iFolder, const QString& iStation)
{
    TRef<IConfigValues> copy;
    RunInUpdate([&] {
        // Chained value() calls leave the hashes unchanged on a miss; the inner hash is created
        // only by the insert below, once there is something to store.
        TRef<IConfigValues> kept = fCachedFolderConfig.value(iFolder).value(iStation);
        if (!kept) {
            const TRef<TConfigStringList> values = MakeRef<TConfigStringList>();
            try {
                values->LoadMap(ProcessRequestForStation(cGet, QStringLiteral("/folders/%1/config").arg(iFolder),
                                                         iStation, nullptr, nullptr, nullptr)
                                    .Get());
            } catch (const std::exception&) {
                // A folder whose configuration cannot be read has none.
                values->Clear();
            }
            kept = TRef<IConfigValues>(values.Get());
            fCachedFolderConfig[iFolder].insert(iStation, kept);
            fConfigCacheValid.Include(ccpFolderConfig);
        }
        copy = CloneValues(kept.Get());
    });
    return copy;
}

// ---- attribute lists and automix rules ----

TRef<IStandardAttributeList> TDBAccess::NewAttributeList() const
{
    const TRef<TStandardAttributeList> list = MakeInstanceObject<TStandardAttributeList>(Instance(), true);
    list->SetSharedLock(ObjectLock().Get());
    return TRef<IStandardAttributeList>(list.Get());
}

// iList is the cached member itself and is filled in place; the caller gets a clone. The text
// comes from the cached configuration, so invalidating iPart alone parses the same text again. To
// see a value changed in the database, ccpConfig must be invalidated with it.
TRef<IStandardAttributeList> TDBAccess::LoadedAttributes(const QString& iKey, TDBAccessCachedConfigPart iPart,
                                                         const TRef<IStandardAttributeList>& iList)
{
    if (!fConfigCacheValid.Contains(iPart)) {
        iList->Clear();
        LoadCachedConfig();
        const QString text = fCachedConfig->ReadString(iKey, QString());
        if (!text.isEmpty()) {
            try {
                iList->LoadFromXML(CreateXMLDocFromXML(text)->GetDocumentElement().Get());
            } catch (const std::exception&) {
                // A list that does not read is empty.
                iList->Clear();
            }
        }
        // Set for an empty or unreadable text too, so that a bad value is not parsed again on each
        // call. If LoadCachedConfig raises, this line is not reached and the next call retries.
        fConfigCacheValid.Include(iPart);
    }
    return QueryForced<IStandardAttributeList>(iList->Clone().Get());
}

TRef<IStandardAttributeList> TDBAccess::GetStandardAttributes()
{
    TRef<IStandardAttributeList> copy;
    RunInUpdate([&] {
        copy = LoadedAttributes(QStringLiteral("StandardAttributes"), ccpStandardAttributes, fCachedStandardAttributes);
    });
    return copy;
}

TRef<IStandardAttributeList> TDBAccess::GetPlaylistStandardAttributes()
{
    TRef<IStandardAttributeList> copy;
    RunInUpdate([&] {
        copy = LoadedAttributes(QStringLiteral("PlaylistAttributes"), ccpPlaylistStandardAttributes,
                                fCachedPlaylistStandardAttributes);
    });
    return copy;
}

TRef<IAutoMixRuleList> TDBAccess::NewRuleList() const
{
    return TRef<IAutoMixRuleList>(MakeInstanceObject<TAutoMixRuleList>(Instance(), true).Get());
}

// Gives an empty list for empty or unreadable text, never null. After a failure a new list is
// made, because Load may have added some rules before it raised.
TRef<IAutoMixRuleList> TDBAccess::ParseRules(const QString& iJSON) const
{
    TRef<IAutoMixRuleList> rules = NewRuleList();
    if (iJSON.isEmpty())
        return rules;
    try {
        rules->Load(JSONToPersistentStorage(iJSON).Get());
    } catch (const std::exception&) {
        // Rules that do not read are none.
        rules = NewRuleList();
    }
    return rules;
}

TRef<IAutoMixRuleList> TDBAccess::CloneRules(const IAutoMixRuleList* iRules) const
{
    return QueryForced<IAutoMixRuleList>(iRules->Clone().Get());
}

TRef<IAutoMixRuleList> TDBAccess::GetAutoMixRules()
{
    TRef<IAutoMixRuleList> copy;
    RunInUpdate([&] {
        if (!fConfigCacheValid.Contains(ccpAutoMixRules)) {
            LoadCachedConfig();
            fCachedAutoMixRules = ParseRules(fCachedConfig->ReadString(QStringLiteral("AutoMixRules"), QString()));
            fConfigCacheValid.Include(ccpAutoMixRules);
        }
        copy = CloneRules(fCachedAutoMixRules.Get());
    });
    return copy;
}

// The station's own rules come first and the shared ones follow. Only the station's part is cached
// per station; the shared part is taken anew on each call, so it follows an invalidation of
// ccpAutoMixRules.
TRef<IAutoMixRuleList> TDBAccess::GetAutoMixRulesForStation(const QString& iStation)
{
    TRef<IAutoMixRuleList> result;
    RunInUpdate([&] {
        TRef<IAutoMixRuleList> own = fCachedStationAutoMixRules.value(iStation);
        if (!own) {
            own = ParseRules(LoadedStationConfig(iStation)->ReadString(QStringLiteral("AutoMixRules"), QString()));
            fCachedStationAutoMixRules.insert(iStation, own);
        }
        // The clone is needed because Append changes the list: appending to the cached one would
        // add the shared rules once more with every call.
        result = CloneRules(own.Get());
        // Enters a second update section on the same lock, which works only because that lock is
        // recursive.
        const TRef<IAutoMixRuleList> shared = GetAutoMixRules();
        result->Append(shared.Get(), false);
    });
    return result;
}

// Drops data without fetching anything; the next getter loads what it needs. Copies already handed
// out are not affected.
void TDBAccess::InvalidateConfigCache(TDBAccessCachedConfigParts iParts)
{
    RunInUpdate([&] {
        // Clears the named bits and keeps the others: valid 1101 with iParts 0101 leaves 1000.
        fConfigCacheValid = TDBAccessCachedConfigParts::FromMask(fConfigCacheValid.Mask() & ~iParts.Mask());
        if (iParts.Contains(ccpConfig))
            fCachedConfig = nullptr;
        if (iParts.Contains(ccpStations))
            fCachedStations.clear();
        if (iParts.Contains(ccpAutoMixRules)) {
            // Replaced by an empty list, not by null. The per-station lists go as well, since this
            // part covers both kinds.
            fCachedAutoMixRules = NewRuleList();
            fCachedStationAutoMixRules.clear();
        }
        if (iParts.Contains(ccpStorages)) {
            fCachedStorages.clear();
            fCachedStoragesDict.clear();
        }
        if (iParts.Contains(ccpStandardAttributes))
            fCachedStandardAttributes->Clear();
        if (iParts.Contains(ccpPlaylistStandardAttributes))
            fCachedPlaylistStandardAttributes->Clear();
        if (iParts.Contains(ccpSubPlaylists))
            fCachedSubPlaylists.clear();
        if (iParts.Contains(ccpStationConfig)) {
            fCachedStationConfig.clear();
            // Station rules are parsed from the station configuration, so they must go with it;
            // otherwise they would outlive the text they came from.
            fCachedStationAutoMixRules.clear();
        }
        if (iParts.Contains(ccpFolders)) {
            fCachedFolders.clear();
            fCachedFolderConfig.clear();
            // Folder configurations are dropped together with the folders even if iParts does not
            // name them, so their flag has to be cleared here separately.
            fConfigCacheValid.Exclude(ccpFolderConfig);
        }
        if (iParts.Contains(ccpFolderConfig))
            fCachedFolderConfig.clear();
    });
}

// ---- the item and playlist layer ----

TRef<IFilePlaylistItem> TDBAccess::UploadFileFromStream(QIODevice&, qint64, IPlaylistItem*, const QString&,
                                                        const QString&, const QString&, const QString&,
                                                        TDBOverwritePolicy, IProgressIndicator*)
{
    // The base class cannot store files; a derived class that can must override this. UploadFile
    // hands its opened file to this method, so without an override it ends in this exception.
    RaiseNotSupported("UploadFileFromStream");
}
