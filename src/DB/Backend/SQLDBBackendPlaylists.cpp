// The SQL back end's hour playlists: summaries, reading, replacing, partial
// updates, deleting ranges, slot attributes and version records.
//
// A save compares the version the client loaded with the stored one (as
// integers: "03" is "3"; an empty or missing record is 0) and claims the
// next version in the same statement that writes it: an UPDATE conditional
// on the version it read, or the INSERT of a record that was not there. A
// writer that got in between makes that statement change no row, trip the
// key or fail the engine's serialisation; each of these fails the attempt
// as a lock failure, so the frame runs the request again and the second
// attempt compares against what the other writer stored. Two saves of one
// slot never both succeed, and none overwrites the other unseen. On SQLite
// a save takes the file's write lock before it reads the version.

#include "DB/Backend/SQLDBBackend.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBExceptions.h"
#include "DB/Auth/DBPermissionsIntf.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Turns a missing instance or factory into an error at once, so callers can use the reference
// without a check. The factory stays owned by the instance.
IFactory& FactoryOf(IInstanceData* iInstance)
{
    IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr;
    if (!factory)
        throw EMessage(QStringLiteral("The instance has no factory"));
    return *factory;
}

// One group of a slot path: 0 to 65535.
int SlotGroup(const QString& iText)
{
    bool isNumber = false;
    // Parsed as 64 bits, so a value such as 5000000000 is still read and then refused by the range
    // test. An empty text is no number and raises the same error.
    const qint64 value = iText.toLongLong(&isNumber);
    if (!isNumber || value < 0 || value > 65535)
        throw EArgumentOutOfRangeException(QStringLiteral("Range check error: '%1' is no slot part").arg(iText));
    return static_cast<int>(value);
}

// The hour that the groups 1 to 4 of a slot path name. Raises the range
// error for a group above 65535, EConvertError for an impossible date or hour.
TDateTime SlotOfGroups(const QStringList& iGroups)
{
    TDateTimeParts parts;
    // value() gives an empty text for a group that is not there, which SlotGroup refuses, so a
    // short path cannot slip through as year or month 0. Whether the numbers form a real date is
    // left to Encode: month 13 passes SlotGroup and fails there.
    parts.Year = SlotGroup(iGroups.value(1));
    parts.Month = SlotGroup(iGroups.value(2));
    parts.Day = SlotGroup(iGroups.value(3));
    parts.Hour = SlotGroup(iGroups.value(4));
    return TDateTime::Encode(parts);
}

// An absent or empty group means subplaylist 0, so a path without that part addresses the same
// rows as one that ends in 0. A text that is no integer raises instead of falling back to 0.
qint32 SubPlaylistOfGroup(const QString& iText)
{
    if (iText.isEmpty())
        return 0;
    bool isNumber = false;
    const qint32 value = iText.toInt(&isNumber);
    if (!isNumber)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(iText));
    return value;
}

// The default stands in for a blank parameter only. A text that is present but no integer raises,
// so a typing error in a range request cannot quietly select another subplaylist.
qint32 IntegerParameter(const QString& iText, qint32 iDefault)
{
    if (iText.trimmed().isEmpty())
        return iDefault;
    bool isNumber = false;
    const qint32 value = iText.trimmed().toInt(&isNumber);
    if (!isNumber)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(iText));
    return value;
}

// "yyyy-mm-ddThh:nn:ss" with optional milliseconds; the zero date-time when empty.
TDateTime RangeTime(const QString& iText)
{
    if (iText.trimmed().isEmpty())
        return TDateTime();
    TDateTime value;
    // Unlike an empty text, an unreadable one raises. DeletePlaylists relies on this: a misspelt
    // bound stops the request before a row is deleted.
    if (!TryISOToDateTime(iText.trimmed(), value))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(iText));
    return value;
}

// A version as a number: empty is 0, nothing for a text that is no integer.
std::optional<qint64> VersionNumber(const QString& iVersion)
{
    const QString text = iVersion.trimmed();
    // Three outcomes the callers tell apart: "" gives 0, "07" gives 7, "abc" gives no value.
    // SameVersion then falls back to comparing text, and BeginPlaylistSave counts on from 0.
    if (text.isEmpty())
        return 0;
    bool isNumber = false;
    const qint64 value = text.toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return value;
}

// Compares as numbers when both sides are numbers, so "03" equals "3" and "" equals "0". If one
// side is no number the trimmed texts decide: "abc" equals " abc " but not "".
bool SameVersion(const QString& iA, const QString& iB)
{
    const std::optional<qint64> a = VersionNumber(iA);
    const std::optional<qint64> b = VersionNumber(iB);
    if (a && b)
        return *a == *b;
    return iA.trimmed() == iB.trimmed();
}

// Another writer changed the version record between our read and our write.
[[noreturn]] void RaiseConcurrentSave()
{
    // The error kind matters more than the text: sekRecordLocked marks this as a lock failure,
    // which gets the request run again. Another kind would end the request with an error although
    // a second attempt can settle it.
    throw ESQLDatabaseError(QStringLiteral("The playlist was saved by another writer at the same time"),
                            sekRecordLocked, {});
}

// A unique key refused a row.
bool IsDuplicateKey(const ESQLDatabaseError& iError, TDBSQLServerType iType)
{
    // One database error can carry several entries, and the telling code may stand in any of them,
    // so all are searched. PostgreSQL is recognised by its SQLSTATE, the other servers by their
    // native error number.
    for (const TSQLErrorEntry& entry : iError.Errors()) {
        switch (iType) {
        case stPG:
        case stOldPG:
            if (entry.SQLState == QLatin1String("23505"))
                return true;
            break;
        case stMySQL:
        case stOldMySQL:
            if (entry.NativeCode == 1062)
                return true;
            break;
        case stMSSQL:
            if (entry.NativeCode == 2627 || entry.NativeCode == 2601)
                return true;
            break;
        case stSQLite:
            // SQLite can report extended result codes, whose low byte holds the primary code. The
            // mask makes both forms match: 2067 & 0xFF is 19, and so is 1555 & 0xFF.
            if ((entry.NativeCode & 0xFF) == 19)
                return true;
            break;
        }
    }
    return false;
}

} // namespace

// ---- version records ----

bool TSQLDBBackend::ReadPlaylistVersionRecord(qint32 iStation, TDateTime iSlot, qint32 iSubPlaylist,
                                              TPlaylistVersionInfo& oInfo)
{
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
        QStringLiteral("SELECT version, edit_user, edit_computer, edit_time FROM playlist_info WHERE station=:station "
                       "AND slot=:slot AND subplaylist=:subplaylist"));
    select->SetIntByName(QStringLiteral("station"), iStation);
    select->SetTimestampByName(QStringLiteral("slot"), iSlot);
    select->SetIntByName(QStringLiteral("subplaylist"), iSubPlaylist);
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    // Reset before the first row is fetched, so that a slot without a record leaves an empty info
    // and nothing from an earlier use of oInfo. Callers that ignore the return value, such as
    // ServePlaylist, depend on this.
    oInfo = TPlaylistVersionInfo();
    if (!rows->Next())
        return false;
    // NULL becomes the empty text, which counts as version 0. ClaimPlaylistVersion takes an empty
    // version of an existing record as the sign to test for IS NULL, so the two places must agree.
    oInfo.Version = rows->IsNull(1) ? QString() : rows->GetString(1);
    oInfo.EditUser = rows->IsNull(2) ? QString() : rows->GetString(2);
    oInfo.EditComputer = rows->IsNull(3) ? QString() : rows->GetString(3);
    oInfo.EditTime = rows->IsNull(4) ? TDateTime() : rows->GetTimestamp(4);
    return true;
}

// The common start of StorePlaylist and UpdatePlaylist: reads the path, checks permission and
// upload, and compares the versions. It writes nothing itself; the result carries what
// ClaimPlaylistVersion needs to take the next version. The path is parsed before the permission
// check because the level is asked for the subplaylist it names.
TSQLDBBackend::TPlaylistSave TSQLDBBackend::BeginPlaylistSave(TRouteContext& ioContext)
{
    TPlaylistSave save;
    save.Slot = SlotOfGroups(ioContext.Groups);
    save.SubPlaylist = SubPlaylistOfGroup(ioContext.Groups.value(6));
    fPermissions->RequireUserLevel(ioContext.Request.Station, dbulDJ, QString::number(save.SubPlaylist));
    RequireUploadDocument(ioContext.Request, ptObject);
    save.Upload = ioContext.Request.UploadDocument->AsObject();
    save.Expected = PlaylistVersionInfoFromObject(save.Upload->FindObjectOrEmpty(QStringLiteral("VersionInfo")).Get());

    // SQLite locks the whole file: taking its write lock before the read
    // makes a second writer wait for the first one's commit (and then see
    // its version) instead of failing on a read that went stale.
    if (fSettings.ServerType == stSQLite)
        fConnection->PrepareStatement(QStringLiteral("UPDATE playlist_info SET version=version WHERE 1=0"))
            ->ExecuteUpdatePrepared();
    // Whether a record was found is kept in Exists and later decides between UPDATE and INSERT. An
    // existing record with a NULL version also counts as 0, but it must be updated, as an INSERT
    // would meet the row already there.
    save.Exists = ReadPlaylistVersionRecord(ioContext.StationNumber, save.Slot, save.SubPlaylist, save.Current);
    // If the client loaded version 4 and 5 is stored, it gets a 409 with the stored record as its
    // body, so it can show who saved in between. The force parameter skips this comparison only;
    // the claim that follows still checks that the record has not changed since it was read.
    if (!SameVersion(save.Current.Version, save.Expected.Version) && !ioContext.HasParameter(QStringLiteral("force")))
        throw EDBBackendException(409, PlaylistVersionInfoToObject(save.Current)->AsJSon(false, false),
                                  QStringLiteral("Conflict"));
    // A stored version that is no number counts as 0, as an empty one does.
    save.NewVersion = VersionNumber(save.Current.Version).value_or(0) + 1;
    // NewVersion is counted from the stored version and not from the client's. A forced save that
    // expected 4 while 7 is stored writes 8, so version numbers do not go backwards.
    return save;
}

// Takes the next version for this request, in one statement that is both test and write. Must run
// before the rows of the slot are touched, since its failure is what keeps a second writer away
// from them. iCreate says whether a missing record is to be made.
void TSQLDBBackend::ClaimPlaylistVersion(qint32 iStation, const TPlaylistSave& iSave, bool iCreate)
{
    // User, computer and time of the edit are those the client sent in VersionInfo; only the
    // version number is set by the server.
    const TPlaylistVersionInfo& edit = iSave.Expected;
    // Binds the seven names that the UPDATE and the INSERT share, so both must keep using all of
    // them. The extra :current of the UPDATE is bound separately.
    const auto bindRecord = [&](ISQLPreparedStatement& ioStatement) {
        ioStatement.SetIntByName(QStringLiteral("version"), iSave.NewVersion);
        ioStatement.SetStringByName(QStringLiteral("edit_user"), edit.EditUser);
        ioStatement.SetStringByName(QStringLiteral("edit_computer"), edit.EditComputer);
        // A zero or invalid time is stored as NULL, which ReadPlaylistVersionRecord turns back
        // into the zero date-time.
        if (edit.EditTime.Value() == 0 || !edit.EditTime.IsValid())
            ioStatement.SetNullByName(QStringLiteral("edit_time"), SQLConnection::ftDateTime);
        else
            ioStatement.SetTimestampByName(QStringLiteral("edit_time"), edit.EditTime);
        ioStatement.SetIntByName(QStringLiteral("station"), iStation);
        ioStatement.SetTimestampByName(QStringLiteral("slot"), iSave.Slot);
        ioStatement.SetIntByName(QStringLiteral("subplaylist"), iSave.SubPlaylist);
    };

    if (iSave.Exists) {
        // Only while the record still holds the version this request read.
        const std::optional<qint64> current = VersionNumber(iSave.Current.Version);
        // The condition depends on what was read. A NULL version needs IS NULL, because in SQL a
        // comparison with NULL is never true and the UPDATE would find no row; a numeric one is
        // compared with the value read.
        QString condition;
        if (iSave.Current.Version.isEmpty())
            condition = QStringLiteral("version IS NULL");
        else if (current)
            condition = QStringLiteral("version=:current");
        else
            condition = QStringLiteral("version IS NOT NULL");
        const TRef<ISQLPreparedStatement> update = fConnection->PrepareStatement(
            QStringLiteral("UPDATE playlist_info SET version=:version, edit_user=:edit_user, "
                           "edit_computer=:edit_computer, edit_time=:edit_time WHERE station=:station AND slot=:slot "
                           "AND subplaylist=:subplaylist AND ")
            + condition);
        bindRecord(*update);
        // The same test as the one that put :current into the condition; the other forms have no
        // such parameter to bind.
        if (!iSave.Current.Version.isEmpty() && current)
            update->SetIntByName(QStringLiteral("current"), *current);
        // Read 5, while another writer stored 6 in the meantime: version=5 finds no row and the
        // count is 0. A matching row always gets a new version number, so it is counted even by a
        // server that reports only rows whose values really changed.
        if (update->ExecuteUpdatePrepared() != 1)
            RaiseConcurrentSave();
        return;
    }
    if (!iCreate)
        return;
    const TRef<ISQLPreparedStatement> insert = fConnection->PrepareStatement(
        QStringLiteral("INSERT INTO playlist_info (station, slot, subplaylist, version, edit_user, edit_computer, "
                       "edit_time) VALUES (:station, :slot, :subplaylist, :version, :edit_user, :edit_computer, "
                       ":edit_time)"));
    bindRecord(*insert);
    // Two first saves of a slot can both find no record and both insert; the key refuses the
    // second. Reported as a lock failure, the request runs again, finds the record and goes
    // through the version comparison. Other database errors pass on unchanged.
    try {
        insert->ExecuteUpdatePrepared();
    } catch (const ESQLDatabaseError& e) {
        if (IsDuplicateKey(e, fSettings.ServerType))
            RaiseConcurrentSave();
        throw;
    }
}

// Answers with the edit data the client sent and the version just claimed. The client has to send
// that version with its next save of the slot, or it gets a conflict.
TRef<IPersistentObject> TSQLDBBackend::NewVersionReply(const TPlaylistSave& iSave)
{
    TPlaylistVersionInfo reply = iSave.Expected;
    reply.Version = QString::number(iSave.NewVersion);
    return PlaylistVersionInfoToObject(reply);
}

// ---- routes ----

void TSQLDBBackend::ServePlaylistSummaries(TRouteContext& ioContext)
{
    // Two queries fill one reply: the first counts entries and sums durations per slot, the second
    // adds the attributes. Both use a half-open range: from 10:00 to 12:00 covers the hours 10 and
    // 11, so neighbouring ranges do not overlap.
    const qint32 subPlaylist = IntegerParameter(ioContext.Parameter(QStringLiteral("subplaylist")), 0);
    const TDateTime from = RangeTime(ioContext.Parameter(QStringLiteral("from")));
    const TDateTime to = RangeTime(ioContext.Parameter(QStringLiteral("to")));

    const TRef<IPersistentArray> reply = CreatePersistentArray();
    QHash<QString, TRef<IPersistentObject>> entries;
    // Finds or creates the reply object of a slot, keyed by its ISO text, so that both queries
    // write into the same object. It starts with zero counts and empty attributes, which is what a
    // slot shows that has attributes but no entries.
    const auto entryOf = [&](TDateTime iSlot) {
        const QString key = DateTimeToISO(iSlot);
        TRef<IPersistentObject> entry = entries.value(key);
        if (!entry) {
            entry = reply->AddObject();
            entry->SetString(QStringLiteral("Time"), key);
            entry->SetNumber(QStringLiteral("ItemCount"), 0);
            entry->SetNumber(QStringLiteral("Duration"), 0);
            entry->CreateObject(QStringLiteral("Attributes"));
            entries.insert(key, entry);
        }
        return entry;
    };

    {
        // An entry's own duration goes before that of the library item. SUM is NULL when none of
        // the rows has either; this is answered as 0.
        const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
            QStringLiteral("SELECT p.slot, COUNT(p.pos), SUM(COALESCE(p.duration, i.duration)) FROM playlist p LEFT "
                           "JOIN items i ON i.idx=p.item WHERE p.station=:station AND p.subplaylist=:subplaylist AND "
                           "p.slot >= :slot1 AND p.slot < :slot2 GROUP BY p.slot ORDER BY p.slot"));
        select->SetIntByName(QStringLiteral("station"), ioContext.StationNumber);
        select->SetIntByName(QStringLiteral("subplaylist"), subPlaylist);
        select->SetTimestampByName(QStringLiteral("slot1"), from);
        select->SetTimestampByName(QStringLiteral("slot2"), to);
        const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
        while (rows->Next()) {
            const TRef<IPersistentObject> entry = entryOf(rows->GetTimestamp(1));
            entry->SetNumber(QStringLiteral("ItemCount"), rows->GetInt64(2));
            entry->SetNumber(QStringLiteral("Duration"), rows->IsNull(3) ? 0.0 : rows->GetFloat(3));
        }
    }
    // Attributes belong to the slot, not to a subplaylist, so this query does not filter by one.
    // Slots first met here are appended behind those of the first query, in the order of the
    // attribute names and not of time. NOCASE is for SQLite, whose default comparison would sort
    // "Z" before "a".
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
        QStringLiteral("SELECT slot, name, value FROM playlist_attributes WHERE station=:station AND slot >= :slot1 "
                       "AND slot < :slot2 ORDER BY name {IF SQLite}COLLATE NOCASE{FI}"));
    select->SetIntByName(QStringLiteral("station"), ioContext.StationNumber);
    select->SetTimestampByName(QStringLiteral("slot1"), from);
    select->SetTimestampByName(QStringLiteral("slot2"), to);
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    while (rows->Next())
        entryOf(rows->GetTimestamp(1))
            ->FindOrCreateObject(QStringLiteral("Attributes"))
            ->SetString(rows->GetString(2), rows->IsNull(3) ? QString() : rows->GetString(3));
    ioContext.Reply = reply;
}

void TSQLDBBackend::DeletePlaylists(TRouteContext& ioContext)
{
    // The explicit delete parameter is demanded before anything else is read, so a request that
    // merely hits this route with a range removes nothing.
    if (!ioContext.HasParameter(QStringLiteral("delete")))
        throw EInvalidRequest(QStringLiteral("Invalid operation"));
    const qint32 subPlaylist = IntegerParameter(ioContext.Parameter(QStringLiteral("subplaylist")), 0);
    const TDateTime from = RangeTime(ioContext.Parameter(QStringLiteral("from")));
    const TDateTime to = RangeTime(ioContext.Parameter(QStringLiteral("to")));
    fPermissions->RequireUserLevel(ioContext.Request.Station, dbulDJ, QString::number(subPlaylist));

    // The version records go with the entries. A cleared slot then counts as version 0 again, and
    // its next save creates a record with version 1. Table names cannot be bound as parameters,
    // hence the fixed list joined into the text.
    QStringList tables{QStringLiteral("playlist"), QStringLiteral("playlist_info")};
    for (const QString& table : tables) {
        const TRef<ISQLPreparedStatement> remove = fConnection->PrepareStatement(
            QStringLiteral("DELETE FROM ") + table
            + QStringLiteral(" WHERE station=:station AND subplaylist=:subplaylist AND slot >= :slot1 AND slot < :slot2"));
        remove->SetIntByName(QStringLiteral("station"), ioContext.StationNumber);
        remove->SetIntByName(QStringLiteral("subplaylist"), subPlaylist);
        remove->SetTimestampByName(QStringLiteral("slot1"), from);
        remove->SetTimestampByName(QStringLiteral("slot2"), to);
        remove->ExecuteUpdatePrepared();
    }
    // The attributes are shared by all subplaylists of a slot, so deleting subplaylist 3 must
    // leave them; they go only with subplaylist 0.
    if (subPlaylist == 0) {
        const TRef<ISQLPreparedStatement> remove = fConnection->PrepareStatement(
            QStringLiteral("DELETE FROM playlist_attributes WHERE station=:station AND slot >= :slot1 AND slot < :slot2"));
        remove->SetIntByName(QStringLiteral("station"), ioContext.StationNumber);
        remove->SetTimestampByName(QStringLiteral("slot1"), from);
        remove->SetTimestampByName(QStringLiteral("slot2"), to);
        remove->ExecuteUpdatePrepared();
    }
}

void TSQLDBBackend::ServePlaylist(TRouteContext& ioContext)
{
    const TDateTime slot = SlotOfGroups(ioContext.Groups);
    const qint32 subPlaylist = SubPlaylistOfGroup(ioContext.Groups.value(6));
    const qint32 station = ioContext.StationNumber;
    IFactory& factory = FactoryOf(Instance());

    // 1. The library items of the entries, at once.
    const QString table = AcquireTempTable(ttkList);
    // Gives the temporary table back on every way out of the method, also when loading the items
    // or building the reply raises. It must stay declared directly after the table is acquired, or
    // an exception in between would leave the table in use.
    struct TRelease
    {
        TSQLDBBackend* Backend;
        QString Table;
        ~TRelease() { Backend->ReleaseTempTable(Table); }
    } release{this, table};
    {
        // Collects the item ids inside the database, so the library items are loaded by one call
        // instead of one query per entry. Entries without an item carry their data as XML and are
        // left out.
        const TRef<ISQLPreparedStatement> fill = fConnection->PrepareStatement(
            QStringLiteral("INSERT INTO ") + table
            + QStringLiteral(" (idx) SELECT item FROM playlist WHERE station=:station AND slot=:slot AND "
                             "subplaylist=:subplaylist AND item IS NOT NULL"));
        fill->SetIntByName(QStringLiteral("station"), station);
        fill->SetTimestampByName(QStringLiteral("slot"), slot);
        fill->SetIntByName(QStringLiteral("subplaylist"), subPlaylist);
        fill->ExecuteUpdatePrepared();
    }
    const TPlaylistItemDict library = LoadItemDict(table, true, ioContext.Progress.Get());

    // 2. The entries in playlist order.
    const TRef<IPlaylist> playlist = factory.CreatePlaylist();
    // The order of the columns fixes the positions 1 to 6 used below. ORDER BY pos is needed
    // because Add takes the entries in the order they arrive and pos itself is not read.
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
        QStringLiteral("SELECT item, xmldata, timing, fixtime, state, uniqueid FROM playlist WHERE station=:station "
                       "AND slot=:slot AND subplaylist=:subplaylist ORDER BY pos"));
    select->SetIntByName(QStringLiteral("station"), station);
    select->SetTimestampByName(QStringLiteral("slot"), slot);
    select->SetIntByName(QStringLiteral("subplaylist"), subPlaylist);
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    while (rows->Next()) {
        TRef<IPlaylistItem> item;
        try {
            const bool hasItem = !rows->IsNull(1);
            const bool hasXML = !rows->IsNull(2);
            const qint32 id = hasItem ? rows->GetInt(1) : 0;
            // value() gives an entry without an item when the id is not in the dictionary. That is
            // an error only if the row has no XML either; with XML the entry can still be built
            // although its library item is gone.
            const TRef<IPlaylistItem> libraryItem = hasItem ? library.value(id).Item : TRef<IPlaylistItem>();
            if (hasItem && !libraryItem && !hasXML)
                throw EDBBackendException404(QStringLiteral("Item %1 not found").arg(id));
            if (!hasXML) {
                // A clone, because timing and fix time are set on it below. Without it an item
                // that stands twice in the hour would be one shared object, and the second entry
                // would change the first.
                item = QueryForced<IPlaylistItem>(libraryItem->Clone().Get());
            } else {
                item = factory.CreatePlaylistItemFromXMLString(rows->GetMemo(2));
                if (hasItem) {
                    item->SetDatabaseID(QString::number(id));
                    // The library's filename replaces the one in the stored XML, so that an entry
                    // follows its file when the library changed the path after the playlist was
                    // saved.
                    if (libraryItem && item->IsFile() && libraryItem->IsFile())
                        item->AsFile()->SetFilename(libraryItem->AsFile()->GetFilename());
                }
            }
        } catch (const std::exception& e) {
            // The hour still reads; the entry says what went wrong.
            const TRef<IPlaylistItem> dummy = factory.CreateDummyPlaylistItem();
            dummy->SetTitle(QString::fromUtf8(e.what()));
            playlist->Add(dummy.Get());
            // The placeholder keeps the place of the broken entry in the list, so those after it
            // do not move up. Timing, state and unique ID of the row are skipped for it.
            continue;
        }
        // StorePlaylist writes NULL for timNormal, and NULL leaves the timing the item already
        // has. An unknown key is read as timNormal.
        if (!rows->IsNull(3)) {
            item->SetTiming(TEnum<TTiming>::FromKeyDef(rows->GetString(3), timNormal));
            const TTiming timing = item->GetTiming();
            // A fix time has a meaning only for hard and soft timing; StorePlaylist writes it
            // under the same condition. Only the time of day is kept, since the date is that of
            // the slot.
            if ((timing == timHard || timing == timSoft) && !rows->IsNull(4))
                item->SetFixTime(rows->GetTime(4).TimePart());
        }
        const int index = playlist->Add(item.Get());
        // State and unique ID belong to the place in the playlist and not to the item, so they can
        // be set only after Add has given the index.
        if (const TRef<IPlaylistItemMetadata> metadata = playlist->GetMetadata(index)) {
            metadata->SetState(
                TEnum<TPlaylistItemState>::FromKeyDef(rows->IsNull(5) ? QString() : rows->GetString(5), pisNormal));
            metadata->SetUniqueID(rows->IsNull(6) ? QString() : rows->GetString(6));
        }
    }

    // 3. The document with the version record.
    TPlaylistVersionInfo version;
    // The return value can be ignored: without a record the info stays empty, and a client that
    // sends it back is compared as version 0, which matches a slot never saved.
    ReadPlaylistVersionRecord(station, slot, subPlaylist, version);
    const TRef<IPersistentObject> reply = playlist->Save(0);
    reply->SetObject(QStringLiteral("VersionInfo"), PlaylistVersionInfoToObject(version));
    ioContext.Reply = reply;
}

// Replaces the whole slot: compare versions, load the upload, claim the version, delete the old
// rows, insert the new ones. The upload is loaded before the claim, so a document the playlist
// cannot load fails before a row of the slot is changed.
void TSQLDBBackend::StorePlaylist(TRouteContext& ioContext)
{
    const TPlaylistSave save = BeginPlaylistSave(ioContext);
    const qint32 station = ioContext.StationNumber;
    const TRef<IPlaylist> playlist = FactoryOf(Instance()).CreatePlaylist();
    playlist->Load(save.Upload.Get());

    // The version first: a concurrent writer of this slot is stopped here.
    ClaimPlaylistVersion(station, save, true);

    {
        const TRef<ISQLPreparedStatement> remove = fConnection->PrepareStatement(
            QStringLiteral("DELETE FROM playlist WHERE station=:station AND slot=:slot AND subplaylist=:subplaylist"));
        remove->SetIntByName(QStringLiteral("station"), station);
        remove->SetTimestampByName(QStringLiteral("slot"), save.Slot);
        remove->SetIntByName(QStringLiteral("subplaylist"), save.SubPlaylist);
        remove->ExecuteUpdatePrepared();
    }
    // Up to cRowsPerInsert rows a statement: an hour goes to the server in
    // one round trip instead of one per entry.
    constexpr int cRowsPerInsert = 50;
    const int count = playlist->GetCount();
    // 120 entries make three statements of 50, 50 and 20 rows; an empty playlist makes none and
    // leaves the slot with its version record only. A full statement has 8 names per row and 3
    // shared ones, 403 in all. Servers limit the parameters of one statement, so check this before
    // raising the constant.
    for (int first = 0; first < count; first += cRowsPerInsert) {
        const int rows = std::min(cRowsPerInsert, count - first);
        // The three playback columns are reset to NULL by a full save; UpdatePlaylist fills them
        // once an entry has been played.
        QString sql = QStringLiteral("INSERT INTO playlist (station, subplaylist, slot, pos, item, duration, xmldata, "
                                     "timing, fixtime, state, uniqueid, starttime, startposition, stoptime) VALUES ");
        for (int row = 0; row < rows; ++row)
            sql += (row > 0 ? QStringLiteral(", ") : QString())
                + QStringLiteral("(:station, :subplaylist, :slot, :pos%1, :item%1, :duration%1, :xmldata%1, :timing%1, "
                                 ":fixtime%1, :state%1, :uniqueid%1, NULL, NULL, NULL)")
                      .arg(row);
        const TRef<ISQLPreparedStatement> insert = fConnection->PrepareStatement(sql);
        insert->SetIntByName(QStringLiteral("station"), station);
        insert->SetIntByName(QStringLiteral("subplaylist"), save.SubPlaylist);
        insert->SetTimestampByName(QStringLiteral("slot"), save.Slot);
        for (int row = 0; row < rows; ++row) {
            const int pos = first + row;
            // The names are numbered within the statement, while pos counts through the playlist:
            // in the second statement :pos0 is bound to 50.
            const QString key = QString::number(row);
            const auto name = [&key](const char* iColumn) { return QLatin1String(iColumn) + key; };
            const TRef<IPlaylistItem> item = playlist->GetItem(pos);
            const TRef<IPlaylistItemMetadata> metadata = playlist->GetMetadata(pos);
            insert->SetIntByName(name("pos"), pos);
            // Stored with each entry so that ServePlaylistSummaries can sum the hour without
            // asking the library item.
            insert->SetFloatByName(name("duration"), item->GetEffectivePlaybackDuration());
            const QString databaseID = item->GetDatabaseID().trimmed();
            if (!databaseID.isEmpty()) {
                bool isNumber = false;
                const qint32 id = databaseID.toInt(&isNumber);
                if (!isNumber)
                    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(databaseID));
                insert->SetIntByName(name("item"), id);
                // An unchanged library entry is stored without XML, so reading the hour shows the
                // current library data. Customized entries, and cueable ones with a snapshot, need
                // the XML because it holds what differs from the library.
                const bool changed = item->GetCustomized() || (item->IsCueable() && item->HasSnapshot());
                if (changed)
                    insert->SetMemoByName(name("xmldata"), item->GetFilteredXML(128));
                else
                    insert->SetNullByName(name("xmldata"), SQLConnection::ftMemo);
            } else {
                insert->SetNullByName(name("item"), SQLConnection::ftInteger);
                // Without a database id nothing else describes the entry, so its XML has to be
                // stored in any case.
                insert->SetMemoByName(name("xmldata"), item->GetXML(false));
            }
            const TTiming timing = item->GetTiming();
            if (timing == timNormal)
                insert->SetNullByName(name("timing"), SQLConnection::ftString);
            else
                insert->SetStringByName(name("timing"), TEnum<TTiming>::ToKey(timing));
            if (timing == timHard || timing == timSoft)
                insert->SetTimeByName(name("fixtime"), item->GetFixTime().TimePart());
            else
                insert->SetNullByName(name("fixtime"), SQLConnection::ftTime);
            insert->SetStringByName(name("state"),
                                    TEnum<TPlaylistItemState>::ToKey(metadata ? metadata->GetState() : pisNormal));
            insert->SetStringByName(name("uniqueid"),
                                    metadata ? metadata->GetUniqueID() : QString());
        }
        insert->ExecuteUpdatePrepared();
    }
    ioContext.Reply = NewVersionReply(save);
}

// Changes single entries without sending the whole hour: the version is claimed as for a full
// save, then the deletions and the metadata updates are applied to rows found by their unique ID.
// The order of the entries is not touched.
void TSQLDBBackend::UpdatePlaylist(TRouteContext& ioContext)
{
    const TPlaylistSave save = BeginPlaylistSave(ioContext);
    const qint32 station = ioContext.StationNumber;
    // A slot without a record gets one now, so that the version answered
    // is the one the next save is compared with.
    ClaimPlaylistVersion(station, save, true);

    // Called again for each execution, together with the values of that entry, so each run of a
    // reused statement has its full set of parameters.
    const auto bindSlot = [&](ISQLPreparedStatement& ioStatement) {
        ioStatement.SetIntByName(QStringLiteral("station"), station);
        ioStatement.SetTimestampByName(QStringLiteral("slot"), save.Slot);
        ioStatement.SetIntByName(QStringLiteral("subplaylist"), save.SubPlaylist);
    };
    // Reads a member that may have several types: missing and null give an empty text, strings
    // come without quotes, other types as their JSON text.
    const auto text = [](const TRef<IPersistentStorage>& iValue) {
        if (!iValue)
            return QString();
        switch (iValue->GetType()) {
        case ptString:
            return iValue->AsString()->GetValue();
        case ptNull:
            return QString();
        default:
            return iValue->AsJSon(false, false);
        }
    };

    // Deletions run before updates, so an entry named in both lists is gone and its update changes
    // no row. The pos values of the remaining rows keep their gaps, which does no harm as
    // ServePlaylist only sorts by them.
    const TRef<IPersistentArray> deleted = save.Upload->FindArrayOrEmpty(QStringLiteral("DeleteItems"));
    if (deleted->GetCount() > 0) {
        const TRef<ISQLPreparedStatement> remove = fConnection->PrepareStatement(
            QStringLiteral("DELETE FROM playlist WHERE station=:station AND slot=:slot AND subplaylist=:subplaylist AND "
                           "uniqueid=:uniqueid"));
        for (int i = 0; i < deleted->GetCount(); ++i) {
            bindSlot(*remove);
            remove->SetStringByName(QStringLiteral("uniqueid"), text(deleted->GetItem(i)));
            remove->ExecuteUpdatePrepared();
        }
    }

    const TRef<IPersistentArray> updates = save.Upload->FindArrayOrEmpty(QStringLiteral("UpdateMetadata"));
    if (updates->GetCount() > 0) {
        const TRef<ISQLPreparedStatement> update = fConnection->PrepareStatement(
            QStringLiteral("UPDATE playlist SET state=:state, starttime=:starttime, startposition=:startposition, "
                           "stoptime=:stoptime WHERE station=:station AND slot=:slot AND subplaylist=:subplaylist AND "
                           "uniqueid=:uniqueid"));
        for (int i = 0; i < updates->GetCount(); ++i) {
            const TRef<IPersistentStorage> element = updates->GetItem(i);
            if (!element || element->GetType() != ptObject)
                throw EInvalidRequest(QStringLiteral("Invalid upload document type"));
            const TRef<IPersistentObject> entry = element->AsObject();
            bindSlot(*update);
            update->SetStringByName(QStringLiteral("uniqueid"), text(entry->FindValue(QStringLiteral("ID"))));
            // The state is stored as sent, without a check against the known keys. ServePlaylist
            // reads an unknown or empty one as pisNormal.
            update->SetStringByName(QStringLiteral("state"), text(entry->FindValue(QStringLiteral("State"))));
            const TDateTime start =
                ISOToDateTimeDef(text(entry->FindValue(QStringLiteral("StartTime"))).trimmed(), TDateTime());
            // The start time decides about all three columns: without a readable one, position and
            // stop time are cleared too, even if the client sent them. With a start but no stop,
            // stoptime becomes NULL, as for an entry that is still playing.
            if (start.Value() != 0) {
                update->SetTimestampByName(QStringLiteral("starttime"), start);
                update->SetFloatByName(QStringLiteral("startposition"),
                                       entry->FindNumber(QStringLiteral("StartPosition"), 0));
                const TDateTime stop =
                    ISOToDateTimeDef(text(entry->FindValue(QStringLiteral("StopTime"))).trimmed(), TDateTime());
                if (stop.Value() != 0)
                    update->SetTimestampByName(QStringLiteral("stoptime"), stop);
                else
                    update->SetNullByName(QStringLiteral("stoptime"), SQLConnection::ftDateTime);
            } else {
                update->SetNullByName(QStringLiteral("starttime"), SQLConnection::ftDateTime);
                update->SetNullByName(QStringLiteral("startposition"), SQLConnection::ftFloat);
                update->SetNullByName(QStringLiteral("stoptime"), SQLConnection::ftDateTime);
            }
            update->ExecuteUpdatePrepared();
        }
    }
    ioContext.Reply = NewVersionReply(save);
}

// Answers with one object whose members are the attributes, each as a string; a NULL value becomes
// "". A slot without attributes gives an empty object and no error.
void TSQLDBBackend::ServePlaylistAttributes(TRouteContext& ioContext)
{
    const TDateTime slot = SlotOfGroups(ioContext.Groups);
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
        QStringLiteral("SELECT name, value FROM playlist_attributes WHERE station=:station AND slot=:slot ORDER BY "
                       "name {IF SQLite}COLLATE NOCASE{FI}"));
    select->SetIntByName(QStringLiteral("station"), ioContext.StationNumber);
    select->SetTimestampByName(QStringLiteral("slot"), slot);
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    const TRef<IPersistentObject> reply = CreatePersistentObject();
    while (rows->Next())
        reply->SetString(rows->GetString(1), rows->IsNull(2) ? QString() : rows->GetString(2));
    ioContext.Reply = reply;
}

// Replaces the full set: attributes missing from the upload are gone afterwards, and an empty
// object clears the slot. No version is compared or claimed, so saving attributes does not cause a
// conflict for a client editing the playlist. The permission is asked for subplaylist 0, as the
// attributes hold for the whole slot.
void TSQLDBBackend::StorePlaylistAttributes(TRouteContext& ioContext)
{
    const TDateTime slot = SlotOfGroups(ioContext.Groups);
    fPermissions->RequireUserLevel(ioContext.Request.Station, dbulDJ, QStringLiteral("0"));
    RequireUploadDocument(ioContext.Request, ptObject);
    const TRef<IPersistentObject> upload = ioContext.Request.UploadDocument->AsObject();
    {
        const TRef<ISQLPreparedStatement> remove = fConnection->PrepareStatement(
            QStringLiteral("DELETE FROM playlist_attributes WHERE station=:station AND slot=:slot"));
        remove->SetIntByName(QStringLiteral("station"), ioContext.StationNumber);
        remove->SetTimestampByName(QStringLiteral("slot"), slot);
        remove->ExecuteUpdatePrepared();
    }
    const TRef<ISQLPreparedStatement> insert = fConnection->PrepareStatement(
        QStringLiteral("INSERT INTO playlist_attributes (station, slot, name, value) VALUES (:station, :slot, :name, "
                       ":value)"));
    for (const QString& name : upload->GetNamesArray()) {
        const TRef<IPersistentStorage> value = upload->GetValue(name);
        insert->SetIntByName(QStringLiteral("station"), ioContext.StationNumber);
        insert->SetTimestampByName(QStringLiteral("slot"), slot);
        insert->SetStringByName(QStringLiteral("name"), name);
        // The column holds text, so other types are stored as JSON: the number 5 becomes "5" and
        // is also read back as a string.
        insert->SetStringByName(QStringLiteral("value"),
                                value->GetType() == ptString ? value->AsString()->GetValue()
                                                             : value->AsJSon(false, false));
        insert->ExecuteUpdatePrepared();
    }
}

void TSQLDBBackend::ServePlaylistVersionInfo(TRouteContext& ioContext)
{
    const TDateTime slot = SlotOfGroups(ioContext.Groups);
    // The subplaylist is group 5 on this route, while ServePlaylist and BeginPlaylistSave take it
    // from group 6. A slot without a record is answered with an empty version info.
    const qint32 subPlaylist = SubPlaylistOfGroup(ioContext.Groups.value(5));
    TPlaylistVersionInfo version;
    ReadPlaylistVersionRecord(ioContext.StationNumber, slot, subPlaylist, version);
    ioContext.Reply = PlaylistVersionInfoToObject(version);
}
