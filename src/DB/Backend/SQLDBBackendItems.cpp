// The SQL back end's item records: an item is one row of "items" with its
// attributes, cue markers, cue data, icon and container content in child
// rows; loading goes by a temporary ID table, so one set of statements
// serves any number of items.

#include "DB/Backend/SQLDBBackend.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBExceptions.h"
#include "DB/DBItemLocation.h"
#include "Foundation/ColorTools.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/XMLDocumentType.h"
#include "Foundation/TextTools.h"
#include "Playlist/Items/CueData/CueDataIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <memory>



namespace {

// What the item's XML keeps besides the columns and child rows.
constexpr quint32 cItemXMLFilter = 0x07A7FFBF;
// A customised content entry: all but its link to the library item.
constexpr quint32 cContentXMLFilter = 0x80;
// An entry's stored position is its region number times this base plus its index, so entry 12 of
// region 3 is stored as 3000012, and integer division by the base gives region 3 back when
// loading. An index has to stay below the base, or it would be read as belonging to the next
// region. Region 255 starts at 255000000, well inside a qint32.
constexpr qint32 cRegionPositionBase = 1000000;

// Whether LoadItemDict gets attributes and cue markers as two JSON columns of the main query or
// reads them from their tables afterwards. The types named here must be the same as those with a
// case in the switch that appends these columns, because columns 25 and 26 are read on the
// strength of this answer.
bool HasJSONAggregates(TDBSQLServerType iType)
{
    return iType == stPG || iType == stMySQL || iType == stSQLite;
}

// An item of stored item XML; raises for a document type declaration.
TRef<IPlaylistItem> ItemFromStoredXML(IFactory& iFactory, const QString& iXML)
{
    // Tested on the raw text, before the factory parses it, so that no declared entity is ever
    // expanded.
    if (DeclaresDocumentType(iXML))
        throw Exception(QStringLiteral("Document type declarations are not accepted in item XML"));
    return iFactory.CreatePlaylistItemFromXMLString(iXML);
}

// Rows (item, a, b) of one item, up to cRowsPerInsert in one statement:
// iBind binds row iRow's values to :a<key> and :b<key>.
void InsertItemRows(ISQLConnection& iConnection, const QString& iHead, qint32 iID, int iCount,
                    const std::function<void(ISQLPreparedStatement&, int iRow, const QString& iKey)>& iBind)
{
    // Limits the placeholders in one statement: 250 rows go out as 100, 100 and 50. With no rows
    // the loop doesn't run and no statement is prepared, so callers needn't test for an empty
    // list.
    constexpr int cRowsPerInsert = 100;
    for (int first = 0; first < iCount; first += cRowsPerInsert) {
        const int count = qMin(cRowsPerInsert, iCount - first);
        QString sql = iHead;
        // The placeholder numbers start again at 0 in each statement, while iBind gets the row's
        // index in the whole list. Row 100 is thus bound to :a0 and :b0 of the second statement.
        for (int i = 0; i < count; ++i)
            sql += (i > 0 ? QStringLiteral(", ") : QString()) + QStringLiteral("(:item, :a%1, :b%1)").arg(i);
        const TRef<ISQLPreparedStatement> insert = iConnection.PrepareStatement(sql);
        insert->SetIntByName(QStringLiteral("item"), iID);
        for (int i = 0; i < count; ++i)
            iBind(*insert, first + i, QString::number(i));
        insert->ExecuteUpdatePrepared();
    }
}

// The loading state of one item, whether it was asked for or is only referred to by a container.
// FirstContentRow and ContentRowCount describe a run of rows in the sorted container content
// result; -1 and 0 mean that the item has no content rows.
struct TItemWorkInfo
{
    qint32 ID = 0;
    TRef<IPlaylistItem> Item;
    TDateTime Created;
    TDateTime Updated;
    bool Requested = false;
    bool ContentProcessed = false;
    // Set only while the item's own content is being filled in. It stops the recursion when
    // containers refer to each other in a circle.
    bool ContentProcessing = false;
    int FirstContentRow = -1;
    int ContentRowCount = 0;
};

using TItemWorkDict = QHash<qint32, TItemWorkInfo>;

// Raises instead of returning null, so callers can use the reference without a test.
IFactory& FactoryOf(IInstanceData* iInstance)
{
    IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr;
    if (!factory)
        throw EMessage(QStringLiteral("No factory"));
    return *factory;
}

// The caller decides what counts as null, since the value that means "nothing" differs by column:
// an empty text for one, an unknown type or no colour for another.
void SetOptionalString(ISQLPreparedStatement& iStatement, const QString& iName, const QString& iValue, bool iNull)
{
    if (iNull)
        iStatement.SetNullByName(iName, SQLConnection::ftString);
    else
        iStatement.SetStringByName(iName, iValue);
}

void SetOptionalFloat(ISQLPreparedStatement& iStatement, const QString& iName, double iValue, bool iNull)
{
    if (iNull)
        iStatement.SetNullByName(iName, SQLConnection::ftFloat);
    else
        iStatement.SetFloatByName(iName, iValue);
}

// The content lists of a container item, with the position base of each.
QList<QPair<TRef<IPlaylist>, qint32>> ContentLists(IPlaylistItem* iItem, TRef<IPlaylistItem>* oFiller = nullptr)
{
    QList<QPair<TRef<IPlaylist>, qint32>> lists;
    // The region interface is asked for first, so an item that answers to both is treated as a
    // region container. Only this branch sets oFiller; for other items it stays as the caller left
    // it.
    if (const TRef<IRegionContainerPlaylistItem> region = Query<IRegionContainerPlaylistItem>(iItem)) {
        if (oFiller)
            *oFiller = region->GetFiller();
        // The counter is an int because a quint8 would wrap from 255 to 0 and the loop would never
        // end.
        for (int r = 1; r <= 255; ++r)
            if (region->HasContent(static_cast<quint8>(r)))
                lists.append({region->GetContent(static_cast<quint8>(r)), r * cRegionPositionBase});
    } else if (const TRef<IContainerLikePlaylistItem> container = Query<IContainerLikePlaylistItem>(iItem)) {
        if (const TRef<IPlaylist> playlist = container->GetPlaylist())
            lists.append({playlist, 0});
    }
    return lists;
}

// Raises when an item ID comes twice on one path of nested content.
void CheckContentRecursion(IPlaylistItem* iItem, QSet<QString>& ioPath, const QString& iOwnID = {})
{
    // ioPath holds the IDs from the outermost item down to this one. iOwnID stands in for the
    // outermost item's ID, since the row being saved decides it and not the item's document;
    // nested calls use the entry's own ID. An entry without an ID adds nothing to the path, but
    // its content is still walked.
    const QString id = iOwnID.isEmpty() ? iItem->GetDatabaseID() : iOwnID;
    if (!id.isEmpty()) {
        if (ioPath.contains(id))
            throw Exception(QStringLiteral("Cannot save item: Recursion in container content"));
        ioPath.insert(id);
    }
    TRef<IPlaylistItem> filler;
    const auto lists = ContentLists(iItem, &filler);
    if (filler)
        CheckContentRecursion(filler.Get(), ioPath);
    for (const auto& list : lists)
        for (int i = 0; i < list.first->GetCount(); ++i)
            if (const TRef<IPlaylistItem> entry = list.first->GetItem(i))
                CheckContentRecursion(entry.Get(), ioPath);
    // Taken off again on the way back, so only nesting counts: a container that holds item 7 twice
    // side by side passes, while 7 inside 8 inside 7 raises.
    if (!id.isEmpty())
        ioPath.remove(id);
}

TRef<ISQLPreparedStatement> PrepareContentInsert(ISQLConnection& iConnection, qint32 iID)
{
    // The item ID is bound once here and stays bound over repeated executions; WriteContentEntry
    // rebinds the other three parameters for each entry.
    const TRef<ISQLPreparedStatement> insert = iConnection.PrepareStatement(QStringLiteral(
        "INSERT INTO item_containercontent (item, pos, subitem, xmldata) VALUES (:item, :pos, :subitem, :xmldata)"));
    insert->SetIntByName(QStringLiteral("item"), iID);
    return insert;
}

// A library reference alone, a customised reference with what differs, or
// an item of its own in full.
void WriteContentEntry(ISQLPreparedStatement& iInsert, qint32 iPosition, IPlaylistItem& iEntry)
{
    // LoadItemDict tells the three kinds of row apart only by which of subitem and xmldata is
    // null. Every branch binds both, because the statement is used again for the next entry and
    // would otherwise keep the last entry's value.
    iInsert.SetIntByName(QStringLiteral("pos"), iPosition);
    bool isNumber = false;
    // An empty ID is no number either, so an entry that was never in the library is written in
    // full.
    const qint32 subitem = iEntry.GetDatabaseID().toInt(&isNumber);
    if (!isNumber) {
        iInsert.SetNullByName(QStringLiteral("subitem"), SQLConnection::ftInteger);
        iInsert.SetMemoByName(QStringLiteral("xmldata"), iEntry.GetFilteredXML(0));
    } else if (!iEntry.GetCustomized() && !iEntry.HasSnapshot()) {
        iInsert.SetIntByName(QStringLiteral("subitem"), subitem);
        iInsert.SetNullByName(QStringLiteral("xmldata"), SQLConnection::ftMemo);
    } else {
        iInsert.SetIntByName(QStringLiteral("subitem"), subitem);
        iInsert.SetMemoByName(QStringLiteral("xmldata"), iEntry.GetFilteredXML(cContentXMLFilter));
    }
    iInsert.ExecuteUpdatePrepared();
}

// Keeps attributes with empty values, which SetValue would drop.
void SetAttribute(IStrings& ioAttributes, const QString& iName, const QString& iValue)
{
    // Looks the name up first and replaces the value in place, so an attribute that the item's
    // stored XML already brought isn't doubled.
    const int index = ioAttributes.IndexOfName(iName);
    if (index >= 0)
        ioAttributes.SetValueFromIndex(index, iValue);
    else
        ioAttributes.AddValueOrEmpty(iName, iValue);
}

// The attributes of a JSON object of texts. Into an empty list the lines go
// at once, one change of the item instead of one per attribute, unless a
// name could match another line (one with "=" in it, or one twice).
void SetAttributes(IStrings& ioAttributes, const IPersistentObject& iObject)
{
    // A value that isn't a text, such as the JSON null of a null column, becomes an empty text;
    // the attribute itself is kept.
    const QStringList names = iObject.GetNamesArray();
    const auto valueOf = [&iObject](const QString& iName) {
        const TRef<IPersistentStorage> value = iObject.GetValue(iName);
        return value && value->GetType() == ptString ? value->AsString()->GetValue() : QString();
    };
    // A name "a=b" with the value "c" would make the line "a=b=c", which reads back as "a" with
    // the value "b=c". Such names, names that come twice and lists that already have lines
    // therefore go through SetAttribute one by one.
    const bool plain = ioAttributes.GetCount() == 0
        && std::none_of(names.begin(), names.end(), [](const QString& iName) { return iName.contains(u'='); })
        && QSet<QString>(names.begin(), names.end()).size() == names.size();
    if (!plain) {
        for (const QString& name : names)
            SetAttribute(ioAttributes, name, valueOf(name));
        return;
    }
    QStringList lines;
    lines.reserve(names.size());
    for (const QString& name : names)
        lines.append(name + u'=' + valueOf(name));
    ioAttributes.AddStringArray(lines);
}

// A zero or invalid time gives an empty text, so the document shows no made-up date.
QString TimeText(TDateTime iValue)
{
    if (iValue.Value() == 0 || !iValue.IsValid())
        return {};
    return DateTimeToISO(iValue, true, false);
}

} // namespace

// ---- option sets ----

QString TSQLDBBackend::ItemOptionsToText(TPlaylistItemOptions iOptions)
{
    // The empty set is written as "-" and the full set as "All"; any other set is a
    // comma-separated list of keys in the order of the enumeration. ItemOptionsFromText reads all
    // three forms.
    if (iOptions.IsEmpty())
        return QStringLiteral("-");
    // Takes pioAutoReload as the last option. An option added after it needs a new count here and
    // in ItemOptionsFromText, and texts already stored as "All" would then include the new option
    // as well.
    constexpr int count = pioAutoReload + 1;
    QStringList keys;
    for (int ordinal = 0; ordinal < count; ++ordinal)
        if (iOptions.Contains(static_cast<TPlaylistItemOption>(ordinal)))
            keys.append(TEnum<TPlaylistItemOption>::ToKey(static_cast<TPlaylistItemOption>(ordinal)));
    return keys.size() == count ? QStringLiteral("All") : keys.join(u',');
}

TPlaylistItemOptions TSQLDBBackend::ItemOptionsFromText(const QString& iText)
{
    // Parts are compared exactly with the keys, without trimming, and a part that matches no key
    // is ignored. A text of unknown names only therefore gives the empty set.
    TPlaylistItemOptions options;
    if (iText.isEmpty() || iText == QLatin1String("-"))
        return options;
    constexpr int count = pioAutoReload + 1;
    if (iText == QLatin1String("All")) {
        for (int ordinal = 0; ordinal < count; ++ordinal)
            options.Include(static_cast<TPlaylistItemOption>(ordinal));
        return options;
    }
    for (const QString& part : iText.split(u',')) {
        for (int ordinal = 0; ordinal < count; ++ordinal) {
            const auto option = static_cast<TPlaylistItemOption>(ordinal);
            if (TEnum<TPlaylistItemOption>::ToKey(option) == part)
                options.Include(option);
        }
    }
    return options;
}

// ---- loading ----

TPlaylistItemDict TSQLDBBackend::LoadItemDict(const QString& iTable, bool iWithIcons, IProgressIndicator* iProgress)
{
    // iProgress may be null, as it is when LoadItemByID calls; the indicator is used without a
    // test further down, so this has to come first.
    TRef<IProgressIndicator> indicator(iProgress);
    EnsureProgressIndicator(indicator);
    IFactory& factory = FactoryOf(Instance());
    const TDBSQLServerType serverType = fSettings.ServerType;

    // Collects the ID of every item to load. requested is 1 for those the caller listed and 0 for
    // those found only through container content. All later queries select by this table, so it
    // has to live until the last of them has run.
    const QString dict = AcquireTempTable(ttkDict);
    // Gives the table back on every way out, exceptions included. The result sets that read from
    // it live in inner blocks and are gone by then.
    struct TRelease
    {
        TSQLDBBackend* Backend;
        QString Table;
        ~TRelease() { Backend->ReleaseTempTable(Table); }
    } releaseDict{this, dict};

    // 1. The requested items.
    int total = fConnection
                    ->PrepareStatement(QStringLiteral("INSERT INTO ") + dict
                                       + QStringLiteral(" (idx, requested) SELECT DISTINCT idx, 1 FROM ") + iTable
                                       + QStringLiteral(" WHERE idx IS NOT NULL"))
                    ->ExecuteUpdatePrepared();

    // 2. What their containers refer to, one level per round.
    if (IsMySQL(serverType)) {
        // MySQL cannot open a temporary table twice in one statement.
        const QString keys = AcquireTempTable(ttkKey);
        TRelease releaseKeys{this, keys};
        // Each round gathers all references of the items known so far, strikes out those already
        // in the dictionary and adds the rest. If item 1 holds 2 and 3, and 2 holds 3, the first
        // round adds two items and the second none, which ends the loop. Containers that refer to
        // each other in a circle end it too, because no ID is added twice.
        for (;;) {
            fConnection->PrepareStatement(QStringLiteral("DELETE FROM ") + keys)->ExecuteUpdatePrepared();
            fConnection
                ->PrepareStatement(QStringLiteral("INSERT INTO ") + keys
                                   + QStringLiteral(" (idx) SELECT DISTINCT subitem FROM item_containercontent WHERE "
                                                    "subitem IS NOT NULL AND item IN (SELECT idx FROM ")
                                   + dict + u')')
                ->ExecuteUpdatePrepared();
            fConnection
                ->PrepareStatement(QStringLiteral("DELETE FROM ") + keys
                                   + QStringLiteral(" WHERE idx IN (SELECT idx FROM ") + dict + u')')
                ->ExecuteUpdatePrepared();
            const int added = fConnection
                                  ->PrepareStatement(QStringLiteral("INSERT INTO ") + dict
                                                     + QStringLiteral(" (idx, requested) SELECT idx, 0 FROM ") + keys)
                                  ->ExecuteUpdatePrepared();
            total += added;
            if (added <= 0)
                break;
        }
    } else {
        // The same rounds in a single statement. NOT IN would match nothing if the dictionary held
        // a null, so the first step and this one both filter out null IDs.
        for (;;) {
            const int added =
                fConnection
                    ->PrepareStatement(QStringLiteral("INSERT INTO ") + dict
                                       + QStringLiteral(" (idx, requested) SELECT DISTINCT c.subitem, 0 FROM "
                                                        "item_containercontent c WHERE c.subitem IS NOT NULL AND "
                                                        "c.item IN (SELECT idx FROM ")
                                       + dict + QStringLiteral(") AND c.subitem NOT IN (SELECT idx FROM ") + dict
                                       + u')')
                    ->ExecuteUpdatePrepared();
            total += added;
            if (added <= 0)
                break;
        }
    }

    // 3.
    if (serverType == stPG)
        fConnection->PrepareStatement(QStringLiteral("ANALYZE ") + dict)->ExecuteUpdatePrepared();

    // 4. The rows.
    const TRef<ISimpleProgressIndicatorAccess> progress = indicator->StartSimpleProgress(total, rmNumber);
    // PostgreSQL's timestamps as text: read as they are, not through a
    // local-time date object per value (a time-zone lookup each).
    QString select =
        QStringLiteral(
            "SELECT i.idx, t.requested, i.xmltype, i.xmldata, i.storage, i.filename, i.title, i.artist, i.totalduration, "
            "i.comment, i.type, i.fadeduration, i.endtype, i.color, i.externalid, i.options, i.amplification, i.pitch, "
            "i.tempo, i.level_peak, i.level_truepeak, i.level_loudness, ")
        + (IsPostgreSQL(serverType) ? QStringLiteral("CAST(i.created AS TEXT), CAST(i.updated AS TEXT)")
                                    : QStringLiteral("i.created, i.updated"));
    // The columns are read by number further down: 1 to 24 are the fixed ones above, and the JSON
    // objects become 25 (attributes) and 26 (cue markers). A column inserted earlier shifts all of
    // these. Subqueries keep one row per item, where joins would multiply attributes by markers.
    switch (serverType) {
    case stPG:
        select += QStringLiteral(
            ", COALESCE((SELECT json_object_agg(ia.name, ia.value) FROM item_attributes ia WHERE ia.item=i.idx), "
            "'{}')::TEXT, COALESCE((SELECT json_object_agg(icm.type, icm.value) FROM item_cuemarkers icm WHERE "
            "icm.item=i.idx), '{}')::TEXT");
        break;
    case stMySQL:
        // With no child rows json_objectagg gives null rather than an empty object, which is why
        // columns 25 and 26 are tested for null before they are parsed.
        select += QStringLiteral(
            ", (SELECT json_objectagg(ia.name, ia.value) FROM item_attributes ia WHERE ia.item=i.idx), (SELECT "
            "json_objectagg(icm.type, icm.value) FROM item_cuemarkers icm WHERE icm.item=i.idx)");
        break;
    case stSQLite:
        select += QStringLiteral(
            ", (SELECT json_group_object(name, value) FROM (SELECT name, value FROM item_attributes WHERE "
            "item=i.idx)), (SELECT json_group_object(type, value) FROM (SELECT type, value FROM item_cuemarkers "
            "WHERE item=i.idx))");
        break;
    default:
        break;
    }
    // SQLite knows nothing of the temporary table's size and may scan every
    // item to probe it; CROSS JOIN keeps the requested items the outer loop.
    select += serverType == stSQLite ? QStringLiteral(" FROM ") + dict + QStringLiteral(" t CROSS JOIN items i ON i.idx=t.idx")
                                     : QStringLiteral(" FROM items i JOIN ") + dict + QStringLiteral(" t ON t.idx=i.idx");
    // False means that the query ends at column 24 and the child tables are read separately in
    // step 6.
    const bool withJSON = HasJSONAggregates(serverType);

    TItemWorkDict work;
    {
        // A row without stored XML is made from its class name alone.
        const QList<TRef<IFactoryClass>> itemClasses = factory.GetClasses(IPlaylistItem::InterfaceID());
        const TRef<ISQLResultSet> rows = fConnection->PrepareStatement(select)->ExecuteQueryPrepared();
        while (rows->Next()) {
            const qint32 id = rows->GetInt(1);
            progress->SetCurrentItem(rows->GetString(7));
            TRef<IPlaylistItem> item;
            // BindItemColumns stores null when the filtered XML has no child nodes, so the class
            // name is then all that is needed to make the item.
            if (rows->IsNull(4)) {
                item = QueryForced<IPlaylistItem>(CreateObjectByClassID(Instance(), itemClasses, rows->GetString(3)));
            } else {
                // An item of its own that can't be restored ends the whole load, with its ID in
                // the message. Unreadable content entries and cue data, by contrast, are only left
                // out.
                try {
                    item = ItemFromStoredXML(factory, rows->GetMemo(4));
                } catch (const Exception& e) {
                    throw Exception(QStringLiteral("Unable to restore item %1: %2").arg(id).arg(e.Message()));
                }
                if (!item)
                    throw Exception(QStringLiteral("Unable to restore item %1: %2").arg(id).arg(QStringLiteral("no item")));
            }
            {
                // Covers all setters up to the end of this block. They run after the item was made
                // from its XML, so where both hold a value, the column wins.
                const TUpdateScope update(*item);
                item->SetDatabaseID(QString::number(id));
                item->SetTitle(rows->GetString(7));
                item->SetArtist(rows->GetString(8));
                // A null column leaves what the item already has from its XML or its class; the
                // same goes for the other columns that are tested for null.
                if (!rows->IsNull(9))
                    item->SetDuration(rows->GetFloat(9));
                if (!rows->IsNull(10))
                    item->SetComment(rows->GetMemo(10));
                item->SetItemType(rows->IsNull(11)
                                      ? pitUnknown
                                      : TEnum<TPlaylistItemType>::FromKeyDef(rows->GetString(11), pitUnknown));
                // BindItemColumns uses the same two conditions when saving, so fade and
                // amplification are only exchanged with playable items, and pitch, tempo and cue
                // markers only with cueable ones.
                const bool playable = item->IsPlayable();
                const bool cueable = item->IsCueable();
                if (!rows->IsNull(12) && playable)
                    item->SetFadeDuration(rows->GetFloat(12));
                if (!rows->IsNull(13))
                    item->SetEndType(rows->GetString(13));
                if (!rows->IsNull(14)) {
                    const QString text = rows->GetString(14);
                    TColor color = item->GetColor();
                    bool isNumber = false;
                    // An HTML colour is tried first, then a plain decimal number. A text that is
                    // neither leaves the item's colour as it is.
                    if (TryParseHTMLColor(text, color))
                        item->SetColor(color);
                    else if (const qint64 number = text.toLongLong(&isNumber); isNumber)
                        item->SetColor(static_cast<TColor>(number));
                }
                item->SetExternalID(rows->GetString(15));
                if (!rows->IsNull(16))
                    item->SetOptions(ItemOptionsFromText(rows->GetString(16)));
                if (!rows->IsNull(17) && playable)
                    item->SetAmplification(rows->GetFloat(17));
                if (!rows->IsNull(18) && cueable)
                    item->SetPitch(rows->GetFloat(18));
                if (!rows->IsNull(19) && cueable)
                    item->SetTempo(rows->GetFloat(19));
                if (const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(item)) {
                    file->SetFilename(DBItemLocationFilename(!rows->IsNull(5), rows->GetInt(5), rows->GetString(6)));
                    // In the order of columns 20 to 22, so k = 1 reads column 21 as the true peak.
                    // A null becomes cUnknownLevel, the value that BindItemColumns writes as null.
                    const TLevelType levels[] = {ltPeak, ltTruePeak, ltLoudness};
                    for (int k = 0; k < 3; ++k)
                        file->SetLevel(levels[k], rows->IsNull(20 + k) ? cUnknownLevel : rows->GetFloat(20 + k));
                } else if (const TRef<IStreamPlaylistItem> stream = Query<IStreamPlaylistItem>(item)) {
                    if (!rows->IsNull(6))
                        stream->SetURL(rows->GetString(6));
                }
                if (withJSON) {
                    if (!rows->IsNull(25)) {
                        const TRef<IPersistentStorage> json = JSONToPersistentStorage(rows->GetMemo(25));
                        if (json && json->GetType() == ptObject)
                            SetAttributes(*item->GetAttributes(), *json->AsObject());
                    }
                    if (cueable && !rows->IsNull(26)) {
                        const TRef<IPersistentStorage> json = JSONToPersistentStorage(rows->GetMemo(26));
                        if (json && json->GetType() == ptObject) {
                            const TRef<IPersistentObject> object = json->AsObject();
                            // Goes through the known marker types rather than the object's names,
                            // so an unknown name in the data is ignored. A type without a stored
                            // marker falls back to the item's present position and doesn't change.
                            for (int type = 0; type < cCuePositionCount; ++type) {
                                const auto position = static_cast<TCuePositionType>(type);
                                const double value = object->FindNumber(TEnum<TCuePositionType>::ToKey(position),
                                                                        item->GetCuePosition(position));
                                item->SetCuePosition(position, value);
                            }
                        }
                    }
                }
            }
            // Also kept for items that are only referred to, because the containers take their
            // clones from here.
            TItemWorkInfo info;
            info.ID = id;
            info.Item = item;
            info.Created = rows->GetTimestamp(23);
            info.Updated = rows->GetTimestamp(24);
            info.Requested = rows->GetInt(2) == 1;
            work.insert(id, info);
            progress->StepIt();
        }
    }

    // 6. The other child rows.
    progress->SetCurrentItem(QStringLiteral("Load additional data"));
    // Selects the child rows of all items in the dictionary, not just the requested ones, since a
    // referenced item needs its own data before it is cloned into a container.
    const QString inDict = QStringLiteral(" WHERE item IN (SELECT idx FROM ") + dict + u')';
    if (iWithIcons) {
        const TRef<ISQLResultSet> rows =
            fConnection->PrepareStatement(QStringLiteral("SELECT item, filename, data FROM item_icons") + inDict)
                ->ExecuteQueryPrepared();
        while (rows->Next()) {
            const auto entry = work.find(rows->GetInt(1));
            // The dictionary can hold an ID that has no row in "items". The join above dropped it,
            // so child rows under that ID have no item to go to.
            if (entry == work.end())
                continue;
            const TUpdateScope update(*entry->Item);
            entry->Item->SetIconFilename(rows->GetString(2));
            // Line breaks are removed first, so base64 text that was stored in wrapped lines can
            // be decoded too.
            if (!rows->IsNull(3))
                entry->Item->SetIconData(DecodeBase64Bytes(QString(rows->GetMemo(3)).remove(u'\r').remove(u'\n')));
        }
    }
    // For servers without the JSON columns: one query per table for all items together, with each
    // row assigned by its item ID.
    if (!withJSON) {
        {
            const TRef<ISQLResultSet> rows =
                fConnection
                    ->PrepareStatement(QStringLiteral("SELECT item, name, value FROM item_attributes") + inDict)
                    ->ExecuteQueryPrepared();
            while (rows->Next())
                if (const auto entry = work.find(rows->GetInt(1)); entry != work.end())
                    SetAttribute(*entry->Item->GetAttributes(), rows->GetString(2), rows->GetString(3));
        }
        const TRef<ISQLResultSet> rows =
            fConnection->PrepareStatement(QStringLiteral("SELECT item, type, value FROM item_cuemarkers") + inDict)
                ->ExecuteQueryPrepared();
        while (rows->Next()) {
            const auto entry = work.find(rows->GetInt(1));
            TCuePositionType type{};
            // Rows of items that can't be cued and rows with an unknown marker type are passed
            // over, as in the JSON branch.
            if (entry != work.end() && entry->Item->IsCueable()
                && TEnum<TCuePositionType>::TryFromKey(rows->GetString(2), type))
                entry->Item->SetCuePosition(type, rows->GetFloat(3));
        }
    }
    {
        const TRef<ISQLResultSet> rows =
            fConnection->PrepareStatement(QStringLiteral("SELECT item, class, xmldata FROM item_cuedata") + inDict)
                ->ExecuteQueryPrepared();
        while (rows->Next()) {
            const auto entry = work.find(rows->GetInt(1));
            const QString className = rows->GetString(2);
            if (entry == work.end() || !entry->Item->IsCueable()
                || className == QLatin1String("TContainerPlaylistItemMetadata"))
                continue;
            // The cue is added as the last step, so one that fails while being created or parsed
            // never reaches the item half filled.
            try {
                const TRef<ICueDataItem> cue =
                    QueryForced<ICueDataItem>(factory.CreateObjectByClassID(ICueDataItem::InterfaceID(), className));
                const TRef<ISXMLDocument> document = CreateXMLDoc();
                document->SetXML(rows->GetMemo(3));
                cue->LoadFromXML(document->GetDocumentElement().Get());
                entry->Item->GetCueData()->Add(cue.Get());
            } catch (const std::exception&) {
                // A cue data row that cannot be read is left out.
            }
        }
    }

    // 7. Container content, addressed by row number.
    {
        // The sort does two things: it puts the rows of one item next to each other, so that a
        // first row and a count are enough to find them, and it puts them in playing order. The
        // result set is read to its end once and then revisited by Seek.
        const TRef<ISQLResultSet> rows =
            fConnection
                ->PrepareStatement(QStringLiteral("SELECT item, pos, subitem, xmldata FROM item_containercontent")
                                   + inDict + QStringLiteral(" ORDER BY item, pos"))
                ->ExecuteQueryPrepared();
        while (rows->Next()) {
            const auto entry = work.find(rows->GetInt(1));
            if (entry == work.end())
                continue;
            if (entry->FirstContentRow < 0)
                entry->FirstContentRow = rows->GetCurrentRow();
            ++entry->ContentRowCount;
        }
        progress->SetCurrentItem(QStringLiteral("Loading container content"));
        // Fills one container, going depth first into the containers it refers to. Each item is
        // filled once however often it is referred to. With A in B and B in A, the inner call for
        // A returns at once, and B gets a clone of A as it stands then. Nothing is inserted into
        // the work dictionary here, so the references into it stay valid.
        std::function<void(TItemWorkInfo&)> loadContent = [&](TItemWorkInfo& ioInfo) {
            if (ioInfo.ContentProcessed || ioInfo.ContentProcessing)
                return;
            ioInfo.ContentProcessing = true;
            const TUpdateScope update(*ioInfo.Item);
            const TRef<IRegionContainerPlaylistItem> region = Query<IRegionContainerPlaylistItem>(ioInfo.Item);
            const TRef<IContainerLikePlaylistItem> container = Query<IContainerLikePlaylistItem>(ioInfo.Item);
            for (int i = 0; i < ioInfo.ContentRowCount; ++i) {
                // Needed on every turn, because a nested loadContent call moves the cursor of this
                // same result set. For that reason the position is read before the recursion, and
                // nothing is read from the row after it.
                rows->Seek(ioInfo.FirstContentRow + i);
                const qint32 pos = rows->GetInt(2);
                TRef<IPlaylistItem> entry;
                const auto contentItem = [&factory](const QString& iXML) -> TRef<IPlaylistItem> {
                    try {
                        return ItemFromStoredXML(factory, iXML);
                    } catch (const Exception&) {
                        // An entry that cannot be read is left out, as
                        // the factory leaves out what it cannot make.
                        return nullptr;
                    }
                };
                // No subitem means an entry of its own, made from its XML alone. With a subitem,
                // null XML means a plain reference, and XML means a reference that was customised.
                if (rows->IsNull(3)) {
                    entry = contentItem(rows->GetMemo(4));
                } else {
                    const qint32 subitem = rows->GetInt(3);
                    const auto referenced = work.find(subitem);
                    if (rows->IsNull(4)) {
                        if (referenced == work.end())
                            continue;
                        // The referenced item has to be complete before it is cloned, or the copy
                        // would lack its content.
                        loadContent(*referenced);
                        // Each place gets its own copy, so the same library item can stand in
                        // several containers, or twice in one, without the entries affecting each
                        // other.
                        entry = QueryForced<IPlaylistItem>(referenced->Item->Clone());
                    } else {
                        entry = contentItem(rows->GetMemo(4));
                        if (!entry)
                            continue;
                        const TUpdateScope entryUpdate(*entry);
                        // The stored XML doesn't hold the link to the library item, so the ID is
                        // put back from the subitem column.
                        entry->SetDatabaseID(QString::number(subitem));
                        const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(entry);
                        // The library item's present filename replaces the one in the XML, so a
                        // customised entry follows a file that was moved since. If the library
                        // item wasn't loaded, the entry keeps the filename from its XML.
                        if (file && referenced != work.end())
                            if (const TRef<IFilePlaylistItem> library = Query<IFilePlaylistItem>(referenced->Item))
                                file->SetFilename(library->GetFilename());
                    }
                }
                if (!entry)
                    continue;
                // Position 0 is the filler. Other positions give the region by division, so
                // 3000012 goes to region 3; one that leads to no region from 1 to 255, such as 5,
                // is dropped. Within a region, and in a plain container, the row order alone sets
                // the order of the entries.
                if (region) {
                    if (pos == 0)
                        region->SetFiller(entry.Get());
                    else if (const qint32 r = pos / cRegionPositionBase; r >= 1 && r <= 255)
                        region->GetContent(static_cast<quint8>(r))->Add(entry.Get());
                } else if (container) {
                    container->GetPlaylist()->Add(entry.Get());
                }
            }
            ioInfo.ContentProcessing = false;
            ioInfo.ContentProcessed = true;
        };
        // Starts from every container in any order; those already filled through a reference
        // return at once.
        for (TItemWorkInfo& info : work)
            if (info.ContentRowCount > 0)
                loadContent(info);
    }

    // 8. The documents of the requested items.
    TPlaylistItemDict result;
    // Comes last because both the saved document and the effective duration depend on the content
    // being in place. Items that were only referred to are left out of the result, and so is a
    // requested ID without a row, which the caller has to notice by its absence.
    for (const TItemWorkInfo& info : std::as_const(work)) {
        if (!info.Requested)
            continue;
        const TRef<IPersistentObject> document = info.Item->Save(0);
        document->SetNumber(QStringLiteral("EffectiveDuration"), info.Item->GetEffectivePlaybackDuration());
        document->SetString(QStringLiteral("Created"), TimeText(info.Created));
        document->SetString(QStringLiteral("Updated"), TimeText(info.Updated));
        result.insert(info.ID, TPlaylistItemDictEntry{info.Item, document});
    }
    return result;
}

TRef<IPlaylistItem> TSQLDBBackend::LoadItemByID(const QString& iID)
{
    // A text that isn't a number, or is too large for 32 bits such as "3000000000", can't be the
    // ID of any row and gets the same answer as an unknown ID.
    bool isNumber = false;
    const qint32 id = iID.toInt(&isNumber);
    if (!isNumber)
        throw EDBBackendException404(QStringLiteral("The requested resource was not found."));
    // LoadItemDict takes its IDs from a table, so a single ID goes through a list of one. The
    // table is given back on both ways out, before the empty result is turned into an exception.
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
    if (items.isEmpty())
        throw EDBBackendException404(QStringLiteral("The requested resource was not found."));
    return items.first().Item;
}

// ---- saving ----

void TSQLDBBackend::SaveItem(qint32 iID, const IPersistentObject* iDocument)
{
    IFactory& factory = FactoryOf(Instance());
    const TRef<IPlaylistItem> item =
        factory.CreatePlaylistItemFromPersistentObject(const_cast<IPersistentObject*>(iDocument));
    if (!item)
        throw EInvalidRequest(QStringLiteral("Invalid item document"));
    {
        // Done before the first statement, so a document with recursive content is refused while
        // the stored item is still unchanged. The ID comes from the parameter, since that is the
        // row the content will belong to.
        QSet<QString> path;
        CheckContentRecursion(item.Get(), path, QString::number(iID));
    }

    const TRef<ISQLPreparedStatement> update = fConnection->PrepareStatement(QStringLiteral(
        "UPDATE items SET title=:title, duration=:duration, totalduration=:totalduration, comment=:comment, "
        "xmltype=:xmltype, xmldata=:xmldata, artist=:artist, type=:type, fadeduration=:fadeduration, "
        "endtype=:endtype, color=:color, amplification=:amplification, pitch=:pitch, tempo=:tempo, "
        "externalid=:externalid, storage=:storage, filename=:filename, options=:options, level_peak=:level_peak, "
        "level_truepeak=:level_truepeak, level_loudness=:level_loudness, updated=:updated WHERE idx=:idx"));
    // Binds every parameter except updated and idx, which follow here. The names in the statement
    // and in BindItemColumns have to match.
    BindItemColumns(*update, *item);
    update->SetTimestampByName(QStringLiteral("updated"), TDateTime::Now());
    update->SetIntByName(QStringLiteral("idx"), iID);
    update->ExecuteUpdatePrepared();

    // The child rows are deleted and written anew rather than compared, so whatever the document
    // no longer contains, an icon for example, disappears. Only rows owned by this item go; the
    // entries by which other containers refer to it as subitem stay.
    for (const char* table : {"item_containercontent", "item_attributes", "item_cuemarkers", "item_cuedata",
                              "item_icons"}) {
        const TRef<ISQLPreparedStatement> remove = fConnection->PrepareStatement(
            QStringLiteral("DELETE FROM ") + QLatin1String(table) + QStringLiteral(" WHERE item=:item"));
        remove->SetIntByName(QStringLiteral("item"), iID);
        remove->ExecuteUpdatePrepared();
    }
    SaveItemData(iID, item.Get());
}

void TSQLDBBackend::BindItemColumns(ISQLPreparedStatement& ioStatement, IPlaylistItem& iItem)
{
    // Where its file lies, checked before anything is written.
    TDBItemLocation location;
    bool hasLocation = false;
    if (const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(&iItem)) {
        location = ParseDBItemLocation(file->GetFilename());
        hasLocation = true;
    } else if (const TRef<IStreamPlaylistItem> stream = Query<IStreamPlaylistItem>(&iItem)) {
        // A stream has its URL in the filename column, and LoadItemDict reads it back from there.
        location.Filename = stream->GetURL();
        hasLocation = true;
    }

    const TRef<ISXMLDocument> document = CreateXMLDoc();
    // The filter leaves out what the columns and child rows already keep. If nothing remains below
    // the root, null is stored and the item is later made again from xmltype alone.
    const TRef<ISXMLNode> root = iItem.SaveAsXML(document.Get(), cItemXMLFilter);
    document->SetDocumentElement(root.Get());
    const bool emptyXML = root->GetChildNodes()->GetCount() == 0;

    const bool playable = iItem.IsPlayable();
    const bool cueable = iItem.IsCueable();
    ioStatement.SetStringByName(QStringLiteral("title"), iItem.GetTitle());
    // duration is the effective playing time and totalduration the item's full length. Loading
    // sets only the full length and works the effective one out again, so duration is there for
    // queries.
    ioStatement.SetFloatByName(QStringLiteral("duration"), iItem.GetEffectivePlaybackDuration());
    ioStatement.SetFloatByName(QStringLiteral("totalduration"), iItem.GetDuration());
    ioStatement.SetMemoByName(QStringLiteral("comment"), iItem.GetComment());
    ioStatement.SetStringByName(QStringLiteral("xmltype"), iItem.GetObjectClassID());
    if (emptyXML)
        ioStatement.SetNullByName(QStringLiteral("xmldata"), SQLConnection::ftMemo);
    else
        ioStatement.SetMemoByName(QStringLiteral("xmldata"), document->GetXML(false));
    ioStatement.SetStringByName(QStringLiteral("artist"), iItem.GetArtist());
    SetOptionalString(ioStatement, QStringLiteral("type"), TEnum<TPlaylistItemType>::ToKey(iItem.GetItemType()),
                      iItem.GetItemType() == pitUnknown);
    // A value that doesn't apply to this kind of item is taken as 0, and 0 is stored as null. On
    // loading, null leaves the item's own value alone.
    const double fade = playable ? iItem.GetFadeDuration() : 0;
    SetOptionalFloat(ioStatement, QStringLiteral("fadeduration"), fade, fade <= 0);
    ioStatement.SetStringByName(QStringLiteral("endtype"), iItem.GetEndType());
    SetOptionalString(ioStatement, QStringLiteral("color"), ColorToHTML(iItem.GetColor()), iItem.GetColor() == clNone);
    const double amplification = playable ? iItem.GetAmplification() : 0;
    SetOptionalFloat(ioStatement, QStringLiteral("amplification"), amplification, amplification == 0);
    const double pitch = cueable ? iItem.GetPitch() : 0;
    SetOptionalFloat(ioStatement, QStringLiteral("pitch"), pitch, pitch == 0);
    const double tempo = cueable ? iItem.GetTempo() : 0;
    SetOptionalFloat(ioStatement, QStringLiteral("tempo"), tempo, tempo == 0);
    SetOptionalString(ioStatement, QStringLiteral("externalid"), iItem.GetExternalID(), iItem.GetExternalID().isEmpty());
    if (location.HasStorage)
        ioStatement.SetIntByName(QStringLiteral("storage"), location.Storage);
    else
        ioStatement.SetNullByName(QStringLiteral("storage"), SQLConnection::ftInteger);
    SetOptionalString(ioStatement, QStringLiteral("filename"), location.Filename, !hasLocation);
    SetOptionalString(ioStatement, QStringLiteral("options"), ItemOptionsToText(iItem.GetOptions()),
                      iItem.GetOptions().IsEmpty());
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(&iItem);
    const struct
    {
        const char* Name;
        TLevelType Type;
    } levels[] = {{"level_peak", ltPeak}, {"level_truepeak", ltTruePeak}, {"level_loudness", ltLoudness}};
    for (const auto& level : levels) {
        // Items without a file have no levels. An unknown level is stored as null too, so the
        // marker value never gets into the column.
        const double value = file ? file->GetLevel(level.Type) : cUnknownLevel;
        SetOptionalFloat(ioStatement, QString::fromLatin1(level.Name), value, !file || value == cUnknownLevel);
    }
}

void TSQLDBBackend::SaveItemData(qint32 iID, IPlaylistItem* iItem)
{
    {
        // SaveItem has checked this already; the check is repeated because this method can also be
        // called without it, and it must come before the first insert.
        QSet<QString> path;
        CheckContentRecursion(iItem, path, QString::number(iID));
    }
    // The filename decides whether there is an icon row at all; a name without data is stored with
    // null data.
    if (!iItem->GetIconFilename().isEmpty()) {
        const TRef<ISQLPreparedStatement> insert = fConnection->PrepareStatement(
            QStringLiteral("INSERT INTO item_icons (item, filename, data) VALUES (:item, :filename, :data)"));
        insert->SetIntByName(QStringLiteral("item"), iID);
        insert->SetStringByName(QStringLiteral("filename"), iItem->GetIconFilename());
        const QByteArray data = iItem->GetIconData();
        if (data.isEmpty())
            insert->SetNullByName(QStringLiteral("data"), SQLConnection::ftMemo);
        else
            insert->SetMemoByName(QStringLiteral("data"), EncodeBase64Bytes(data));
        insert->ExecuteUpdatePrepared();
    }
    if (const TRef<IStrings> attributes = iItem->GetAttributes(); attributes && attributes->GetCount() > 0) {
        QList<QPair<QString, QString>> rows;
        QSet<QString> written;
        // If a name comes more than once, the first line wins. Lines without a name are skipped,
        // as they would have no key.
        for (int i = 0; i < attributes->GetCount(); ++i) {
            const QString name = attributes->GetName(i);
            // One row per name: the table's key.
            if (name.isEmpty() || written.contains(name))
                continue;
            written.insert(name);
            rows.append({name, attributes->GetValueFromIndex(i)});
        }
        InsertItemRows(*fConnection, QStringLiteral("INSERT INTO item_attributes (item, name, value) VALUES "), iID,
                       static_cast<int>(rows.size()), [&](ISQLPreparedStatement& ioInsert, int iRow, const QString& iKey) {
                           ioInsert.SetStringByName(QStringLiteral("a") + iKey, rows[iRow].first);
                           ioInsert.SetStringByName(QStringLiteral("b") + iKey, rows[iRow].second);
                       });
    }
    if (iItem->IsCueable()) {
        QList<QPair<TCuePositionType, double>> markers;
        for (int type = 0; type < cCuePositionCount; ++type) {
            const auto position = static_cast<TCuePositionType>(type);
            const double value = iItem->GetCuePosition(position);
            // A marker at 0 gets no row, so only positions that are set take up space; if all are
            // 0, InsertItemRows sends nothing.
            if (value != 0)
                markers.append({position, value});
        }
        InsertItemRows(*fConnection, QStringLiteral("INSERT INTO item_cuemarkers (item, type, value) VALUES "), iID,
                       static_cast<int>(markers.size()),
                       [&](ISQLPreparedStatement& ioInsert, int iRow, const QString& iKey) {
                           ioInsert.SetStringByName(QStringLiteral("a") + iKey,
                                                    TEnum<TCuePositionType>::ToKey(markers[iRow].first));
                           ioInsert.SetFloatByName(QStringLiteral("b") + iKey, markers[iRow].second);
                       });
        if (const TRef<ICueData> cueData = iItem->GetCueData(); cueData && cueData->GetCount() > 0) {
            const TRef<ISQLPreparedStatement> insert = fConnection->PrepareStatement(
                QStringLiteral("INSERT INTO item_cuedata (item, class, xmldata) VALUES (:item, :class, :xmldata)"));
            insert->SetIntByName(QStringLiteral("item"), iID);
            // Held over the whole loop, because the count and the indexes have to refer to the
            // same state of the list.
            const TReadScope read(*cueData);
            for (int i = 0; i < cueData->GetCount(); ++i) {
                const TRef<ICueDataItem> cue = cueData->GetItem(i);
                if (!cue)
                    continue;
                insert->SetStringByName(QStringLiteral("class"), cue->GetObjectClassID());
                insert->SetMemoByName(QStringLiteral("xmldata"), cue->GetXML(false));
                insert->ExecuteUpdatePrepared();
            }
        }
    }
    // The filler takes position 0, which no region entry can have, since region 1 already starts
    // at 1000000. A plain container has no filler here, so its own entries may start at 0.
    TRef<IPlaylistItem> filler;
    const auto lists = ContentLists(iItem, &filler);
    if (filler)
        WriteContentEntry(*PrepareContentInsert(*fConnection, iID), 0, *filler);
    for (const auto& list : lists)
        SaveContainerContent(iID, list.first.Get(), list.second);
}

void TSQLDBBackend::SaveContainerContent(qint32 iID, IPlaylist* iContent, qint32 iPositionBase)
{
    if (!iContent)
        return;
    const TRef<ISQLPreparedStatement> insert = PrepareContentInsert(*fConnection, iID);
    const TReadScope read(*iContent);
    // The position counts list places and not written rows, so an empty place leaves a gap in the
    // numbers. That does no harm to the order, as loading only sorts by position.
    for (int i = 0; i < iContent->GetCount(); ++i)
        if (const TRef<IPlaylistItem> entry = iContent->GetItem(i))
            WriteContentEntry(*insert, iPositionBase + i, *entry);
}
