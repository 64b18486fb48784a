/*
 * Presents one Nexus station as a database: DoConnect builds the backend that carries the
 * requests, LoadSchedule turns the schedule of a slot into a playlist, and SongToItem makes an
 * item from a song's own fields or from another database. Each schedule item gets a history ID
 * made of station, slot and element. Reconcile reports play times by this ID, while
 * UpdateUnscheduledPositions and SyncPlaylist use it to find the slots to load again and to match
 * old items with fresh ones.
 */
#include "modules/Nexus/NexusDatabase.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/DatabaseList.h"
#include "Classes/FileAccess/FileImportTypes.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "DB/DBAccessIntf.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/ErrorPlaylistItem.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/PlayoutEngineIntf.h"
#include "logging/LoggingTicketListIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/Nexus/NexusBackend.h"
#include "modules/Nexus/NexusPlaylistSync.h"
#include "modules/Nexus/NexusScheduleTools.h"

#include <QDir>
#include <QFileInfo>

#include <map>

// The names given to the persistent attributes are the keys of saved configurations, so renaming
// one makes existing settings fall back to the default beside it. The region suffixes are missing
// here because DoGetConfig and DoSetConfig handle them.
KV_DEFINE_CLASS(TNexusDatabase, [](TClassInfoBuilder<TNexusDatabase>& b) {
    b.Implements<INexusDatabase>();
    b.Attribute(ClassIDAttribute(QStringLiteral("NexusDatabase")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("MusicMaster Nexus")));
    b.Attribute(FactoryClassGUIDAttribute(IDatabase::InterfaceID()));
    b.Attribute(MessageQueueTypeAttribute(mqtLogging));
    using C = TNexusDatabase;
    b.Field("fNexusURL", &C::fNexusURL, PersistentStringAttribute(QStringLiteral("NexusURL"), QString()));
    b.Field("fNexusStation", &C::fNexusStation, PersistentStringAttribute(QStringLiteral("NexusStation"), QString()));
    b.Field("fMetadataSource", &C::fMetadataSource,
            PersistentEnumAttribute(QStringLiteral("MetadataSource"), QStringLiteral("MusicMaster")));
    b.Field("fMetadataDatabase", &C::fMetadataDatabase,
            PersistentStringAttribute(QStringLiteral("MetadataDatabase"), QString()));
    // A template rather than a plain ID: OtherDatabaseItem fills in the song ID, the database ID
    // and the version for $SONGID, $DBID and $VERSION.
    b.Field("fMetadataDatabaseID", &C::fMetadataDatabaseID,
            PersistentStringAttribute(QStringLiteral("MetadataDatabaseID"), QStringLiteral("$SONGID")));
    b.Field("fMetadataDatabaseIDRegEx", &C::fMetadataDatabaseIDRegEx,
            PersistentStringAttribute(QStringLiteral("MetadataDatabaseIDRegEx"), QString()));
    // Names the attribute of a schedule element from which LoadSchedule reads the version. If the
    // name is empty, schedule songs get no version at all, not even the default one.
    b.Field("fVersionAttribute", &C::fVersionAttribute,
            PersistentStringAttribute(QStringLiteral("VersionAttribute"), QStringLiteral("transition")));
    b.Field("fDefaultVersion", &C::fDefaultVersion,
            PersistentStringAttribute(QStringLiteral("DefaultVersion"), QString()));
    b.Field("fOptions", &C::fOptions, PersistentEnumSetAttribute(QStringLiteral("Options"), QString(), QString()));
    b.Field("fAdvertisingImport", &C::fAdvertisingImport,
            PersistentBaseConfigObjectAttribute(QStringLiteral("AdvertisingImport")));
    b.Field("fAdvertisingLogNotePrefix", &C::fAdvertisingLogNotePrefix,
            PersistentStringAttribute(QStringLiteral("AdvertisingLogNotePrefix"), QStringLiteral("Traffic")));
    b.Field("fExternalContentLogNotePrefix", &C::fExternalContentLogNotePrefix,
            PersistentStringAttribute(QStringLiteral("ExternalContentLogNotePrefix"), QStringLiteral("EXTERNAL")));
    b.Field("fExternalContentDirectory", &C::fExternalContentDirectory,
            PersistentStringAttribute(QStringLiteral("ExternalContentDirectory"), QString()));
    b.Field("fColors", &C::fColors,
            PersistentStringsMapAttribute(QStringLiteral("Colors"), QStringLiteral("Color"), QStringLiteral("Key"),
                                          QStringLiteral("Value"), false));
})

namespace {

// These attributes travel with an item so that later calls can trace it back to its schedule
// element. Songs and external content get no class; UpdateUnscheduledPositions looks for the class
// U.
const QString cClassAttribute = QStringLiteral("$NEXUS_CLASS");
const QString cHistoryAttribute = QStringLiteral("$NEXUS_HISTORY_ID");
constexpr TDatabaseTreeNodeType cCategoriesNode = 5;
constexpr TDatabaseTreeNodeType cCategoryNode = 7;

QString RegionSuffixKey(int iRegion)
{
    return QStringLiteral("RegionSuffix%1").arg(iRegion);
}

// The text after the prefix and one separator character.
QString AfterPrefix(const QString& iText, const QString& iPrefix)
{
    // The separator is dropped whatever it is: with the prefix "Traffic", both "Traffic 2" and
    // "Traffic:2" give "2". A text that is nothing but the prefix gives an empty string.
    return iText.mid(iPrefix.size() + 1);
}

QString ItemKey(IPlaylistItem* iItem, const QString& iHistoryID)
{
    // The database ID is part of the key, so a position whose song was exchanged on the server
    // gets a new key although its history ID is the same, and the sync sees a different item.
    return iHistoryID + u'/' + iItem->GetDatabaseID();
}

} // namespace

TNexusDatabase::TNexusDatabase(IInstanceData* iInstance)
    : TBaseAutoLockingDatabase(iInstance)
    , fAdvertisingImport(MakeInstanceObject<TPlaylistImportSettings>(iInstance))
    , fColors(MakeRef<TConfigStringList>())
{
}

TNexusDatabase::~TNexusDatabase() = default;

void TNexusDatabase::AfterConstruction()
{
    TBaseAutoLockingDatabase::AfterConstruction();
    // The logger's messages reach this object through its message handle and end up in
    // DoProcessMessage. Each AddObserver here needs the RemoveObserver in BeforeDestroy, or the
    // logger would keep the handle of a destroyed object.
    fLogger = Query<IObservable>(Instance()->GetLogger());
    if (fLogger)
        fLogger->AddObserver(GetMessageHandle());
}

void TNexusDatabase::BeforeDestroy()
{
    // Reverse order of AfterConstruction: the handle leaves the logger before the base class is
    // taken down.
    if (fLogger)
        fLogger->RemoveObserver(GetMessageHandle());
    TBaseAutoLockingDatabase::BeforeDestroy();
}

QString TNexusDatabase::GetUniqueID() const
{
    // Items and ad containers store this ID as their database, so after a change of URL or station
    // it no longer equals what they hold. Both values go into one arg call, which replaces the
    // markers in a single pass; a sequence such as %20 in the URL is not taken for a marker.
    return RunInRead([&] { return QStringLiteral("Nexus:%1:%2").arg(fNexusURL, fNexusStation); });
}

QString TNexusDatabase::GetDefaultDatabaseCaption() const
{
    return QStringLiteral("MusicMaster (%1)").arg(fNexusStation);
}

TDatabaseCapabilities TNexusDatabase::GetCapabilities() const
{
    // Updating is offered only while CanStoreMetadata holds, and that requires a connection, so
    // the result can change when the database connects or disconnects.
    TDatabaseCapabilities capabilities = TBaseAutoLockingDatabase::GetCapabilities();
    if (RunInRead([&] { return CanStoreMetadata(); }))
        capabilities.Include(dcUpdateItem);
    return capabilities;
}

QStringList TNexusDatabase::GetRegionSuffixes() const
{
    return RunInRead([&] { return QStringList(fRegionSuffixes.cbegin(), fRegionSuffixes.cend()); });
}

void TNexusDatabase::SetRegionSuffixes(const QStringList& iValue)
{
    // Missing entries become empty and surplus ones are ignored. The array is completed first and
    // then written in one step, so a reader sees either the old set or the new one.
    std::array<QString, cRegionCount> suffixes;
    for (int i = 0; i < cRegionCount && i < iValue.size(); ++i)
        suffixes[i] = iValue[i];
    LockedWrite(fRegionSuffixes, suffixes);
}

TRef<IConfigValues> TNexusDatabase::DoGetConfig() const
{
    const TRef<IConfigValues> config = TBaseAutoLockingDatabase::DoGetConfig();
    // Only suffixes with text are written, under keys that count from 1: index 0 becomes
    // RegionSuffix1. DoSetConfig reads an absent key as empty, so a removed suffix is also gone
    // after loading.
    for (int i = 0; i < cRegionCount; ++i)
        if (!fRegionSuffixes[i].isEmpty())
            config->WriteString(RegionSuffixKey(i + 1), fRegionSuffixes[i]);
    return config;
}

void TNexusDatabase::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseAutoLockingDatabase::DoSetConfig(iConfig);
    for (int i = 0; i < cRegionCount; ++i)
        fRegionSuffixes[i] = iConfig->ReadString(RegionSuffixKey(i + 1), QString());
}

// ---------------------------------------------------------------- connection

TNexusBackend& TNexusDatabase::Backend() const
{
    // The backend exists only between a successful DoConnect and DoCloseConnection.
    // CanStoreMetadata and AcceptHistoryID test fBackend themselves, because they answer false
    // instead of failing.
    if (!fBackend)
        throw EMessage(QStringLiteral("Not connected."));
    return *fBackend;
}

void TNexusDatabase::DoConnect()
{
    IModuleList* modules = Instance()->GetModules();
    const TRef<INexusModule> module = modules ? modules->Find<INexusModule>(false) : TRef<INexusModule>();
    if (!module)
        RaiseUnknownNexusAPI(fNexusURL, fNexusStation);
    const TRef<INexusBackendSettings> settings =
        module->GetBackends()->FindByURLAndStation(fNexusURL, fNexusStation);
    auto backend = std::make_unique<TNexusBackend>(Instance(), settings.Get());
    // The ping runs on the local backend, which moves into fBackend only at the end. If the
    // request throws, the database is left without a backend and later calls still report that it
    // is not connected.
    backend->PerformRequest(backend->PrepareRequest(QStringLiteral("ping"), nstDefault), true);
    if (fMetadataSource == nmsDatabaseInternalID || fMetadataSource == nmsDatabaseExternalID) {
        IDatabaseList* databases = Instance()->GetDatabases();
        // A metadata database that is not found does not fail the connection. OtherDatabaseItem
        // reports it for each song, and LoadSchedule turns these errors into error items.
        fMetadataDatabaseObject = databases ? databases->FindByUniqueID(fMetadataDatabase) : TRef<IDatabase>();
    }
    fBackend = std::move(backend);
}

void TNexusDatabase::DoCloseConnection()
{
    fMetadataDatabaseObject = {};
    // The cache of external items lives only as long as the connection, so a file changed on disk
    // is read again after the next connect.
    fExternalContent.clear();
    fBackend.reset();
}

// Storing needs a writable MusicMaster source, a connection, and a metadata field mapped on the
// station in use, which is Master if it has an ID and Default otherwise. The read-only source
// fails the first test, and field number 0 means not mapped.
bool TNexusDatabase::CanStoreMetadata() const
{
    if (fMetadataSource != nmsMusicMaster || !fBackend)
        return false;
    const TNexusStationConfig master = fBackend->Settings().GetStationConfig(nstMaster);
    const TNexusStationConfig station =
        master.ID.isEmpty() ? fBackend->Settings().GetStationConfig(nstDefault) : master;
    return station.FixedFields[nffMetadata] != 0;
}

TNexusFixedFields TNexusDatabase::DatabaseFields() const
{
    return TNexusFixedFields::FromMask(TNexusBackend::cAllFixedFieldsMask);
}

// Splits an ID into station, slot and element number and accepts it only for this connection's
// Default station. For the station WXYZ, "WXYZ/2024-05-01T13:00:00/42" gives the slot of 13:00 on
// that day. The first group is greedy and the last two have a fixed form, so a station ID may
// itself contain slashes. An empty ID, another station's ID or a slot that does not convert gives
// false, and oSlot must not be used then.
bool TNexusDatabase::AcceptHistoryID(const QString& iHistoryID, TDateTime& oSlot) const
{
    static const QRegularExpression pattern(QStringLiteral("^(.*)/(\\d\\d\\d\\d-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)/(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(iHistoryID);
    if (!match.hasMatch() || !fBackend)
        return false;
    if (match.captured(1) != fBackend->Settings().GetStationConfig(nstDefault).ID)
        return false;
    return TryISOToDateTime(match.captured(2), oSlot);
}

QString TNexusDatabase::HistoryIDOf(IPlaylistItem* iItem) const
{
    return iItem->GetAttributes()->GetValue(cHistoryAttribute);
}

// ---------------------------------------------------------------- items

TRef<IPlaylistItem> TNexusDatabase::ErrorItem(const QString& iMessage) const
{
    // A failure becomes a visible item instead of a gap, so the playlist keeps its positions and
    // the user can read the reason in the title and the comment.
    const TRef<IPlaylistItem> item = MakeInstanceObject<TErrorPlaylistItem>(Instance(), iMessage);
    item->SetTitle(iMessage);
    item->SetComment(iMessage);
    return item;
}

// With MusicMaster as the source, writable or read-only, the item is built from the song's own
// fields; with the other sources OtherDatabaseItem looks it up. LoadSchedule passes true for
// iRegions, while song lists and single songs get the plain item.
TRef<IPlaylistItem> TNexusDatabase::SongToItem(ISXMLNode* iSong, const QString& iVersion, bool iRegions)
{
    TNexusBackend& backend = Backend();
    const TSong song = backend.CreateSongFromXML(iSong, nstDefault);
    TRef<IPlaylistItem> item;
    if (fMetadataSource == nmsMusicMaster || fMetadataSource == nmsMusicMasterReadOnly) {
        bool hasMetadata = false;
        item = backend.SongDataToPlaylistItem(song.Data, hasMetadata);
        item->SetDatabase(GetUniqueID());
        item->SetDatabaseID(song.SongID);
        // A song without metadata gets it written back at once, so that a later load can find it.
        // The item is already complete at this point, so an error is only logged and the item is
        // still returned.
        if (!hasMetadata && CanStoreMetadata()) {
            try {
                TSong stored = song;
                stored.CutID = song.SongID;
                stored.Data = backend.PlaylistItemToSongData(item.Get());
                // With this option the request is limited to the metadata field, and the song's
                // other fields on the server are not part of the update; without it all mapped
                // fields are sent.
                const bool onlyMetadata = fOptions.Contains(noDisableFieldUpdate);
                backend.SaveSong(stored,
                                 onlyMetadata ? TNexusFixedFields{nffMetadata} : DatabaseFields(), !onlyMetadata,
                                 !onlyMetadata);
            } catch (const Exception& e) {
                Instance()->GetSystemLog()->Log(
                    lcWarning, QStringLiteral("Error storing metadata for song %1: %2").arg(song.SongID, e.Message()));
            }
        }
    } else {
        item = OtherDatabaseItem(song, iVersion);
    }
    // Both conditions are needed: the song must be flagged as regionalized, and the item must be a
    // file, because RegionContainer derives the other regions' filenames from its name.
    if (iRegions && song.Data.Fixed(nffRegionalized) == QStringLiteral("1") && Supports<IFilePlaylistItem>(item))
        return RegionContainer(item.Get());
    return item;
}

TRef<IPlaylistItem> TNexusDatabase::OtherDatabaseItem(const TSong& iSong, const QString& iVersion)
{
    if (!fMetadataDatabaseObject)
        throw EMessage(QStringLiteral("Unable to identify metadata database"));
    QString databaseID = iSong.Data.Fixed(nffID);
    // A match keeps only the first group: CART([0-9]+) turns CART123 into 123. If the expression
    // does not match, the ID is used whole.
    if (!fMetadataDatabaseIDRegEx.isEmpty()) {
        const QRegularExpressionMatch match = QRegularExpression(fMetadataDatabaseIDRegEx).match(databaseID);
        if (match.hasMatch())
            databaseID = match.captured(1);
    }
    // With the template $SONGID-$VERSION, the song 815 and the version intro give 815-intro. The
    // source setting decides whether this is an internal or an external ID; the external lookup
    // also needs a database that supports IDBConnection.
    QString id = fMetadataDatabaseID;
    id.replace(QStringLiteral("$SONGID"), iSong.SongID);
    id.replace(QStringLiteral("$DBID"), databaseID);
    id.replace(QStringLiteral("$VERSION"), iVersion);
    if (fMetadataSource == nmsDatabaseInternalID)
        return fMetadataDatabaseObject->CreatePlaylistItem(id);
    if (!Supports<IDBConnection>(fMetadataDatabaseObject))
        throw EMessage(QStringLiteral("Cannot retrieve by External ID: Invalid database type"));
    return fMetadataDatabaseObject->LookupByExternalID(id);
}

TRef<IPlaylistItem> TNexusDatabase::RegionContainer(IPlaylistItem* iItem)
{
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iItem);
    const TRef<IRegionContainerPlaylistItem> container = Instance()->GetFactory()->CreateRegionContainerPlaylistItem();
    container->SetTitle(iItem->GetTitle());
    container->SetArtist(iItem->GetArtist());
    // The filename is split into base, suffix and extension. With the suffixes _N and _S,
    // spot_N.wav gives the base spot, own = 0 and the extension .wav; region 1 then holds the
    // given item and region 2 a new item for spot_S.wav. If no suffix fits, own stays -1 and each
    // configured region gets a new item named by the whole base plus its suffix.
    const QFileInfo info(file->GetFilename());
    const QString extension = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    QString base = file->GetFilename().left(file->GetFilename().size() - extension.size());
    int own = -1;
    // The search stops at the first suffix that fits, so if one suffix is the ending of another,
    // such as N and _N, their order decides where the base ends.
    for (int i = 0; i < cRegionCount && own < 0; ++i)
        if (!fRegionSuffixes[i].isEmpty() && base.endsWith(fRegionSuffixes[i])) {
            own = i;
            base.chop(fRegionSuffixes[i].size());
        }
    TFileImportTasks tasks = cDefaultFileImportTasks;
    for (int j = 0; j < cRegionCount; ++j) {
        if (fRegionSuffixes[j].isEmpty())
            continue;
        const TRef<IPlaylistItem> content =
            j == own ? TRef<IPlaylistItem>(iItem)
                     : Instance()->GetFactory()->CreateFilePlaylistItem(base + fRegionSuffixes[j] + extension, tasks);
        // The container's regions count from 1. A region without a suffix is skipped but keeps its
        // number, so the suffix at index 2 still fills region 3 when index 1 is empty.
        container->GetContent(quint8(j + 1))->Add(content.Get());
    }
    return container;
}

TRef<IPlaylistItem> TNexusDatabase::ExternalContent(const QString& iName)
{
    // The name comes from the server: it may only name a file of the folder.
    if (iName.isEmpty() || iName.contains(u'/') || iName.contains(u'\\') || iName.contains(QStringLiteral("..")))
        return ErrorItem(QStringLiteral("Invalid external content name: %1").arg(iName));
    // Callers get clones and the cached item stays out of their playlists. This matters because
    // LoadSchedule writes a different history ID into each use of the same file.
    if (const TRef<IPlaylistItem> cached = fExternalContent.value(iName))
        return QueryForced<IPlaylistItem>(cached->Clone().Get());
    try {
        if (fExternalContentDirectory.isEmpty())
            throw EMessage(QStringLiteral("No external content folder"));
        const QString filename = QDir(fExternalContentDirectory).filePath(iName);
        if (!QFileInfo(filename).isFile())
            throw EMessage(QStringLiteral("File not found: %1").arg(filename));
        TRef<IPlaylistItem> item =
            Instance()->GetFactory()->CreatePlaylistItemFromFile(filename, cDefaultFileImportTasks, this);
        // A file that turns out to be a list is represented by its first item alone, since one
        // schedule element stands for one item.
        if (const TRef<IContainerLikePlaylistItem> list = Query<IContainerLikePlaylistItem>(item)) {
            const TRef<IPlaylist> content = list->GetPlaylist();
            if (content->GetCount() == 0)
                throw EMessage(QStringLiteral("Empty playlist: %1").arg(filename));
            item = content->GetItem(0);
        }
        // Only successes are cached, so a file that was missing is looked for again the next time
        // its name is scheduled.
        fExternalContent.insert(iName, item);
        return QueryForced<IPlaylistItem>(item->Clone().Get());
    } catch (const Exception& e) {
        return ErrorItem(e.Message());
    }
}

TRef<IPlaylistItem> TNexusDatabase::AdContainer(TDateTime iSlot, const QString& iText, const QString& iPrefix,
                                                bool iFillAds)
{
    // The number after the prefix selects the ad block: "Traffic 2" gives block 2, while "Traffic"
    // alone or "Traffic news" holds no number and gives block 1.
    bool ok = false;
    int block = AfterPrefix(iText, iPrefix).trimmed().toInt(&ok);
    if (!ok)
        block = 1;
    const TRef<IAdContainerPlaylistItem> container = Instance()->GetFactory()->CreateAdContainerPlaylistItem();
    container->SetAdDatabase(GetUniqueID());
    container->SetAdSlot(iSlot);
    container->SetAdBlock(block);
    container->SetTitle(iText);
    // An unfilled container only names its database, slot and block. SyncPlaylist loads schedules
    // this way, so comparing them does not run an advertising import.
    if (!iFillAds)
        return container;
    try {
        TPlaylistImportManager manager(Instance(), this, fAdvertisingImport.Get());
        const TRef<IPlaylist> ads = manager.GetPlaylist(block, 0, iSlot);
        container->GetPlaylist()->Append(ads.Get(), true);
    } catch (const Exception& e) {
        // A failed import puts an error item in the container's place, and the rest of the
        // schedule still loads.
        return ErrorItem(e.Message());
    }
    return container;
}

// One request brings the elements and their songs together, and each song is then looked up by its
// ID within the same reply. Every element adds one item in the server's order; a song that fails
// becomes an error item, so one bad song does not cost the whole slot.
TRef<IPlaylist> TNexusDatabase::LoadSchedule(TDateTime iSlot, bool iFillAds)
{
    TNexusBackend& backend = Backend();
    const TNexusReply reply = backend.PerformRequest(ScheduleRequest(backend, iSlot, DatabaseFields(), true), false);
    const TRef<IPlaylist> playlist = Instance()->GetFactory()->CreatePlaylist();
    const QString station = backend.Settings().GetStationConfig(nstDefault).ID;
    // This text becomes the middle part of the history ID and must have the form that
    // AcceptHistoryID expects, such as 2024-05-01T13:00:00. Otherwise the items could not be
    // traced back to their slot.
    const QString slotText = DateTimeToISO(iSlot, false, false);
    const TRef<ISXMLNodeList> elements = reply.Contents->SelectNodes(QStringLiteral("schedule/element"));
    for (int i = 0; i < elements->GetCount(); ++i) {
        const TRef<ISXMLNode> element = elements->GetItem(i);
        const QString elementClass = element->GetAttribute(QStringLiteral("class"));
        const QString text = ScheduleElementText(element.Get());
        TRef<IPlaylistItem> item;
        bool marked = true;
        if (elementClass == QStringLiteral("M")) {
            marked = false;
            QString version;
            if (!fVersionAttribute.isEmpty()) {
                version = element->GetAttribute(fVersionAttribute);
                if (version.isEmpty())
                    version = fDefaultVersion;
            }
            const QString songID = element->GetAttribute(QStringLiteral("songId"));
            try {
                const TRef<ISXMLNode> song = FindNexusSong(reply.Contents.Get(), songID);
                if (!song)
                    throw EMessage(QStringLiteral("Invalid song ID: %1").arg(songID));
                item = SongToItem(song.Get(), version, true);
            } catch (const Exception& e) {
                item = ErrorItem(e.Message());
            }
        } else if (elementClass == QStringLiteral("L") && !fAdvertisingLogNotePrefix.isEmpty()
                   && text.startsWith(fAdvertisingLogNotePrefix)) {
            // Advertising is tested first, so a note that fits both prefixes becomes an ad
            // container. An empty prefix switches its case off; without that test every note would
            // match it, as any text starts with an empty string.
            item = AdContainer(iSlot, text, fAdvertisingLogNotePrefix, iFillAds);
        } else if (elementClass == QStringLiteral("L") && !fExternalContentLogNotePrefix.isEmpty()
                   && text.startsWith(fExternalContentLogNotePrefix)) {
            marked = false;
            item = ExternalContent(AfterPrefix(text, fExternalContentLogNotePrefix));
        } else {
            // All other elements become placeholders that show the element's text. They keep their
            // class, by which UpdateUnscheduledPositions later recognizes the open positions.
            item = Instance()->GetFactory()->CreateDummyPlaylistItem();
            item->SetTitle(text);
        }
        const TRef<IStrings> attributes = item->GetAttributes();
        if (marked)
            attributes->SetValue(cClassAttribute, elementClass);
        // Error items get the history ID as well, so a later sync still assigns them to their
        // slot. The element's own ID comes last, where Reconcile takes it from.
        attributes->SetValue(cHistoryAttribute,
                             QStringLiteral("%1/%2/%3").arg(station, slotText,
                                                            element->GetAttribute(QStringLiteral("historyId"))));
        playlist->Add(item.Get());
    }
    return playlist;
}

TRef<IPlaylist> TNexusDatabase::DoGetPlaylist(TDateTime iSlot, int iSubPlaylist)
{
    Q_UNUSED(iSubPlaylist);
    return LoadSchedule(iSlot, true);
}

TRef<IPlaylistItem> TNexusDatabase::DoCreatePlaylistItem(const QString& iID)
{
    TNexusBackend& backend = Backend();
    const TNexusRequest request = backend.PrepareRequest(QStringLiteral("getSongInfo"), nstDefault);
    request.Contents->AddChild(QStringLiteral("songList"), QString())
        ->AddChild(QStringLiteral("song"), QString())
        ->SetAttribute(QStringLiteral("songId"), iID);
    const TNexusReply reply = backend.PerformRequest(request, false);
    TRef<ISXMLNode> song;
    // The separate exception type lets a caller tell a missing song from a failed request.
    if (!reply.Contents->TrySelectNode(QStringLiteral("songList/song"), song))
        throw ENexusSongNotFound(QStringLiteral("Invalid song ID: %1").arg(iID));
    // No schedule element supplies a version here, so the default one is used, and a regionalized
    // song stays a single item without a container.
    return SongToItem(song.Get(), fDefaultVersion, false);
}

void TNexusDatabase::DoSavePlaylistItem(IPlaylistItem* iItem)
{
    // CanStoreMetadata is also false without a connection, so that case ends with this message and
    // not with the one from Backend.
    if (!CanStoreMetadata())
        throw EMessage(QStringLiteral("Items of this database cannot be saved"));
    TSong song;
    song.SongID = song.CutID = iItem->GetDatabaseID();
    song.Data = Backend().PlaylistItemToSongData(iItem);
    Backend().SaveSong(song, DatabaseFields(), true, true);
}

TRef<IPlaylist> TNexusDatabase::SongsOfReply(const TNexusReply& iReply)
{
    const TRef<IPlaylist> playlist = Instance()->GetFactory()->CreatePlaylist();
    const TRef<ISXMLNodeList> songs = iReply.Contents->SelectNodes(QStringLiteral("songList/song"));
    // Unlike in LoadSchedule, a song that cannot be turned into an item ends the whole call with
    // its exception.
    for (int i = 0; i < songs->GetCount(); ++i)
        playlist->Add(SongToItem(songs->GetItem(i).Get(), fDefaultVersion, false).Get());
    return playlist;
}

// Fills one level per call: the root gets the Categories node, that node gets the category list,
// and a category gets its songs. The root is handled before Backend is called, so this step works
// without a backend.
void TNexusDatabase::DoFillDatabaseTree(IDatabaseTree* iTree, quint32 iParent, const TDatabaseNodeData& iParentData)
{
    if (iParentData.NodeType == cDatabaseTreeRootNode) {
        iTree->AddNode(iParent, this, cCategoriesNode, QStringLiteral("Categories"), true, 0, {}, {}, 0, nullptr);
        return;
    }
    TNexusBackend& backend = Backend();
    if (iParentData.NodeType == cCategoriesNode) {
        const TNexusReply reply =
            backend.PerformRequest(backend.PrepareRequest(QStringLiteral("getCategoryList"), nstDefault), false);
        const TRef<ISXMLNodeList> categories = reply.Contents->SelectNodes(QStringLiteral("categories/category"));
        for (int i = 0; i < categories->GetCount(); ++i) {
            const TRef<ISXMLNode> category = categories->GetItem(i);
            // The category's server ID is stored with the node and comes back as iParentData.Data
            // when its songs are requested; code and name serve only for display.
            iTree->AddNode(iParent, this, cCategoryNode,
                           QStringLiteral("%1 - %2").arg(category->GetAttribute(QStringLiteral("code")),
                                                         category->GetAttribute(QStringLiteral("name"))),
                           true, 0, category->GetAttribute(QStringLiteral("id")), {}, 0, nullptr);
        }
        return;
    }
    if (iParentData.NodeType != cCategoryNode)
        return;
    const TNexusRequest request = backend.PrepareRequest(QStringLiteral("getSongsByQuery"), nstDefault);
    request.Contents->AddChild(QStringLiteral("query"), QString())
        ->AddChild(QStringLiteral("categories"), QString())
        ->AddChild(QStringLiteral("category"), QString())
        ->SetAttribute(QStringLiteral("id"), iParentData.Data);
    backend.AddSortKeys(request, nstDefault, QStringLiteral("fieldId"));
    backend.AddFieldsToRequest(request, nstDefault, true, DatabaseFields(), false);
    const TNexusReply reply = backend.PerformRequest(request, false);
    const TRef<ISXMLNodeList> songs = reply.Contents->SelectNodes(QStringLiteral("songList/song"));
    for (int i = 0; i < songs->GetCount(); ++i) {
        // The songs are read directly rather than through SongToItem, so browsing a category
        // builds no playlist items and writes no metadata back. The node keeps the SongID, from
        // which DoCreatePlaylistItem can make the item.
        const TSong song = backend.CreateSongFromXML(songs->GetItem(i).Get(), nstDefault);
        iTree->AddNode(iParent, this, cDatabaseTreeItemNode,
                       QStringLiteral("%1 - %2").arg(song.Data.Fixed(nffArtist), song.Data.Fixed(nffTitle)), false,
                       ParseTimeValue(song.Data.Fixed(nffDuration), 0.0), song.SongID, {}, 0, nullptr);
    }
}

QString TNexusDatabase::GetIDOfSongList(const QString& iName)
{
    QString result;
    RunInUpdate([&] {
        CheckConnected();
        TNexusBackend& backend = Backend();
        const TNexusReply reply =
            backend.PerformRequest(backend.PrepareRequest(QStringLiteral("getSongLists"), nstDefault), false);
        const TRef<ISXMLNodeList> lists = reply.Contents->SelectNodes(QStringLiteral("songLists/songList"));
        // Names are compared exactly, including case, and the first match wins. The return leaves
        // only the lambda; an unknown name throws instead of giving the caller an empty ID.
        for (int i = 0; i < lists->GetCount(); ++i)
            if (lists->GetItem(i)->GetAttribute(QStringLiteral("name")) == iName) {
                result = lists->GetItem(i)->GetAttribute(QStringLiteral("id"));
                return;
            }
        throw EMessage(QStringLiteral("Unknown song list: %1").arg(iName));
    });
    return result;
}

TRef<IPlaylist> TNexusDatabase::GetSongList(const QString& iID)
{
    TRef<IPlaylist> result;
    RunInUpdate([&] {
        CheckConnected();
        TNexusBackend& backend = Backend();
        const TNexusRequest request = backend.PrepareRequest(QStringLiteral("getSongsByList"), nstDefault);
        request.Contents->AddChild(QStringLiteral("songList"), QString())->SetAttribute(QStringLiteral("id"), iID);
        backend.AddFieldsToRequest(request, nstDefault, true, DatabaseFields(), false);
        // The reply is converted inside the update block too, because SongToItem needs the backend
        // and may send a request of its own to store metadata.
        result = SongsOfReply(backend.PerformRequest(request, false));
    });
    return result;
}

TRef<IPlaylist> TNexusDatabase::GetSongsByCategory(const QString& iCode)
{
    TRef<IPlaylist> result;
    RunInUpdate([&] {
        CheckConnected();
        TNexusBackend& backend = Backend();
        const TNexusRequest request = backend.PrepareRequest(QStringLiteral("getSongsByQuery"), nstDefault);
        request.Contents->AddChild(QStringLiteral("query"), QString())
            ->AddChild(QStringLiteral("category"), QString())
            ->SetAttribute(QStringLiteral("code"), iCode);
        backend.AddSortKeys(request, nstDefault, QStringLiteral("fieldId"));
        backend.AddFieldsToRequest(request, nstDefault, true, DatabaseFields(), false);
        result = SongsOfReply(backend.PerformRequest(request, false));
    });
    return result;
}

// ---------------------------------------------------------------- play log

void TNexusDatabase::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseAutoLockingDatabase::DoProcessMessage(iMessage);
    if (iMessage.MessageType != MSG_ITEM_START && iMessage.MessageType != MSG_ITEM_STOP)
        return;
    // Errors end here in the system log, so a play report that fails does not break the handling
    // of further messages.
    try {
        Reconcile(iMessage);
    } catch (const Exception& e) {
        Instance()->GetSystemLog()->Log(
            lcError, QStringLiteral("Error writing log entry into database %1: %2").arg(GetCaption(), e.Message()));
    }
}

void TNexusDatabase::Reconcile(const TMessageRec& iMessage)
{
    RunInUpdate([&] {
        // An event is dropped, not kept for later, when the option is off, the database is not
        // connected or the instance is not on air. No connection is opened just to report it.
        if (!fOptions.Contains(noReconciliation) || GetState() != dsConnected || !Instance()->GetOnAir())
            return;
        const TRef<IPlaylistItem> item = Query<IPlaylistItem>(iMessage.Data.value(0).value<TRef<IInterface>>().Get());
        if (!item)
            return;
        const QString historyID = HistoryIDOf(item.Get());
        TDateTime slot;
        // Items from other sources or another station carry no matching history ID and are passed
        // over. The slot itself is not used further here.
        if (!AcceptHistoryID(historyID, slot))
            return;
        TNexusBackend& backend = Backend();
        const TNexusRequest request = backend.PrepareRequest(QStringLiteral("reconcileElements"), nstDefault);
        const TRef<ISXMLNode> element =
            request.Contents->AddChild(QStringLiteral("elements"), QString())->AddChild(QStringLiteral("element"), QString());
        const bool start = iMessage.MessageType == MSG_ITEM_START;
        element->SetAttribute(QStringLiteral("mode"), start ? QStringLiteral("playStart") : QStringLiteral("playEnd"));
        element->AddChild(QStringLiteral("airTime"), DateTimeToISO(Instance()->FakeNow(), false, false));
        // Only the last part goes to the server, 42 in "WXYZ/2024-05-01T13:00:00/42". The index -1
        // counts from the end, so slashes in the station ID do not shift it.
        element->AddChild(QStringLiteral("historyId"), historyID.section(u'/', -1));
        // Only the stop message supplies a run time, as its fifth value; if that value is missing,
        // the conversion gives 0.
        if (!start)
            element->AddChild(QStringLiteral("runtime"), NexusDurationText(iMessage.Data.value(4).toDouble()));
        backend.PerformRequest(request, true);
    });
}

// ---------------------------------------------------------------- sync

void TNexusDatabase::UpdateUnscheduledPositions(IPlaylist* iList)
{
    RunInUpdate([&] {
        CheckConnected();
        // Grouping by slot means that each schedule is loaded once, however many of its positions
        // are still open.
        std::map<double, QList<TRef<IPlaylistItem>>> bySlot;
        for (int i = 0; i < iList->GetCount(); ++i) {
            const TRef<IPlaylistItem> item = iList->GetItem(i);
            // Items that are playing or have played are left alone, even if the server has since
            // filled their position.
            if (iList->GetMetadata(i)->GetState() != pisNormal)
                continue;
            TDateTime slot;
            if (item->GetAttributes()->GetValue(cClassAttribute) != QStringLiteral("U")
                || !AcceptHistoryID(HistoryIDOf(item.Get()), slot))
                continue;
            bySlot[slot.Value()].append(item);
        }
        for (const auto& [slotValue, items] : bySlot) {
            const TRef<IPlaylist> fresh = LoadSchedule(TDateTime(slotValue), true);
            for (const TRef<IPlaylistItem>& item : items) {
                const QString historyID = HistoryIDOf(item.Get());
                for (int f = 0; f < fresh->GetCount(); ++f) {
                    const TRef<IPlaylistItem> candidate = fresh->GetItem(f);
                    if (HistoryIDOf(candidate.Get()) != historyID)
                        continue;
                    // The position is still open on the server, so the placeholder stays.
                    if (candidate->GetAttributes()->GetValue(cClassAttribute) == QStringLiteral("U"))
                        break;
                    // The insert depends on a successful delete: if the list refuses it, the
                    // placeholder remains and no second item appears beside it. A clone goes in,
                    // as the candidate belongs to the fresh playlist.
                    const int index = iList->IndexOf(item.Get());
                    if (index >= 0 && iList->Delete(index))
                        iList->Insert(index, candidate->Clone().Get());
                    break;
                }
            }
        }
    });
}

namespace {

// Carries out on a real list the steps that SyncNexusSlot decides on. Deletions go to the playlist
// itself and insertions through the given function, which lets SyncPlaybackControl route them
// through its control. The object keeps bare pointers and references to its caller's variables, so
// it must not outlive the SyncPlaylist pass that creates it.
class TListSyncTarget final : public INexusSyncTarget
{
public:
    TListSyncTarget(IPlaylist* iList, IPlaylist* iFresh, const QList<int>& iFreshIndexes,
                    const std::function<void(int, IPlaylistItem*)>& iInsert)
        : fList(iList), fFresh(iFresh), fFreshIndexes(iFreshIndexes), fInsert(iInsert)
    {
    }

    bool DeleteAt(int iIndex) override
    {
        // What plays or played stays, whatever the list would allow.
        if (fList->GetMetadata(iIndex)->GetState() != pisNormal)
            return false;
        return fList->Delete(iIndex);
    }
    // A copy goes in: the fresh schedule's own item stays in that list, whose
    // messages and time calculation must never need the target's lock (the
    // fresh list ends while the target is held).
    void InsertAt(int iIndex, int iFreshIndex) override
    {
        // iFreshIndex counts in the key list, and fFreshIndexes translates it into an index of the
        // fresh playlist. SyncPlaylist fills the two lists in step, so equal positions belong
        // together.
        const TRef<IPlaylistItem> copy =
            QueryForced<IPlaylistItem>(fFresh->GetItem(fFreshIndexes[iFreshIndex])->Clone());
        fInsert(iIndex, copy.Get());
    }

private:
    IPlaylist* fList;
    IPlaylist* fFresh;
    const QList<int>& fFreshIndexes;
    const std::function<void(int, IPlaylistItem*)>& fInsert;
};

} // namespace

void TNexusDatabase::SyncPlaybackControl(IPlaybackControl* iControl)
{
    const TRef<IPlaylist> list = QueryForced<IPlaylist>(iControl);
    // The update bracket spans the changes of all slots. Loading a schedule can throw in between,
    // so the error path calls EndUpdate as well; otherwise the control would stay in its update
    // state.
    iControl->BeginUpdate();
    try {
        SyncPlaylist(list.Get(), [&](int iIndex, IPlaylistItem* iItem) { iControl->Insert(iIndex, iItem); });
    } catch (...) {
        iControl->EndUpdate();
        throw;
    }
    iControl->EndUpdate();
}

// First collects the slots found in the list, then handles one slot at a time: load its fresh
// schedule, locate its items, and let SyncNexusSlot bring the two in line. Items without a history
// ID of this station belong to no slot and are not compared.
void TNexusDatabase::SyncPlaylist(IPlaylist* iList, const std::function<void(int, IPlaylistItem*)>& iInsert)
{
    // The slots in order of appearance.
    QList<double> slotTimes;
    RunInRead([&] {
        for (int i = 0; i < iList->GetCount(); ++i) {
            TDateTime slot;
            // Comparing the doubles exactly works because equal slot texts convert to equal
            // values.
            if (AcceptHistoryID(HistoryIDOf(iList->GetItem(i).Get()), slot) && !slotTimes.contains(slot.Value()))
                slotTimes.append(slot.Value());
        }
    });
    for (const double slotValue : slotTimes) {
        const TDateTime slot(slotValue);
        TRef<IPlaylist> fresh;
        // The request runs in an update block of its own, which ends before the list is compared
        // and changed under the read block below.
        RunInUpdate([&] {
            CheckConnected();
            fresh = LoadSchedule(slot, false);
        });
        QStringList freshKeys;
        QList<int> freshIndexes;
        for (int f = 0; f < fresh->GetCount(); ++f) {
            const TRef<IPlaylistItem> item = fresh->GetItem(f);
            freshKeys.append(ItemKey(item.Get(), HistoryIDOf(item.Get())));
            freshIndexes.append(f);
        }
        // Positions are determined only now, after the load: the list may have changed during the
        // request, and syncing an earlier slot can shift the indexes of the later ones.
        RunInRead([&] {
            QStringList done;
            QStringList pending;
            int rangeStart = -1;
            int first = -1;
            int last = -1;
            for (int i = 0; i < iList->GetCount(); ++i) {
                const TRef<IPlaylistItem> item = iList->GetItem(i);
                const QString historyID = HistoryIDOf(item.Get());
                TDateTime itemSlot;
                if (!AcceptHistoryID(historyID, itemSlot) || itemSlot.Value() != slotValue)
                    continue;
                if (first < 0)
                    first = i;
                // A slot must form one unbroken range. With its items at 4, 5 and 7, the index 7
                // is not last + 1 = 6, so the slot is left unchanged with a warning. The return
                // ends only the lambda, and the remaining slots are still processed.
                if (last >= 0 && i != last + 1) {
                    Instance()->GetSystemLog()->Log(
                        lcWarning, QStringLiteral("Nexus: Playlist for %1 is fragmented, cannot update")
                                       .arg(FormatDateTimeEx(QStringLiteral("ddddd tt"), true, slot)));
                    return;
                }
                last = i;
                const TPlaylistItemState state = iList->GetMetadata(i)->GetState();
                // The range to update starts at the first item that is playing or still to come.
                // With items 4 to 7 in the states played, played, playing and normal, rangeStart
                // becomes 6, the keys of 4 and 5 go to done and those of 6 and 7 to pending. Once
                // it is set, all later items count as pending.
                if (rangeStart < 0 && (state == pisNormal || state == pisPlaying))
                    rangeStart = i;
                (rangeStart < 0 ? done : pending).append(ItemKey(item.Get(), historyID));
            }
            // The slot's items may have left the list while its schedule was loading; there is
            // then no place to put anything.
            if (first < 0)
                return;
            // Nothing of the slot is playing or waiting, so the range is empty and starts right
            // behind its last item: after items 4 to 7 it starts at 8.
            if (rangeStart < 0)
                rangeStart = last + 1;
            TListSyncTarget target(iList, fresh.Get(), freshIndexes, iInsert);
            SyncNexusSlot(done, pending, freshKeys, rangeStart, target);
        });
    }
}
