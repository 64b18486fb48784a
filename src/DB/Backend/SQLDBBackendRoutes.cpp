// The SQL back end's routes of stations, storages, sub-playlists, folders
// and item lists. Every value of a request is bound; SQL text takes only
// integers and pool table names.

#include "DB/Backend/SQLDBBackend.h"

#include "DB/DBExceptions.h"
#include "DB/Auth/DBPermissionsIntf.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/ItemSearchQueryIntf.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <limits>

namespace {

// Shows the source text itself when no translation is installed, so the English wording is also
// the fallback.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Zero and invalid times both become empty text, so a reply shows "no time" in one way and never
// as a made-up date.
QString TimeText(TDateTime iValue)
{
    if (iValue.Value() == 0 || !iValue.IsValid())
        return {};
    return DateTimeToISO(iValue, true, false);
}

// "yyyy-mm-ddThh:nn:ss" with optional ".zzz"; now when empty or unreadable.
TDateTime RequestTime(const QString& iText)
{
    TDateTime value;
    if (!iText.isEmpty() && TryISOToDateTime(iText, value))
        return value;
    return TDateTime::Now();
}

} // namespace

// True also for a line with nothing after the "=", which tells "given but empty" from "not given".
// The "=" is part of the comparison, so "artists=1" does not count as "artist". ServeItems relies
// on this for artist, externalid and ids.
bool TSQLDBBackend::TRouteContext::HasLine(const QString& iName) const
{
    const QString head = iName + u'=';
    for (int i = 0; i < Parameters->GetCount(); ++i)
        if (Parameters->GetItem(i).startsWith(head))
            return true;
    return false;
}

// For flags that may come bare or with a value. What follows the "=" is not looked at: "add=false"
// counts as present just like "add".
bool TSQLDBBackend::TRouteContext::HasParameter(const QString& iName) const
{
    return Parameters->IndexOf(iName) >= 0 || HasLine(iName);
}

// ---- remote limits ----

void TSQLDBBackend::CheckRemoteRowLimit(const QString& iTable)
{
    // No limit applies outside a request, to a local request, or when the setting is zero or
    // negative. These tests come first because the count below costs a query of its own.
    if (!fCurrentRequest || !fCurrentRequest->Remote || fSettings.RemoteRowLimit <= 0)
        return;
    // The table name is joined into the SQL text, as a name cannot be bound. Callers must pass a
    // table name of their own, not text from a request.
    const TRef<ISQLResultSet> rows =
        fConnection->PrepareStatement(QStringLiteral("SELECT COUNT(*) FROM ") + iTable)->ExecuteQueryPrepared();
    // The limit itself is still allowed: with RemoteRowLimit 1000, 1000 rows pass and 1001 are
    // answered with 413.
    if (rows->Next() && rows->GetInt64(1) > fSettings.RemoteRowLimit)
        throw EDBRemoteLimitExceeded(413, QStringLiteral("More than %1 items for a remote request: give a limit or "
                                                         "narrow the selection")
                                              .arg(fSettings.RemoteRowLimit));
}

// ---- stations ----

void TSQLDBBackend::ServeStations(TRouteContext& ioContext)
{
    // An empty table gives an empty array, not a missing reply. IDs go out as text; the other
    // station routes read them back from the path with PathNumber.
    const TRef<IPersistentArray> reply = CreatePersistentArray();
    const TRef<ISQLResultSet> rows =
        fConnection->PrepareStatement(QStringLiteral("SELECT idx, name FROM stations ORDER BY idx"))->ExecuteQueryPrepared();
    while (rows->Next()) {
        const TRef<IPersistentObject> station = reply->AddObject();
        station->SetString(QStringLiteral("ID"), rows->GetString(1));
        station->SetString(QStringLiteral("Name"), rows->GetString(2));
    }
    ioContext.Reply = reply;
}

// Adds the station, then gives it the folder settings that are shared by all stations. Without
// that second step its folders would lack the smart folder setup and standard attributes that the
// other stations have.
void TSQLDBBackend::AddStation(TRouteContext& ioContext)
{
    fPermissions->RequireUserLevel(QString(), dbulAdmin, QString());
    RequireUploadDocument(ioContext.Request, ptObject);
    const QString name = ioContext.Request.UploadDocument->AsObject()->FindString(QStringLiteral("Name"), QString());
    const TRef<ISQLPreparedInsertStatement> insert = fConnection->PrepareInsertStatement(
        QStringLiteral("idx"), QStringLiteral("INSERT INTO stations (name) VALUES (:name)"));
    insert->SetStringByName(QStringLiteral("name"), name);
    // The new number is needed before the copies below, which write it as their station.
    const qint64 id = insert->ExecuteInsert();
    // The same two keys that StoreFolderConfig clears at every station before it writes them. A
    // further shared key has to be added in both places.
    for (const char* key : {"SmartFolderConfig", "StandardAttributes"}) {
        // Copies one row per folder, from the lowest-numbered other station that has the key: the
        // NOT EXISTS drops a row when a lower station has one for the same folder and name. If
        // stations 2 and 3 both have a value for folder 7, the new station gets that of station 2.
        // Leaving out :station itself keeps the new station from being its own source. With no
        // other station nothing is copied.
        const TRef<ISQLPreparedStatement> copy = fConnection->PrepareStatement(QStringLiteral(
            "INSERT INTO folder_config (station, folder, name, value) SELECT :station, fc.folder, fc.name, fc.value FROM "
            "folder_config fc WHERE fc.name=:name AND fc.station<>:station AND NOT EXISTS (SELECT 1 FROM folder_config "
            "fc2 WHERE fc2.folder=fc.folder AND fc2.name=fc.name AND fc2.station<>:station AND fc2.station<fc.station)"));
        copy->SetIntByName(QStringLiteral("station"), id);
        copy->SetStringByName(QStringLiteral("name"), QString::fromLatin1(key));
        copy->ExecuteUpdatePrepared();
    }
    // Built from the stored values, so other fields of the upload are not sent back.
    const TRef<IPersistentObject> reply = CreatePersistentObject();
    reply->SetString(QStringLiteral("ID"), QString::number(id));
    reply->SetString(QStringLiteral("Name"), name);
    ioContext.Reply = reply;
}

// Changes the name and nothing else. An upload without "Name" stores an empty name, since that is
// the default FindString is given. The number of changed rows is not looked at.
void TSQLDBBackend::UpdateStation(TRouteContext& ioContext)
{
    fPermissions->RequireUserLevel(QString(), dbulAdmin, QString());
    RequireUploadDocument(ioContext.Request, ptObject);
    const TRef<ISQLPreparedStatement> update =
        fConnection->PrepareStatement(QStringLiteral("UPDATE stations SET name=:name WHERE idx=:idx"));
    update->SetStringByName(QStringLiteral("name"),
                            ioContext.Request.UploadDocument->AsObject()->FindString(QStringLiteral("Name"), QString()));
    update->SetIntByName(QStringLiteral("idx"), PathNumber(ioContext.Groups.value(1)));
    update->ExecuteUpdatePrepared();
}

// Both checks come before the first DELETE, so a refused request has changed nothing. An unknown
// station is reported as 404 before the test for the last one, which answers 400.
void TSQLDBBackend::DeleteStation(TRouteContext& ioContext)
{
    fPermissions->RequireUserLevel(QString(), dbulAdmin, QString());
    const qint32 station = PathNumber(ioContext.Groups.value(1));
    {
        const TRef<ISQLPreparedStatement> select =
            fConnection->PrepareStatement(QStringLiteral("SELECT 1 FROM stations WHERE idx=:idx"));
        select->SetIntByName(QStringLiteral("idx"), station);
        if (!select->ExecuteQueryPrepared()->Next())
            throw EDBBackendException(404, QStringLiteral("Station not found"), QStringLiteral("Station not found"));
    }
    {
        // Counts the others, not all: with stations 1 and 2, deleting 1 finds one left and goes
        // on; with station 1 alone the count is 0 and the request is refused.
        const TRef<ISQLPreparedStatement> select =
            fConnection->PrepareStatement(QStringLiteral("SELECT COUNT(*) FROM stations WHERE idx<>:idx"));
        select->SetIntByName(QStringLiteral("idx"), station);
        const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
        if (!rows->Next() || rows->GetInt(1) == 0)
            throw EDBBackendException(400, QStringLiteral("Cannot delete the last station"),
                                      QStringLiteral("Cannot delete the last station"));
    }
    // The dependent rows go first and the station last, so that no row points to a station already
    // gone. Each table named here must have a column "station". A new table with data per station
    // belongs in this list, unless the database removes its rows by itself. The names are
    // constants, so joining them into the SQL text lets nothing of the request in.
    for (const char* table : {"folder_config", "template_assignment", "musictemplate_assignment",
                              "transitiontemplate_assignment", "playlistlog", "playlist_info", "playlist_attributes",
                              "playlist", "item_restrictions", "item_campaign_stations", "station_config"}) {
        const TRef<ISQLPreparedStatement> remove = fConnection->PrepareStatement(
            QStringLiteral("DELETE FROM ") + QLatin1String(table) + QStringLiteral(" WHERE station=:station"));
        remove->SetIntByName(QStringLiteral("station"), station);
        remove->ExecuteUpdatePrepared();
    }
    const TRef<ISQLPreparedStatement> remove =
        fConnection->PrepareStatement(QStringLiteral("DELETE FROM stations WHERE idx=:station"));
    remove->SetIntByName(QStringLiteral("station"), station);
    remove->ExecuteUpdatePrepared();
}

// Each setting becomes a field of one object, with its name as the key. A station without
// settings, or an unknown one, gives an empty object.
void TSQLDBBackend::ServeStationConfig(TRouteContext& ioContext)
{
    const TRef<IPersistentObject> reply = CreatePersistentObject();
    const TRef<ISQLPreparedStatement> select =
        fConnection->PrepareStatement(QStringLiteral("SELECT name, value FROM station_config WHERE station=:station"));
    select->SetIntByName(QStringLiteral("station"), PathNumber(ioContext.Groups.value(1)));
    // Values are read as memo, the way StoreStationConfigValue writes them; names are plain
    // strings.
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    while (rows->Next())
        reply->SetString(rows->GetString(1), rows->GetMemo(2));
    ioContext.Reply = reply;
}

// A setting that is not there is answered with an empty string, not with 404. That fits the store
// route, where an empty value removes the row: empty and unset are the same to a client.
void TSQLDBBackend::ServeStationConfigValue(TRouteContext& ioContext)
{
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
        QStringLiteral("SELECT value FROM station_config WHERE station=:station AND name=:name"));
    select->SetIntByName(QStringLiteral("station"), PathNumber(ioContext.Groups.value(1)));
    select->SetStringByName(QStringLiteral("name"), ioContext.Groups.value(2));
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    ioContext.Reply = MakeRef<TPersistentString>(rows->Next() ? rows->GetMemo(1) : QString());
}

// Here the user level is asked for the station of the path, where the routes that add, change or
// delete stations pass an empty station. The check comes before the upload is looked at.
void TSQLDBBackend::StoreStationConfigValue(TRouteContext& ioContext)
{
    fPermissions->RequireUserLevel(ioContext.Groups.value(1), dbulAdmin, QString());
    RequireUploadDocument(ioContext.Request, ptString);
    const qint32 station = PathNumber(ioContext.Groups.value(1));
    const QString name = ioContext.Groups.value(2);
    const QString value = ioContext.Request.UploadDocument->AsString()->GetValue();
    // Deleting first and inserting then serves a new name and an existing one alike and leaves one
    // row per station and name. Both steps belong to the request's transaction, so a failed insert
    // does not lose the old value.
    const TRef<ISQLPreparedStatement> remove =
        fConnection->PrepareStatement(QStringLiteral("DELETE FROM station_config WHERE station=:station AND name=:name"));
    remove->SetIntByName(QStringLiteral("station"), station);
    remove->SetStringByName(QStringLiteral("name"), name);
    remove->ExecuteUpdatePrepared();
    // An empty value means "remove the setting": the row is already gone, and no empty one takes
    // its place.
    if (value.isEmpty())
        return;
    const TRef<ISQLPreparedStatement> insert = fConnection->PrepareStatement(
        QStringLiteral("INSERT INTO station_config (station, name, value) VALUES (:station, :name, :value)"));
    insert->SetIntByName(QStringLiteral("station"), station);
    insert->SetStringByName(QStringLiteral("name"), name);
    insert->SetMemoByName(QStringLiteral("value"), value);
    insert->ExecuteUpdatePrepared();
}

// ---- storages ----

namespace {

// Reads columns by position, so it has to be kept in step with cStorageSelect: idx, name,
// description, defaultLocation, item count. The caller must have moved to a row with Next.
TRef<IPersistentObject> StorageDocument(const ISQLResultSet& iRow)
{
    const TRef<IPersistentObject> storage = CreatePersistentObject();
    storage->SetString(QStringLiteral("ID"), iRow.GetString(1));
    storage->SetString(QStringLiteral("Name"), iRow.GetString(2));
    storage->SetString(QStringLiteral("Description"), iRow.GetString(3));
    storage->SetString(QStringLiteral("DefaultLocation"), iRow.GetString(4));
    // Numbers of a document are doubles; a count is exact in one up to 2^53.
    storage->SetNumber(QStringLiteral("ItemCount"), static_cast<double>(iRow.GetInt64(5)));
    return storage;
}

// Ends right after the alias "s", so that callers can append their own WHERE or ORDER BY. The
// count is a subquery and not a join, so a storage without items still gives a row, with 0, and no
// GROUP BY is needed.
const QString cStorageSelect = QStringLiteral(
    "SELECT s.idx, s.name, s.description, s.defaultLocation,  (SELECT COUNT(*) FROM items WHERE storage=s.idx) FROM "
    "storages s");

} // namespace

// Ordered by number, so the list keeps its order when a storage is renamed.
void TSQLDBBackend::ServeStorages(TRouteContext& ioContext)
{
    const TRef<IPersistentArray> reply = CreatePersistentArray();
    const TRef<ISQLResultSet> rows =
        fConnection->PrepareStatement(cStorageSelect + QStringLiteral(" ORDER BY s.idx"))->ExecuteQueryPrepared();
    while (rows->Next())
        reply->Add(StorageDocument(*rows));
    ioContext.Reply = reply;
}

// Missing fields are stored as empty text and not refused.
void TSQLDBBackend::AddStorage(TRouteContext& ioContext)
{
    fPermissions->RequireUserLevel(QString(), dbulAdmin, QString());
    RequireUploadDocument(ioContext.Request, ptObject);
    const TRef<IPersistentObject> upload = ioContext.Request.UploadDocument->AsObject();
    const TRef<ISQLPreparedInsertStatement> insert = fConnection->PrepareInsertStatement(
        QStringLiteral("idx"), QStringLiteral("INSERT INTO storages (name, description, defaultLocation) VALUES (:name, "
                                              ":description, :defaultlocation)"));
    insert->SetStringByName(QStringLiteral("name"), upload->FindString(QStringLiteral("Name"), QString()));
    insert->SetStringByName(QStringLiteral("description"), upload->FindString(QStringLiteral("Description"), QString()));
    insert->SetStringByName(QStringLiteral("defaultlocation"),
                            upload->FindString(QStringLiteral("DefaultLocation"), QString()));
    const qint64 id = insert->ExecuteInsert();
    // A clone, so that adding the ID leaves the request's own document as it was. Unlike
    // AddStation, the reply thereby repeats all that the client sent, including fields that are
    // not stored.
    const TRef<IPersistentObject> reply = upload->Clone()->AsObject();
    reply->SetString(QStringLiteral("ID"), QString::number(id));
    ioContext.Reply = reply;
}

// Uses the same query and the same document as the list, so a storage looks alike in both. The
// Next here also moves to the row that StorageDocument reads.
void TSQLDBBackend::ServeStorage(TRouteContext& ioContext)
{
    const TRef<ISQLPreparedStatement> select =
        fConnection->PrepareStatement(cStorageSelect + QStringLiteral(" WHERE s.idx=:idx"));
    select->SetIntByName(QStringLiteral("idx"), PathNumber(ioContext.Groups.value(1)));
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    if (!rows->Next())
        throw EDBBackendException404(QStringLiteral("The requested resource was not found."));
    ioContext.Reply = StorageDocument(*rows);
}

// Writes all three columns, whatever the upload holds: a field that is left out becomes empty. A
// client that wants to change only the name has to send the description and the default location
// along.
void TSQLDBBackend::UpdateStorage(TRouteContext& ioContext)
{
    fPermissions->RequireUserLevel(QString(), dbulAdmin, QString());
    RequireUploadDocument(ioContext.Request, ptObject);
    const TRef<IPersistentObject> upload = ioContext.Request.UploadDocument->AsObject();
    const TRef<ISQLPreparedStatement> update = fConnection->PrepareStatement(QStringLiteral(
        "UPDATE storages SET name=:name, description=:description, defaultLocation=:defaultlocation WHERE idx=:idx"));
    update->SetStringByName(QStringLiteral("name"), upload->FindString(QStringLiteral("Name"), QString()));
    update->SetStringByName(QStringLiteral("description"), upload->FindString(QStringLiteral("Description"), QString()));
    update->SetStringByName(QStringLiteral("defaultlocation"),
                            upload->FindString(QStringLiteral("DefaultLocation"), QString()));
    update->SetIntByName(QStringLiteral("idx"), PathNumber(ioContext.Groups.value(1)));
    update->ExecuteUpdatePrepared();
}

// Refused while an item still refers to the storage, since that item would be left without a place
// for its file. The test has to stay before the DELETE.
void TSQLDBBackend::DeleteStorage(TRouteContext& ioContext)
{
    fPermissions->RequireUserLevel(QString(), dbulAdmin, QString());
    const qint32 storage = PathNumber(ioContext.Groups.value(1));
    // Asks for a row, not for a count: the first item found is enough to refuse.
    const TRef<ISQLPreparedStatement> select =
        fConnection->PrepareStatement(QStringLiteral("SELECT 1 FROM items WHERE storage=:storage"));
    select->SetIntByName(QStringLiteral("storage"), storage);
    if (select->ExecuteQueryPrepared()->Next())
        throw EInvalidRequest(Tr("The storage cannot be removed because it is in use."));
    const TRef<ISQLPreparedStatement> remove =
        fConnection->PrepareStatement(QStringLiteral("DELETE FROM storages WHERE idx=:storage"));
    remove->SetIntByName(QStringLiteral("storage"), storage);
    remove->ExecuteUpdatePrepared();
}

// ---- sub-playlists ----

void TSQLDBBackend::ServeSubPlaylists(TRouteContext& ioContext)
{
    // The master playlist has no row in subplaylists. Its duration comes from the config table,
    // and its entry is put in front of the others, so the reply has at least one element.
    const TRef<IPersistentArray> reply = CreatePersistentArray();
    // Holds when the config has no such key or its text is no whole number: " 1800 " gives 1800
    // after trimming, while "1h" and an empty text leave 3600.
    double master = 3600;
    {
        const TRef<ISQLPreparedStatement> select =
            fConnection->PrepareStatement(QStringLiteral("SELECT value FROM config WHERE name=:name"));
        select->SetStringByName(QStringLiteral("name"), QStringLiteral("MasterPlaylistTargetDuration"));
        const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
        bool isNumber = false;
        // Next has to come before the read and also tells whether there is a row; without one,
        // isNumber stays false and the default remains.
        const qint32 value = rows->Next() ? rows->GetString(1).trimmed().toInt(&isNumber) : 0;
        if (isNumber)
            master = value;
    }
    // The position is what marks the master: StoreSubPlaylists takes element 0 for it. The name is
    // translated for display and is not stored anywhere.
    const TRef<IPersistentObject> first = reply->AddObject();
    first->SetString(QStringLiteral("Name"), Tr("Master Playlist"));
    first->SetString(QStringLiteral("Group"), QString());
    first->SetNumber(QStringLiteral("TargetDuration"), master);
    const TRef<ISQLResultSet> rows =
        fConnection
            ->PrepareStatement(QStringLiteral("SELECT idx, name, groupname, target_duration FROM subplaylists ORDER BY idx"))
            ->ExecuteQueryPrepared();
    // The number idx is read but not sent, since the place in the array stands for it: what was
    // stored as 1 and 2 comes back at positions 1 and 2.
    while (rows->Next()) {
        const TRef<IPersistentObject> entry = reply->AddObject();
        entry->SetString(QStringLiteral("Name"), rows->GetString(2));
        entry->SetString(QStringLiteral("Group"), rows->GetString(3));
        entry->SetNumber(QStringLiteral("TargetDuration"), rows->GetInt(4));
    }
    ioContext.Reply = reply;
}

// Replaces the whole list, so a sub-playlist missing from the upload is gone afterwards. The array
// has the layout that ServeSubPlaylists sends: first the master, then the others in order.
void TSQLDBBackend::StoreSubPlaylists(TRouteContext& ioContext)
{
    fPermissions->RequireUserLevel(QString(), dbulAdmin, QString());
    RequireUploadDocument(ioContext.Request, ptArray);
    const TRef<IPersistentArray> upload = ioContext.Request.UploadDocument->AsArray();
    // Checked before the DELETE below. A list with the master alone is valid and leaves the table
    // empty.
    if (upload->GetCount() == 0)
        throw EInvalidRequest(QStringLiteral("The list of sub-playlists has no master playlist"));
    fConnection->PrepareStatement(QStringLiteral("DELETE FROM subplaylists"))->ExecuteUpdatePrepared();
    const TRef<ISQLPreparedStatement> insert = fConnection->PrepareStatement(QStringLiteral(
        "INSERT INTO subplaylists (idx, name, groupname, target_duration) VALUES (:idx, :name, :groupname, :target)"));
    // A null element or one that is no object stops the request. By then the old rows are already
    // deleted, so getting them back depends on the rollback of the request's transaction.
    const auto objectAt = [&](int iIndex) {
        const TRef<IPersistentStorage> element = upload->GetItem(iIndex);
        if (!element || element->GetType() != ptObject)
            throw EInvalidRequest(QStringLiteral("Invalid upload document type"));
        return element->AsObject();
    };
    // Starts at 1 because element 0 is the master. The index becomes the stored number: [master,
    // A, B] stores A as 1 and B as 2, and moving an entry in the array renumbers it.
    for (int i = 1; i < upload->GetCount(); ++i) {
        const TRef<IPersistentObject> element = objectAt(i);
        // One prepared statement serves all rows; each of its four parameters is bound anew in
        // every round, so nothing carries over from the row before.
        insert->SetIntByName(QStringLiteral("idx"), i);
        insert->SetStringByName(QStringLiteral("name"), element->FindString(QStringLiteral("Name"), QString()));
        insert->SetStringByName(QStringLiteral("groupname"), element->FindString(QStringLiteral("Group"), QString()));
        insert->SetIntByName(QStringLiteral("target"), UploadInteger(*element, QStringLiteral("TargetDuration")));
        insert->ExecuteUpdatePrepared();
    }
    // Of the master only the duration is kept; its name and group in the upload are ignored. It is
    // written as text because the config table holds text, which ServeSubPlaylists parses again.
    const QString master = QString::number(UploadInteger(*objectAt(0), QStringLiteral("TargetDuration")));
    // Looks whether the key is there, then updates or inserts. That keeps one row per key without
    // SQL that differs between the database engines.
    const TRef<ISQLPreparedStatement> select =
        fConnection->PrepareStatement(QStringLiteral("SELECT 1 FROM config WHERE name=:name"));
    select->SetStringByName(QStringLiteral("name"), QStringLiteral("MasterPlaylistTargetDuration"));
    const bool exists = select->ExecuteQueryPrepared()->Next();
    const TRef<ISQLPreparedStatement> write = fConnection->PrepareStatement(
        exists ? QStringLiteral("UPDATE config SET value=:value WHERE name=:name")
               : QStringLiteral("INSERT INTO config (name, value) VALUES (:name, :value)"));
    // Both statements use the same two parameter names, so the binding does not depend on which
    // one was chosen.
    write->SetStringByName(QStringLiteral("name"), QStringLiteral("MasterPlaylistTargetDuration"));
    write->SetStringByName(QStringLiteral("value"), master);
    write->ExecuteUpdatePrepared();
}

// ---- folders ----

void TSQLDBBackend::ServeFolders(TRouteContext& ioContext)
{
    // Three cases: no parent gives all folders, "root" those at the top, and a number the direct
    // children of that folder.
    const QString parent = ioContext.Parameter(QStringLiteral("parent"));
    QString filter;
    if (parent == QLatin1String("root"))
        filter = QStringLiteral(" WHERE f.parent IS NULL");
    else if (!parent.isEmpty())
        filter = QStringLiteral(" WHERE f.parent=:parent");
    // The self-join counts direct subfolders. COUNT(cf.idx) skips the NULL that the LEFT JOIN
    // gives a leaf, so a leaf has 0, where COUNT(*) would say 1. The subquery for "smart" gives 1
    // or NULL. It may find one row at most per station, folder and name, which holds because
    // StoreFolderConfig deletes before it inserts. On SQLite the names are sorted without regard
    // to case.
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
        QStringLiteral("SELECT f.idx, f.name, f.parent, COUNT(cf.idx), (SELECT 1 FROM folder_config WHERE "
                       "folder=f.idx AND station=:station AND name=:key) AS smart FROM folders f LEFT JOIN folders cf "
                       "ON cf.parent=f.idx")
        + filter + QStringLiteral(" GROUP BY f.idx, f.name, f.parent ORDER BY f.name {IF SQLite}COLLATE NOCASE{FI}"));
    select->SetIntByName(QStringLiteral("station"), ioContext.StationNumber);
    select->SetStringByName(QStringLiteral("key"), QStringLiteral("SmartFolderConfig"));
    // Bound just when the filter has a :parent; the other two cases have no such parameter.
    if (!filter.isEmpty() && parent != QLatin1String("root"))
        select->SetIntByName(QStringLiteral("parent"), PathNumber(parent));
    const TRef<IPersistentArray> reply = CreatePersistentArray();
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    while (rows->Next()) {
        const TRef<IPersistentObject> folder = reply->AddObject();
        folder->SetString(QStringLiteral("ID"), rows->GetString(1));
        folder->SetString(QStringLiteral("Name"), rows->GetString(2));
        // The top level is NULL in the database and "root" in documents. ServeFolders and
        // UpdateFolder read the same word, so a client can send back what it got.
        folder->SetString(QStringLiteral("Parent"), rows->IsNull(3) ? QStringLiteral("root") : rows->GetString(3));
        folder->SetNumber(QStringLiteral("SubfolderCount"), rows->GetInt(4));
        // Set only for smart folders of the request's station; for the others the field is
        // missing, which a client has to read as false.
        if (!rows->IsNull(5))
            folder->SetBoolean(QStringLiteral("Smart"), true);
    }
    ioContext.Reply = reply;
}

// Asks for two things, the user level and the library right to add folders; either one missing
// stops the request before anything is written.
void TSQLDBBackend::AddFolder(TRouteContext& ioContext)
{
    fPermissions->RequireUserLevel(QString(), dbulFolderManager, QString());
    fPermissions->RequireLibraryPermission(lpAddFolders);
    RequireUploadDocument(ioContext.Request, ptObject);
    const TRef<IPersistentObject> upload = ioContext.Request.UploadDocument->AsObject();
    const QString parentText = upload->FindString(QStringLiteral("Parent"), QString());
    bool isNumber = false;
    // Lenient on purpose of the top level: "root", an empty or missing parent and any other text
    // that is no number all become 0, and 0 leads to the top below.
    qint32 parent = parentText.trimmed().toInt(&isNumber);
    if (!isNumber)
        parent = 0;
    const QString name = upload->FindString(QStringLiteral("Name"), QString());
    const TRef<ISQLPreparedInsertStatement> insert = fConnection->PrepareInsertStatement(
        QStringLiteral("idx"), QStringLiteral("INSERT INTO folders (name, parent) VALUES (:name, :parent)"));
    insert->SetStringByName(QStringLiteral("name"), name);
    // The top level must be stored as NULL, since ServeFolders finds it with IS NULL. A stored 0
    // would hide the folder from that list. Negative numbers are treated the same way.
    if (parent < 1)
        insert->SetNullByName(QStringLiteral("parent"), SQLConnection::ftInteger);
    else
        insert->SetIntByName(QStringLiteral("parent"), parent);
    const qint64 id = insert->ExecuteInsert();
    const TRef<IPersistentObject> reply = CreatePersistentObject();
    reply->SetString(QStringLiteral("ID"), QString::number(id));
    // Returns the parent as the client sent it, not as it was stored: an empty text stays empty
    // although the folder is at the top.
    reply->SetString(QStringLiteral("Parent"), parentText);
    reply->SetString(QStringLiteral("Name"), name);
    ioContext.Reply = reply;
}

// Renaming and moving are independent, and each needs its own library right besides the user
// level. An empty or missing field means "leave it", so a name cannot be cleared here. With both
// fields given, a refused move comes after the rename has run, and the rollback of the request's
// transaction undoes it.
void TSQLDBBackend::UpdateFolder(TRouteContext& ioContext)
{
    fPermissions->RequireUserLevel(QString(), dbulFolderManager, QString());
    RequireUploadDocument(ioContext.Request, ptObject);
    const TRef<IPersistentObject> upload = ioContext.Request.UploadDocument->AsObject();
    const qint32 folder = PathNumber(ioContext.Groups.value(1));
    const QString name = upload->FindString(QStringLiteral("Name"), QString());
    const QString parent = upload->FindString(QStringLiteral("Parent"), QString());
    if (!name.isEmpty()) {
        fPermissions->RequireLibraryPermission(lpEditFolders);
        const TRef<ISQLPreparedStatement> update =
            fConnection->PrepareStatement(QStringLiteral("UPDATE folders SET name=:name WHERE idx=:idx"));
        update->SetStringByName(QStringLiteral("name"), name);
        update->SetIntByName(QStringLiteral("idx"), folder);
        update->ExecuteUpdatePrepared();
    }
    if (!parent.isEmpty()) {
        fPermissions->RequireLibraryPermission(lpMoveFolders);
        const TRef<ISQLPreparedStatement> update =
            fConnection->PrepareStatement(QStringLiteral("UPDATE folders SET parent=:parent WHERE idx=:idx"));
        // Moving to the top writes NULL, as AddFolder does. Here just the word "root" leads there;
        // other texts go through PathNumber.
        if (parent == QLatin1String("root"))
            update->SetNullByName(QStringLiteral("parent"), SQLConnection::ftInteger);
        else
            update->SetIntByName(QStringLiteral("parent"), PathNumber(parent.trimmed()));
        update->SetIntByName(QStringLiteral("idx"), folder);
        update->ExecuteUpdatePrepared();
    }
}

// Needs the level and the right to delete folders; both are checked before DeleteFolderTree
// starts.
void TSQLDBBackend::DeleteFolder(TRouteContext& ioContext)
{
    fPermissions->RequireUserLevel(QString(), dbulFolderManager, QString());
    fPermissions->RequireLibraryPermission(lpDeleteFolders);
    DeleteFolderTree(PathNumber(ioContext.Groups.value(1)));
}

void TSQLDBBackend::ServeFolderConfig(TRouteContext& ioContext)
{
    const TRef<IPersistentObject> reply = CreatePersistentObject();
    // Set before the number is parsed, so the early return below still answers with an empty
    // object.
    ioContext.Reply = reply;
    bool isNumber = false;
    // Parsed here and not with PathNumber, because a folder that is no number, such as "root", or
    // one below 1 is no error for this route: it simply has no settings.
    const qint32 folder = ioContext.Groups.value(1).toInt(&isNumber);
    if (!isNumber || folder < 1)
        return;
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
        QStringLiteral("SELECT name, value FROM folder_config WHERE station=:station AND folder=:folder"));
    select->SetIntByName(QStringLiteral("station"), ioContext.StationNumber);
    select->SetIntByName(QStringLiteral("folder"), folder);
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    while (rows->Next())
        reply->SetString(rows->GetString(1), rows->GetMemo(2));
}

// Replaces all settings of the folder at the request's station, and the shared keys at every
// station. What the upload does not name is therefore removed: without "SmartFolderConfig" the
// folder is no longer listed as smart at any station.
void TSQLDBBackend::StoreFolderConfig(TRouteContext& ioContext)
{
    fPermissions->RequireUserLevel(QString(), dbulManager, QString());
    fPermissions->RequireLibraryPermission(lpEditFolders);
    RequireUploadDocument(ioContext.Request, ptObject);
    const TRef<IPersistentObject> upload = ioContext.Request.UploadDocument->AsObject();
    const qint32 folder = PathNumber(ioContext.Groups.value(1));
    {
        // Clears what this station has for the folder, shared or not. Other stations keep their
        // own settings until the loop below takes the shared keys from them.
        const TRef<ISQLPreparedStatement> remove = fConnection->PrepareStatement(
            QStringLiteral("DELETE FROM folder_config WHERE folder=:folder AND station=:station"));
        remove->SetIntByName(QStringLiteral("folder"), folder);
        remove->SetIntByName(QStringLiteral("station"), ioContext.StationNumber);
        remove->ExecuteUpdatePrepared();
    }
    // No station in the WHERE: a shared key is written again for every station, so its old rows
    // must go everywhere first. The list has to cover each key that IsAllStationsFolderKey
    // accepts; one left out would keep its old rows at the other stations beside the new ones.
    for (const char* key : {"SmartFolderConfig", "StandardAttributes"}) {
        const TRef<ISQLPreparedStatement> remove =
            fConnection->PrepareStatement(QStringLiteral("DELETE FROM folder_config WHERE folder=:folder AND name=:name"));
        remove->SetIntByName(QStringLiteral("folder"), folder);
        remove->SetStringByName(QStringLiteral("name"), QString::fromLatin1(key));
        remove->ExecuteUpdatePrepared();
    }
    // Takes the station numbers from the table itself, so one execution writes one row per
    // station: with three stations, three rows of the same value.
    const TRef<ISQLPreparedStatement> all = fConnection->PrepareStatement(QStringLiteral(
        "INSERT INTO folder_config (station, folder, name, value) SELECT idx, :folder, :name, :value FROM stations"));
    const TRef<ISQLPreparedStatement> one = fConnection->PrepareStatement(QStringLiteral(
        "INSERT INTO folder_config (station, folder, name, value) VALUES (:station, :folder, :name, :value)"));
    // Bound once, as it is the same for every row. The other statement has no :station, which is
    // why this cannot move into the loop next to the shared bindings.
    one->SetIntByName(QStringLiteral("station"), ioContext.StationNumber);
    for (const QString& name : upload->GetNamesArray()) {
        const TRef<IPersistentStorage> value = upload->GetValue(name);
        // An empty value is skipped and not stored; with the old rows gone, that removes the
        // setting. A value that is no string is passed over in the same way, without an error.
        if (!value || value->GetType() != ptString || value->AsString()->GetValue().isEmpty())
            continue;
        // Picks the statement by key: a shared one goes to all stations, another to the request's
        // station alone. The three bindings below have the same names in both.
        ISQLPreparedStatement& insert = IsAllStationsFolderKey(name) ? *all : *one;
        insert.SetIntByName(QStringLiteral("folder"), folder);
        insert.SetStringByName(QStringLiteral("name"), name);
        insert.SetMemoByName(QStringLiteral("value"), value->AsString()->GetValue());
        insert.ExecuteUpdatePrepared();
    }
}

// One route for five operations, chosen by parameter. They are tested in the order add, move,
// movefrom, delete, deleteall, and the first one present decides. Adding needs a lower library
// role than the rest: dbulVTDJ where the others ask for dbulFolderManager.
void TSQLDBBackend::ChangeFolderItems(TRouteContext& ioContext)
{
    fPermissions->RequireLibraryPermission(lpMoveItems);
    const qint32 folder = PathNumber(ioContext.Groups.value(1));
    // Comes before any operation is chosen, so none of them can change a smart folder, whose
    // content is not managed by hand.
    if (IsSmartFolder(folder, ioContext.StationNumber))
        throw EDBBackendException(400, QStringLiteral("Cannot manually manage items in Smart Folders"),
                                  QStringLiteral("Cannot manually manage items in Smart Folders"));
    // Deletes rows for the uploaded items in batches. iHead has to end with an open "IN (", as the
    // list of numbers and the closing bracket are added here. The text differs from batch to
    // batch, so each gets a statement of its own, and iBind is called for each to set the
    // parameters again.
    const auto deleteBatches = [&](const QString& iHead, const std::function<void(ISQLPreparedStatement&)>& iBind) {
        for (const QString& batch : BuildIDBatches(ioContext.Request.UploadDocument.Get(), QStringLiteral("%d"))) {
            const TRef<ISQLPreparedStatement> remove = fConnection->PrepareStatement(iHead + batch + u')');
            iBind(*remove);
            remove->ExecuteUpdatePrepared();
        }
    };
    const auto bindFolder = [&](ISQLPreparedStatement& ioStatement) {
        ioStatement.SetIntByName(QStringLiteral("folder"), folder);
    };
    // A plain pointer; the request keeps the document alive. It may be null at this point: each
    // branch that uses it asks for an array first, and deleteall needs no upload.
    const IPersistentStorage* upload = ioContext.Request.UploadDocument.Get();
    if (ioContext.HasParameter(QStringLiteral("add"))) {
        fPermissions->RequireUserLevel(QString(), dbulVTDJ, QString());
        RequireUploadDocument(ioContext.Request, ptArray);
        // Takes out the pairs about to be added, so an item already in the folder does not get a
        // second row. With item 5 in the folder and 5 and 6 uploaded, the row of 5 goes, then both
        // are added. Memberships in other folders stay.
        deleteBatches(QStringLiteral("DELETE FROM item_folders WHERE folder=:folder AND item IN ("), bindFolder);
        AddItemsToFolder(upload, folder);
        TouchItems(upload);
    } else if (ioContext.HasParameter(QStringLiteral("move"))) {
        fPermissions->RequireUserLevel(QString(), dbulFolderManager, QString());
        RequireUploadDocument(ioContext.Request, ptArray);
        // No folder in the condition: the items leave every folder they are in, the target
        // included, and end up in the target alone. There is nothing to bind, hence the empty
        // function.
        deleteBatches(QStringLiteral("DELETE FROM item_folders WHERE item IN ("), [](ISQLPreparedStatement&) {});
        AddItemsToFolder(upload, folder);
        TouchItems(upload);
    } else if (!ioContext.Parameter(QStringLiteral("movefrom")).isEmpty()) {
        fPermissions->RequireUserLevel(QString(), dbulFolderManager, QString());
        RequireUploadDocument(ioContext.Request, ptArray);
        // Moves from one named folder and leaves memberships in third folders alone, unlike
        // "move". The line "movefrom=3" does not count as "move", because HasLine compares up to
        // the "=".
        const qint32 source = PathNumber(ioContext.Parameter(QStringLiteral("movefrom")).trimmed());
        // The target is cleared as well as the source, else an item that is in both would get a
        // second row in the target. Mind the names: here :folder is the source and :folder2 the
        // target, while in bindFolder :folder is the target.
        deleteBatches(QStringLiteral("DELETE FROM item_folders WHERE (folder=:folder OR folder=:folder2) AND item IN ("),
                      [&](ISQLPreparedStatement& ioStatement) {
                          ioStatement.SetIntByName(QStringLiteral("folder"), source);
                          ioStatement.SetIntByName(QStringLiteral("folder2"), folder);
                      });
        AddItemsToFolder(upload, folder);
        TouchItems(upload);
    } else if (ioContext.HasParameter(QStringLiteral("delete"))) {
        fPermissions->RequireUserLevel(QString(), dbulFolderManager, QString());
        RequireUploadDocument(ioContext.Request, ptArray);
        // Removes the items from this folder only; the items themselves and their other folders
        // remain.
        deleteBatches(QStringLiteral("DELETE FROM item_folders WHERE folder=:folder AND item IN ("), bindFolder);
        TouchItems(upload);
    } else if (ioContext.HasParameter(QStringLiteral("deleteall"))) {
        fPermissions->RequireUserLevel(QString(), dbulFolderManager, QString());
        // Empties the folder in one statement, without a list of items and so without batches.
        const TRef<ISQLPreparedStatement> remove =
            fConnection->PrepareStatement(QStringLiteral("DELETE FROM item_folders WHERE folder=:folder"));
        bindFolder(*remove);
        remove->ExecuteUpdatePrepared();
    } else {
        throw EInvalidRequest(QStringLiteral("Invalid operation"));
    }
}

// ---- item lists and searches ----

namespace {

// The options that ServeSearch and ServeItems have in common: they say how the list is returned,
// not which items are in it. The defaults are those of a request that gives none of them.
struct TListParameters
{
    QString FilterID;
    TDateTime Time;
    bool Icons = false;
    bool Sorted = true;
    qint32 Limit = 0;
    TDBItemListFormat Format = ilf_full;
};

// Does not fail on a bad value: each falls back to its default, so a mistyped option changes the
// form of the reply and does not stop the request.
TListParameters ReadListParameters(const IStrings& iParameters)
{
    TListParameters result;
    result.FilterID = iParameters.GetValue(QStringLiteral("id"));
    result.Time = RequestTime(iParameters.GetValue(QStringLiteral("time")));
    // The two switches differ in their default: icons are off unless the value is exactly "true",
    // sorting is on unless it is exactly "false".
    result.Icons = iParameters.GetValue(QStringLiteral("icons")) == QLatin1String("true");
    result.Sorted = iParameters.GetValue(QStringLiteral("sorted")) != QLatin1String("false");
    bool isNumber = false;
    const qint32 limit = iParameters.GetValue(QStringLiteral("limit")).trimmed().toInt(&isNumber);
    // 0 stands for "no limit given". Empty text, "abc", "0" and "-5" all end here as 0.
    result.Limit = isNumber && limit > 0 ? limit : 0;
    result.Format = TEnum<TDBItemListFormat>::FromKeyDef(iParameters.GetValue(QStringLiteral("return")), ilf_full);
    return result;
}

} // namespace

// The result goes through a pool table: SearchItemsInto fills it with item numbers, and
// ServeItemList builds the reply from it. ServeItems ends in the same way.
void TSQLDBBackend::ServeSearch(TRouteContext& ioContext)
{
    const TListParameters list = ReadListParameters(*ioContext.Parameters);
    const TRef<IItemSearchQuery> query = ParseSearchParameters(ioContext.Parameters.Get(), true);
    // Taken after the parameters are parsed, so a search that cannot be read fails without holding
    // a table.
    const QString table = AcquireTempTable(ttkList);
    try {
        SearchItemsInto(query.Get(), table);
        ServeItemList(table, list.FilterID, ioContext.Reply, ioContext.Progress.Get(), list.Format, list.Sorted,
                      list.Limit, list.Icons, list.Time, ioContext.StationNumber);
    } catch (...) {
        // The table goes back to the pool on both ways out. The catch takes every type of
        // exception and passes it on unchanged, so the caller still sees the first error.
        ReleaseTempTable(table);
        throw;
    }
    ReleaseTempTable(table);
}

void TSQLDBBackend::ServeItems(TRouteContext& ioContext)
{
    const TListParameters list = ReadListParameters(*ioContext.Parameters);
    // Works in two stages. Requests without a selection may ask for a lookup (a file, names,
    // attribute values), which replies directly. All others write the numbers of the chosen items
    // to a pool table, from which ServeItemList makes the reply.
    const QString folder = ioContext.Parameter(QStringLiteral("folder"));
    const QString attribute = ioContext.Parameter(QStringLiteral("attribute"));

    // The lookups that reply directly.
    const bool lookup = folder.isEmpty() && !ioContext.HasLine(QStringLiteral("artist")) && attribute.isEmpty()
                        && ioContext.Parameter(QStringLiteral("storage")).isEmpty()
                        && !ioContext.HasLine(QStringLiteral("externalid"))
                        && ioContext.Parameter(QStringLiteral("type")).isEmpty()
                        && ioContext.Parameter(QStringLiteral("class")).isEmpty()
                        && ioContext.Parameter(QStringLiteral("withcampaign")) != QLatin1String("all")
                        && ioContext.Parameter(QStringLiteral("withcampaign")) != QLatin1String("current")
                        && !ioContext.HasLine(QStringLiteral("ids"))
                        && ioContext.Parameter(QStringLiteral("search")).isEmpty();
    // A selection outranks the lookups: "folder=5" together with "artists" lists the items of
    // folder 5. The condition has to name every selection of the chain below; one that is missing
    // would be ignored as soon as a lookup is asked for as well. A withcampaign other than "all"
    // or "current" counts as not given, as it does below.
    if (lookup) {
        const QString filename = ioContext.Parameter(QStringLiteral("filename"));
        if (!filename.isEmpty()) {
            ServeItemFile(ioContext, filename);
            return;
        }
        if (ioContext.HasParameter(QStringLiteral("artists")) || ioContext.HasParameter(QStringLiteral("titles"))) {
            // With both flags given, artists win.
            ServeNameList(ioContext, ioContext.HasParameter(QStringLiteral("artists")));
            return;
        }
        // The names of all attributes, or the values of one; if both are asked for, the names win.
        const bool names = ioContext.HasParameter(QStringLiteral("attributes"));
        if (names || ioContext.HasParameter(QStringLiteral("attributevalues"))) {
            const QString prefix = ioContext.Parameter(QStringLiteral("prefix"));
            // Three statements with different parameters: none for the names, :name for the
            // values, and :value too when a prefix is given. The bindings below follow the same
            // conditions and have to change along with them.
            const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
                names ? QStringLiteral("SELECT DISTINCT name FROM item_attributes ORDER BY name {IF SQLite}COLLATE "
                                       "NOCASE{FI}")
                : prefix.isEmpty()
                    ? QStringLiteral("SELECT DISTINCT value FROM item_attributes WHERE name=:name ORDER BY value")
                    : QStringLiteral("SELECT DISTINCT value FROM item_attributes WHERE name=:name AND value LIKE :value "
                                     "ORDER BY value"));
            if (!names) {
                select->SetStringByName(QStringLiteral("name"), ioContext.Parameter(QStringLiteral("name")));
                if (!prefix.isEmpty())
                    select->SetStringByName(QStringLiteral("value"), prefix + u'%');
            }
            const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
            // CheckRemoteRowLimit counts a table, and there is none here, so the size of the
            // result is compared instead. It happens before the reply is built.
            if (fCurrentRequest && fCurrentRequest->Remote && fSettings.RemoteRowLimit > 0
                && rows->GetCount() > fSettings.RemoteRowLimit)
                throw EDBRemoteLimitExceeded(413, QStringLiteral("More than %1 entries for a remote request")
                                                      .arg(fSettings.RemoteRowLimit));
            const TRef<IPersistentArray> reply = CreatePersistentArray();
            while (rows->Next())
                reply->AddString(rows->GetString(1));
            ioContext.Reply = reply;
            return;
        }
    }

    // Taken only now, so that the returns above have no table to give back. From here on each way
    // out must release it.
    const QString table = AcquireTempTable(ttkList);
    // No column list: each SELECT appended to this has to give exactly one column, the item
    // number.
    const QString insert = QStringLiteral("INSERT INTO ") + table + u' ';
    // iSelect becomes part of the SQL text and must not hold anything from the request; values go
    // in through iBind. Without parameters iBind is left out and not called.
    const auto run = [&](const QString& iSelect, const std::function<void(ISQLPreparedStatement&)>& iBind = {}) {
        const TRef<ISQLPreparedStatement> statement = fConnection->PrepareStatement(insert + iSelect);
        if (iBind)
            iBind(*statement);
        statement->ExecuteUpdatePrepared();
    };
    try {
        if (folder == QLatin1String("unsorted")) {
            // "unsorted" is no folder of its own but the items that are in none, so it is tested
            // before the value is read as a number.
            run(QStringLiteral("SELECT idx FROM items i WHERE NOT EXISTS (SELECT 1 FROM item_folders WHERE item=i.idx)"));
        } else if (!folder.isEmpty()) {
            GatherFolderItems(PathNumber(folder.trimmed()),
                              ioContext.Parameter(QStringLiteral("recursive")) == QLatin1String("true"), table,
                              ioContext.StationNumber);
        } else if (ioContext.HasLine(QStringLiteral("artist"))) {
            // Chosen by HasLine and not by the value, so "artist=" with nothing after it still
            // selects by artist and does not fall through to the whole library.
            run(QStringLiteral("SELECT DISTINCT idx FROM items WHERE artist=:artist"), [&](ISQLPreparedStatement& s) {
                s.SetStringByName(QStringLiteral("artist"), ioContext.Parameter(QStringLiteral("artist")));
            });
        } else if (!attribute.isEmpty()) {
            // An exact value goes before a prefix; with neither, all items that have the attribute
            // are taken, whatever its value.
            const QString value = ioContext.Parameter(QStringLiteral("value"));
            const QString prefix = ioContext.Parameter(QStringLiteral("prefix"));
            const QString select =
                !value.isEmpty()    ? QStringLiteral("SELECT DISTINCT item FROM item_attributes WHERE name=:name AND value=:value")
                : !prefix.isEmpty() ? QStringLiteral("SELECT DISTINCT item FROM item_attributes WHERE name=:name AND value LIKE :value")
                                    : QStringLiteral("SELECT DISTINCT item FROM item_attributes WHERE name=:name");
            run(select, [&](ISQLPreparedStatement& s) {
                s.SetStringByName(QStringLiteral("name"), attribute);
                // The same order of tests as in the choice of the statement, as :value exists in
                // two of the three.
                if (!value.isEmpty())
                    s.SetStringByName(QStringLiteral("value"), value);
                else if (!prefix.isEmpty())
                    s.SetStringByName(QStringLiteral("value"), prefix + u'%');
            });
        } else if (const QString storage = ioContext.Parameter(QStringLiteral("storage")); !storage.isEmpty()) {
            run(QStringLiteral("SELECT DISTINCT idx FROM items WHERE storage=:storage"),
                [&](ISQLPreparedStatement& s) { s.SetIntByName(QStringLiteral("storage"), PathNumber(storage.trimmed())); });
        } else if (ioContext.HasLine(QStringLiteral("externalid"))) {
            // Tested by its line, like artist: an empty external ID is a selection too.
            run(QStringLiteral("SELECT DISTINCT idx FROM items WHERE externalid=:externalid"), [&](ISQLPreparedStatement& s) {
                s.SetStringByName(QStringLiteral("externalid"),
                                  ioContext.Parameter(QStringLiteral("externalid")));
            });
        } else if (const QString type = ioContext.Parameter(QStringLiteral("type")); !type.isEmpty()) {
            // A type that is not recognised is treated like the unknown one and gives the items
            // without a type, not an error.
            TPlaylistItemType itemType = pitUnknown;
            if (!TEnum<TPlaylistItemType>::TryFromKey(type, itemType) || itemType == pitUnknown)
                run(QStringLiteral("SELECT DISTINCT idx FROM items WHERE type IS NULL"));
            else
                run(QStringLiteral("SELECT DISTINCT idx FROM items WHERE type=:type"), [&](ISQLPreparedStatement& s) {
                    // Binds the key of the parsed type, not the text of the request.
                    s.SetStringByName(QStringLiteral("type"), TEnum<TPlaylistItemType>::ToKey(itemType));
                });
        } else if (const QString itemClass = ioContext.Parameter(QStringLiteral("class")); !itemClass.isEmpty()) {
            run(QStringLiteral("SELECT DISTINCT idx FROM items WHERE xmltype=:xmltype"),
                [&](ISQLPreparedStatement& s) { s.SetStringByName(QStringLiteral("xmltype"), itemClass); });
        } else if (ioContext.Parameter(QStringLiteral("withcampaign")) == QLatin1String("all")) {
            // DISTINCT because an item may be in several campaigns but belongs in the list once.
            run(QStringLiteral("SELECT DISTINCT item FROM item_campaigns"));
        } else if (ioContext.Parameter(QStringLiteral("withcampaign")) == QLatin1String("current")) {
            // The start counts, the end does not: a campaign with not_after 12:00 is out at 12:00
            // sharp. NULL leaves that side open. The current time is used, not the "time" of the
            // request.
            run(QStringLiteral("SELECT DISTINCT item FROM item_campaigns WHERE (not_before IS NULL OR not_before <= :now) "
                               "AND (not_after IS NULL OR not_after > :now)"),
                [&](ISQLPreparedStatement& s) { s.SetTimestampByName(QStringLiteral("now"), TDateTime::Now()); });
        } else if (ioContext.HasLine(QStringLiteral("ids"))) {
            // Parts that are no number are dropped: "5, x,7" gives 5 and 7. The list is joined
            // into the SQL text below, so it holds numbers printed anew and not the parts as they
            // came.
            QStringList ids;
            for (const QString& part : ioContext.Parameter(QStringLiteral("ids")).split(u',')) {
                bool isNumber = false;
                const qint32 id = part.trimmed().toInt(&isNumber);
                if (isNumber)
                    ids.append(QString::number(id));
            }
            // Split so that no statement holds more than cIDBatchSize rows. The join closes and
            // opens brackets: 3 and 8 become "VALUES (3),(8)". If no number was left the loop does
            // not run, and the reply is made from an empty table, not from the whole library.
            for (qsizetype start = 0; start < ids.size(); start += cIDBatchSize)
                fConnection
                    ->PrepareStatement(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES (")
                                       + ids.mid(start, cIDBatchSize).join(QStringLiteral("),(")) + u')')
                    ->ExecuteUpdatePrepared();
        } else if (const QString search = ioContext.Parameter(QStringLiteral("search")); !search.isEmpty()) {
            // A fresh list with nothing but the term, so the other parameters of the request do
            // not become part of the search.
            const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
            parameters->SetValue(QStringLiteral("term"), search);
            SearchItemsInto(ParseSearchParameters(parameters.Get(), false).Get(), table);
        } else {
            // No selection at all means the whole library.
            run(QStringLiteral("SELECT idx FROM items"));
        }
        // Each branch above leaves its result in the same table, so format, sorting, limit and
        // icons work alike for all of them.
        ServeItemList(table, list.FilterID, ioContext.Reply, ioContext.Progress.Get(), list.Format, list.Sorted,
                      list.Limit, list.Icons, list.Time, ioContext.StationNumber);
    } catch (...) {
        ReleaseTempTable(table);
        throw;
    }
    ReleaseTempTable(table);
}

// Finds an item by the path of its file as the storage routes write it:
// "/storages/3/files/music/a.mp3" is the file "music/a.mp3" in storage 3.
void TSQLDBBackend::ServeItemFile(TRouteContext& ioContext, const QString& iFilename)
{
    static const QRegularExpression storagePath(QStringLiteral("^/storages/(\\d+)/files/(.*)$"));
    const QRegularExpressionMatch match = storagePath.match(iFilename);
    bool isNumber = false;
    const qint32 storage = match.hasMatch() ? match.captured(1).toInt(&isNumber) : 0;
    // Also catches a storage number too large for an int, such as 99999999999: the pattern accepts
    // its digits, but toInt fails. Both cases are reported as an invalid filename.
    if (!isNumber)
        throw EInvalidRequest(QStringLiteral("Invalid filename: %1").arg(iFilename));
    QString comparison;
    // Case is ignored in the way each engine offers: lower() on both sides for PostgreSQL, NOCASE
    // for SQLite, which folds ASCII letters only. With the others the collation of the column
    // decides. Each variant uses the same two parameters.
    switch (fSettings.ServerType) {
    case stPG:
    case stOldPG:
        comparison = QStringLiteral("lower(filename) IN (lower(:filename), lower(:filename2))");
        break;
    case stSQLite:
        comparison = QStringLiteral("filename COLLATE NOCASE IN (:filename, :filename2)");
        break;
    default:
        comparison = QStringLiteral("filename IN (:filename, :filename2)");
        break;
    }
    const TRef<ISQLPreparedStatement> select =
        fConnection->PrepareStatement(QStringLiteral("SELECT idx FROM items WHERE storage=:storage AND ") + comparison);
    select->SetIntByName(QStringLiteral("storage"), storage);
    select->SetStringByName(QStringLiteral("filename"), match.captured(2));
    // The path may be stored with either separator, so both spellings are looked for:
    // "music/a.mp3" and "music\a.mp3".
    select->SetStringByName(QStringLiteral("filename2"), QString(match.captured(2)).replace(u'/', u'\\'));
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    // An unknown file is no error: the reply stays as it was on entry.
    if (!rows->Next())
        return;
    // If several rows match, the first one the database returns is taken.
    ioContext.Reply = LoadItemByID(rows->GetString(1))->Save(0);
}

// Lists artists or titles with the time each was last scheduled at the request's station before a
// given slot. A first pass reads the column of the items, a second one the attribute that the
// config names for alternative names.
void TSQLDBBackend::ServeNameList(TRouteContext& ioContext, bool iArtists)
{
    const QString column = iArtists ? QStringLiteral("artist") : QStringLiteral("title");
    // Without a readable "time" the current time is used. Uses at the slot itself do not count, as
    // the query compares with "<".
    const TDateTime slot = RequestTime(ioContext.Parameter(QStringLiteral("time")));
    const TRef<IPersistentArray> reply = CreatePersistentArray();
    // The latest use over all items of a name: if one song of an artist ran at 10:00 and another
    // at 12:00, the artist gets 12:00. On SQLite the column is called "slot::DATETIME", elsewhere
    // "slot".
    const QString lastUse = QStringLiteral("MAX(p.slot) AS {IF SQLite}\"slot::DATETIME\"{FI}{IIF (SQLite,,slot)}");
    // "used" leaves out the names never scheduled: the generator needs only
    // those, and on a large library the full list is most of its start.
    const QString used = (ioContext.HasParameter(QStringLiteral("used")) ? QStringLiteral("JOIN") : QStringLiteral("LEFT JOIN"))
        + QStringLiteral(
            " (SELECT item, MAX(slot) AS slot FROM playlist WHERE station=:station AND slot<:slot GROUP BY item) p "
            "ON p.item=i.idx");
    // A name never scheduled has NULL here, from the LEFT JOIN, and gets an empty LastUse, so the
    // field is there in each entry.
    const auto add = [&](const QString& iName, const ISQLResultSet& iRow, int iColumn) {
        const TRef<IPersistentObject> entry = reply->AddObject();
        entry->SetString(QStringLiteral("Name"), iName);
        entry->SetString(QStringLiteral("LastUse"), iRow.IsNull(iColumn) ? QString() : TimeText(iRow.GetTimestamp(iColumn)));
    };
    {
        // The station and the slot are tested inside the joined subquery. In an outer WHERE they
        // would remove the rows without a use and so turn the LEFT JOIN into a plain one. The
        // column name is one of two constants, so it can be part of the text.
        const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
            QStringLiteral("SELECT i.") + column + QStringLiteral(", ") + lastUse + QStringLiteral(" FROM items i ") + used
            + QStringLiteral(" GROUP BY i.") + column + QStringLiteral(" ORDER BY i.") + column);
        select->SetIntByName(QStringLiteral("station"), ioContext.StationNumber);
        select->SetTimestampByName(QStringLiteral("slot"), slot);
        const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
        while (rows->Next())
            add(rows->GetString(1), *rows, 2);
    }
    {
        // The config says which attribute holds the alternative names. If the key is missing or
        // empty there is no second pass.
        const TRef<ISQLPreparedStatement> config =
            fConnection->PrepareStatement(QStringLiteral("SELECT value FROM config WHERE name=:name"));
        config->SetStringByName(QStringLiteral("name"), iArtists ? QStringLiteral("AlternativeArtistsAttribute")
                                                                 : QStringLiteral("AlternativeTitlesAttribute"));
        const TRef<ISQLResultSet> configRows = config->ExecuteQueryPrepared();
        const QString attribute = configRows->Next() ? configRows->GetString(1) : QString();
        if (!attribute.isEmpty()) {
            const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
                QStringLiteral("SELECT a.value, ") + lastUse + QStringLiteral(" FROM items i JOIN item_attributes a ON "
                                                                             "a.item=i.idx AND a.name=:name ")
                + used + QStringLiteral(" GROUP BY a.value ORDER BY a.value"));
            // The fragment "used" brings :station and :slot into this statement too, so both are
            // bound again here, next to the name of the attribute.
            select->SetIntByName(QStringLiteral("station"), ioContext.StationNumber);
            select->SetTimestampByName(QStringLiteral("slot"), slot);
            select->SetStringByName(QStringLiteral("name"), attribute);
            const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
            // One attribute value can hold several names, separated by semicolons or line breaks.
            // "A; B\r\nC" splits into "A", " B", an empty part and "C"; trimming and dropping the
            // empty part leaves A, B and C, each with the last use of the whole value.
            static const QRegularExpression separators(QStringLiteral("[;\\r\\n]"));
            while (rows->Next())
                for (const QString& part : rows->GetMemo(1).split(separators)) {
                    const QString name = part.trimmed();
                    if (!name.isEmpty())
                        add(name, *rows, 2);
                }
        }
    }
    // Counted on the finished reply and not on the rows, since one row of the second pass can give
    // several entries. The reply is handed over only after this test.
    if (fCurrentRequest && fCurrentRequest->Remote && fSettings.RemoteRowLimit > 0
        && reply->GetCount() > fSettings.RemoteRowLimit)
        throw EDBRemoteLimitExceeded(413, QStringLiteral("More than %1 entries for a remote request")
                                              .arg(fSettings.RemoteRowLimit));
    ioContext.Reply = reply;
}
