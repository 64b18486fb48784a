/*
 * Holds the settings and the current access of a library database and serves the general database
 * interface through them. DoConnect sets fCurrentAccess and DoCloseConnection clears it; lookups,
 * searches and playlists go through it and raise ENotConnected without it, whereas saving an item,
 * fetching attributes and filling the cache create an access of their own. Item start and stop
 * messages from the logger become play log requests. A thread stores the playlists of the coming
 * hours as files and deletes those of past hours. Because that thread and the message handler run
 * beside other callers, settings and access are reached through the object's lock.
 */
#include "DB/BaseDBConnection.h"

#include "Classes/Config/AutoMixRuleList.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/BugReport.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Objects/ObservableIntf.h"
#include "DB/DBExceptions.h"
#include "DB/DBTools.h"
#include "DB/LibraryBrowseTree.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/ItemSearchQueryIntf.h"
#include "logging/LoggerIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/DBAdvertising/DBAdvertisingModuleIntf.h"
#include "modules/Encoder/EncoderModuleIntf.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr quint32 cPlaylistCacheWait = 10000; // ms between passes of the cache thread
constexpr int cSubPlaylistSeconds = 3600;
constexpr int cCategoryCount = 64;
// TDateTime values count in days, so an hour is a 24th.
constexpr double cHour = 1.0 / 24;

// GetUniqueID puts this before the database ID. SavePlaylistItem and WritePlayLog compare the
// result with an item's database to tell their own items from foreign ones, so both sides must
// keep the same form.
const QString cUniqueIDPrefix = QStringLiteral("KestrovaDB:");

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

QString MessageOf(const std::exception& iError)
{
    return QString::fromUtf8(iError.what());
}

// The start of the hour of iMoment.
TDateTime HourOf(TDateTime iMoment)
{
    // Cuts down and never rounds: 14:59:59.999 gives 14:00.
    TDateTimeParts parts = iMoment.Decode();
    parts.Minute = 0;
    parts.Second = 0;
    parts.Millisecond = 0;
    return TDateTime::Encode(parts);
}

// iMoment rounded to the nearest hour: slot times made by adding hours
// carry rounding errors of the fractions of a day.
TDateTime NearestHour(TDateTime iMoment)
{
    // Half an hour is added before cutting, so 13:59:59.999 becomes 14:29:59.999 and then 14:00,
    // while 14:00:00.001 also stays at 14:00.
    return HourOf(TDateTime(iMoment.Value() + cHour / 2));
}

// The hour of the slot; a slot a hair before its hour (made by adding
// fractions of a day) counts as that hour.
QString SlotText(TDateTime iSlot)
{
    // Adds one millisecond, as a fraction of a day, before cutting to the hour. The parts are
    // padded to 4, 2, 2 and 2 digits, the form that CachePlaylists expects when it reads the file
    // names back.
    const TDateTimeParts parts = HourOf(TDateTime(iSlot.Value() + 1.0 / cSecondsPerDay / 1000)).Decode();
    return QStringLiteral("%1-%2-%3-%4")
        .arg(parts.Year, 4, 10, QLatin1Char('0'))
        .arg(parts.Month, 2, 10, QLatin1Char('0'))
        .arg(parts.Day, 2, 10, QLatin1Char('0'))
        .arg(parts.Hour, 2, 10, QLatin1Char('0'));
}

// A path part made from a stored ID: what cannot name one folder becomes "_".
QString FolderPart(const QString& iText)
{
    // "a/b:c" becomes "a_b_c", so an ID always stays a single folder level.
    QString part = iText;
    for (QChar& c : part)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            c = u'_';
    // An empty part would drop a level from the path, and "." or ".." would lead to another
    // folder; they become "_", "_." and "_..".
    if (part.isEmpty() || part == QStringLiteral(".") || part == QStringLiteral(".."))
        part = QStringLiteral("_") + part;
    return part;
}

// The number captured from the setting's name becomes the entry's name: "StorageLocation3" is
// stored under "3". Clearing first makes locations that are missing from the new configuration
// disappear.
void ReadLocations(const IConfigValues* iConfig, const QRegularExpression& iPattern, IStrings* oList)
{
    oList->Clear();
    for (int index = 0; index < iConfig->GetCount(); ++index) {
        const QRegularExpressionMatch match = iPattern.match(iConfig->GetName(index));
        if (match.hasMatch())
            oList->AddValue(match.captured(1), iConfig->GetValueFromIndex(index));
    }
}

// The reverse of ReadLocations: entry "3" is written as the prefix followed by 3. Prefix and
// pattern have to be changed together.
void WriteLocations(IConfigValues* ioConfig, const QString& iPrefix, const IStrings* iList)
{
    for (int index = 0; index < iList->GetCount(); ++index)
        ioConfig->WriteString(iPrefix + iList->GetName(index), iList->GetValueFromIndex(index));
}

} // namespace

KV_DEFINE_CLASS(TBaseDBConnection, [](TClassInfoBuilder<TBaseDBConnection>& b) {
    using C = TBaseDBConnection;
    b.Implements<IDBConnection>();
    // The play log writes to the library from the message handler: on the
    // logging dispatch thread, like the item log outputs, so a slow or
    // unreachable database never holds up the shared default one.
    b.Attribute(MessageQueueTypeAttribute(mqtLogging));
    // Each of these lines ties a member to its name in the configuration and to its default.
    // Renaming the quoted setting would leave values already saved under the old name unread.
    b.Field("fDatabaseID", &C::fDatabaseID, PersistentStringAttribute(QStringLiteral("DatabaseID"), QString()));
    b.Field("fDefaultStation", &C::fDefaultStation,
            PersistentStringAttribute(QStringLiteral("Station"), QStringLiteral("1")));
    b.Field("fInboxFolder", &C::fInboxFolder, PersistentStringAttribute(QStringLiteral("InboxFolder"), QString()));
    b.Field("fOptions", &C::fOptions,
            PersistentEnumSetAttribute(QStringLiteral("Options"), QStringLiteral("Option"),
                                       QStringLiteral("DatabaseButtonInPlayoutWindow,TemplatesMenu,StationsAlphaSort,"
                                                      "DisableLoggingOffAir,ImportVoiceTracks,"
                                                      "PersistentSQLConnection,AllowScripts")));
    b.Field("fAuthMethod", &C::fAuthMethod,
            PersistentEnumAttribute(QStringLiteral("AuthMethod"), QStringLiteral("Credentials")));
    b.Field("fAuthUser", &C::fAuthUser, PersistentStringAttribute(QStringLiteral("AuthUser"), QString()));
    b.Field("fAuthPassword", &C::fAuthPassword,
            PersistentPasswordAttribute(QStringLiteral("AuthPassword"), QString()));
    b.Field("fAuthToken", &C::fAuthToken, PersistentPasswordAttribute(QStringLiteral("AuthToken"), QString()));
    // The hours to cache ahead, counted from the current one, where zero or less turns the cache
    // off. The interval below is in minutes.
    b.Field("fPlaylistCacheHours", &C::fPlaylistCacheHours,
            PersistentIntegerAttribute(QStringLiteral("PlaylistCacheHours"), 24));
    b.Field("fPlaylistCacheInterval", &C::fPlaylistCacheInterval,
            PersistentIntegerAttribute(QStringLiteral("PlaylistCacheInterval"), 5));
})

TBaseDBConnection::TBaseDBConnection(IInstanceData* iInstance)
    : TBaseDatabase(iInstance)
    , fOverrideLocations(MakeRef<TStringsAdapter>())
    , fBackupLocations(MakeRef<TStringsAdapter>())
    , fCacheLocations(MakeRef<TStringsAdapter>())
{
}

TBaseDBConnection::~TBaseDBConnection() = default;

// The thread and the observer are set up here and not in the constructor, since both call back
// into the finished object. BeforeDestroy takes them down again.
void TBaseDBConnection::AfterConstruction()
{
    TBaseDatabase::AfterConstruction();
    if (IModuleList* modules = Instance()->GetModules()) {
        // Both modules are optional. Without the encoder module the listener count is 0; of the
        // advertising module only its presence is kept, for the browse tree.
        fEncoderModule = modules->Find<IEncoderModule>(false);
        fAdvertisingModuleAvailable = static_cast<bool>(modules->Find<IDBAdvertisingModule>(false));
    }
    // The body reaches its thread object through the member, so the member must be assigned before
    // Start lets the body run. Creating and starting are therefore two steps.
    fPlaylistCacheThread = std::make_unique<TSimpleThread>(
        true, [this] { PlaylistCacheThreadExecute(*fPlaylistCacheThread); }, QStringLiteral("PlaylistCacheThread"));
    fPlaylistCacheThread->Start();
    // Kept in a member so that BeforeDestroy removes the observer from the same logger that it was
    // added to.
    fLogger = Query<IObservable>(Instance()->GetLogger());
    if (fLogger)
        fLogger->AddObserver(GetMessageHandle());
}

void TBaseDBConnection::BeforeDestroy()
{
    // Done first, so that the logger stops sending item messages to an object that is being taken
    // down.
    if (fLogger)
        fLogger->RemoveObserver(GetMessageHandle());
    // As the connect thread: the body still reaches its thread through the pointer.
    if (fPlaylistCacheThread) {
        // unique_ptr::reset would clear the member before running the destructor, and a body still
        // running would then go through a null pointer. Deleting by the raw pointer leaves the
        // member set until the destructor is done; release then drops it, so that it is not
        // deleted a second time.
        delete fPlaylistCacheThread.get();
        (void)fPlaylistCacheThread.release();
    }
    // The base comes last because the cache thread uses the state and settings of this object
    // until it has ended.
    TBaseDatabase::BeforeDestroy();
}

// Without a system log the message is dropped, so error handlers can call this without a test of
// their own.
void TBaseDBConnection::LogSystem(TLogCategory iCategory, const QString& iMessage) const
{
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(iCategory, iMessage);
}

// ---- Settings ----

QString TBaseDBConnection::GetDatabaseID() const { return LockedRead(fDatabaseID); }
// The settings here are read by the cache thread and the message handler too, so each getter and
// setter takes the lock and works on a single value. Where several values must fit together, use
// GetDefaultAuthData or GetAccessConfig.
void TBaseDBConnection::SetDatabaseID(const QString& iValue) { LockedWrite(fDatabaseID, iValue); }
QString TBaseDBConnection::GetDefaultStation() { return LockedRead(fDefaultStation); }
void TBaseDBConnection::SetDefaultStation(const QString& iValue) { LockedWrite(fDefaultStation, iValue, 0x1); }
QString TBaseDBConnection::GetInboxFolder() const { return LockedRead(fInboxFolder); }
void TBaseDBConnection::SetInboxFolder(const QString& iValue) { LockedWrite(fInboxFolder, iValue); }
TDBOptions TBaseDBConnection::GetOptions() const { return LockedRead(fOptions); }
void TBaseDBConnection::SetOptions(TDBOptions iValue) { LockedWrite(fOptions, iValue, cdDBConnectionOptions); }
TDBAuthenticationMethod TBaseDBConnection::GetAuthMethod() const { return LockedRead(fAuthMethod); }
void TBaseDBConnection::SetAuthMethod(TDBAuthenticationMethod iValue) { LockedWrite(fAuthMethod, iValue); }
QString TBaseDBConnection::GetAuthUser() const { return LockedRead(fAuthUser); }
void TBaseDBConnection::SetAuthUser(const QString& iValue) { LockedWrite(fAuthUser, iValue); }
QString TBaseDBConnection::GetAuthPassword() const { return LockedRead(fAuthPassword); }
void TBaseDBConnection::SetAuthPassword(const QString& iValue) { LockedWrite(fAuthPassword, iValue); }
QString TBaseDBConnection::GetAuthToken() const { return LockedRead(fAuthToken); }
void TBaseDBConnection::SetAuthToken(const QString& iValue) { LockedWrite(fAuthToken, iValue); }
int TBaseDBConnection::GetPlaylistCacheHours() const { return LockedRead(fPlaylistCacheHours); }
void TBaseDBConnection::SetPlaylistCacheHours(int iValue) { LockedWrite(fPlaylistCacheHours, iValue, 0x1); }
int TBaseDBConnection::GetPlaylistCacheInterval() const { return LockedRead(fPlaylistCacheInterval); }
void TBaseDBConnection::SetPlaylistCacheInterval(int iValue) { LockedWrite(fPlaylistCacheInterval, iValue, 0x1); }

// Returns a copy made under the lock. Changing it has no effect on the connection until it is
// handed to the setter; the backup and cache locations work the same way.
TRef<IStrings> TBaseDBConnection::GetOverrideLocations() const
{
    return RunInRead([&] { return fOverrideLocations->Clone(); });
}

// The content is copied into the list owned here, so the caller keeps its own. The change is
// marked within the same update, as a list has no LockedWrite to do it.
void TBaseDBConnection::SetOverrideLocations(const IStrings* iValue)
{
    RunInUpdate([&] {
        fOverrideLocations->Assign(iValue);
        MarkChanged(cAllChanges);
    });
}

TRef<IStrings> TBaseDBConnection::GetBackupLocations() const
{
    return RunInRead([&] { return fBackupLocations->Clone(); });
}

void TBaseDBConnection::SetBackupLocations(const IStrings* iValue)
{
    RunInUpdate([&] {
        fBackupLocations->Assign(iValue);
        MarkChanged(cAllChanges);
    });
}

TRef<IStrings> TBaseDBConnection::GetCacheLocations() const
{
    return RunInRead([&] { return fCacheLocations->Clone(); });
}

void TBaseDBConnection::SetCacheLocations(const IStrings* iValue)
{
    RunInUpdate([&] {
        fCacheLocations->Assign(iValue);
        MarkChanged(cAllChanges);
    });
}

// This flag is not among the fields registered above, so it is not saved with them. It takes
// effect through GetAccessConfig.
void TBaseDBConnection::SetUseDBUrls(bool iValue)
{
    LockedWrite(fUseDBUrls, iValue, 0);
}

// The location lists have as many entries as there are storages, which fixed field declarations
// cannot express, so they are added by hand to what the base has collected.
TRef<IConfigValues> TBaseDBConnection::DoGetConfig() const
{
    const TRef<IConfigValues> config = TBaseDatabase::DoGetConfig();
    WriteLocations(config.Get(), QStringLiteral("StorageLocation"), fOverrideLocations.Get());
    WriteLocations(config.Get(), QStringLiteral("BackupStorageLocation"), fBackupLocations.Get());
    WriteLocations(config.Get(), QStringLiteral("CacheStorageLocation"), fCacheLocations.Get());
    return config;
}

void TBaseDBConnection::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseDatabase::DoSetConfig(iConfig);
    // The "^" is essential: without it this pattern would also match the end of
    // "BackupStorageLocation3" and "CacheStorageLocation3" and take them for overrides.
    static const QRegularExpression storage(QStringLiteral("^StorageLocation(\\d+)$"));
    static const QRegularExpression backup(QStringLiteral("^BackupStorageLocation(\\d+)$"));
    static const QRegularExpression cache(QStringLiteral("^CacheStorageLocation(\\d+)$"));
    ReadLocations(iConfig, storage, fOverrideLocations.Get());
    ReadLocations(iConfig, backup, fBackupLocations.Get());
    ReadLocations(iConfig, cache, fCacheLocations.Get());
}

// All four values are read under one lock, so a change made meanwhile cannot pair a new user with
// an old password.
TDBAuthData TBaseDBConnection::GetDefaultAuthData() const
{
    return RunInRead([&] {
        TDBAuthData data;
        data.Method = fAuthMethod;
        data.User = fAuthUser;
        data.Password = fAuthPassword;
        data.Token = fAuthToken;
        return data;
    });
}

// A snapshot for an access: the lists are cloned, so later changes to the settings do not alter a
// configuration already handed out.
TDBAccessConfig TBaseDBConnection::GetAccessConfig() const
{
    return RunInRead([&] {
        TDBAccessConfig config;
        config.DatabaseCaption = GetCaption();
        config.DefaultStation = fDefaultStation;
        config.InboxFolder = fInboxFolder;
        config.OverrideLocations = fOverrideLocations->Clone();
        config.BackupLocations = fBackupLocations->Clone();
        config.CacheLocations = fCacheLocations->Clone();
        config.UseDBServerURLs = fUseDBUrls;
        config.Options = fOptions;
        return config;
    });
}

// ---- Accesses and connecting ----

TRef<IDBAccess> TBaseDBConnection::CreateAccess(bool iPersistentBackend)
{
    return CreateAccessWithAuthentication(GetDefaultAuthData(), iPersistentBackend);
}

TRef<IDBAccess> TBaseDBConnection::CreateOrReuseAccess(bool iPersistentBackend)
{
    // While connected the existing access is returned as it is, and iPersistentBackend matters
    // only when a new one is made. A new access is not stored as the current one.
    return RunInRead([&] { return fCurrentAccess ? fCurrentAccess : CreateAccess(iPersistentBackend); });
}

// Returns a counted reference, so an access in use by a caller outlives DoCloseConnection on
// another thread. Methods that need it more than once fetch it once and keep it.
TRef<IDBAccess> TBaseDBConnection::GetCurrentAccess() const
{
    return RunInRead([&] {
        if (!fCurrentAccess)
            throw ENotConnected(QStringLiteral("Not connected"));
        return fCurrentAccess;
    });
}

void TBaseDBConnection::SetCurrentAccess(TRef<IDBAccess> iAccess)
{
    RunInUpdate([&] { fCurrentAccess = std::move(iAccess); });
}

void TBaseDBConnection::DoConnect()
{
    const TRef<IDBAccess> access = CreateAccess(false);
    RunInUpdate([&] { fCurrentAccess = access; });
    const QString expected = GetDatabaseID();
    const QString found = access->GetDatabaseID();
    // Two empty IDs would be equal, so the second test refuses a connection for which no ID has
    // been set.
    if (found != expected || expected.isEmpty())
        throw EMessage(Tr("Database ID does not match. Expected: %1. Found: %2").arg(expected, found));
    const TRef<IStandardAttributeList> attributes = access->GetStandardAttributes();
    // Calls the base on purpose: the method of this class could create a second access and fetch
    // the same list again.
    TBaseDatabase::GetStandardAttributes()->Assign(attributes.Get());
}

void TBaseDBConnection::DoCloseConnection()
{
    // Drops only the reference held here; calls that already hold the access can finish with it.
    RunInUpdate([&] { fCurrentAccess.Reset(); });
}

// The arguments are ignored: DoConnect takes method, user and password from the settings through
// GetDefaultAuthData.
void TBaseDBConnection::ConnectSync(TDBAuthenticationMethod /*iMethod*/, const QString& /*iUser*/,
                                    const QString& /*iPassword*/)
{
    const TUpdateScope<TBaseDBConnection> update(*this);
    try {
        DoConnect();
        SetState(dsConnected);
        // Sent after the state is set, so an observer that asks for the state on this message
        // finds it connected.
        NotifyObservers(MSG_DATABASE_CONNECTED, TRef<IInterface>());
    } catch (const std::exception& error) {
        // The message is set before the state, so whoever reacts to the disconnected state can
        // already read the reason. The exception then goes on to the caller.
        SetErrorMessage(MessageOf(error));
        SetState(dsDisconnected);
        throw;
    }
}

QString TBaseDBConnection::GetDefaultDatabaseCaption() const
{
    return Tr("Database");
}

QString TBaseDBConnection::GetUniqueID() const
{
    return cUniqueIDPrefix + GetDatabaseID();
}

// ---- IDatabase through the current access ----

TRef<IPlaylist> TBaseDBConnection::GetPlaylist(TDateTime iSlot, int iSubPlaylist)
{
    // The access fills in version information that this interface has no way to return, so it is
    // dropped.
    TPlaylistVersionInfo version;
    return GetCurrentAccess()->GetPlaylist(iSlot, GetDefaultStation(), iSubPlaylist, version);
}

TRef<IPlaylistItem> TBaseDBConnection::CreatePlaylistItem(const QString& iID)
{
    return GetCurrentAccess()->CreatePlaylistItem(iID, false);
}

TRef<IPlaylistItem> TBaseDBConnection::ReverseLookup(const QString& iFilename)
{
    const TRef<IDBAccess> access = GetCurrentAccess();
    // The lookup by file name is reached through TDBAccess here. With another kind of access the
    // result is an empty reference, not an error, so callers must be ready for null.
    if (auto* facade = dynamic_cast<TDBAccess*>(access.Get()))
        return facade->ReverseLookup(iFilename);
    return {};
}

TRef<IPlaylistItem> TBaseDBConnection::LookupByID(const QString& iID)
{
    return GetCurrentAccess()->CreatePlaylistItem(iID, false);
}

// Internal and database IDs are treated alike; only LookupByExternalID passes true and has the ID
// taken as an external one.
TRef<IPlaylistItem> TBaseDBConnection::LookupByInternalID(const QString& iID)
{
    return GetCurrentAccess()->CreatePlaylistItem(iID, false);
}

TRef<IPlaylistItem> TBaseDBConnection::LookupByExternalID(const QString& iID)
{
    return GetCurrentAccess()->CreatePlaylistItem(iID, true);
}

TRef<IPlaylistItem> TBaseDBConnection::LookupByFilename(const QString& iFilename)
{
    return ReverseLookup(iFilename);
}

TRef<IPlaylist> TBaseDBConnection::SearchItems(const QString& iTerm)
{
    // Held in a reference for the whole call, as SearchItemsEx gets only a plain pointer.
    const TRef<IItemSearchQuery> query = Instance()->GetFactory()->CreateItemSearchQuery(iTerm);
    return SearchItemsEx(query.Get());
}

TRef<IPlaylist> TBaseDBConnection::SearchItemsEx(IItemSearchQuery* iQuery)
{
    const TRef<IDBAccess> access = GetCurrentAccess();
    // Path and parameters depend on each other: the full query goes to "/search", the simplified
    // one to "/items". Both choices must follow the same capability.
    const bool advanced = access->GetCapabilities().Contains(dbcAdvancedSearch);
    const QString path = advanced ? QStringLiteral("/search") : QStringLiteral("/items");
    const TRef<IStrings> parameters =
        advanced ? ItemSearchQueryToParams(iQuery) : ItemSearchQueryToSimpleParams(iQuery);
    parameters->AddValue(QStringLiteral("icons"), QStringLiteral("true"));
    const TRef<IPlaylist> result = Instance()->GetFactory()->CreatePlaylist();
    const TUpdateScope<IPlaylist> update(*result);
    const TRef<IPersistentStorage> reply =
        access->ProcessRequestForStation(QStringLiteral("GET"), path, GetDefaultStation(), parameters.Get(), nullptr,
                                         nullptr);
    // A reply that is no array gives an empty playlist, and elements that are no objects are
    // skipped, so the result is never null.
    if (const TRef<IPersistentArray> items = Query<IPersistentArray>(reply.Get())) {
        for (int index = 0; index < items->GetCount(); ++index)
            if (const TRef<IPersistentObject> object = Query<IPersistentObject>(items->GetItem(index).Get()))
                result->Add(access->DeserializePlaylistItem(object.Get()).Get());
    }
    return result;
}

// Creates its own access and so works without a connection. An item of another database is added
// as new; an item of this one is updated, which needs a TDBAccess and raises EDBNotSupported
// otherwise.
void TBaseDBConnection::SavePlaylistItem(IPlaylistItem* iItem)
{
    const TRef<IDBAccess> access = CreateAccess(false);
    if (iItem->GetDatabase() != GetUniqueID()) {
        access->AddPlaylistItem(iItem, QString());
        return;
    }
    if (auto* facade = dynamic_cast<TDBAccess*>(access.Get()))
        facade->UpdatePlaylistItem(iItem);
    else
        throw EDBNotSupported(QStringLiteral("not implemented"));
}

void TBaseDBConnection::FillDatabaseTree(IDatabaseTree* iTree, quint32 iParent, const TDatabaseNodeData& iParentData)
{
    // Keeps the access alive while the tree, which is given a plain pointer, fills its nodes.
    const TRef<IDBAccess> access = GetCurrentAccess();
    TLibraryBrowseTree tree(this, access.Get(), GetDefaultStation(), fAdvertisingModuleAvailable,
                            Instance()->GetStandardAttributes());
    tree.Fill(iTree, iParent, iParentData);
}

// The result has one place for each ID in the order asked for, and a place stays null when the
// library returns no item for it. 1200 IDs make three requests, of 500, 500 and 200.
QList<TRef<IPlaylistItem>> TBaseDBConnection::CreatePlaylistItems(const QStringList& iIDs)
{
    // Requests of a bounded size: a remote library gets the IDs in its URL.
    constexpr qsizetype cChunk = 500;
    QList<TRef<IPlaylistItem>> result(iIDs.size());
    // Returning before the access is fetched lets an empty list succeed without a connection.
    if (iIDs.isEmpty())
        return result;
    const TRef<IDBAccess> access = GetCurrentAccess();
    for (qsizetype start = 0; start < iIDs.size(); start += cChunk) {
        const QStringList chunk = iIDs.mid(start, cChunk);
        const TRef<IStrings> parameters = MakeRef<TStringsAdapter>(
            QStringList{QStringLiteral("ids=") + chunk.join(u','), QStringLiteral("icons=true")});
        const TRef<IPersistentStorage> reply = access->ProcessRequestForStation(
            QStringLiteral("GET"), QStringLiteral("/items"), GetDefaultStation(), parameters.Get(), nullptr, nullptr);
        // The places of this chunk stay null, and the remaining chunks are still requested.
        if (!reply || reply->GetType() != ptArray)
            continue;
        // An ID asked for twice gets an item of its own in each place.
        QHash<QString, QList<qsizetype>> places;
        // Places count over the whole result: index 3 of the second chunk is place 503.
        for (qsizetype index = 0; index < chunk.size(); ++index)
            places[chunk[index]].append(start + index);
        const TRef<IPersistentArray> objects = reply->AsArray();
        for (int index = 0; index < objects->GetCount(); ++index) {
            const TRef<IPersistentObject> object = Query<IPersistentObject>(objects->GetItem(index).Get());
            if (!object)
                continue;
            // Matching by ID makes the order of the reply irrelevant. An ID that was not asked for
            // has no places and is ignored.
            for (const qsizetype place : places.value(object->FindString(QStringLiteral("DatabaseID"), {})))
                result[place] = access->DeserializePlaylistItem(object.Get());
        }
    }
    return result;
}

TDatabaseCapabilities TBaseDBConnection::GetCapabilities() const
{
    return {dcUpdateItem, dcReverseLookup};
}

TRef<IStrings> TBaseDBConnection::GetSubPlaylists()
{
    // Without a connection the base list is extended by "Category 1" to "Category 64" with a
    // length of 3600 seconds each, so callers still have sub-playlists to offer.
    if (GetState() != dsConnected) {
        const TRef<IStrings> result = TBaseDatabase::GetSubPlaylists();
        for (int number = 1; number <= cCategoryCount; ++number)
            result->AddObject(Tr("Category %1").arg(number), cSubPlaylistSeconds);
        return result;
    }
    const TRef<IStrings> result = MakeRef<TStringsAdapter>();
    // The target duration travels as the number attached to each name, cut to whole seconds:
    // 3599.9 becomes 3599.
    for (const TDBSubPlaylistInfo& info : GetCurrentAccess()->GetSubPlaylists())
        result->AddObject(info.Name, static_cast<qint32>(std::trunc(info.TargetDuration)));
    return result;
}

TRef<IStandardAttributeList> TBaseDBConnection::GetStandardAttributes()
{
    const TRef<IStandardAttributeList> own = TBaseDatabase::GetStandardAttributes();
    RunInRead([&] {
        // A disabled database is never contacted, and after one success the list is not fetched
        // again.
        if (!GetEnabled() || fStandardAttributesFetched)
            return;
        try {
            const TRef<IStandardAttributeList> fetched = CreateAccess(false)->GetStandardAttributes();
            own->Assign(fetched.Get());
            // Set only once the list has been assigned, so an exception on the way leaves it
            // false.
            fStandardAttributesFetched = true;
        } catch (const std::exception&) {
            // Without the database the list stays as it is; asked again next time.
        }
    });
    return own;
}

TRef<IAutoMixRuleList> TBaseDBConnection::GetAutoMixRules()
{
    return RunInRead([&]() -> TRef<IAutoMixRuleList> {
        // While connected the library's rules for the default station apply; otherwise each call
        // returns a new list of its own.
        if (fCurrentAccess)
            return fCurrentAccess->GetAutoMixRulesForStation(fDefaultStation);
        return MakeInstanceObject<TAutoMixRuleList>(Instance());
    });
}

// ---- Play log ----

int TBaseDBConnection::CurrentListeners() const
{
    // No encoder module, or a module without an encoder, counts as zero listeners, so the play log
    // entry is still written.
    if (!fEncoderModule)
        return 0;
    const TRef<IEncoder> encoder = fEncoderModule->GetEncoder();
    return encoder ? encoder->GetListeners() : 0;
}

void TBaseDBConnection::DoProcessMessage(const TMessageRec& iMessage)
{
    // The base sees every message first; the filters below concern only the play log.
    TBaseDatabase::DoProcessMessage(iMessage);
    if (iMessage.MessageType != MSG_ITEM_START && iMessage.MessageType != MSG_ITEM_STOP)
        return;
    // Nothing is queued: items that start or stop while disconnected get no entry.
    if (GetState() != dsConnected)
        return;
    // Errors end here, so a failed log entry does not disturb the handling of later messages.
    try {
        WritePlayLog(iMessage);
    } catch (const std::exception& error) {
        LogSystem(lcError, Tr("Error writing log entry into database %1: %2").arg(GetCaption(), MessageOf(error)));
        SaveBugReport(Instance(), false);
    }
}

void TBaseDBConnection::WritePlayLog(const TMessageRec& iMessage)
{
    const TDBOptions options = GetOptions();
    if (options.Contains(dboDisableInternalLogging))
        return;
    // The data holds the item at 0, the on-air flag at 2, the playback ID at 3 and, for a stop,
    // the duration at 4. A missing position gives a null item, false, an empty string or 0.
    const TRef<IPlaylistItem> item =
        Query<IPlaylistItem>(iMessage.Data.value(0).value<TRef<IInterface>>().Get());
    // Only items of this library have an ID that it knows, so items from files or other databases
    // are not logged.
    if (!item || item->GetDatabase() != GetUniqueID())
        return;
    const bool onAir = iMessage.Data.value(2).toBool();
    const QString playbackID = iMessage.Data.value(3).toString();
    const TRef<IPersistentObject> document = CreatePersistentObject();
    document->SetString(QStringLiteral("Item"), item->GetDatabaseID());
    QString path;
    if (iMessage.MessageType == MSG_ITEM_START) {
        // The off-air option is tested for starts only.
        if (!onAir && options.Contains(dboDisableLoggingOffAir))
            return;
        // The same clock as the playlist cache uses, so log times and cached hours agree even when
        // the instance runs on a shifted time.
        const TDateTimeParts now = Instance()->FakeNow().Decode();
        // The precision pads with zeros, so 9:05:03 is written as T09:05:03 and the text keeps a
        // fixed width.
        document->SetString(QStringLiteral("Time"), QString::asprintf("%.04d-%.02d-%.02dT%.02d:%.02d:%.02d", now.Year,
                                                                      now.Month, now.Day, now.Hour, now.Minute,
                                                                      now.Second));
        document->SetString(QStringLiteral("Studio"), Instance()->GetInstanceName());
        document->SetString(QStringLiteral("Station"), GetDefaultStation());
        document->SetString(QStringLiteral("PlaybackID"), playbackID);
        path = QStringLiteral("/playlistlog/start");
    } else {
        // A stop carries no start time, studio or station of its own in the document; the playback
        // ID, sent with the start as well, links the two.
        document->SetString(QStringLiteral("PlaybackID"), playbackID);
        document->SetNumber(QStringLiteral("Duration"), iMessage.Data.value(4).toDouble());
        path = QStringLiteral("/playlistlog/stop");
    }
    document->SetNumber(QStringLiteral("Listeners"), CurrentListeners());
    GetCurrentAccess()->ProcessRequestForStation(QStringLiteral("POST"), path, GetDefaultStation(), nullptr,
                                                 document.Get(), nullptr);
}

// ---- Playlist cache ----

QString TBaseDBConnection::GetPlaylistCacheFilename(const QString& iStation, TDateTime iSlot) const
{
    const QString databaseID = GetDatabaseID();
    // All hours of a station share one folder, which the cleanup in CachePlaylists relies on. The
    // three values are filled in by a single call to arg, so a "%3" inside an ID is not replaced
    // in turn.
    return QDir(Instance()->GetRootFolder())
        .filePath(QStringLiteral("PlaylistCache/%1/%2/%3.kvp")
                      .arg(FolderPart(databaseID), FolderPart(iStation), SlotText(iSlot)));
}

// Only cuts the wait short. The pass that follows still checks the mode, the connection and the
// interval, so waking the thread soon after a run stores nothing new.
void TBaseDBConnection::WakePlaylistCache()
{
    if (fPlaylistCacheThread)
        fPlaylistCacheThread->SignalEvent();
}

void TBaseDBConnection::PlaylistCacheThreadExecute(TSimpleThread& iThread)
{
    while (!iThread.IsTerminated()) {
        // The first pass runs at once, and later ones follow every ten seconds or after
        // WakePlaylistCache. Most passes return early at the interval check.
        PlaylistCachePass();
        // Tested again because the end may have been requested during a long pass, and waiting
        // would then delay the shutdown.
        if (!iThread.IsTerminated())
            iThread.WaitForEvent(cPlaylistCacheWait);
    }
}

void TBaseDBConnection::PlaylistCachePass()
{
    // Lets one pass run at a time and guards fLastCacheRun, which is read and written below.
    const std::lock_guard pass(fCachePassLock);
    // Returning here leaves fLastCacheRun alone, so the first pass after a connection can start
    // caching without waiting for an interval.
    if (Instance()->GetRunMode() != rmPlayout || GetState() != dsConnected)
        return;
    const int hours = GetPlaylistCacheHours();
    if (hours <= 0)
        return;
    const TDateTime now = Instance()->FakeNow();
    // Zero means that no run has taken place yet. The interval is turned from minutes into days: 5
    // / 1440 is about 0.00347, so a pass stores playlists again once more than five minutes have
    // gone by.
    if (fLastCacheRun.Value() != 0 && now - fLastCacheRun <= GetPlaylistCacheInterval() / 1440.0)
        return;
    try {
        CachePlaylists(now);
    } catch (const std::exception& error) {
        LogSystem(lcError, Tr("Error caching playlists: %1").arg(MessageOf(error)));
        SaveBugReport(Instance(), false);
    }
    // Set after a failure too, so a database in trouble is asked again after the interval and not
    // every ten seconds. The time is that of the start of the run.
    fLastCacheRun = now;
}

void TBaseDBConnection::CachePlaylists(TDateTime iNow)
{
    ISystemLog* log = Instance()->GetSystemLog();
    if (log)
        log->DebugLog(dlcPlaylistCache, Tr("Caching playlists for %1").arg(GetCaption()));
    // Counting from the full hour includes the one on air: at 14:37 with 24 hours, the slots run
    // from 14:00 today to 13:00 tomorrow.
    const TDateTime start = HourOf(iNow);
    const QString station = GetDefaultStation();
    const TRef<IDBAccess> access = CreateAccess(false);
    // Asked before each hour, so a shutdown waits for one playlist at most and not for the whole
    // run.
    const auto terminated = [&] { return fPlaylistCacheThread && fPlaylistCacheThread->IsTerminated(); };
    const int hours = GetPlaylistCacheHours();
    for (int i = 0; i < hours && !terminated(); ++i) {
        // A 24th of a day has no exact binary form, so the sum can fall just short of the hour.
        // Rounding puts it back, and the access is asked for the exact slot.
        const TDateTime slot = NearestHour(start + i * cHour);
        const QString file = GetPlaylistCacheFilename(station, slot);
        // Inside the loop, so an hour that fails is logged and the others are still stored.
        try {
            if (!QDir().mkpath(QFileInfo(file).absolutePath()))
                throw EInOutError(QStringLiteral("Cannot create the folder %1").arg(QFileInfo(file).absolutePath()));
            TPlaylistVersionInfo version;
            const TRef<IPlaylist> playlist = access->GetPlaylist(slot, station, 0, version);
            playlist->SaveToFile(file);
        } catch (const std::exception& error) {
            LogSystem(lcError, Tr("Error creating playlist cache file %1: %2").arg(file, MessageOf(error)));
            SaveBugReport(Instance(), false);
        }
    }
    // The cleanup is skipped on shutdown; the next complete run does it.
    if (terminated())
        return;
    const QDir folder = QFileInfo(GetPlaylistCacheFilename(station, start)).absoluteDir();
    // The year, month, day and hour as written by SlotText. Other files in the folder do not match
    // and are left alone.
    static const QRegularExpression name(QStringLiteral("^(\\d\\d\\d\\d)-(\\d\\d)-(\\d\\d)-(\\d\\d)\\.kvp"));
    const QStringList files = folder.entryList({QStringLiteral("*.kvp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : files) {
        const QRegularExpressionMatch match = name.match(entry);
        if (!match.hasMatch())
            continue;
        const QString path = folder.filePath(entry);
        try {
            TDateTime slot;
            // A name that is no valid hour is not one of the cache's files.
            if (!TDateTime::TryEncode({match.captured(1).toInt(), match.captured(2).toInt(),
                                       match.captured(3).toInt(), match.captured(4).toInt(), 0, 0, 0},
                                      slot))
                continue;
            // Only hours before the current one go: at 14:37 the file of 13:00 is deleted and that
            // of 14:00 stays. Files further ahead than the cached hours stay too.
            if (!(slot < start))
                continue;
            if (log)
                log->DebugLog(dlcPlaylistCache, Tr("Deleting playlist cache file %1").arg(path));
            // The failure is raised so that the handler below logs it with the path, after which
            // the loop goes on to the next file.
            if (!QFile::remove(path))
                throw EInOutError(QStringLiteral("Cannot delete the file"));
        } catch (const std::exception& error) {
            LogSystem(lcError, Tr("Error deleting playlist cache file %1: %2").arg(path, MessageOf(error)));
        }
    }
}
