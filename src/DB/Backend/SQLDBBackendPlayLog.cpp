// The SQL back end's routes of the play log (rows written by the playout,
// read back as a log or as statistics) and of the campaign list.

#include "DB/Backend/SQLDBBackend.h"

#include "DB/DBExceptions.h"
#include "DB/Auth/DBPermissionsIntf.h"
#include "DB/DBReportsTypes.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// Strictly an integer: anything else raises the conversion error.
qint32 StrictInteger(const QString& iText)
{
    // Surrounding blanks are ignored, so " 42 " gives 42, while an empty text, "3.0" or
    // 2147483648, which no longer fits 32 bits, raise. The message quotes the text as it came in,
    // blanks included.
    bool isNumber = false;
    const qint32 value = iText.trimmed().toInt(&isNumber);
    if (!isNumber)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(iText));
    return value;
}

// "yyyy-mm-dd"; 0 when missing or unreadable.
TDateTime DayParameter(const QString& iText)
{
    TDateTime value;
    if (!iText.isEmpty() && TryISOToDate(iText, value))
        return value;
    return TDateTime();
}

// A member of the upload as text ("" when missing or null).
QString UploadText(const IPersistentObject& iObject, const QString& iName)
{
    const TRef<IPersistentStorage> value = iObject.FindValue(iName);
    if (!value || value->GetType() == ptNull)
        return {};
    if (value->GetType() == ptString)
        return value->AsString()->GetValue();
    return value->AsJSon(false, false);
}

// A number of the upload: 0 when missing; a text must hold a number.
double UploadNumber(const IPersistentObject& iObject, const QString& iName)
{
    const TRef<IPersistentStorage> value = iObject.FindValue(iName);
    if (!value || value->GetType() == ptNull)
        return 0;
    if (value->GetType() == ptNumber)
        return value->AsNumber()->GetValue();
    bool isNumber = false;
    const double number = UploadText(iObject, iName).trimmed().toDouble(&isNumber);
    if (!isNumber || !std::isfinite(number))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(UploadText(iObject, iName)));
    return number;
}

// Checks the range while the value is still a double, because casting a double outside the range
// of qint32 is undefined behaviour in C++. The cast then drops the fraction: 12.7 becomes 12.
qint32 UploadListeners(const IPersistentObject& iObject)
{
    const double number = UploadNumber(iObject, QStringLiteral("Listeners"));
    if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        throw EArgumentOutOfRangeException(QStringLiteral("Listeners is out of range"));
    return static_cast<qint32>(number);
}

// A float column as text: "" for NULL, else the shortest exact form.
QString FloatText(const ISQLResultSet& iRows, int iColumn)
{
    if (iRows.IsNull(iColumn))
        return {};
    return QString::number(iRows.GetFloat(iColumn), 'g', QLocale::FloatingPointShortest);
}

// The two ends of a report query. ServePlayLog puts the FROM, the join and the WHERE clause
// between them, so Select must stop before FROM and Tail must start with GROUP BY or ORDER BY.
// Both point at string literals, which live as long as the program, so the struct can be copied
// freely.
struct TReportStatement
{
    const char* Select;
    const char* Tail;
};

// The order of the columns is a contract with the switch in ServePlayLog, which reads them by
// position, starting at 1. A column added or moved here has to be followed there. In the
// statistics each plain column of the SELECT is repeated in GROUP BY, as strict SQL servers
// demand.
TReportStatement ReportStatement(TDBReportType iType)
{
    switch (iType) {
    case rtItemStats:
        // Log rows whose item is not in the items table have NULL in all columns of i, and GROUP
        // BY puts NULLs together: they form one common row, which ServePlayLog reports as item
        // "0".
        return {"SELECT i.idx, i.artist, i.title, i.type, i.duration, COUNT(*) AS cnt, SUM(l.duration)",
                "GROUP BY i.idx, i.artist, i.title, i.type, i.duration ORDER BY cnt DESC, i.artist, i.title"};
    case rtArtistStats:
        return {"SELECT i.artist, COUNT(*) AS cnt, SUM(l.duration) AS duration, COUNT(DISTINCT l.item)",
                "GROUP BY i.artist ORDER BY cnt DESC, i.artist"};
    case rtItemTypeStats:
        return {"SELECT i.type, COUNT(*) AS cnt, SUM(l.duration) AS duration, COUNT(DISTINCT l.item)",
                "GROUP BY i.type ORDER BY cnt DESC, i.type"};
    case rtLog:
    default:
        return {"SELECT l.starttime, i.idx, i.artist, i.title, i.type, i.duration, l.studio, l.duration, l.uniqueid, "
                "l.listeners_start, l.listeners_stop",
                "ORDER BY l.starttime"};
    }
}

} // namespace

// Called with the running count before a row is added, so a reply never grows past the limit: with
// a limit of 1000 the 1000th row passes and the 1001st raises. Local requests, calls outside a
// request and a limit of 0 or less are not restricted.
void TSQLDBBackend::CheckRemoteReplyRows(qint64 iRows) const
{
    if (!fCurrentRequest || !fCurrentRequest->Remote || fSettings.RemoteRowLimit <= 0)
        return;
    if (iRows > fSettings.RemoteRowLimit)
        throw EDBRemoteLimitExceeded(413, QStringLiteral("More than %1 rows for a remote request: narrow the "
                                                         "selection")
                                              .arg(fSettings.RemoteRowLimit));
}

// Goes over the same filters twice: first for the conditions as text, then for the values. Each
// test in the first pass must have its twin in the second, or a placeholder stays unbound or a
// value is bound to a name that the statement does not contain.
void TSQLDBBackend::ServePlayLog(TRouteContext& ioContext)
{
    TDBReportType type = rtLog;
    if (!TEnum<TDBReportType>::TryFromKey(ioContext.Parameter(QStringLiteral("type")), type))
        type = rtLog;
    const qint32 station = StrictInteger(ioContext.Request.Station);
    const TDateTime firstDay = DayParameter(ioContext.Parameter(QStringLiteral("firstday")));
    const TDateTime lastDay = DayParameter(ioContext.Parameter(QStringLiteral("lastday")));
    const QString itemText = ioContext.Parameter(QStringLiteral("item"));
    // The filter hangs on the text, not on the number: "0" is a real filter for l.item=0, while an
    // empty parameter means no filter.
    const qint32 item = itemText.isEmpty() ? 0 : StrictInteger(itemText);
    const QString artist = ioContext.Parameter(QStringLiteral("artist"));
    const QString itemType = ioContext.Parameter(QStringLiteral("itemtype"));

    QStringList conditions{QStringLiteral("l.station=:station")};
    if (firstDay.Value() > 0)
        conditions.append(QStringLiteral("l.starttime>=:firstday"));
    if (lastDay.Value() > 0)
        conditions.append(QStringLiteral("l.starttime<:lastday"));
    if (!itemText.isEmpty())
        conditions.append(QStringLiteral("l.item=:item"));
    // A filter on a column of i also drops the log rows without a library item, since NULL never
    // equals the bound value. Without such a filter the LEFT JOIN keeps them.
    if (!artist.isEmpty())
        conditions.append(QStringLiteral("i.artist=:artist"));
    if (!itemType.isEmpty())
        conditions.append(QStringLiteral("i.type=:type"));

    const TReportStatement statement = ReportStatement(type);
    const TRef<ISQLPreparedStatement> select =
        fConnection->PrepareStatement(QString::fromLatin1(statement.Select)
                                      + QStringLiteral(" FROM playlistlog l LEFT JOIN items i ON i.idx=l.item WHERE ")
                                      + conditions.join(QStringLiteral(" AND ")) + u' '
                                      + QString::fromLatin1(statement.Tail));
    select->SetIntByName(QStringLiteral("station"), station);
    if (firstDay.Value() > 0)
        select->SetTimestampByName(QStringLiteral("firstday"), firstDay);
    // For 2024-03-05 the bound value is 2024-03-06 00:00. The condition is a strict less-than, so
    // a play at 23:59:59 on the 5th counts and one at 00:00 on the 6th does not.
    if (lastDay.Value() > 0)
        // The whole last day is included.
        select->SetTimestampByName(QStringLiteral("lastday"), TDateTime(lastDay.Value() + 1));
    if (!itemText.isEmpty())
        select->SetIntByName(QStringLiteral("item"), item);
    if (!artist.isEmpty())
        select->SetStringByName(QStringLiteral("artist"), artist);
    if (!itemType.isEmpty())
        select->SetStringByName(QStringLiteral("type"), itemType);

    const TRef<IPersistentArray> reply = CreatePersistentArray();
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    qint64 count = 0;
    while (rows->Next()) {
        CheckRemoteReplyRows(++count);
        const TRef<IPersistentObject> row = reply->AddObject();
        switch (type) {
        case rtItemStats:
            row->SetString(QStringLiteral("Item"), rows->IsNull(1) ? QStringLiteral("0") : rows->GetString(1));
            row->SetString(QStringLiteral("Artist"), rows->GetString(2));
            row->SetString(QStringLiteral("Title"), rows->GetString(3));
            row->SetString(QStringLiteral("ItemType"), rows->GetString(4));
            row->SetNumber(QStringLiteral("ItemDuration"), rows->GetFloat(5));
            row->SetNumber(QStringLiteral("Count"), static_cast<double>(rows->GetInt64(6)));
            row->SetNumber(QStringLiteral("Duration"), rows->GetFloat(7));
            break;
        case rtArtistStats:
        case rtItemTypeStats:
            row->SetString(type == rtArtistStats ? QStringLiteral("Artist") : QStringLiteral("ItemType"),
                           rows->GetString(1));
            row->SetNumber(QStringLiteral("Count"), static_cast<double>(rows->GetInt64(2)));
            row->SetNumber(QStringLiteral("Duration"), rows->GetFloat(3));
            row->SetNumber(QStringLiteral("ItemCount"), static_cast<double>(rows->GetInt64(4)));
            break;
        case rtLog:
        default:
            row->SetString(QStringLiteral("Time"), DateTimeToISO(rows->GetTimestamp(1)));
            row->SetString(QStringLiteral("Item"), rows->IsNull(2) ? QStringLiteral("0") : rows->GetString(2));
            row->SetString(QStringLiteral("Artist"), rows->GetString(3));
            row->SetString(QStringLiteral("Title"), rows->GetString(4));
            row->SetString(QStringLiteral("ItemType"), rows->GetString(5));
            // Goes out as text here, so that a missing duration ("") can be told from 0; the item
            // statistics send the same member as a number.
            row->SetString(QStringLiteral("ItemDuration"), FloatText(*rows, 6));
            row->SetString(QStringLiteral("Studio"), rows->GetString(7));
            row->SetNumber(QStringLiteral("Duration"), rows->GetFloat(8));
            row->SetString(QStringLiteral("PlaybackID"), rows->GetString(9));
            row->SetNumber(QStringLiteral("ListenersStart"), rows->GetInt(10));
            row->SetNumber(QStringLiteral("ListenersStop"), rows->GetInt(11));
            break;
        }
    }
    ioContext.Reply = reply;
}

// The station comes from the upload and not from the request, so the document has to be checked
// before the permission. The row is written without duration and listeners_stop; StopPlayLogRow
// sets them later and finds the row by the PlaybackID stored in uniqueid.
void TSQLDBBackend::StartPlayLogRow(TRouteContext& ioContext)
{
    RequireUploadDocument(ioContext.Request, ptObject);
    const TRef<IPersistentObject> upload = ioContext.Request.UploadDocument->AsObject();
    const QString stationText = UploadText(*upload, QStringLiteral("Station"));
    fPermissions->RequireUserLevel(stationText, dbulStudio, QString());

    TDateTime startTime;
    // An unreadable time does not refuse the row, which is then stored with the zero date-time.
    // Item is stricter: a missing or non-integer value raises before anything is written.
    if (!TryISOToDateTime(UploadText(*upload, QStringLiteral("Time")), startTime))
        startTime = TDateTime();
    bool isNumber = false;
    qint32 station = stationText.trimmed().toInt(&isNumber);
    if (!isNumber)
        station = 0;
    const qint32 item = StrictInteger(UploadText(*upload, QStringLiteral("Item")));
    const qint32 listeners = UploadListeners(*upload);

    const TRef<ISQLPreparedStatement> insert = fConnection->PrepareStatement(
        QStringLiteral("INSERT INTO playlistlog (starttime, station, studio, item, uniqueid, listeners_start) VALUES "
                       "(:starttime, :station, :studio, :item, :uniqueid, :listeners_start)"));
    insert->SetTimestampByName(QStringLiteral("starttime"), startTime);
    insert->SetIntByName(QStringLiteral("station"), station);
    insert->SetStringByName(QStringLiteral("studio"), UploadText(*upload, QStringLiteral("Studio")));
    insert->SetIntByName(QStringLiteral("item"), item);
    insert->SetStringByName(QStringLiteral("uniqueid"), UploadText(*upload, QStringLiteral("PlaybackID")));
    insert->SetIntByName(QStringLiteral("listeners_start"), listeners);
    insert->ExecuteUpdatePrepared();
}

// The second half of StartPlayLogRow. A missing Duration or Listeners is stored as 0; a PlaybackID
// that matches no row changes nothing and raises nothing.
void TSQLDBBackend::StopPlayLogRow(TRouteContext& ioContext)
{
    fPermissions->RequireUserLevel(ioContext.Request.Station, dbulStudio, QString());
    RequireUploadDocument(ioContext.Request, ptObject);
    const TRef<IPersistentObject> upload = ioContext.Request.UploadDocument->AsObject();
    const TRef<ISQLPreparedStatement> update = fConnection->PrepareStatement(
        QStringLiteral("UPDATE playlistlog SET duration=:duration, listeners_stop=:listeners_stop WHERE "
                       "uniqueid=:uniqueid"));
    update->SetFloatByName(QStringLiteral("duration"), UploadNumber(*upload, QStringLiteral("Duration")));
    update->SetIntByName(QStringLiteral("listeners_stop"), UploadListeners(*upload));
    update->SetStringByName(QStringLiteral("uniqueid"), UploadText(*upload, QStringLiteral("PlaybackID")));
    update->ExecuteUpdatePrepared();
}

void TSQLDBBackend::ServeCampaignList(TRouteContext& ioContext)
{
    const QString dateText = ioContext.Parameter(QStringLiteral("date"));
    // Without a date the campaigns are asked for with station 0 and the zero day; a non-empty date
    // brings in the station of the request. An unreadable date still takes that second way, with
    // the zero day from DayParameter.
    if (dateText.isEmpty()) {
        LoadCampaigns(0, 0, ioContext.Reply, 0, TDateTime());
        return;
    }
    LoadCampaigns(2, 0, ioContext.Reply, ioContext.StationNumber, DayParameter(dateText));
}
