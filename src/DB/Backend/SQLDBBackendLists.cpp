// The SQL back end's item lists: selections collect item IDs in temporary
// tables, and the list writer turns a table into full documents,
// summaries or IDs; searches, folder contents, campaigns and playlist
// versions.

#include "DB/Backend/SQLDBBackend.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBExceptions.h"
#include "DB/DBItemLocation.h"
#include "DB/Backend/DBItemSearchSQL.h"
#include "DB/DBSmartFolderConfig.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/ColorTools.h"
#include "Foundation/CuePositionTypes.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/ItemSearchQuery.h"
#include "Playlist/Playlists/ItemSearchQueryIntf.h"

#include <QHash>
#include <QQueue>
#include <QSet>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace {

// Rows per INSERT in InsertIDs. With 1200 IDs that makes three statements, of 500, 500 and 200
// rows.
constexpr int cBatch = 500;

QString TimeText(TDateTime iValue)
{
    // A zero or invalid time becomes an empty text, so a caller that wants the property left out
    // altogether has to test the column for NULL itself, as the LastUse, NotBefore and NotAfter
    // code does. Created and Updated of a summary are written even when empty.
    if (iValue.Value() == 0 || !iValue.IsValid())
        return {};
    return DateTimeToISO(iValue, true, false);
}

IFactory& FactoryOf(IInstanceData* iInstance)
{
    // A missing instance and an instance without a factory end in the same exception, so callers
    // can use the returned reference without a test of their own.
    IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr;
    if (!factory)
        throw EMessage(QStringLiteral("No factory"));
    return *factory;
}

// What a class is, learned once per stored class ID.
struct TItemClassFacts
{
    // Starts as the stored class ID and is replaced by the ID the created object reports. If no
    // object can be made, the stored one stands.
    QString ClassID;
    bool Created = false;
    bool File = false;
    bool Stream = false;
    bool Playable = false;
    bool Cueable = false;
};

// Seconds from "[h:]m:s[.f]", ticks of 100 ns (an integer above 10000) or
// plain seconds; 0 for anything else, a value that is not finite included.
double ParseTimeValue(const QString& iText)
{
    const QString text = iText.trimmed();
    if (text.isEmpty())
        return 0;
    // A colon decides for the clock form before any number is tried. "1:02:03.5" runs through the
    // loop as 1, then 1*60+2 = 62, then 62*60+3.5 = 3723.5 seconds.
    if (text.contains(u':')) {
        const QStringList parts = text.split(u':');
        if (parts.size() > 3)
            return 0;
        double seconds = 0;
        for (int i = 0; i < parts.size(); ++i) {
            bool isNumber = false;
            const double value = parts[i].trimmed().toDouble(&isNumber);
            // Only the last part may have a fraction: "1:30.5" gives 90.5, "1.5:30" gives 0. An
            // empty part, as in ":30", is no number either and makes the whole value 0.
            if (!isNumber || (i + 1 < parts.size() && parts[i].contains(u'.')))
                return 0;
            seconds = seconds * 60 + value;
        }
        // "inf", "nan" and huge parts are numbers to toDouble, not times.
        return std::isfinite(seconds) ? seconds : 0;
    }
    // Whole numbers up to 10000 fall through to plain seconds: "210" is 210 seconds, while
    // "35000000" is taken as ticks and gives 3.5 seconds. A text with a decimal point fails
    // toLongLong and so is never read as ticks.
    bool isInteger = false;
    const qint64 integer = text.toLongLong(&isInteger);
    if (isInteger && integer > 10000)
        return static_cast<double>(integer) / 1e7;
    bool isNumber = false;
    const double value = text.toDouble(&isNumber);
    return isNumber && std::isfinite(value) ? value : 0;
}

// The facade sends condition keys in lower case ("startswith"): keys are
// compared without letter case.
template <class E>
E ConditionParameter(const IStrings* iParameters, const QString& iName, E iDefault)
{
    const QString key = iParameters->GetValue(iName);
    if (key.isEmpty())
        return iDefault;
    // Walks the enum's ordinals from 0 and stops at the first one TryFromOrd refuses, so the
    // values have to be contiguous from 0 to be found. The bound of 64 ends the walk in any case.
    // An unknown key gives the default, just as a missing one does.
    for (int ordinal = 0; ordinal < 64; ++ordinal) {
        E value{};
        if (!TEnum<E>::TryFromOrd(ordinal, value))
            break;
        if (TEnum<E>::ToKey(value).compare(key, Qt::CaseInsensitive) == 0)
            return value;
    }
    return iDefault;
}

// Inserts the IDs into iTable, cBatch per statement.
void InsertIDs(ISQLConnection& iConnection, const QString& iTable, const QList<qint64>& iIDs)
{
    // An empty list runs no statement. Duplicates are inserted as they come, and the INSERT names
    // no columns, so iTable must take exactly one value per row.
    for (qsizetype start = 0; start < iIDs.size(); start += cBatch) {
        QStringList values;
        for (qsizetype i = start; i < qMin<qsizetype>(start + cBatch, iIDs.size()); ++i)
            values.append(QString::number(iIDs[i]));
        // The joiner "),(" closes one row and opens the next: the IDs 7, 8 and 9 become VALUES
        // (7),(8),(9). The values are integers turned into digits, so nothing has to be bound.
        iConnection
            .PrepareStatement(QStringLiteral("INSERT INTO ") + iTable + QStringLiteral(" VALUES (")
                              + values.join(QStringLiteral("),(")) + u')')
            ->ExecuteUpdatePrepared();
    }
}

// The run table of a search joins once per run: enough of them to hold the
// candidates to a few, few enough to keep the plan simple.
constexpr int cMaxSearchRuns = 8;

// A word's conditions on MySQL's run table ("item_ngrams"): a word of three
// characters begins a run ("abc%"); a longer one holds every run of four
// of its characters that has no blank (a quoted word may have one).
QStringList SearchWordRuns(const QString& iWord)
{
    // The trailing % makes the caller compare this run with LIKE instead of equality. Three
    // characters with a blank among them give no run, so such a word doesn't narrow the
    // candidates.
    if (iWord.size() == 3)
        return iWord.contains(u' ') ? QStringList() : QStringList{iWord + u'%'};
    QStringList runs;
    // "radio" gives "radi" and "adio"; the quoted "my song" gives only "song", since every earlier
    // window holds the blank. Repeats are dropped without letter case: "lalala" gives "lala" and
    // "alal". A word under three characters never enters the loop and returns an empty list.
    for (qsizetype start = 0; start + 4 <= iWord.size(); ++start) {
        const QString run = iWord.mid(start, 4);
        if (!run.contains(u' ') && !runs.contains(run, Qt::CaseInsensitive))
            runs.append(run);
    }
    return runs;
}

// At most iLimit runs, the first of every word, then the second of every
// word and so on, each once.
QStringList InterleavedRuns(const QList<QStringList>& iWordRuns, int iLimit)
{
    // For the words "radio" and "abc" the result is "radi", "abc%", "adio": each word gets its
    // first run in before any word gets a second. Runs cut off by the limit only leave more
    // candidates, because the LIKE conditions of the search still test every word in full.
    QStringList result;
    for (qsizetype round = 0;; ++round) {
        bool more = false;
        for (const QStringList& runs : iWordRuns) {
            if (round >= runs.size())
                continue;
            more = true;
            if (result.size() < iLimit && !result.contains(runs.at(round), Qt::CaseInsensitive))
                result.append(runs.at(round));
        }
        // A round in which no word has a run left ends the loop, so empty input returns an empty
        // list after one round.
        if (!more || result.size() >= iLimit)
            return result;
    }
}

// The columns i.created and i.updated of a list. PostgreSQL's timestamps
// come as text: read as they are, not through a local-time date object per
// value (a time-zone lookup each, most of the time of a long list).
QString CreatedUpdatedColumns(TDBSQLServerType iServerType)
{
    // Both forms give two columns in the same order; LoadItemSummaries reads them by position as
    // its columns 18 and 19.
    return IsPostgreSQL(iServerType) ? QStringLiteral("CAST(i.created AS TEXT), CAST(i.updated AS TEXT)")
                                     : QStringLiteral("i.created, i.updated");
}

} // namespace

// Tells SearchItemsInto which index it may use to narrow candidates. The answer is read from the
// database on every call and not kept, so an index added or removed later is noticed by the next
// search. With sriNone the search still gives the same items, by LIKE over the rows alone.
TSQLDBBackend::TSearchRunIndex TSQLDBBackend::FindSearchRunIndex()
{
    if (fSettings.ServerType == stSQLite) {
        const TRef<ISQLResultSet> rows =
            fConnection
                ->PrepareStatement(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='items_fts'"))
                ->ExecuteQueryPrepared();
        return rows->Next() ? sriSQLiteTrigrams : sriNone;
    }
    // Only SQLite, handled above, and the MySQL family have such an index here; every other server
    // gets sriNone.
    if (!IsMySQL(fSettings.ServerType))
        return sriNone;
    // The table counts once its triggers exist and every item is in it
    // (the index script marks that in item_ngrams_complete).
    const TRef<ISQLResultSet> tables =
        fConnection
            ->PrepareStatement(QStringLiteral(
                "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema=DATABASE() AND table_name IN "
                "('item_ngrams', 'item_ngrams_complete')"))
            ->ExecuteQueryPrepared();
    // Both tables must exist before the next statement may name item_ngrams_complete, since
    // selecting from a missing table would fail the whole search instead of falling back to LIKE.
    if (!tables->Next() || tables->GetInt(1) != 2)
        return sriNone;
    const TRef<ISQLResultSet> complete =
        fConnection->PrepareStatement(QStringLiteral("SELECT 1 FROM item_ngrams_complete"))->ExecuteQueryPrepared();
    // One row of any content is the mark. An empty table means the filling has not finished, and a
    // search through the index would then miss items.
    return complete->Next() ? sriMySQLRuns : sriNone;
}

// ---- the list writer ----

QString TSQLDBBackend::ItemIDsSQL(const QString& iTable, bool iSorted)
{
    // Selecting from items with IN, rather than joining iTable, returns an ID once even if the
    // selection holds it several times, and drops IDs that have no row in items.
    QString sql = QStringLiteral("SELECT i.idx FROM items i WHERE i.idx IN (SELECT idx FROM ") + iTable + u')';
    // COALESCE puts items without an artist or title together with those whose text is empty,
    // instead of where each server sorts NULL. The ID as last key keeps the order of equal artist
    // and title the same from call to call.
    if (iSorted)
        sql += QStringLiteral(" ORDER BY COALESCE(i.artist, ''), COALESCE(i.title, ''), i.idx");
    return sql;
}

// The short form of a list: IDs as strings, in artist and title order if iSorted, otherwise in
// whatever order the server returns them.
TRef<IPersistentArray> TSQLDBBackend::ServeItemIDs(const QString& iTable, bool iSorted)
{
    const TRef<IPersistentArray> reply = CreatePersistentArray();
    const TRef<ISQLResultSet> rows = fConnection->PrepareStatement(ItemIDsSQL(iTable, iSorted))->ExecuteQueryPrepared();
    while (rows->Next())
        reply->AddString(rows->GetString(1));
    return reply;
}

// Turns a gathered table into the reply in stages: narrow the table by filter or limit, leave
// early for plain IDs, load one document per item, then add use, folders and restrictions to those
// documents in place. The filter deletes rows from the caller's own table, so iTable must not be
// needed unfiltered afterwards.
void TSQLDBBackend::ServeItemList(const QString& iTable, const QString& iFilterID, TRef<IPersistentStorage>& oReply,
                                  IProgressIndicator* iProgress, TDBItemListFormat iFormat, bool iSorted,
                                  qint32 iLimit, bool iWithIcons, TDateTime iTime, qint32 iStation)
{
    // A filter wins over a limit: with both given, the limit is not looked at. Text that is not a
    // number becomes 0, and the DELETE then leaves only rows whose idx is 0.
    if (!iFilterID.isEmpty()) {
        bool isNumber = false;
        qint32 filter = iFilterID.trimmed().toInt(&isNumber);
        if (!isNumber)
            filter = 0;
        const TRef<ISQLPreparedStatement> remove =
            fConnection->PrepareStatement(QStringLiteral("DELETE FROM ") + iTable + QStringLiteral(" WHERE idx <> :filterid"));
        remove->SetIntByName(QStringLiteral("filterid"), filter);
        remove->ExecuteUpdatePrepared();
    } else if (iLimit > 0) {
        // The limit is applied by copying rows to a second table, which leaves iTable as it was.
        // It takes rows before any sorting, so iSorted orders the rows that were kept. The braces
        // choose TOP on MSSQL and LIMIT elsewhere.
        const QString limited = AcquireTempTable(ttkList);
        try {
            const QString n = QString::number(iLimit);
            fConnection
                ->PrepareStatement(QStringLiteral("INSERT INTO ") + limited + QStringLiteral(" SELECT {IF MSSQL}TOP ") + n
                                   + QStringLiteral("{FI} * FROM ") + iTable + QStringLiteral(" {IIF (MSSQL,,LIMIT ") + n
                                   + QStringLiteral(")}"))
                ->ExecuteUpdatePrepared();
            // The nested call gets an empty filter and a limit of 0, so it goes straight to the
            // serving part and the recursion is one level deep. It fills oReply itself, which is
            // why this branch only has to release the table and return.
            ServeItemList(limited, QString(), oReply, iProgress, iFormat, iSorted, 0, iWithIcons, iTime, iStation);
        } catch (...) {
            // The copy belongs to this branch alone, so it has to be given back on the way out of
            // an exception as well as after success.
            ReleaseTempTable(limited);
            throw;
        }
        ReleaseTempTable(limited);
        return;
    }
    // Comes after the narrowing, so that only the rows really to be served count. On the limit
    // branch it runs in the nested call, for the copied table.
    CheckRemoteRowLimit(iTable);

    if (iFormat == ilf_ids) {
        oReply = ServeItemIDs(iTable, iSorted);
        return;
    }
    // PostgreSQL's autovacuum does not analyze temporary tables, so without this the planner would
    // guess the size of iTable in each of the joins and IN conditions that follow.
    if (fSettings.ServerType == stPG)
        fConnection->PrepareStatement(QStringLiteral("ANALYZE ") + iTable)->ExecuteUpdatePrepared();
    // The dictionary is const but its documents are not: the blocks below find an entry by ID and
    // write through entry->Obj. Whatever they add therefore shows up in the reply, which holds the
    // same objects.
    const TPlaylistItemDict items =
        iFormat == ilf_summary ? LoadItemSummaries(iTable) : LoadItemDict(iTable, iWithIcons, iProgress);

    // Last and next use, last play: one pass over each table's rows of the
    // listed items (three lookups per item would cost more than the rows,
    // most items having none). From the listed items out, as below.
    {
        // SQLite's CROSS JOIN and MariaDB's STRAIGHT_JOIN keep that order.
        const QString from = QStringLiteral(" FROM (SELECT DISTINCT idx FROM ") + iTable
                             + (fSettings.ServerType == stSQLite ? QStringLiteral(") t CROSS JOIN ")
                                                                 : QStringLiteral(") t JOIN "));
        const QString straight = IsMySQL(fSettings.ServerType) ? QStringLiteral("STRAIGHT_JOIN ") : QString();
        // Runs one statement and writes its columns into the documents. The names stand for the
        // columns from the second on, so their order must match the SELECT, whose first column is
        // the item ID. Both statements use :station and :slot, which are bound here for either.
        const auto read = [&](const QString& iSelect, const std::initializer_list<const char*>& iNames) {
            const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(iSelect);
            select->SetIntByName(QStringLiteral("station"), iStation);
            select->SetTimestampByName(QStringLiteral("slot"), iTime);
            const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
            while (rows->Next()) {
                const auto entry = items.find(rows->GetInt(1));
                if (entry == items.end())
                    continue;
                int column = 2;
                for (const char* name : iNames) {
                    // An aggregate without a matching row is NULL; the property is then left out
                    // rather than written as an empty time.
                    if (!rows->IsNull(column))
                        entry->Obj->SetString(QString::fromLatin1(name), TimeText(rows->GetTimestamp(column)));
                    ++column;
                }
            }
        };
        // One pass gives both times. With iTime at 12:00 and uses at 10:00, 11:00, 12:00 and
        // 14:00, LastUse is 11:00 and NextUse 12:00, because a slot equal to iTime counts as next.
        // SQLite has no declared type for an aggregate, so the alias spells out DATETIME there.
        read(QStringLiteral("SELECT ") + straight
                 + QStringLiteral("t.idx, MAX(CASE WHEN p.slot<:slot THEN p.slot END) AS {IF SQLite}\"lastuse::DATETIME\"{FI}"
                                  "{IIF (SQLite,,lastuse)}, MIN(CASE WHEN p.slot>=:slot THEN p.slot END) AS {IF "
                                  "SQLite}\"nextuse::DATETIME\"{FI}{IIF (SQLite,,nextuse)}")
                 + from + QStringLiteral("playlist p ON p.item=t.idx WHERE p.station=:station GROUP BY t.idx"),
             {"LastUse", "NextUse"});
        // Plays after iTime are left out, so a list asked for a past time shows what had been
        // played by then. Unlike the slot of LastUse, a start exactly at iTime counts.
        read(QStringLiteral("SELECT ") + straight
                 + QStringLiteral("t.idx, MAX(l.starttime) AS {IF SQLite}\"lastplayed::DATETIME\"{FI}{IIF (SQLite,,lastplayed)}")
                 + from
                 + QStringLiteral("playlistlog l ON l.item=t.idx WHERE l.station=:station AND l.starttime<=:slot GROUP BY t.idx"),
             {"LastPlayed"});
    }
    // Folders.
    {
        // The DISTINCT matters for the result here: an ID listed twice would otherwise add each of
        // its folders twice. Sorting by name within the item puts each Folders array in name
        // order.
        const TRef<ISQLResultSet> rows =
            fConnection
                // From the listed items out: MariaDB otherwise starts from the
                // folders and reads every folder link.
                ->PrepareStatement(QStringLiteral("SELECT ")
                                   + (IsMySQL(fSettings.ServerType) ? QStringLiteral("STRAIGHT_JOIN ") : QString())
                                   + QStringLiteral("i_f.item, f.idx, f.name FROM (SELECT DISTINCT idx FROM ") + iTable
                                   + QStringLiteral(") t JOIN item_folders i_f ON i_f.item=t.idx JOIN folders f ON "
                                                    "f.idx=i_f.folder ORDER BY i_f.item, f.name"))
                ->ExecuteQueryPrepared();
        while (rows->Next()) {
            const auto entry = items.find(rows->GetInt(1));
            if (entry == items.end())
                continue;
            // The array is created with its first folder, so an item in no folder has no Folders
            // property at all.
            const TRef<IPersistentObject> folder = entry->Obj->FindOrCreateArray(QStringLiteral("Folders"))->AddObject();
            folder->SetString(QStringLiteral("ID"), rows->GetString(2));
            folder->SetString(QStringLiteral("Name"), rows->GetString(3));
        }
    }
    // Restrictions of the station.
    {
        // Only the rows of iStation are read, so an item restricted on another station only gets
        // no Restrictions here. Hours is written for every row found, the two bounds only if they
        // are set.
        const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
            QStringLiteral("SELECT item, not_before, not_after, hours FROM item_restrictions WHERE station=:station AND "
                           "item in (SELECT idx FROM ")
            + iTable + u')');
        select->SetIntByName(QStringLiteral("station"), iStation);
        const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
        while (rows->Next()) {
            const auto entry = items.find(rows->GetInt(1));
            if (entry == items.end())
                continue;
            const TRef<IPersistentObject> restrictions = CreatePersistentObject();
            restrictions->SetString(QStringLiteral("Hours"), rows->GetString(4));
            if (!rows->IsNull(2))
                restrictions->SetString(QStringLiteral("NotBefore"), TimeText(rows->GetTimestamp(2)));
            if (!rows->IsNull(3))
                restrictions->SetString(QStringLiteral("NotAfter"), TimeText(rows->GetTimestamp(3)));
            entry->Obj->SetObject(QStringLiteral("Restrictions"), restrictions);
        }
    }

    const TRef<IPersistentArray> reply = CreatePersistentArray();
    // The dictionary knows nothing of artist and title order, so a sorted reply asks the server
    // for the IDs in order and picks the loaded documents by them. Unsorted, the documents come in
    // the order the dictionary is walked.
    if (iSorted) {
        const TRef<ISQLResultSet> rows = fConnection->PrepareStatement(ItemIDsSQL(iTable, true))->ExecuteQueryPrepared();
        while (rows->Next())
            if (const auto entry = items.find(rows->GetInt(1)); entry != items.end())
                reply->Add(entry->Obj);
    } else {
        for (const TPlaylistItemDictEntry& entry : items)
            reply->Add(entry.Obj);
    }
    // Set only now, so an exception in any block above leaves the caller's oReply untouched.
    oReply = reply;
}

// Builds short documents from the columns of items instead of loading each item as LoadItemDict
// would. What depends on the class, such as whether a file name or a URL applies, is learned from
// one object per class ID. Attributes and cue markers follow in one statement each, matched to the
// documents by item ID.
TPlaylistItemDict TSQLDBBackend::LoadItemSummaries(const QString& iTable)
{
    IFactory& factory = FactoryOf(Instance());
    QHash<QString, TItemClassFacts> classes;
    QHash<QString, QString> typeKeys;
    // The returned reference points into the hash and is good only until the next insertion. The
    // row loop asks once per row and is done with it before it asks again.
    const auto classOf = [&](const QString& iClassID) -> const TItemClassFacts& {
        auto found = classes.find(iClassID);
        if (found != classes.end())
            return *found;
        TItemClassFacts info;
        info.ClassID = iClassID;
        // Facts are stored whether or not the object could be made. A class that cannot be created
        // is thus tried once, not once per row, and its items get a summary with the plain columns
        // only.
        try {
            TRef<IInterface> object;
            if (factory.TryCreateObjectByClassID(IPlaylistItem::InterfaceID(), iClassID, object))
                if (const TRef<IPlaylistItem> item = Query<IPlaylistItem>(object)) {
                    info.Created = true;
                    info.ClassID = item->GetObjectClassID();
                    info.File = item->IsFile();
                    info.Stream = Supports<IStreamPlaylistItem>(item);
                    info.Playable = item->IsPlayable();
                    info.Cueable = item->IsCueable();
                }
        } catch (const Exception&) {
            // A summary without the class's fields.
        }
        return *classes.insert(iClassID, info);
    };

    TPlaylistItemDict result;
    // IDs of the items whose class takes cue markers, noted in the row loop because the marker
    // statement further down has no class column to decide by.
    QSet<qint32> cueable;
    // The loop reads by position: 1 idx, 2 xmltype, 3 storage, 4 filename, up to 15 to 17 for the
    // three levels and 18 and 19 for the times. A new column in the middle shifts every number
    // after it; added after the last one, it shifts none.
    const TRef<ISQLResultSet> rows =
        fConnection
            ->PrepareStatement(QStringLiteral("SELECT i.idx, i.xmltype, i.storage, i.filename, i.title, i.artist, "
                                              "i.totalduration, i.duration, i.comment, i.type, i.endtype, i.color, "
                                              "i.externalid, i.amplification, i.level_peak, i.level_truepeak, "
                                              "i.level_loudness, ")
                               + CreatedUpdatedColumns(fSettings.ServerType)
                               + QStringLiteral(" FROM items i WHERE i.idx IN (SELECT idx FROM ") + iTable + u')')
            ->ExecuteQueryPrepared();
    while (rows->Next()) {
        const qint32 id = rows->GetInt(1);
        const TItemClassFacts& info = classOf(rows->GetString(2));
        const TRef<IPersistentObject> summary = CreatePersistentObject();
        summary->SetString(QStringLiteral("DatabaseID"), QString::number(id));
        if (!info.ClassID.isEmpty())
            summary->SetString(QStringLiteral("Class"), info.ClassID);
        // Writes a property only if the column has text, which keeps empty fields out of the
        // summary.
        const auto text = [&](const char* iName, int iColumn) {
            const QString value = rows->GetMemo(iColumn);
            if (!value.isEmpty())
                summary->SetString(QString::fromLatin1(iName), value);
        };
        text("Title", 5);
        text("Artist", 6);
        text("Comment", 9);
        text("EndType", 11);
        text("ExternalID", 13);
        // The stored text is turned into the enum's own spelling once per distinct value and kept
        // in typeKeys. An unreadable or unknown type is kept as an empty key, so it too is parsed
        // once, and its items get no Type.
        if (!rows->IsNull(10)) {
            const QString stored = rows->GetString(10);
            auto key = typeKeys.find(stored);
            if (key == typeKeys.end()) {
                TPlaylistItemType type = pitUnknown;
                key = typeKeys.insert(stored, TEnum<TPlaylistItemType>::TryFromKey(stored, type) && type != pitUnknown
                                                  ? TEnum<TPlaylistItemType>::ToKey(type)
                                                  : QString());
            }
            if (!key->isEmpty())
                summary->SetString(QStringLiteral("Type"), *key);
        }
        // Rounded to milliseconds: 183.45678 becomes 183457 / 1000 = 183.457. Anything under half
        // a millisecond rounds to 0 and is left out. Duration comes from the column totalduration;
        // the column duration goes out as EffectiveDuration, unrounded and even when 0.
        const double duration = std::round(rows->GetFloat(7) * 1000) / 1000;
        if (duration != 0)
            summary->SetNumber(QStringLiteral("Duration"), duration);
        summary->SetNumber(QStringLiteral("EffectiveDuration"), rows->GetFloat(8));
        if (!rows->IsNull(12)) {
            TColor color = clNone;
            if (TryParseHTMLColor(rows->GetString(12), color) && color != clNone)
                summary->SetString(QStringLiteral("Color"), ColorToHTML(color));
        }
        if (info.Playable && !rows->IsNull(14) && rows->GetFloat(14) != 0)
            summary->SetNumber(QStringLiteral("Amplification"), rows->GetFloat(14));
        // The column filename serves two kinds of class: for a file it is combined with the
        // storage into a location, for a stream it is the URL as it stands. A class that is
        // neither, or could not be created, gets no such property.
        if (info.File) {
            const QString filename = DBItemLocationFilename(!rows->IsNull(3), rows->GetInt(3), rows->GetString(4));
            if (!filename.isEmpty())
                summary->SetString(QStringLiteral("Filename"), filename);
            const TRef<IPersistentObject> levels = CreatePersistentObject();
            const char* keys[] = {"Peak", "TruePeak", "Loudness"};
            // Columns 15, 16 and 17 pair with the three keys in order. A level that is NULL or
            // equal to cUnknownLevel is skipped, and with none left the Levels object is not
            // attached.
            for (int k = 0; k < 3; ++k)
                if (!rows->IsNull(15 + k) && rows->GetFloat(15 + k) != cUnknownLevel)
                    levels->SetNumber(QString::fromLatin1(keys[k]), rows->GetFloat(15 + k));
            if (levels->GetCount() > 0)
                summary->SetObject(QStringLiteral("Levels"), levels);
        } else if (info.Stream) {
            const QString url = rows->GetString(4);
            if (!url.isEmpty())
                summary->SetString(QStringLiteral("URL"), url);
        }
        summary->SetString(QStringLiteral("Created"), TimeText(rows->GetTimestamp(18)));
        summary->SetString(QStringLiteral("Updated"), TimeText(rows->GetTimestamp(19)));
        result.insert(id, TPlaylistItemDictEntry{{}, summary});
        if (info.Cueable)
            cueable.insert(id);
    }
    {
        const TRef<ISQLResultSet> attributes =
            fConnection
                ->PrepareStatement(QStringLiteral("SELECT item, name, value FROM item_attributes WHERE item IN (SELECT idx FROM ")
                                   + iTable + u')')
                ->ExecuteQueryPrepared();
        QHash<QString, QString> names;
        while (attributes->Next()) {
            const auto entry = result.find(attributes->GetInt(1));
            const QString name = attributes->GetString(2);
            const QString value = attributes->GetString(3);
            // Attributes with an empty name or value are dropped, as are rows of an ID the first
            // statement did not return, for instance one missing from items.
            if (entry == result.end() || name.isEmpty() || value.isEmpty())
                continue;
            const QString& shared = *names.insert(name, name);
            entry->Obj->FindOrCreateObject(QStringLiteral("Attributes"))->SetString(shared, value);
        }
    }
    {
        const TRef<ISQLResultSet> markers =
            fConnection
                ->PrepareStatement(QStringLiteral("SELECT item, type, value FROM item_cuemarkers WHERE item IN (SELECT idx FROM ")
                                   + iTable + u')')
                ->ExecuteQueryPrepared();
        // A marker is left out if its item's class takes none, if its type is not a known key, or
        // if its value is 0. A reader of the summary thus can't tell a marker at 0 from one that
        // is not set. The key written is the enum's spelling, not the stored text.
        while (markers->Next()) {
            const auto entry = result.find(markers->GetInt(1));
            TCuePositionType type{};
            if (entry == result.end() || !cueable.contains(entry.key())
                || !TEnum<TCuePositionType>::TryFromKey(markers->GetString(2), type) || markers->GetFloat(3) == 0)
                continue;
            entry->Obj->FindOrCreateObject(QStringLiteral("Markers"))
                ->SetNumber(TEnum<TCuePositionType>::ToKey(type), markers->GetFloat(3));
        }
    }
    return result;
}

// ---- searches ----

QStringList TSQLDBBackend::SplitSearchWords(const QString& iTerm)
{
    // The term abba "dancing queen" live gives three words, the middle one with its blank. A quote
    // only switches the mode and is dropped, so ab"c d"e is the one word abc de, and an unclosed
    // quote runs to the end. No word returned ever holds a quote character, which the SQLite
    // phrases in SearchItemsInto rely on.
    QStringList words;
    QString current;
    bool quoted = false;
    for (const QChar c : iTerm) {
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u' ' && !quoted) {
            // Several blanks in a row leave current empty, so they make no empty words.
            if (!current.isEmpty())
                words.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        words.append(current);
    return words;
}

// Turns named text parameters into a query object. Without iAdvanced only term and limit are read;
// the field, type, duration, ramp and attribute parameters are then ignored even if they are
// given.
TRef<IItemSearchQuery> TSQLDBBackend::ParseSearchParameters(const IStrings* iParameters, bool iAdvanced)
{
    const TRef<IItemSearchQuery> query = FactoryOf(Instance()).CreateItemSearchQuery(QString());
    const TRef<IStrings> empty = MakeRef<TStringsAdapter>();
    // A null list is replaced by an empty one, so every parameter below simply reads as missing
    // and takes its default.
    const IStrings* parameters = iParameters ? iParameters : empty.Get();
    const TUpdateScope update(*query);
    query->SetTerm(parameters->GetValue(QStringLiteral("term")));
    if (iAdvanced) {
        const TRef<IItemSearchFilter> filter = query->GetAdvancedFilters();
        // Each field takes its value from the parameter of its name and its condition from the
        // name plus "_condition". Without a condition, comment looks for the text anywhere and the
        // others want an exact match.
        const struct
        {
            const char* Name;
            TRef<IItemSearchTextFieldConfig> Config;
            TItemSearchTextCondition Default;
        } fields[] = {{"title", filter->GetTitle(), istcEquals},
                      {"artist", filter->GetArtist(), istcEquals},
                      {"comment", filter->GetComment(), istcContains},
                      {"endtype", filter->GetEndType(), istcEquals},
                      {"databaseid", filter->GetDatabaseID(), istcEquals},
                      {"externalid", filter->GetExternalID(), istcEquals}};
        for (const auto& field : fields) {
            const QString name = QString::fromLatin1(field.Name);
            field.Config->SetValue(parameters->GetValue(name));
            field.Config->SetCondition(
                ConditionParameter(parameters, name + QStringLiteral("_condition"), field.Default));
        }
        const TRef<IItemSearchPlaylistItemTypesFilter> types = filter->GetItemTypes();
        const QString typesText = parameters->GetValue(QStringLiteral("itemtypes"));
        TPlaylistItemTypes set;
        // "All" is compared with letter case and includes every ordinal below
        // cPlaylistItemTypeCount. An empty text and "-" both leave the set empty.
        if (typesText == QLatin1String("All")) {
            for (int ordinal = 0; ordinal < cPlaylistItemTypeCount; ++ordinal)
                set.Include(static_cast<TPlaylistItemType>(ordinal));
        } else if (!typesText.isEmpty() && typesText != QLatin1String("-")) {
            for (const QString& part : typesText.split(u',')) {
                TPlaylistItemType type{};
                // The second test takes a key only in the enum's exact spelling: other letter case
                // or a blank after the comma drops that part, and the rest of the list still
                // counts.
                if (TEnum<TPlaylistItemType>::TryFromKey(part, type) && TEnum<TPlaylistItemType>::ToKey(type) == part)
                    set.Include(type);
            }
        }
        types->SetItemTypes(set);
        types->SetCondition(ConditionParameter(parameters, QStringLiteral("itemtypes_condition"), isescOneOf));
        // The limits take any form ParseTimeValue reads, so "3:30" sets 210 seconds. A missing or
        // unreadable one becomes 0.
        filter->GetDuration()->SetMinValue(ParseTimeValue(parameters->GetValue(QStringLiteral("duration_min"))));
        filter->GetDuration()->SetMaxValue(ParseTimeValue(parameters->GetValue(QStringLiteral("duration_max"))));
        filter->GetRamp()->SetMinValue(ParseTimeValue(parameters->GetValue(QStringLiteral("ramp_min"))));
        filter->GetRamp()->SetMaxValue(ParseTimeValue(parameters->GetValue(QStringLiteral("ramp_max"))));

        const TRef<IItemSearchAttributeConfigList> attributes = filter->GetAttributes();
        // Attribute names are free, so the whole list is scanned by prefix. For example,
        // attribute_Tempo_min=90 and attribute_Tempo_max=120 meet in one config for Tempo, the
        // first of them creating it and the second finding it by name.
        for (int i = 0; i < parameters->GetCount(); ++i) {
            QString name = parameters->GetName(i);
            // The condition parameters begin with "attribute_" too and must be skipped, or
            // "condition_Tempo" would become an attribute of its own.
            if (!name.startsWith(QLatin1String("attribute_")) || name.startsWith(QLatin1String("attribute_condition_")))
                continue;
            const QString value = parameters->GetValueFromIndex(i);
            // 10 is the length of "attribute_"; the 4 chopped below is that of "_min" and "_max".
            name = name.mid(10);
            int bound = 0;
            if (name.endsWith(QLatin1String("_min"))) {
                bound = -1;
                name.chop(4);
            } else if (name.endsWith(QLatin1String("_max"))) {
                bound = 1;
                name.chop(4);
            }
            TRef<IItemSearchAttributeConfig> config;
            for (int k = 0; k < attributes->GetCount(); ++k)
                if (attributes->GetItem(k)->GetAttribute() == name)
                    config = attributes->GetItem(k);
            if (!config) {
                config = MakeInstanceObject<TItemSearchAttributeConfig>(Instance());
                config->SetAttribute(name);
                // The condition is looked up by name when the config is created, so it may stand
                // before or after the values in the list.
                config->SetCondition(
                    ConditionParameter(parameters, QStringLiteral("attribute_condition_") + name, isacEquals));
                attributes->Add(config.Get());
                // The entry is fetched back from the list so that the values set below reach the
                // list's entry, whatever Add does with the object it is given.
                config = attributes->GetItem(attributes->GetCount() - 1);
            }
            if (bound < 0)
                config->SetMinValue(value);
            else if (bound > 0)
                config->SetMaxValue(value);
            else
                config->SetValue(value);
        }
    }
    bool isNumber = false;
    // A limit that is missing or not a number becomes 0. SearchItemsInto does not read it: cutting
    // the result is left to whoever serves the table.
    const qint32 limit = parameters->GetValue(QStringLiteral("limit")).trimmed().toInt(&isNumber);
    query->SetLimit(isNumber ? limit : 0);
    return query;
}

// Adds the IDs of all matches to iTable without clearing it, so several searches can fill one
// table and an ID can then be in it more than once. Depending on term and settings it takes one of
// five ways: filters only, PostgreSQL's text search, words contained anywhere, word beginnings, or
// a pre-filter checked in memory.
void TSQLDBBackend::SearchItemsInto(const IItemSearchQuery* iQuery, const QString& iTable)
{
    // An empty query selects nothing, not every item.
    if (!iQuery || iQuery->IsEmpty())
        return;
    // The builder holds both the filter condition and its parameters. Any statement that contains
    // the condition therefore needs BindParams before it is run.
    TItemSearchSQLBuilder builder(fSettings.ServerType);
    builder.AddFilters(iQuery->GetAdvancedFilters().Get());
    const QString condition = builder.WhereSQL();
    const QString rawTerm = iQuery->GetTerm();
    const QString term = rawTerm.trimmed();
    const QString insert = QStringLiteral("INSERT INTO ") + iTable;
    // PostgreSQL's LIKE minds letter case, hence ILIKE there. The blanks at both ends are needed,
    // as the text is set directly between column and parameter.
    const QString comparison = QStringLiteral(" {IIF (PG, ILIKE, LIKE)} ");

    if (term.isEmpty()) {
        const TRef<ISQLPreparedStatement> statement = fConnection->PrepareStatement(
            insert + QStringLiteral(" SELECT i.idx FROM items i")
            + (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition));
        builder.BindParams(*statement);
        statement->ExecuteUpdatePrepared();
        return;
    }
    if (fSettings.FTSMode == ftsmSQLNative && fSettings.ServerType == stPG) {
        // The server parses the untrimmed term itself, quotes included, so SplitSearchWords is not
        // used on this way. The configuration 'simple' does no stemming.
        QString sql = insert
                      + QStringLiteral(" WITH q AS (\r\n  SELECT websearch_to_tsquery('simple', :term) AS query\r\n)\r\n"
                                       "SELECT s.item\r\nFROM item_search s\r\nCROSS JOIN q");
        // The filter condition speaks of the alias i, so items is joined only if there is a
        // condition; otherwise item_search answers alone.
        if (!condition.isEmpty())
            sql += QStringLiteral(" JOIN items i ON i.idx=s.item");
        sql += QStringLiteral(" WHERE s.search_vector @@ q.query");
        if (!condition.isEmpty())
            sql += QStringLiteral(" AND ") + condition;
        sql += QStringLiteral(" ORDER BY ts_rank_cd(s.search_vector, q.query) DESC, s.item");
        const TRef<ISQLPreparedStatement> statement = fConnection->PrepareStatement(sql);
        statement->SetStringByName(QStringLiteral("term"), rawTerm);
        builder.BindParams(*statement);
        statement->ExecuteUpdatePrepared();
        return;
    }

    const QStringList words = SplitSearchWords(term);
    // A term can be non-empty and still have no words, for instance two quote characters. It finds
    // nothing, and the code below may count on at least one word.
    if (words.isEmpty())
        return;
    const bool containsSearch =
        fSettings.FTSMode == ftsmFull || (fSettings.FTSMode == ftsmSQLNative && fSettings.ServerType != stPG);
    // The index of runs narrows the candidates of words it can serve (three
    // characters or more, no LIKE wildcards); the LIKE decides. MySQL serves
    // the quick search's prefix comparisons (up to four words) from the
    // columns' own indices: its run table would only lead it away from them.
    const bool prefixesOnly = !containsSearch && words.size() <= 4;
    const TSearchRunIndex runIndex =
        prefixesOnly && IsMySQL(fSettings.ServerType) ? sriNone : FindSearchRunIndex();
    // One group: the run compared with artist, title and external ID, or the ID.
    QList<QPair<QString, QString>> bindings; // name, value
    QList<QPair<QString, qint64>> idBindings;
    int number = 0;
    // Makes the condition for one word or run of words. "4711" as a contained word gives term0 =
    // "%4711%" and id0 = 4711; "abba" gives id0 = 0. The counter makes every parameter name new,
    // which the quick search needs because it uses the same word in several alternatives.
    const auto group = [&](const QString& iText, bool iContains) {
        const QString k = QString::number(number++);
        bool isNumber = false;
        qint64 id = iText.toLongLong(&isNumber);
        if (!isNumber)
            id = 0;
        bindings.append({QStringLiteral("term") + k, iContains ? u'%' + iText + u'%' : iText + u'%'});
        idBindings.append({QStringLiteral("id") + k, id});
        const QString param = QStringLiteral(":term") + k;
        const QString fields = QStringLiteral("i.artist") + comparison + param + QStringLiteral(" OR i.title")
                               + comparison + param + QStringLiteral(" OR i.externalid") + comparison + param;
        return u'(' + fields + QStringLiteral(" OR i.idx=:id") + k + u')';
    };
    // Every word of a match lies in the artist, title or external ID, or is
    // the item's ID: the index finds the rows holding all words it can look
    // up, and the statement's own conditions decide among them.
    QString candidates;
    if (runIndex != sriNone) {
        QStringList phrases;
        QStringList numbers;
        QList<QStringList> wordRuns;
        for (const QString& word : words) {
            bool isNumber = false;
            const qint64 number = word.toLongLong(&isNumber);
            // MySQL's LIKE also escapes with a backslash.
            if (word.size() < 3 || word.contains(u'%') || word.contains(u'_')
                || (runIndex == sriMySQLRuns && word.contains(u'\\')))
                continue;
            phrases.append(u'"' + word + u'"');
            wordRuns.append(SearchWordRuns(word));
            // A number may match by item ID, which the index of texts does not hold. For "abba
            // 4711" the item with ID 4711 by abba need not contain "4711" anywhere, so its ID is
            // offered as a candidate beside the index result.
            if (isNumber)
                numbers.append(QString::number(number));
        }
        QString found;
        if (runIndex == sriSQLiteTrigrams && !phrases.isEmpty()) {
            // Each word is a quoted phrase, so characters with a meaning in the FTS query language
            // count as text. AND asks for all of them, in whichever columns they lie.
            bindings.append({QStringLiteral("fts"), phrases.join(QStringLiteral(" AND "))});
            found = QStringLiteral("i.idx IN (SELECT rowid FROM items_fts WHERE items_fts MATCH :fts)");
        } else if (runIndex == sriMySQLRuns) {
            // One join of the table per run, taken from the words in turn:
            // the engine starts at the rarest and looks the others up by item.
            const QStringList runs = InterleavedRuns(wordRuns, cMaxSearchRuns);
            // Returns the condition for one run and notes its parameter at the same time, so it
            // has to be called exactly once per run. A % at the end can only come from a
            // three-character word, since words holding one themselves were skipped above.
            const auto condition = [&](int iRun) {
                const QString table = QStringLiteral("t") + QString::number(iRun);
                bindings.append({QStringLiteral("run") + QString::number(iRun), runs.at(iRun)});
                return table + QStringLiteral(".gram") + (runs.at(iRun).endsWith(u'%') ? comparison : QStringLiteral("="))
                       + QStringLiteral(":run") + QString::number(iRun);
            };
            if (!runs.isEmpty()) {
                QString joins;
                // Starts at 1 because t0 is the FROM table and gets its condition in the WHERE.
                // For "radi", "abc%" and "adio" that gives t0.gram=:run0, t1.gram LIKE :run1 and
                // t2.gram=:run2, all joined on the same item.
                for (int k = 1; k < runs.size(); ++k)
                    joins += QStringLiteral(" JOIN item_ngrams t%1 ON t%1.item=t0.item AND ").arg(k) + condition(k);
                found = QStringLiteral("i.idx IN (SELECT t0.item FROM item_ngrams t0") + joins
                        + QStringLiteral(" WHERE ") + condition(0) + u')';
            }
        }
        // The outer parentheses keep the OR of the IDs from mixing with the conditions that follow
        // the AND.
        if (!found.isEmpty())
            candidates = u'(' + found
                         + (numbers.isEmpty() ? QString() : QStringLiteral(" OR i.idx IN (") + numbers.join(u',') + u')')
                         + QStringLiteral(") AND ");
    }
    const auto bind = [&](ISQLPreparedStatement& ioStatement) {
        for (const auto& binding : std::as_const(bindings))
            ioStatement.SetStringByName(binding.first, binding.second);
        for (const auto& binding : std::as_const(idBindings))
            ioStatement.SetIntByName(binding.first, binding.second);
        builder.BindParams(ioStatement);
    };
    const QString withCondition = condition.isEmpty() ? QString() : QStringLiteral(" AND ") + condition;

    // Every word must occur somewhere in artist, title or external ID, or be the ID. The words may
    // lie in different fields and in any order.
    if (containsSearch) {
        QStringList groups;
        for (const QString& word : words)
            groups.append(group(word, true));
        const TRef<ISQLPreparedStatement> statement = fConnection->PrepareStatement(
            insert + QStringLiteral(" SELECT i.idx FROM items i WHERE ") + candidates + groups.join(QStringLiteral(" AND "))
            + withCondition);
        bind(*statement);
        statement->ExecuteUpdatePrepared();
        return;
    }

    const int n = static_cast<int>(words.size());
    // The quick search compares beginnings, but words next to each other may belong to one field.
    // So every way to cut the words into runs is an alternative, and their number doubles with
    // each word: 8 for four words, which is why longer terms go another way.
    if (n <= 4) {
        QStringList alternatives;
        // Bit j-1 of cuts set means a cut before word j. For "the beatles help", 0 keeps all three
        // together, 1 gives "the" and "beatles help", 2 gives "the beatles" and "help", and 3
        // gives each word alone.
        for (int cuts = 0; cuts < (1 << (n - 1)); ++cuts) {
            QStringList groups;
            QString run = words[0];
            for (int j = 1; j < n; ++j) {
                if (cuts & (1 << (j - 1))) {
                    groups.append(group(run, false));
                    run = words[j];
                } else {
                    run += u' ' + words[j];
                }
            }
            // The last run has no cut after it, so it is added once the loop is done; with a
            // single word it is the only group.
            groups.append(group(run, false));
            alternatives.append(u'(' + groups.join(QStringLiteral(" AND ")) + u')');
        }
        const TRef<ISQLPreparedStatement> statement = fConnection->PrepareStatement(
            insert + QStringLiteral(" SELECT i.idx FROM items i WHERE ") + candidates + u'('
            + alternatives.join(QStringLiteral(" OR "))
            + u')' + withCondition);
        bind(*statement);
        statement->ExecuteUpdatePrepared();
        return;
    }

    // More words: a contains pre-filter, then the exact cut in memory.
    QStringList groups;
    for (const QString& word : words)
        groups.append(group(word, true));
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
        QStringLiteral("SELECT i.idx, i.artist, i.title, i.externalid FROM items i WHERE ") + candidates
        + groups.join(QStringLiteral(" AND ")) + withCondition);
    bind(*select);
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    QList<qint64> kept;
    while (rows->Next()) {
        const qint64 id = rows->GetInt64(1);
        // The statement selects the title before the external ID, while the call passes the
        // external ID first; hence the column order 2, 4, 3.
        if (TItemSearchSQLBuilder::MatchSearchTerms(words, id, rows->GetString(2), rows->GetString(4), rows->GetString(3)))
            kept.append(id);
    }
    InsertIDs(*fConnection, iTable, kept);
}

// ---- folders ----

bool TSQLDBBackend::IsAllStationsFolderKey(const QString& iKey)
{
    // Exact names, letter case included. Any other key gives false.
    return iKey == QLatin1String("SmartFolderConfig") || iKey == QLatin1String("StandardAttributes");
}

// Tests only that a configuration row exists for this station. Whether its text can be read is
// decided by SmartFolderQuery.
bool TSQLDBBackend::IsSmartFolder(qint32 iFolder, qint32 iStation)
{
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(QStringLiteral(
        "SELECT 1 FROM folders f JOIN folder_config fc ON fc.folder=f.idx WHERE f.idx=:folder AND fc.station=:station "
        "AND fc.name=:name"));
    select->SetIntByName(QStringLiteral("folder"), iFolder);
    select->SetIntByName(QStringLiteral("station"), iStation);
    select->SetStringByName(QStringLiteral("name"), QStringLiteral("SmartFolderConfig"));
    return select->ExecuteQueryPrepared()->Next();
}

// A null result stands for "ordinary folder", and GatherFolderItems branches on it. Empty text, an
// XML document without a root and any parse error all end that way, so one bad configuration does
// not fail the list of a whole folder tree.
TRef<IItemSearchQuery> TSQLDBBackend::SmartFolderQuery(const QString& iConfig)
{
    const QString text = iConfig.trimmed();
    if (text.isEmpty())
        return {};
    try {
        const TRef<TDBSmartFolderConfig> config = MakeInstanceObject<TDBSmartFolderConfig>(Instance());
        // The configuration is stored in two forms: text that begins with a brace is JSON,
        // everything else is read as XML.
        if (text.startsWith(u'{')) {
            config->Load(JSONToPersistentStorage(text).Get());
        } else {
            const TRef<ISXMLDocument> document = CreateXMLDoc();
            document->SetXML(text);
            const TRef<ISXMLNode> root = document->GetDocumentElement();
            if (!root)
                return {};
            config->LoadFromXML(root.Get());
        }
        return config->GetSearchQuery();
    } catch (const std::exception&) {
        // An unreadable configuration makes an ordinary folder.
        return {};
    }
}

// Folders named in the gathering statement itself rather than through a list table.
constexpr qsizetype cDirectFolderLimit = 16;

// Loads the folders, marks those that belong to the selection, then adds the links of the ordinary
// ones and the search results of the smart ones to iTable. An item in two marked folders is
// inserted twice. For iRecursive the whole folder table is read in one statement and walked in
// memory, instead of one statement per level.
void TSQLDBBackend::GatherFolderItems(qint32 iFolder, bool iRecursive, const QString& iTable, qint32 iStation)
{
    struct TFolderInfo
    {
        qint32 ID = 0;
        qint32 Parent = 0;
        // Set when the walk reaches the folder; it is both the selection and the guard against
        // visiting a folder twice.
        bool Marked = false;
        TRef<IItemSearchQuery> SmartFolderConfig;
    };
    QList<TFolderInfo> folders;
    {
        // The conditions on the configuration belong in the ON clause: in the WHERE they would
        // remove every folder that has no configuration. The parameter :folder exists only in the
        // non-recursive form and is bound only there.
        const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
            QStringLiteral("SELECT f.idx, f.parent, fc.value FROM folders f LEFT JOIN folder_config fc ON "
                           "fc.folder=f.idx AND fc.station=:station AND fc.name=:name")
            + (iRecursive ? QString() : QStringLiteral(" WHERE f.idx=:folder")) + QStringLiteral(" ORDER BY f.idx"));
        select->SetIntByName(QStringLiteral("station"), iStation);
        select->SetStringByName(QStringLiteral("name"), QStringLiteral("SmartFolderConfig"));
        if (!iRecursive)
            select->SetIntByName(QStringLiteral("folder"), iFolder);
        const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
        while (rows->Next()) {
            TFolderInfo info;
            info.ID = rows->GetInt(1);
            // A folder without a parent is filed under 0 in children.
            info.Parent = rows->IsNull(2) ? 0 : rows->GetInt(2);
            if (!rows->IsNull(3))
                info.SmartFolderConfig = SmartFolderQuery(rows->GetMemo(3));
            folders.append(info);
        }
    }
    // Both maps hold positions in folders rather than pointers, so the list must not be changed in
    // order or size from here on.
    QMultiHash<qint32, int> children;
    QHash<qint32, int> byID;
    for (int i = 0; i < folders.size(); ++i) {
        children.insert(folders[i].Parent, i);
        byID.insert(folders[i].ID, i);
    }
    // An unknown folder leaves iTable as it is, without an error.
    if (!byID.contains(iFolder))
        return;
    QQueue<int> queue;
    queue.enqueue(byID.value(iFolder));
    while (!queue.isEmpty()) {
        const int index = queue.dequeue();
        // Ends the walk even if parents form a ring: with 5 under 7 and 7 under 5, the second
        // visit to 5 finds it marked and adds nothing more.
        if (folders[index].Marked)
            continue;
        folders[index].Marked = true;
        if (iRecursive)
            for (const int child : children.values(folders[index].ID))
                queue.enqueue(child);
    }

    // A smart folder's direct links in item_folders are not read; only its query decides what it
    // contains.
    QList<qint64> ordinary;
    for (const TFolderInfo& folder : folders)
        if (folder.Marked && !folder.SmartFolderConfig)
            ordinary.append(folder.ID);
    if (!ordinary.isEmpty() && ordinary.size() <= cDirectFolderLimit) {
        // A few folders (one, mostly) are named in the statement: a list
        // table would cost three more statements and, on PostgreSQL, a new
        // file for its truncation. The numbers are the folder table's own.
        QStringList numbers;
        for (const qint64 folder : ordinary)
            numbers.append(QString::number(folder));
        fConnection
            ->PrepareStatement(QStringLiteral("INSERT INTO ") + iTable
                               + QStringLiteral(" SELECT item FROM item_folders WHERE folder IN (")
                               + numbers.join(u',') + u')')
            ->ExecuteUpdatePrepared();
    } else if (!ordinary.isEmpty()) {
        // For more than cDirectFolderLimit folders the IDs go through a temporary table. It is
        // released on both ways out, and before the searches below begin.
        const QString list = AcquireTempTable(ttkList);
        try {
            InsertIDs(*fConnection, list, ordinary);
            // Without statistics PostgreSQL reads every folder link.
            if (IsPostgreSQL(fSettings.ServerType))
                fConnection->PrepareStatement(QStringLiteral("ANALYZE ") + list)->ExecuteUpdatePrepared();
            fConnection
                ->PrepareStatement(QStringLiteral("INSERT INTO ") + iTable
                                   + QStringLiteral(" SELECT item FROM item_folders WHERE folder IN (SELECT idx FROM ")
                                   + list + u')')
                ->ExecuteUpdatePrepared();
        } catch (...) {
            ReleaseTempTable(list);
            throw;
        }
        ReleaseTempTable(list);
    }
    // Each smart folder runs a search of its own into the same table. A limit in its query has no
    // effect here, since SearchItemsInto does not apply one.
    for (const TFolderInfo& folder : folders)
        if (folder.Marked && folder.SmartFolderConfig)
            SearchItemsInto(folder.SmartFolderConfig.Get(), iTable);
}

// Deletes a folder with everything below it, the deepest folders first. The items themselves stay;
// only their links to the folders go. No transaction is opened here, so the tree goes as a whole
// only within one of the caller's.
void TSQLDBBackend::DeleteFolderTree(qint32 iFolder)
{
    // The child IDs are read to the end and the result set is closed with the block before the
    // recursion sends further statements over the same connection.
    QList<qint32> children;
    {
        const TRef<ISQLPreparedStatement> select =
            fConnection->PrepareStatement(QStringLiteral("SELECT idx FROM folders WHERE parent=:folder"));
        select->SetIntByName(QStringLiteral("folder"), iFolder);
        const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
        while (rows->Next())
            children.append(rows->GetInt(1));
    }
    // A folder entered as its own parent comes back as its own child; without this test the call
    // would never end.
    for (const qint32 child : children)
        if (child != iFolder)
            DeleteFolderTree(child);
    // Links and configuration go before the folder row they refer to, so at no point does a row
    // name a folder that is gone.
    for (const char* sql : {"DELETE FROM item_folders WHERE folder=:folder", "DELETE FROM folder_config WHERE folder=:folder",
                            "DELETE FROM folders WHERE idx=:folder"}) {
        const TRef<ISQLPreparedStatement> remove = fConnection->PrepareStatement(QString::fromLatin1(sql));
        remove->SetIntByName(QStringLiteral("folder"), iFolder);
        remove->ExecuteUpdatePrepared();
    }
}

// ---- campaigns and playlist versions ----

void TSQLDBBackend::LoadCampaigns(int iMode, qint32 iItem, TRef<IPersistentStorage>& oReply, qint32 iStation,
                                  TDateTime iDate)
{
    // Mode 1 loads the campaigns of iItem, mode 2 those active on iStation at iDate, and any other
    // value all of them. PostgreSQL delivers stations, regions and entries as JSON within the one
    // statement. The other servers need three more, whose rows are matched to the campaigns by
    // item and campaign number.
    const TRef<IPersistentArray> reply = CreatePersistentArray();
    oReply = reply;
    const bool pg = fSettings.ServerType == stPG;
    QString sql = QStringLiteral("SELECT ic.item, ic.campaign, ic.description, ic.pos, ic.priority, ic.reminder, "
                                 "ic.not_before, ic.not_after, ic.enabled ");
    // json_agg over no rows is NULL, which COALESCE turns into an empty array. The three texts are
    // the columns 10 to 12 of the result.
    if (pg)
        sql += QStringLiteral(
            ", (SELECT COALESCE(json_agg(station::text), '[]')::text FROM item_campaign_stations WHERE item=ic.item AND "
            "campaign=ic.campaign) AS stations, (SELECT COALESCE(json_agg(region), '[]')::text FROM "
            "item_campaign_regions WHERE item=ic.item AND campaign=ic.campaign) AS regions, (SELECT "
            "COALESCE(json_agg(json_build_object('Weekday', weekday, 'Hour', hour, 'Block', block)), '[]')::text FROM "
            "item_campaign_entries WHERE item=ic.item AND campaign=ic.campaign) AS entries ");
    sql += QStringLiteral("FROM item_campaigns ic ");
    // A missing bound is open. The range includes not_before and excludes not_after, so a campaign
    // is no longer active at the very moment of not_after.
    const QString activeFilter = QStringLiteral(
        "JOIN item_campaign_stations ibs ON ibs.item=ic.item AND ibs.campaign=ic.campaign WHERE ibs.station=:station "
        "AND (ic.not_before IS NULL OR ic.not_before <= :date) AND (ic.not_after IS NULL OR ic.not_after > :date)");
    if (iMode == 1)
        sql += QStringLiteral("WHERE ic.item=:item");
    else if (iMode == 2)
        sql += activeFilter;
    // Binds just the parameters that the mode's SQL names. The part statements below use it too,
    // so their filter has to keep to the same names.
    const auto bind = [&](ISQLPreparedStatement& ioStatement) {
        if (iMode == 1)
            ioStatement.SetIntByName(QStringLiteral("item"), iItem);
        if (iMode == 2) {
            ioStatement.SetIntByName(QStringLiteral("station"), iStation);
            ioStatement.SetTimestampByName(QStringLiteral("date"), iDate);
        }
    };
    // Holds the same objects as the reply, so what the part statements add through it appears
    // there. The key needs both numbers, because the part tables refer to a campaign by item and
    // campaign together.
    QHash<QPair<qint32, qint32>, TRef<IPersistentObject>> campaigns;
    {
        const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(sql);
        bind(*select);
        const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
        while (rows->Next()) {
            const TRef<IPersistentObject> campaign = reply->AddObject();
            // In mode 1 all rows belong to the item the caller asked for, so it is not repeated.
            if (iMode != 1)
                campaign->SetString(QStringLiteral("Item"), rows->GetString(1));
            campaign->SetString(QStringLiteral("Description"), rows->GetString(3));
            campaign->SetString(QStringLiteral("Position"), rows->GetString(4));
            campaign->SetNumber(QStringLiteral("Priority"), rows->GetInt(5));
            if (!rows->IsNull(6))
                campaign->SetString(QStringLiteral("Reminder"), rows->GetString(6));
            if (!rows->IsNull(7))
                campaign->SetString(QStringLiteral("NotBefore"), TimeText(rows->GetTimestamp(7)));
            if (!rows->IsNull(8))
                campaign->SetString(QStringLiteral("NotAfter"), TimeText(rows->GetTimestamp(8)));
            campaign->SetBoolean(QStringLiteral("Enabled"), rows->GetInt(9) != 0);
            if (pg) {
                const char* names[] = {"Stations", "Regions", "Entries"};
                for (int k = 0; k < 3; ++k) {
                    const TRef<IPersistentStorage> json = JSONToPersistentStorage(rows->GetMemo(10 + k));
                    // Text that does not parse to an array is replaced by an empty one, so on this
                    // way each campaign has all three properties.
                    campaign->SetArray(QString::fromLatin1(names[k]),
                                       json && json->GetType() == ptArray ? json->AsArray() : CreatePersistentArray());
                }
            }
            campaigns.insert({rows->GetInt(1), rows->GetInt(2)}, campaign);
        }
    }
    if (pg)
        return;
    // The mode 2 text repeats the conditions of activeFilter for the alias x. A change to one has
    // to be made in the other, or parts would be read for a different set of campaigns.
    const QString modeFilter = iMode == 1 ? QStringLiteral("WHERE x.item=:item")
                               : iMode == 2
                                   ? QStringLiteral(
                                         "JOIN item_campaigns ic ON ic.item=x.item AND ic.campaign=x.campaign JOIN "
                                         "item_campaign_stations ibs ON ibs.item=x.item AND ibs.campaign=x.campaign "
                                         "WHERE ibs.station=:station AND (ic.not_before IS NULL OR ic.not_before <= "
                                         ":date) AND (ic.not_after IS NULL OR ic.not_after > :date)")
                                   : QString();
    const struct
    {
        const char* Select;
        const char* Name;
    } parts[] = {{"SELECT DISTINCT x.item, x.campaign, x.station FROM item_campaign_stations x ", "Stations"},
                 {"SELECT DISTINCT x.item, x.campaign, x.region FROM item_campaign_regions x ", "Regions"},
                 {"SELECT DISTINCT x.item, x.campaign, x.weekday, x.hour, x.block FROM item_campaign_entries x ",
                  "Entries"}};
    for (int k = 0; k < 3; ++k) {
        QString partSQL = QString::fromLatin1(parts[k].Select) + modeFilter;
        // Can be added with a plain AND because the mode 2 filter already ends in a WHERE.
        // Stations then lists iStation alone.
        if (k == 0 && iMode == 2)
            partSQL += QStringLiteral(" AND x.station=:station");
        const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(partSQL);
        bind(*select);
        const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
        while (rows->Next()) {
            const TRef<IPersistentObject> campaign = campaigns.value({rows->GetInt(1), rows->GetInt(2)});
            // The parts are read by separate statements, so a row may belong to a campaign the
            // first one did not return; it is passed over.
            if (!campaign)
                continue;
            const TRef<IPersistentArray> array = campaign->FindOrCreateArray(QString::fromLatin1(parts[k].Name));
            // The column types follow the JSON of the PostgreSQL statement: stations are strings,
            // regions numbers, entries objects with three numbers. An array comes into being with
            // its first row.
            if (k == 0) {
                array->AddString(rows->GetString(3));
            } else if (k == 1) {
                array->AddNumber(rows->GetInt(3));
            } else {
                const TRef<IPersistentObject> entry = array->AddObject();
                entry->SetNumber(QStringLiteral("Weekday"), rows->GetInt(3));
                entry->SetNumber(QStringLiteral("Hour"), rows->GetInt(4));
                entry->SetNumber(QStringLiteral("Block"), rows->GetInt(5));
            }
        }
    }
}

// Looks for the row with exactly this station, slot and subplaylist. Without one the result is a
// default TPlaylistVersionInfo and no error, so a caller sees a playlist without version data as
// one with an empty Version.
TPlaylistVersionInfo TSQLDBBackend::ReadPlaylistVersionInfo(qint32 iStation, TDateTime iSlot, qint32 iSubPlaylist)
{
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
        QStringLiteral("SELECT version, edit_user, edit_computer, edit_time FROM playlist_info WHERE station=:station AND "
                       "slot=:slot AND subplaylist=:subplaylist"));
    select->SetIntByName(QStringLiteral("station"), iStation);
    select->SetTimestampByName(QStringLiteral("slot"), iSlot);
    select->SetIntByName(QStringLiteral("subplaylist"), iSubPlaylist);
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    TPlaylistVersionInfo info;
    if (rows->Next()) {
        info.Version = rows->IsNull(1) ? QString() : rows->GetString(1);
        info.EditUser = rows->GetString(2);
        info.EditComputer = rows->GetString(3);
        info.EditTime = rows->GetTimestamp(4);
    }
    return info;
}
