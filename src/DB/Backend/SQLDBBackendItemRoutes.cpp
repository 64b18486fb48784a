// The SQL back end's item writes and item details: creating, changing and
// deleting items, and an item's folders, restrictions, campaigns and play
// history.

#include "DB/Backend/SQLDBBackend.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBExceptions.h"
#include "DB/Auth/DBPermissions.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QSet>

#include <limits>
#include <tuple>

namespace {

// Gives an empty string for a zero or invalid time, so callers never send a made-up date.
// BindRequestTime binds the zero time for text it cannot read, and that value comes back out
// through here as "".
QString TimeText(TDateTime iValue)
{
    if (iValue.Value() == 0 || !iValue.IsValid())
        return {};
    return DateTimeToISO(iValue, true, false);
}

// "yyyy-mm-ddThh:nn:ss" with optional milliseconds: NULL when empty, the
// zero date-time when unreadable.
void BindRequestTime(ISQLPreparedStatement& ioStatement, const QString& iName, const QString& iText)
{
    // Empty text means no limit was given and is bound as NULL, which ServeItemRestrictions later
    // leaves out of its reply. Unreadable text takes the other path and is bound as a zero time,
    // so the two cases stay distinct in the table.
    if (iText.isEmpty()) {
        ioStatement.SetNullByName(iName, SQLConnection::ftDateTime);
        return;
    }
    TDateTime value;
    // The assignment replaces whatever a failed parse may have left in value, so a half-read date
    // is never stored.
    if (!TryISOToDateTime(iText, value))
        value = TDateTime(0);
    ioStatement.SetTimestampByName(iName, value);
}

// Executes one statement whose only parameter is :item. The SQL text must contain that
// placeholder. It may appear more than once, as in the item_containercontent delete, where the
// single binding has to serve both places.
void Run(ISQLConnection& iConnection, const QString& iSQL, qint32 iItem)
{
    const TRef<ISQLPreparedStatement> statement = iConnection.PrepareStatement(iSQL);
    statement->SetIntByName(QStringLiteral("item"), iItem);
    statement->ExecuteUpdatePrepared();
}

// Shared by LoadItemDocument and UpdateItem, so an unknown item gives the same 404 text whether it
// is read or changed.
const QString cNotFound = QStringLiteral("The requested resource was not found.");

} // namespace

// ---- creating and changing items ----

qint32 TSQLDBBackend::InsertItem(IPersistentObject* iDocument)
{
    // Instance() may be null, so the factory is looked up in two steps, and both a missing
    // instance and a missing factory end in the same exception. The factory is needed because the
    // column values are bound from a playlist item, not from the raw document.
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!factory)
        throw EMessage(QStringLiteral("No factory"));
    const TRef<IPlaylistItem> item = factory->CreatePlaylistItemFromPersistentObject(iDocument);
    if (!item)
        throw EInvalidRequest(QStringLiteral("Invalid item document"));
    // The first argument names the key column whose new value ExecuteInsert returns. The column
    // list, the VALUES list and the names bound below must stay in step: BindItemColumns is handed
    // the item for its columns, while created and updated are bound here.
    const TRef<ISQLPreparedInsertStatement> insert = fConnection->PrepareInsertStatement(
        QStringLiteral("idx"),
        QStringLiteral("INSERT INTO items (title, duration, totalduration, comment, xmltype, xmldata, artist, type, "
                       "fadeduration, endtype, color, amplification, pitch, tempo, externalid, storage, filename, "
                       "options, level_peak, level_truepeak, level_loudness, created, updated) VALUES (:title, "
                       ":duration, :totalduration, :comment, :xmltype, :xmldata, :artist, :type, :fadeduration, "
                       ":endtype, :color, :amplification, :pitch, :tempo, :externalid, :storage, :filename, :options, "
                       ":level_peak, :level_truepeak, :level_loudness, :created, :updated)"));
    BindItemColumns(*insert, *item);
    // The clock is read once, so a new item starts with created and updated exactly equal.
    const TDateTime now = TDateTime::Now();
    insert->SetTimestampByName(QStringLiteral("created"), now);
    insert->SetTimestampByName(QStringLiteral("updated"), now);
    const qint64 id = insert->ExecuteInsert();
    // ExecuteInsert returns 64 bits, but item IDs are qint32 throughout this code. Zero, negative
    // values and anything above 2147483647 are refused here, which makes the narrowing casts below
    // lossless.
    if (id <= 0 || id > std::numeric_limits<qint32>::max())
        throw EMessage(QStringLiteral("The database gave no valid ID for the new item"));
    // Runs after the insert because it needs the ID the database has just assigned.
    SaveItemData(static_cast<qint32>(id), item.Get());
    return static_cast<qint32>(id);
}

// One route with four jobs, tried in this order: remove items from all folders, set the type of
// many items, add one item, save an array of items. The two URL parameters win over the shape of
// the body, and each branch asks for its own user level and library permission before it touches
// the data.
void TSQLDBBackend::ChangeItems(TRouteContext& ioContext)
{
    // A borrowed pointer that may be null: the request keeps ownership. The first two branches
    // call RequireUploadDocument before using it, and the third tests it for null.
    const IPersistentStorage* upload = ioContext.Request.UploadDocument.Get();
    // The presence of the parameter is enough; its value is never read.
    if (ioContext.HasParameter(QStringLiteral("deletefromallfolders"))) {
        fPermissions->RequireUserLevel(QString(), dbulFolderManager, QString());
        fPermissions->RequireLibraryPermission(lpMoveItems);
        RequireUploadDocument(ioContext.Request, ptArray);
        // The IDs are written into the IN list as text, batch by batch, so a long upload becomes
        // several statements. The "%d" pattern shapes each ID inside the batch.
        for (const QString& batch : BuildIDBatches(upload, QStringLiteral("%d")))
            fConnection->PrepareStatement(QStringLiteral("DELETE FROM item_folders WHERE item IN (") + batch + u')')
                ->ExecuteUpdatePrepared();
        // Removing folder links does not alter the items rows themselves, so the items are touched
        // in a separate step.
        TouchItems(upload);
        return;
    }
    const QString typeKey = ioContext.Parameter(QStringLiteral("settype"));
    // An empty settype counts as not given, and the request falls through to the branches that
    // look at the body.
    if (!typeKey.isEmpty()) {
        fPermissions->RequireUserLevel(QString(), dbulManager, QString());
        fPermissions->RequireLibraryPermission(lpEditItems);
        RequireUploadDocument(ioContext.Request, ptArray);
        // A key that matches no item type becomes pitUnknown instead of an error, and the loop
        // below stores that as NULL. Sending an unrecognised key therefore clears the type of the
        // listed items.
        const TPlaylistItemType type = TEnum<TPlaylistItemType>::FromKeyDef(typeKey, pitUnknown);
        // Taken once before the loop so that items in different batches get the same updated time.
        const TDateTime now = TDateTime::Now();
        for (const QString& batch : BuildIDBatches(upload, QStringLiteral("%d"))) {
            const TRef<ISQLPreparedStatement> update = fConnection->PrepareStatement(
                QStringLiteral("UPDATE items SET type=:type, updated=:updated WHERE idx IN (") + batch + u')');
            if (type == pitUnknown)
                update->SetNullByName(QStringLiteral("type"), SQLConnection::ftString);
            else
                update->SetStringByName(QStringLiteral("type"), TEnum<TPlaylistItemType>::ToKey(type));
            update->SetTimestampByName(QStringLiteral("updated"), now);
            update->ExecuteUpdatePrepared();
        }
        return;
    }
    // Anything but an array is treated as one new item. A null upload also lands here, so
    // RequireUploadDocument has to run before the document is dereferenced for InsertItem.
    if (!upload || upload->GetType() != ptArray) {
        fPermissions->RequireUserLevel(QString(), dbulVTDJ, QString());
        fPermissions->RequireLibraryPermission(lpAddItems);
        RequireUploadDocument(ioContext.Request, ptObject);
        const qint32 id = InsertItem(ioContext.Request.UploadDocument->AsObject().Get());
        // The reply is the new ID as a string, not a number: item 123 is answered as "123".
        ioContext.Reply = MakeRef<TPersistentString>(QString::number(id));
        return;
    }
    // From here on the upload is known to be a non-null array, since the branch above returned for
    // everything else. These are changes to existing items, hence the higher user level and the
    // edit permission instead of the add permission.
    fPermissions->RequireUserLevel(QString(), dbulManager, QString());
    fPermissions->RequireLibraryPermission(lpEditItems);
    const TRef<IPersistentArray> items = ioContext.Request.UploadDocument->AsArray();
    const TRef<ISimpleProgressIndicatorAccess> progress =
        ioContext.Progress->StartSimpleProgress(items->GetCount(), rmNumber);
    for (int i = 0; i < items->GetCount(); ++i) {
        const TRef<IPersistentStorage> element = items->GetItem(i);
        // Elements are checked one at a time as the loop reaches them, so those before a bad
        // element have already gone through SaveItem when the exception is thrown.
        if (!element || element->GetType() != ptObject)
            throw EInvalidRequest(QStringLiteral("Invalid upload document type"));
        const TRef<IPersistentObject> document = element->AsObject();
        progress->SetCurrentItem(document->FindString(QStringLiteral("Title"), QString()));
        // In an array the target of each change comes from the element's own DatabaseID, whereas
        // UpdateItem takes it from the request path.
        const qint32 id = PathNumber(document->FindString(QStringLiteral("DatabaseID"), QString()));
        SaveItem(id, document.Get());
        progress->StepIt();
    }
}

void TSQLDBBackend::ServeItem(TRouteContext& ioContext)
{
    // A request that still sends a non-empty externalid is refused outright instead of being
    // answered by the ID in the path.
    if (!ioContext.Parameter(QStringLiteral("externalid")).isEmpty())
        throw Exception(QStringLiteral("Protocol error, please upgrade client"));
    ioContext.Reply = LoadItemDocument(ioContext.Groups.value(1));
}

// Loads one item through the same loader that serves lists: the ID is put into a temporary table
// as its single row, and LoadItemDict reads the items named there. DeleteItem uses this too, so
// both replies have the same form.
TRef<IPersistentObject> TSQLDBBackend::LoadItemDocument(const QString& iID)
{
    // toInt fails on empty text, on trailing characters such as "12abc" and on numbers beyond 32
    // bits such as 3000000000. All of these are reported as not found, the same as a number that
    // has no item.
    bool isNumber = false;
    const qint32 id = iID.toInt(&isNumber);
    if (!isNumber)
        throw EDBBackendException404(cNotFound);
    // Every path after this line must hand the table back: the catch block does so before
    // rethrowing, and the normal path does so before the result is examined.
    const QString table = AcquireTempTable(ttkList);
    TPlaylistItemDict items;
    try {
        const TRef<ISQLPreparedStatement> insert =
            fConnection->PrepareStatement(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (idx) VALUES (:id)"));
        insert->SetIntByName(QStringLiteral("id"), id);
        insert->ExecuteUpdatePrepared();
        items = LoadItemDict(table, true, nullptr);
    } catch (...) {
        ReleaseTempTable(table);
        throw;
    }
    ReleaseTempTable(table);
    // The insert above accepts any number, so an ID without an item shows up only here, as an
    // empty dictionary.
    if (items.isEmpty())
        throw EDBBackendException404(cNotFound);
    // One ID went into the table, so the first entry is the requested item.
    return items.first().Obj;
}

void TSQLDBBackend::UpdateItem(TRouteContext& ioContext)
{
    fPermissions->RequireUserLevel(QString(), dbulManager, QString());
    fPermissions->RequireLibraryPermission(lpEditItems);
    RequireUploadDocument(ioContext.Request, ptObject);
    const qint32 id = PathNumber(ioContext.Groups.value(1));
    {
        // Confirms that the row exists before saving, so an unknown ID gives a 404 instead of
        // reaching SaveItem. The inner block releases the statement and its result before the save
        // begins.
        const TRef<ISQLPreparedStatement> select =
            fConnection->PrepareStatement(QStringLiteral("SELECT idx FROM items WHERE idx=:idx"));
        select->SetIntByName(QStringLiteral("idx"), id);
        if (!select->ExecuteQueryPrepared()->Next())
            throw EDBBackendException404(cNotFound);
    }
    SaveItem(id, ioContext.Request.UploadDocument->AsObject().Get());
}

void TSQLDBBackend::DeleteItem(TRouteContext& ioContext)
{
    fPermissions->RequireUserLevel(QString(), dbulManager, QString());
    fPermissions->RequireLibraryPermission(lpDeleteItems);
    // Must come before the deletes: the reply is the item as it was, which cannot be read
    // afterwards. It also throws the 404 for an unknown ID while nothing has been removed yet.
    ioContext.Reply = LoadItemDocument(ioContext.Groups.value(1));
    const qint32 id = PathNumber(ioContext.Groups.value(1));
    // Rows that refer to the item go first and the items row goes last, so no step leaves
    // references to an item already gone. Within the list, campaign entries, stations and regions
    // precede item_campaigns for the same reason. A new table with an item column has to be added
    // here as well.
    for (const char* table : {"playlist", "item_folders", "item_attributes", "item_cuemarkers", "item_cuedata",
                              "item_restrictions", "item_campaign_entries", "item_campaign_stations",
                              "item_campaign_regions", "item_campaigns"})
        Run(*fConnection, QStringLiteral("DELETE FROM ") + QLatin1String(table) + QStringLiteral(" WHERE item=:item"),
            id);
    // Campaigns of other items may name this one as their reminder. They are kept and lose just
    // that reference; the deleted item's own campaigns are already gone.
    Run(*fConnection, QStringLiteral("UPDATE item_campaigns SET reminder=NULL WHERE reminder=:item"), id);
    // The item can stand on either side of this table, as the container or as something contained,
    // so both columns are matched.
    Run(*fConnection, QStringLiteral("DELETE FROM item_containercontent WHERE item=:item OR subitem=:item"), id);
    Run(*fConnection, QStringLiteral("DELETE FROM item_icons WHERE item=:item"), id);
    Run(*fConnection, QStringLiteral("DELETE FROM playlistlog WHERE item=:item"), id);
    Run(*fConnection, QStringLiteral("DELETE FROM items WHERE idx=:item"), id);
}

// ---- folders, restrictions, campaigns, history ----

void TSQLDBBackend::ServeItemFolders(TRouteContext& ioContext)
{
    const TRef<ISQLPreparedStatement> select =
        fConnection->PrepareStatement(QStringLiteral("SELECT folder FROM item_folders WHERE item=:item ORDER BY folder"));
    select->SetIntByName(QStringLiteral("item"), PathNumber(ioContext.Groups.value(1)));
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    const TRef<IPersistentArray> reply = CreatePersistentArray();
    // Folder numbers go out as strings. An item without folder links gives an empty array, not an
    // error.
    while (rows->Next())
        reply->AddString(rows->GetString(1));
    ioContext.Reply = reply;
}

// Replaces the item's whole set of folders with the uploaded one. An empty array therefore takes
// the item out of all folders.
void TSQLDBBackend::StoreItemFolders(TRouteContext& ioContext)
{
    fPermissions->RequireUserLevel(QString(), dbulVTDJ, QString());
    fPermissions->RequireLibraryPermission(lpMoveItems);
    RequireUploadDocument(ioContext.Request, ptArray);
    const qint32 item = PathNumber(ioContext.Groups.value(1));
    const TRef<IPersistentArray> upload = ioContext.Request.UploadDocument->AsArray();
    // The full list is read and checked before the delete, so a bad value or a Smart Folder
    // anywhere in the upload leaves the existing links as they were. The list keeps the upload
    // order while the set spots repeats: 5, 7, 5 becomes 5, 7.
    QList<qint32> folders;
    QSet<qint32> seen;
    for (int i = 0; i < upload->GetCount(); ++i) {
        const qint32 folder = TSQLDBBackend::UploadValueInteger(upload->GetItem(i).Get(), QStringLiteral("Folder"));
        if (IsSmartFolder(folder, ioContext.StationNumber))
            throw EDBBackendException(400, QStringLiteral("Cannot manually manage items in Smart Folders"),
                                      QStringLiteral("Cannot manually manage items in Smart Folders"));
        // One link per folder: the table's key.
        if (!seen.contains(folder)) {
            seen.insert(folder);
            folders.append(folder);
        }
    }
    Run(*fConnection, QStringLiteral("DELETE FROM item_folders WHERE item=:item"), item);
    const TRef<ISQLPreparedStatement> insert =
        fConnection->PrepareStatement(QStringLiteral("INSERT INTO item_folders (item, folder) VALUES (:item, :folder)"));
    // Bound once for the whole loop; only the folder changes between executions, so this relies on
    // bindings outliving an execution.
    insert->SetIntByName(QStringLiteral("item"), item);
    for (const qint32 folder : folders) {
        insert->SetIntByName(QStringLiteral("folder"), folder);
        insert->ExecuteUpdatePrepared();
    }
    // The links live in their own table, so the item's updated time has to be moved on explicitly.
    // This happens even when the new set equals the old one.
    const TRef<ISQLPreparedStatement> touch =
        fConnection->PrepareStatement(QStringLiteral("UPDATE items SET updated=:updated WHERE idx=:item"));
    touch->SetTimestampByName(QStringLiteral("updated"), TDateTime::Now());
    touch->SetIntByName(QStringLiteral("item"), item);
    touch->ExecuteUpdatePrepared();
}

void TSQLDBBackend::ServeItemRestrictions(TRouteContext& ioContext)
{
    // Restrictions are kept per item and station, so the same item can answer differently for
    // another station.
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
        QStringLiteral("SELECT hours, not_before, not_after FROM item_restrictions WHERE item=:item AND station=:station"));
    select->SetIntByName(QStringLiteral("item"), PathNumber(ioContext.Groups.value(1)));
    select->SetIntByName(QStringLiteral("station"), ioContext.StationNumber);
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    const TRef<IPersistentObject> reply = CreatePersistentObject();
    // Without a row the reply stays an empty object. NULL columns are left out, while a stored
    // zero time appears as an empty string because TimeText turns it into one.
    if (rows->Next()) {
        if (!rows->IsNull(1))
            reply->SetString(QStringLiteral("Hours"), rows->GetString(1));
        if (!rows->IsNull(2))
            reply->SetString(QStringLiteral("NotBefore"), TimeText(rows->GetTimestamp(2)));
        if (!rows->IsNull(3))
            reply->SetString(QStringLiteral("NotAfter"), TimeText(rows->GetTimestamp(3)));
    }
    ioContext.Reply = reply;
}

// Replaces the restrictions of one item on one station; rows for other stations are untouched. The
// user level is checked for the requested station, unlike the other writes here, which pass an
// empty station.
void TSQLDBBackend::StoreItemRestrictions(TRouteContext& ioContext)
{
    fPermissions->RequireUserLevel(ioContext.Request.Station, dbulManager, QString());
    fPermissions->RequireLibraryPermission(lpEditItems);
    const qint32 item = PathNumber(ioContext.Groups.value(1));
    const TRef<ISQLPreparedStatement> remove =
        fConnection->PrepareStatement(QStringLiteral("DELETE FROM item_restrictions WHERE item=:item AND station=:station"));
    remove->SetIntByName(QStringLiteral("item"), item);
    remove->SetIntByName(QStringLiteral("station"), ioContext.StationNumber);
    remove->ExecuteUpdatePrepared();
    const IPersistentStorage* upload = ioContext.Request.UploadDocument.Get();
    // The old row is already deleted at this point, so a request without an object as its body is
    // the way to clear the restrictions.
    if (!upload || upload->GetType() != ptObject)
        return;
    const TRef<IPersistentObject> restrictions = upload->AsObject();
    const QString hours = restrictions->FindString(QStringLiteral("Hours"), QString());
    const QString notBefore = restrictions->FindString(QStringLiteral("NotBefore"), QString());
    const QString notAfter = restrictions->FindString(QStringLiteral("NotAfter"), QString());
    // An object with three empty values would say nothing, so no row is written and the item
    // counts as unrestricted, just as after a request without a body.
    if (hours.isEmpty() && notBefore.isEmpty() && notAfter.isEmpty())
        return;
    const TRef<ISQLPreparedStatement> insert = fConnection->PrepareStatement(
        QStringLiteral("INSERT INTO item_restrictions (item, station, hours, not_before, not_after) VALUES (:item, "
                       ":station, :hours, :not_before, :not_after)"));
    insert->SetIntByName(QStringLiteral("item"), item);
    insert->SetIntByName(QStringLiteral("station"), ioContext.StationNumber);
    // Empty hours become NULL so that ServeItemRestrictions omits "Hours" instead of sending an
    // empty string.
    if (hours.isEmpty())
        insert->SetNullByName(QStringLiteral("hours"), SQLConnection::ftString);
    else
        insert->SetStringByName(QStringLiteral("hours"), hours);
    BindRequestTime(*insert, QStringLiteral("not_before"), notBefore);
    BindRequestTime(*insert, QStringLiteral("not_after"), notAfter);
    insert->ExecuteUpdatePrepared();
}

void TSQLDBBackend::ServeItemCampaigns(TRouteContext& ioContext)
{
    // LoadCampaigns is given the reply to fill, so nothing is assembled here.
    LoadCampaigns(1, PathNumber(ioContext.Groups.value(1)), ioContext.Reply, ioContext.StationNumber, TDateTime());
}

// Replaces all campaigns of the item. The deletes filter by item alone, so the upload must carry
// the campaigns for every station, not just those of the requesting one.
void TSQLDBBackend::StoreItemCampaigns(TRouteContext& ioContext)
{
    fPermissions->RequireUserLevel(QString(), dbulManager, QString());
    const qint32 item = PathNumber(ioContext.Groups.value(1));
    // The three dependent tables are emptied before item_campaigns, the reverse of the order in
    // which the loop below fills them.
    for (const char* table : {"item_campaign_entries", "item_campaign_regions", "item_campaign_stations",
                              "item_campaigns"})
        Run(*fConnection, QStringLiteral("DELETE FROM ") + QLatin1String(table) + QStringLiteral(" WHERE item=:item"),
            item);
    const IPersistentStorage* upload = ioContext.Request.UploadDocument.Get();
    // Without an array the item simply ends up with no campaigns, since the old ones have been
    // deleted above.
    if (!upload || upload->GetType() != ptArray)
        return;
    const TRef<IPersistentArray> campaigns = upload->AsArray();
    const TRef<ISQLPreparedStatement> insertCampaign = fConnection->PrepareStatement(QStringLiteral(
        "INSERT INTO item_campaigns (item, campaign, description, pos, priority, reminder, not_before, not_after, "
        "enabled) VALUES (:item, :campaign, :description, :pos, :priority, :reminder, :not_before, :not_after, "
        ":enabled)"));
    // The four inserts are prepared once and reused for all campaigns. Values stay bound between
    // executions, so whatever differs per campaign must be set again on each pass.
    const TRef<ISQLPreparedStatement> insertStation = fConnection->PrepareStatement(QStringLiteral(
        "INSERT INTO item_campaign_stations (item, campaign, station) VALUES (:item, :campaign, :station)"));
    const TRef<ISQLPreparedStatement> insertRegion = fConnection->PrepareStatement(
        QStringLiteral("INSERT INTO item_campaign_regions (item, campaign, region) VALUES (:item, :campaign, :region)"));
    const TRef<ISQLPreparedStatement> insertEntry = fConnection->PrepareStatement(
        QStringLiteral("INSERT INTO item_campaign_entries (item, campaign, weekday, hour, block) VALUES (:item, "
                       ":campaign, :weekday, :hour, :block)"));
    // The item is the same for every row, so it is bound once here and not again in the loop.
    for (const TRef<ISQLPreparedStatement>& statement : {insertCampaign, insertStation, insertRegion, insertEntry})
        statement->SetIntByName(QStringLiteral("item"), item);
    for (int i = 0; i < campaigns->GetCount(); ++i) {
        const TRef<IPersistentStorage> element = campaigns->GetItem(i);
        if (!element || element->GetType() != ptObject)
            throw EInvalidRequest(QStringLiteral("Invalid upload document type"));
        const TRef<IPersistentObject> campaign = element->AsObject();
        // A campaign's number is its place in the upload, counted from 1, so the third element is
        // stored as campaign 3. The numbers are not stable: dropping the first element renumbers
        // all that follow.
        const qint32 number = i + 1;
        insertCampaign->SetIntByName(QStringLiteral("campaign"), number);
        insertCampaign->SetStringByName(QStringLiteral("description"),
                                        campaign->FindString(QStringLiteral("Description"), QString()));
        insertCampaign->SetStringByName(QStringLiteral("pos"),
                                        campaign->FindString(QStringLiteral("Position"), QString()));
        insertCampaign->SetIntByName(QStringLiteral("priority"), TSQLDBBackend::UploadInteger(*campaign, QStringLiteral("Priority")));
        // A missing value, a JSON-style null and an empty string all mean no reminder. Anything
        // else is passed to UploadValueInteger, so it may arrive as a value of another type than a
        // string.
        const TRef<IPersistentStorage> reminder = campaign->FindValue(QStringLiteral("Reminder"));
        const bool noReminder = !reminder || reminder->GetType() == ptNull
                                || (reminder->GetType() == ptString && reminder->AsString()->GetValue().isEmpty());
        // NULL has to be bound explicitly: the statement is reused, and skipping the call would
        // carry over the reminder of the campaign before.
        if (noReminder)
            insertCampaign->SetNullByName(QStringLiteral("reminder"), SQLConnection::ftInteger);
        else
            insertCampaign->SetIntByName(QStringLiteral("reminder"), TSQLDBBackend::UploadValueInteger(reminder.Get(), QStringLiteral("Reminder")));
        BindRequestTime(*insertCampaign, QStringLiteral("not_before"),
                        campaign->FindString(QStringLiteral("NotBefore"), QString()));
        BindRequestTime(*insertCampaign, QStringLiteral("not_after"),
                        campaign->FindString(QStringLiteral("NotAfter"), QString()));
        // A campaign that does not mention "Enabled" is stored as enabled. The column takes 1 or
        // 0.
        insertCampaign->SetIntByName(QStringLiteral("enabled"),
                                     campaign->FindBoolean(QStringLiteral("Enabled"), true) ? 1 : 0);
        // The campaign row is written before its stations, regions and entries, which refer to it
        // by item and campaign number.
        insertCampaign->ExecuteUpdatePrepared();

        // Each station, region and entry once: they are the tables' keys.
        const TRef<IPersistentArray> stations = campaign->FindArrayOrEmpty(QStringLiteral("Stations"));
        // Created anew for each campaign, so a station may belong to several campaigns but is
        // written once in each: 2, 2, 5 gives two rows.
        QSet<qint32> seenStations;
        insertStation->SetIntByName(QStringLiteral("campaign"), number);
        for (int s = 0; s < stations->GetCount(); ++s) {
            const qint32 station = TSQLDBBackend::UploadValueInteger(stations->GetItem(s).Get(), QStringLiteral("Stations"));
            if (seenStations.contains(station))
                continue;
            seenStations.insert(station);
            insertStation->SetIntByName(QStringLiteral("station"), station);
            insertStation->ExecuteUpdatePrepared();
        }
        const TRef<IPersistentArray> regions = campaign->FindArrayOrEmpty(QStringLiteral("Regions"));
        // Works like the station set above, with its own scope, since station and region numbers
        // may coincide.
        QSet<qint32> seenRegions;
        insertRegion->SetIntByName(QStringLiteral("campaign"), number);
        for (int r = 0; r < regions->GetCount(); ++r) {
            const qint32 region = TSQLDBBackend::UploadValueInteger(regions->GetItem(r).Get(), QStringLiteral("Regions"));
            if (seenRegions.contains(region))
                continue;
            seenRegions.insert(region);
            insertRegion->SetIntByName(QStringLiteral("region"), region);
            insertRegion->ExecuteUpdatePrepared();
        }
        const TRef<IPersistentArray> entries = campaign->FindArrayOrEmpty(QStringLiteral("Entries"));
        // Holds text because QSet needs a hash function, which std::tuple does not bring along.
        QSet<QString> seenEntries;
        insertEntry->SetIntByName(QStringLiteral("campaign"), number);
        for (int e = 0; e < entries->GetCount(); ++e) {
            const TRef<IPersistentStorage> value = entries->GetItem(e);
            if (!value || value->GetType() != ptObject)
                throw EInvalidRequest(QStringLiteral("Invalid upload document type"));
            const TRef<IPersistentObject> entry = value->AsObject();
            const std::tuple<qint32, qint32, qint32> key{TSQLDBBackend::UploadInteger(*entry, QStringLiteral("Weekday")),
                                                         TSQLDBBackend::UploadInteger(*entry, QStringLiteral("Hour")),
                                                         TSQLDBBackend::UploadInteger(*entry, QStringLiteral("Block"))};
            // The slashes keep different entries apart. Weekday 1, hour 12, block 0 gives "1/12/0"
            // and weekday 11, hour 2, block 0 gives "11/2/0"; without separators both would read
            // "1120" and the second would be dropped.
            const QString keyText =
                QStringLiteral("%1/%2/%3").arg(std::get<0>(key)).arg(std::get<1>(key)).arg(std::get<2>(key));
            if (seenEntries.contains(keyText))
                continue;
            seenEntries.insert(keyText);
            insertEntry->SetIntByName(QStringLiteral("weekday"), std::get<0>(key));
            insertEntry->SetIntByName(QStringLiteral("hour"), std::get<1>(key));
            insertEntry->SetIntByName(QStringLiteral("block"), std::get<2>(key));
            insertEntry->ExecuteUpdatePrepared();
        }
    }
}

void TSQLDBBackend::ServeItemHistory(TRouteContext& ioContext)
{
    const qint32 item = PathNumber(ioContext.Groups.value(1));
    // Shared by the count and the select, so both are bound to the same station and item. Their
    // WHERE clauses must stay alike, or the limit would be tested against a different set of rows.
    const auto bind = [&](ISQLPreparedStatement& ioStatement) {
        ioStatement.SetIntByName(QStringLiteral("station"), ioContext.StationNumber);
        ioStatement.SetIntByName(QStringLiteral("item"), item);
    };
    // A remote request gets no more rows than an item list would.
    if (fCurrentRequest && fCurrentRequest->Remote && fSettings.RemoteRowLimit > 0) {
        // Counting first lets an oversized request fail before any history row is fetched.
        const TRef<ISQLPreparedStatement> count = fConnection->PrepareStatement(
            QStringLiteral("SELECT COUNT(*) FROM playlistlog WHERE station=:station AND item=:item"));
        bind(*count);
        const TRef<ISQLResultSet> rows = count->ExecuteQueryPrepared();
        // The limit itself is still allowed: with a limit of 500, 500 rows pass and 501 are
        // refused with status 413. The request is refused as a whole, not cut short.
        if (rows->Next() && rows->GetInt64(1) > fSettings.RemoteRowLimit)
            throw EDBRemoteLimitExceeded(413, QStringLiteral("More than %1 history entries for a remote request")
                                                  .arg(fSettings.RemoteRowLimit));
    }
    // Oldest play first. The column order matters, since the loop below reads the columns by
    // position, counted from 1.
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
        QStringLiteral("SELECT starttime, studio, uniqueid, duration, info, listeners_start, listeners_stop FROM "
                       "playlistlog WHERE station=:station AND item=:item ORDER BY starttime"));
    bind(*select);
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    const TRef<IPersistentArray> reply = CreatePersistentArray();
    while (rows->Next()) {
        const TRef<IPersistentObject> entry = reply->AddObject();
        entry->SetString(QStringLiteral("Time"), TimeText(rows->GetTimestamp(1)));
        entry->SetString(QStringLiteral("Studio"), rows->GetString(2));
        entry->SetString(QStringLiteral("PlaybackID"), rows->GetString(3));
        // Duration and Info are left out when the log holds NULL, so a client can tell an unknown
        // duration from a real zero.
        if (!rows->IsNull(4))
            entry->SetNumber(QStringLiteral("Duration"), rows->GetFloat(4));
        if (!rows->IsNull(5))
            entry->SetString(QStringLiteral("Info"), rows->GetString(5));
        // Listener counts are sent in any case, with NULL turned into 0, so here a missing count
        // and a count of zero look the same.
        entry->SetNumber(QStringLiteral("ListenersStart"), rows->IsNull(6) ? 0 : rows->GetInt(6));
        entry->SetNumber(QStringLiteral("ListenersStop"), rows->IsNull(7) ? 0 : rows->GetInt(7));
    }
    ioContext.Reply = reply;
}
