#include "DB/SQL/SQLConnection.h"

#include "DB/Backend/SQLStatementDialect.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Mutex.h"
#include "Foundation/SimpleThread.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariantList>

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QHash>

#include <atomic>
#include <cmath>
#include <deque>
#include <future>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

using namespace SQLConnection;

namespace {

// How long a statement waits for a lock of another connection while lock
// wait is on.
constexpr int cLockWaitSeconds = 10;

std::mutex gODBCDriverLock;
QString gODBCDriver = QStringLiteral("FreeTDS");

TSQLDialectEngine DialectEngine(TSQLEngine iEngine)
{
    switch (iEngine) {
    case seSQLite:
        return TSQLDialectEngine::SQLite;
    case sePostgreSQL:
        return TSQLDialectEngine::PostgreSQL;
    case seMSSQL:
        return TSQLDialectEngine::MSSQL;
    case seMySQL:
        return TSQLDialectEngine::MySQL;
    }
    return TSQLDialectEngine::SQLite;
}

// The open connection's own handle; null when the driver is not Qt's SQLite driver.
// SQLite's allocation statistics take one process-wide mutex on every
// allocation and free: with many connections busy at once (the database
// server's requests) the threads then queue on it. Nothing reads those
// statistics, so they are switched off before the library first starts.
void StartSQLiteLibrary()
{
    static std::once_flag started;
    std::call_once(started, [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        sqlite3_initialize();
    });
}

sqlite3* SQLiteHandle(const QSqlDatabase& iDatabase)
{
    const QVariant handle = iDatabase.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

sqlite3_stmt* SQLiteStatement(const QSqlQuery& iQuery)
{
    if (!iQuery.result())
        return nullptr;
    const QVariant handle = iQuery.result()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

// Texts arrive as UTF-16 in the machine's byte order, lengths in bytes.
int CompareNoCase(void*, int iLength1, const void* iText1, int iLength2, const void* iText2)
{
    const QStringView text1(static_cast<const char16_t*>(iText1), iLength1 / 2);
    const QStringView text2(static_cast<const char16_t*>(iText2), iLength2 / 2);
    return text1.compare(text2, Qt::CaseInsensitive);
}

ESQLDatabaseError EngineError(TSQLEngine iEngine, const QSqlError& iError, const QString& iWhat)
{
    const QString code = iError.nativeErrorCode().trimmed();
    TSQLErrorEntry entry;
    bool numeric = false;
    const int number = code.toInt(&numeric);
    // PostgreSQL gives SQLSTATEs, some of them all digits ("40001").
    if (numeric && iEngine != sePostgreSQL)
        entry.NativeCode = number;
    else
        entry.SQLState = code;
    // Driver texts may quote what they were given; passwords never pass.
    const QString message = RedactConnectionSecrets(QStringLiteral("%1: %2").arg(iWhat, iError.text()));
    return ESQLDatabaseError(message, ClassifySQLError(iEngine, code), {entry});
}

ESQLDatabaseError StatementError(TSQLEngine iEngine, const QSqlError& iError, const QString& iSQL)
{
    return EngineError(iEngine, iError, QStringLiteral("SQL statement failed (%1)").arg(iSQL.simplified()));
}

QString NewConnectionName()
{
    static std::atomic<quint64> counter{0};
    return QStringLiteral("SQLConnection%1").arg(++counter);
}

// The text forms dates and times are bound in (SQLite keeps them so; the
// servers convert them to their own types). SQL Server reads the blank
// form by its language setting, the "T" form always the same.
QString DateText(TDateTime iValue)
{
    const TDateTimeParts parts = iValue.Decode();
    return QString::asprintf("%.4d-%.2d-%.2d", parts.Year, parts.Month, parts.Day);
}

QString TimeText(TDateTime iValue)
{
    const TDateTimeParts parts = iValue.Decode();
    return QString::asprintf("%.2d:%.2d:%.2d.%.3d", parts.Hour, parts.Minute, parts.Second, parts.Millisecond);
}

// A null array would bind NULL: an empty one is an empty blob.
QByteArray BlobValue(const QByteArray& iValue)
{
    return iValue.isNull() ? QByteArray("") : iValue;
}

QString TimestampText(TDateTime iValue, TSQLEngine iEngine)
{
    return DateText(iValue) + (iEngine == seMSSQL ? u'T' : u' ') + TimeText(iValue);
}

// "yyyy-mm-dd", "hh:nn:ss[.zzz]" or both with a blank or "T" between.
bool ParseDateTimeText(const QString& iText, TDateTime& oValue)
{
    if (TDateTimeParts parts; TryReadSQLDateTimeText(iText, parts))
        return TDateTime::TryEncode(parts, oValue);
    static const QRegularExpression cForm(QStringLiteral(
        R"(^\s*(?:(\d{4})-(\d{1,2})-(\d{1,2}))?(?:[ T]?(\d{1,2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)?\s*$)"));
    const QRegularExpressionMatch match = cForm.match(iText);
    if (!match.hasMatch() || (match.captured(1).isEmpty() && match.captured(4).isEmpty()))
        return false;
    TDateTimeParts parts;
    if (!match.captured(1).isEmpty()) {
        parts.Year = match.captured(1).toInt();
        parts.Month = match.captured(2).toInt();
        parts.Day = match.captured(3).toInt();
    } else {
        parts.Year = 1899;
        parts.Month = 12;
        parts.Day = 30;
    }
    if (!match.captured(4).isEmpty()) {
        parts.Hour = match.captured(4).toInt();
        parts.Minute = match.captured(5).toInt();
        parts.Second = match.captured(6).toInt();
        parts.Millisecond = (match.captured(7) + QStringLiteral("00")).left(3).toInt();
    }
    return TDateTime::TryEncode(parts, oValue);
}

TDateTime TimeOfDay(const QTime& iTime)
{
    return TDateTime(iTime.msecsSinceStartOfDay() / 86400000.0);
}

enum class TColumnTyping
{
    None,
    Date,
    Time,
    DateTime
};

// A declared type or a "::type" alias suffix that SQLite keeps as text.
TColumnTyping TypingOf(const QString& iType)
{
    const QString type = iType.trimmed().toUpper();
    if (type.contains(QStringLiteral("DATETIME")) || type.contains(QStringLiteral("TIMESTAMP")))
        return TColumnTyping::DateTime;
    if (type == QStringLiteral("DATE"))
        return TColumnTyping::Date;
    if (type == QStringLiteral("TIME"))
        return TColumnTyping::Time;
    return TColumnTyping::None;
}

TFieldType FieldTypeOf(QMetaType iType, TColumnTyping iTyping)
{
    switch (iTyping) {
    case TColumnTyping::Date:
        return ftDate;
    case TColumnTyping::Time:
        return ftTime;
    case TColumnTyping::DateTime:
        return ftDateTime;
    case TColumnTyping::None:
        break;
    }
    switch (iType.id()) {
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::SChar:
    case QMetaType::Char:
        return ftShortint;
    case QMetaType::UChar:
        return ftByte;
    case QMetaType::Short:
        return ftSmallint;
    case QMetaType::UShort:
        return ftWord;
    case QMetaType::Int:
        return ftInteger;
    case QMetaType::UInt:
        return ftLongWord;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ftLargeint;
    case QMetaType::Float:
        return ftSingle;
    case QMetaType::Double:
        return ftFloat;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QString:
        return ftWideString;
    case QMetaType::QByteArray:
        return ftBlob;
    default:
        return ftUnknown;
    }
}

QMetaType MetaTypeOf(TFieldType iType)
{
    switch (iType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftShortint:
    case ftByte:
        return QMetaType(QMetaType::Int);
    case ftLargeint:
    case ftLongWord:
        return QMetaType(QMetaType::LongLong);
    case ftBoolean:
        return QMetaType(QMetaType::Bool);
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
        return QMetaType(QMetaType::Double);
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob:
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

// SQLite's type affinity of a declared type (its integers are 64-bit).
TFieldType SQLiteFieldType(const char* iDeclared, TFieldType iDefault)
{
    if (!iDeclared)
        return iDefault;
    const QString type = QString::fromUtf8(iDeclared).toUpper();
    if (type.contains(QStringLiteral("BOOL")))
        return ftBoolean;
    if (type.contains(QStringLiteral("INT")))
        return ftLargeint;
    if (type.contains(QStringLiteral("CHAR")) || type.contains(QStringLiteral("CLOB")) ||
        type.contains(QStringLiteral("TEXT")))
        return ftWideString;
    if (type.contains(QStringLiteral("BLOB")))
        return ftBlob;
    if (type.contains(QStringLiteral("REAL")) || type.contains(QStringLiteral("FLOA")) ||
        type.contains(QStringLiteral("DOUB")))
        return ftFloat;
    return iDefault;
}

struct TColumn
{
    QString Name;
    TFieldType Type = ftUnknown;
    // SQLite's date and time texts: read as TDateTime by GetValue, as they
    // stand by GetString.
    TColumnTyping Typing = TColumnTyping::None;
};

// A cell as the result set keeps it: NULL as the null QVariant, the
// servers' dates and times as TDateTime, the rest as the driver gave it.
QVariant CellValue(const QVariant& iValue)
{
    if (iValue.isNull())
        return {};
    switch (iValue.typeId()) {
    case QMetaType::QDateTime:
        return QVariant::fromValue(TDateTime::FromQDateTime(iValue.toDateTime()));
    case QMetaType::QDate:
        return QVariant::fromValue(TDateTime::FromDate(iValue.toDate()));
    case QMetaType::QTime:
        return QVariant::fromValue(TimeOfDay(iValue.toTime()));
    default:
        return iValue;
    }
}

bool IsDateTimeCell(const QVariant& iValue)
{
    return iValue.metaType() == QMetaType::fromType<TDateTime>();
}

EConvertError CannotConvert(const QVariant& iValue, const char* iTo)
{
    return EConvertError(QStringLiteral("Could not convert the value of type %1 to %2")
                             .arg(QString::fromLatin1(iValue.typeName()), QLatin1String(iTo)));
}

qint64 CellToInt64(const QVariant& iValue)
{
    if (iValue.isNull())
        return 0;
    bool ok = false;
    switch (iValue.typeId()) {
    case QMetaType::Bool:
        return iValue.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double value = std::nearbyint(iValue.toDouble());
        if (std::isfinite(value) && std::fabs(value) < 9.2e18)
            return static_cast<qint64>(value);
        throw CannotConvert(iValue, "an integer");
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const qint64 value = iValue.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("\"%1\" is not a valid integer value").arg(iValue.toString()));
        return value;
    }
    default:
        break;
    }
    if (IsDateTimeCell(iValue))
        return static_cast<qint64>(iValue.value<TDateTime>().Value());
    const qint64 value = iValue.toLongLong(&ok);
    if (!ok)
        throw CannotConvert(iValue, "an integer");
    return value;
}

qint32 CellToInt(const QVariant& iValue)
{
    const qint64 value = CellToInt64(iValue);
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throw EConvertError(QStringLiteral("The value %1 is outside the range of a 32-bit integer").arg(value));
    return static_cast<qint32>(value);
}

double CellToFloat(const QVariant& iValue)
{
    if (iValue.isNull())
        return 0;
    if (IsDateTimeCell(iValue))
        return iValue.value<TDateTime>().Value();
    bool ok = false;
    const double value = iValue.typeId() == QMetaType::QString ? iValue.toString().trimmed().toDouble(&ok)
                                                                : iValue.toDouble(&ok);
    if (!ok)
        throw CannotConvert(iValue, "a floating-point number");
    return value;
}

TDateTime CellToDateTime(const QVariant& iValue)
{
    if (iValue.isNull())
        return TDateTime();
    if (IsDateTimeCell(iValue))
        return iValue.value<TDateTime>();
    if (iValue.typeId() == QMetaType::QString) {
        TDateTime parsed;
        if (ParseDateTimeText(iValue.toString(), parsed))
            return parsed;
        throw EConvertError(QStringLiteral("\"%1\" is not a valid date and time").arg(iValue.toString()));
    }
    return TDateTime(CellToFloat(iValue));
}

bool CellToBoolean(const QVariant& iValue)
{
    if (iValue.isNull())
        return false;
    if (iValue.typeId() == QMetaType::QString) {
        const QString text = iValue.toString().trimmed();
        if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("\"%1\" is not a valid Boolean value").arg(text));
        return number != 0;
    }
    if (iValue.typeId() == QMetaType::Bool)
        return iValue.toBool();
    return CellToFloat(iValue) != 0;
}

QString CellToString(const QVariant& iValue)
{
    if (iValue.isNull())
        return {};
    if (iValue.typeId() == QMetaType::QString)
        return iValue.toString();
    if (IsDateTimeCell(iValue)) {
        const TDateTime value = iValue.value<TDateTime>();
        return value.IsValid() ? DateTimeToISO(value) : QString::number(value.Value());
    }
    if (iValue.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(iValue.toByteArray());
    return iValue.toString();
}

QByteArray CellToBytes(const QVariant& iValue)
{
    if (iValue.isNull())
        return {};
    if (iValue.typeId() == QMetaType::QByteArray)
        return iValue.toByteArray();
    return CellToString(iValue).toUtf8();
}

// Runs closures one at a time on a thread of its own; the caller waits for
// the result, and an exception reaches the caller.
class TSQLWorker
{
public:
    explicit TSQLWorker(const QString& iName)
        : fThread(true, [this] { ProcessJobs(); }, iName)
    {
        fThread.Start();
    }
    TSQLWorker(const TSQLWorker&) = delete;
    TSQLWorker& operator=(const TSQLWorker&) = delete;

    void Run(const std::function<void()>& iWork)
    {
        if (fThread.CurrentThreadIsThis()) {
            iWork();
            return;
        }
        std::packaged_task<void()> job([&iWork] { iWork(); });
        std::future<void> done = job.get_future();
        {
            std::lock_guard lock(fJobsLock);
            fJobs.push_back(std::move(job));
        }
        fThread.SignalEvent();
        done.get();
    }

    // Queues iWork without waiting for it and without waking the thread:
    // it runs just before the next job that Run hands over (at the latest
    // the connection's own end). For clean-up that nobody waits for.
    void Post(std::function<void()> iWork)
    {
        if (fThread.CurrentThreadIsThis()) {
            iWork();
            return;
        }
        std::lock_guard lock(fJobsLock);
        fJobs.emplace_back(std::move(iWork));
    }

private:
    void ProcessJobs()
    {
        while (!fThread.IsTerminated()) {
            std::packaged_task<void()> job;
            {
                std::lock_guard lock(fJobsLock);
                if (!fJobs.empty()) {
                    job = std::move(fJobs.front());
                    fJobs.pop_front();
                }
            }
            if (job.valid())
                job();
            else
                fThread.WaitForEvent(cInfiniteTimeout);
        }
    }

    std::mutex fJobsLock;
    std::deque<std::packaged_task<void()>> fJobs;
    // Declared last, so it stops before the queue goes.
    TSimpleThread fThread;
};

// Checkpoints one WAL database file on a thread and connection of its own,
// so that copying committed pages into the database file (and syncing it)
// no longer holds up the commit that filled the log. Checkpoints are
// passive: they never wait for nor block readers and writers, and what
// they copy was durable in the log already. Shared by the connections of
// the process to the file; it ends (closing its handle) with the last.
class TSQLiteCheckpointer
{
public:
    // SQLite's own checkpoint threshold (wal_autocheckpoint) in log frames.
    static constexpr int cFrames = 1000;
    // A log this long is checkpointed by the committing connection itself:
    // the log stays bounded when the checkpoints cannot keep up.
    static constexpr int cInlineFrames = 10 * cFrames;

    // The checkpointer of the database file iFile (as SQLite names it).
    static std::shared_ptr<TSQLiteCheckpointer> Of(const QString& iFile)
    {
        static std::mutex lock;
        static QHash<QString, std::weak_ptr<TSQLiteCheckpointer>> checkpointers;
        std::lock_guard guard(lock);
        if (std::shared_ptr<TSQLiteCheckpointer> existing = checkpointers.value(iFile).lock())
            return existing;
        for (auto entry = checkpointers.begin(); entry != checkpointers.end();)
            entry = entry->expired() ? checkpointers.erase(entry) : std::next(entry);
        auto checkpointer = std::make_shared<TSQLiteCheckpointer>(iFile);
        checkpointers.insert(iFile, checkpointer);
        return checkpointer;
    }

    explicit TSQLiteCheckpointer(QString iFile)
        : fFile(std::move(iFile))
        , fThread(true, [this] { Process(); }, QStringLiteral("SQLite checkpoints"))
    {
        fThread.Start();
    }
    TSQLiteCheckpointer(const TSQLiteCheckpointer&) = delete;
    TSQLiteCheckpointer& operator=(const TSQLiteCheckpointer&) = delete;

    // Asks for a checkpoint soon; returns at once.
    void Request() { fThread.SignalEvent(); }

    // Installed as a connection's WAL hook (in place of SQLite's automatic
    // checkpoint), after every commit with the log's length in frames.
    static int Committed(void* iCheckpointer, sqlite3* iHandle, const char* iDatabase, int iFrames)
    {
        if (iFrames >= cInlineFrames)
            sqlite3_wal_checkpoint_v2(iHandle, iDatabase, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        else if (iFrames >= cFrames)
            static_cast<TSQLiteCheckpointer*>(iCheckpointer)->Request();
        return SQLITE_OK;
    }

private:
    void Process()
    {
        sqlite3* handle = nullptr;
        // Syncs as SQLite's default (FULL) does: never less than the
        // connections that commit.
        if (sqlite3_open_v2(fFile.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            qWarning("SQLite checkpoints of %s: %s", qPrintable(fFile), handle ? sqlite3_errmsg(handle) : "no memory");
            sqlite3_close(handle);
            // The committing connections checkpoint long logs themselves.
            return;
        }
        // A handle finds the log with its first read; until then a
        // checkpoint does nothing.
        sqlite3_exec(handle, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        while (true) {
            fThread.WaitForEvent(cInfiniteTimeout);
            if (fThread.IsTerminated())
                break;
            sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
        sqlite3_close(handle);
    }

    const QString fFile;
    TSimpleThread fThread;
};

class TSQLResultSet final : public TRefCounted, public ISQLResultSet
{
public:
    TSQLResultSet(std::vector<QVariantList> iRows, QVector<TColumn> iColumns)
        : fTable(std::move(iRows))
        , fColumns(std::move(iColumns))
        , fCount(static_cast<int>(fTable.size()))
    {
    }

    bool First() override
    {
        fCurrentRow = 0;
        return fCount > 0;
    }
    bool Next() override
    {
        if (fCurrentRow < fCount)
            ++fCurrentRow;
        return fCurrentRow < fCount;
    }
    void Reset() override { fCurrentRow = -1; }
    bool Seek(int iRow) override
    {
        fCurrentRow = iRow;
        return iRow >= 0 && iRow < fCount;
    }
    int GetCurrentRow() const override { return fCurrentRow; }
    int GetCount() const override { return fCount; }

    bool IsNull(int iColumn) const override { return Cell(iColumn).isNull(); }
    QVariant GetValue(int iColumn) const override
    {
        const QVariant& cell = Cell(iColumn);
        TDateTime parsed;
        if (fColumns.at(iColumn - 1).Typing != TColumnTyping::None && cell.typeId() == QMetaType::QString &&
            ParseDateTimeText(cell.toString(), parsed))
            return QVariant::fromValue(parsed);
        return cell;
    }
    QString GetString(int iColumn) const override { return CellToString(Cell(iColumn)); }
    QString GetMemo(int iColumn) const override { return GetString(iColumn); }
    qint32 GetInt(int iColumn) const override { return CellToInt(Cell(iColumn)); }
    qint64 GetInt64(int iColumn) const override { return CellToInt64(Cell(iColumn)); }
    double GetFloat(int iColumn) const override { return CellToFloat(Cell(iColumn)); }
    TDateTime GetDate(int iColumn) const override { return CellToDateTime(Cell(iColumn)); }
    TDateTime GetTime(int iColumn) const override { return CellToDateTime(Cell(iColumn)); }
    TDateTime GetTimestamp(int iColumn) const override { return CellToDateTime(Cell(iColumn)); }
    bool GetBoolean(int iColumn) const override { return CellToBoolean(Cell(iColumn)); }
    QByteArray GetBinaryStream(int iColumn) const override { return CellToBytes(Cell(iColumn)); }
    QDateTime GetDateTime(int iColumn) const override
    {
        const QVariant& cell = Cell(iColumn);
        return cell.isNull() ? QDateTime() : CellToDateTime(cell).ToQDateTime();
    }

    bool IsNullByName(const QString& iName) const override { return IsNull(ColumnOf(iName)); }
    QVariant GetValueByName(const QString& iName) const override { return GetValue(ColumnOf(iName)); }
    QString GetStringByName(const QString& iName) const override { return GetString(ColumnOf(iName)); }
    QString GetMemoByName(const QString& iName) const override { return GetString(ColumnOf(iName)); }
    qint32 GetIntByName(const QString& iName) const override { return GetInt(ColumnOf(iName)); }
    double GetFloatByName(const QString& iName) const override { return GetFloat(ColumnOf(iName)); }
    TDateTime GetDateByName(const QString& iName) const override { return GetDate(ColumnOf(iName)); }
    TDateTime GetTimeByName(const QString& iName) const override { return GetTime(ColumnOf(iName)); }
    TDateTime GetTimestampByName(const QString& iName) const override { return GetTimestamp(ColumnOf(iName)); }
    bool GetBooleanByName(const QString& iName) const override { return GetBoolean(ColumnOf(iName)); }
    QByteArray GetBinaryStreamByName(const QString& iName) const override { return GetBinaryStream(ColumnOf(iName)); }

    int GetColumnCount() const override { return static_cast<int>(fColumns.size()); }
    QString GetColumnName(int iColumn) const override { return fColumns.at(CheckedColumn(iColumn) - 1).Name; }
    TFieldType GetColumnFieldType(int iColumn) const override { return fColumns.at(CheckedColumn(iColumn) - 1).Type; }

protected:
    ~TSQLResultSet() override = default;

private:
    int CheckedColumn(int iColumn) const
    {
        if (iColumn < 1 || iColumn > fColumns.size())
            throw EDBBackendException(
                QStringLiteral("Column %1 is out of range (1 to %2)").arg(iColumn).arg(fColumns.size()));
        return iColumn;
    }

    int ColumnOf(const QString& iName) const
    {
        for (qsizetype column = 0; column < fColumns.size(); ++column)
            if (fColumns.at(column).Name.compare(iName, Qt::CaseInsensitive) == 0)
                return static_cast<int>(column + 1);
        throw EDBBackendException(QStringLiteral("The result has no column %1").arg(iName));
    }

    const QVariant& Cell(int iColumn) const
    {
        CheckedColumn(iColumn);
        if (fCurrentRow < 0 || fCurrentRow >= fCount)
            throw EDBBackendException(QStringLiteral("The result set has no current row"));
        return fTable[fCurrentRow][iColumn - 1];
    }

    const std::vector<QVariantList> fTable;
    const QVector<TColumn> fColumns;
    const int fCount;
    int fCurrentRow = -1;
};

class TSQLConnection final : public TRefCounted, public ISQLConnection
{
public:
    TSQLConnection(QString iConnectionString, TSQLConnectionSettings iSettings)
        : fConnectionString(std::move(iConnectionString))
        , fSettings(std::move(iSettings))
        , fConnectionName(NewConnectionName())
        , fWorker(fConnectionName)
    {
        fWorker.Run([this] { Open(); });
    }

    TRef<ISQLPreparedStatement> PrepareStatement(const QString& iSQL) override;
    TRef<ISQLPreparedInsertStatement> PrepareInsertStatement(const QString& iFieldName, const QString& iSQL) override;
    QString GetDriverID() const override { return fSettings.DriverID; }
    TSQLEngine GetEngine() const override { return fSettings.Engine; }

    bool PingServer() override
    {
        bool alive = false;
        Run([&](QSqlDatabase& iDatabase) {
            if (!iDatabase.isOpen())
                return;
            QSqlQuery query(iDatabase);
            alive = query.exec(QStringLiteral("SELECT 1"));
        });
        return alive;
    }

    TRef<ISQLConnection> Clone() const override { return CreateSQLConnection(fConnectionString); }

    void SetLockWait(bool iWait) override
    {
        Run([&](QSqlDatabase&) {
            fLockWait = iWait;
            ApplyLockWait();
        });
    }

    void SetStatementTimeout(int iMilliseconds) override
    {
        const int timeout = qMax(0, iMilliseconds);
        // Requests set it before each run: an unchanged one costs no trip to the thread.
        if (timeout == fStatementTimeout.load(std::memory_order_relaxed))
            return;
        Run([&](QSqlDatabase&) {
            if (timeout == fStatementTimeout)
                return;
            switch (fSettings.Engine) {
            case seSQLite:
                if (sqlite3* handle = SQLiteHandle(fDatabase))
                    sqlite3_progress_handler(handle, timeout > 0 ? 1000 : 0, timeout > 0 ? &StatementProgress : nullptr,
                                             this);
                break;
            case sePostgreSQL:
                ExecuteDirect(QStringLiteral("SET statement_timeout = %1").arg(timeout));
                break;
            case seMySQL:
                ExecuteDirect(QStringLiteral("SET SESSION max_statement_time = %1").arg(timeout / 1000.0, 0, 'f', 3));
                break;
            case seMSSQL:
                break;
            }
            fStatementTimeout.store(timeout, std::memory_order_relaxed);
        });
    }

    void SetIsolationLevel(TSQLIsolationLevel iLevel) override
    {
        if (iLevel < ilUnspecified || iLevel > ilSerializable)
            return;
        // Read by the next BeginTransaction on the connection's thread; the
        // hand-over of that job orders the two.
        fIsolationLevel.store(iLevel, std::memory_order_relaxed);
    }

    // The transaction starts with the connection's next job (a statement,
    // the commit), in the same hand-over; a failure to start it raises
    // there. Nothing tells the two apart: the engines take a transaction's
    // snapshot and locks at its first statement, and the isolation level is
    // the one set now. Only a MySQL snapshot transaction starts at once, as
    // its snapshot is taken by its start.
    void BeginTransaction() override
    {
        QStringList statements = BeginStatements();
        if (fSettings.Engine == seMySQL && fIsolationLevel.load(std::memory_order_relaxed) == ilSnapshot) {
            Run([&](QSqlDatabase&) {
                for (const QString& statement : statements)
                    ExecuteDirect(statement);
            });
            return;
        }
        std::lock_guard lock(fPendingBeginLock);
        fPendingBegin = std::move(statements);
    }
    void CommitTransaction() override
    {
        Run([&](QSqlDatabase&) { ExecuteDirect(QStringLiteral("COMMIT")); });
    }
    void RollbackTransaction() override
    {
        Run([&](QSqlDatabase&) { ExecuteDirect(QStringLiteral("ROLLBACK")); });
    }

    // Runs iWork with the handle on the connection's own thread, after the
    // start of a transaction begun since the last job.
    void Run(const std::function<void(QSqlDatabase&)>& iWork)
    {
        fWorker.Run([this, &iWork] {
            QStringList begin;
            {
                std::lock_guard lock(fPendingBeginLock);
                begin.swap(fPendingBegin);
            }
            fStatementClock.start();
            for (const QString& statement : begin)
                ExecuteDirect(statement);
            iWork(fDatabase);
        });
    }

    // Queues iWork for the connection's thread without waiting (see
    // TSQLWorker::Post); iWork must not need the connection.
    void Post(std::function<void()> iWork) { fWorker.Post(std::move(iWork)); }

    // On the connection's thread: statements switch lock wait on again.
    void LockWaitForStatement()
    {
        fLockWait = true;
        ApplyLockWait();
    }

    // On the connection's thread: a prepared query of the engine text
    // iText that a freed statement left, or null. On SQLite preparing is all
    // its own work (an insert into the items compiles its indices and
    // triggers); on PostgreSQL a kept query saves the PREPARE and DEALLOCATE
    // statements, two trips to the server, each time the text runs again.
    std::shared_ptr<QSqlQuery> TakeCachedQuery(const QString& iText)
    {
        for (auto entry = fQueryCache.begin(); entry != fQueryCache.end(); ++entry)
            if (entry->first == iText) {
                std::shared_ptr<QSqlQuery> query = std::move(entry->second);
                fQueryCache.erase(entry);
                return query;
            }
        return nullptr;
    }

    // On the connection's thread: a freed statement's finished query,
    // kept for the next statement of the same text (the most recent
    // cCachedQueries of them) or freed.
    void ReleaseQuery(const QString& iText, std::shared_ptr<QSqlQuery> iQuery)
    {
        iQuery->finish();
        if (!fDatabase.isOpen() || !IsKeptQuery(iText, *iQuery))
            return;
        fQueryCache.emplace_front(iText, std::move(iQuery));
        if (fQueryCache.size() > cCachedQueries)
            fQueryCache.pop_back();
    }

protected:
    ~TSQLConnection() override
    {
        fWorker.Run([this] { Drop(); });
    }

private:
    void Open()
    {
        try {
            if (fSettings.Engine == seSQLite)
                OpenSQLite();
            else
                OpenServer();
            ApplyLockWait();
        } catch (...) {
            Drop();
            throw;
        }
    }

    void AddDatabase(const QString& iDriver)
    {
        fDatabase = QSqlDatabase::addDatabase(iDriver, fConnectionName);
        if (!fDatabase.isValid())
            throw EDBBackendException(QStringLiteral("The %1 driver of Qt SQL is not installed").arg(iDriver));
    }

    void OpenSQLite()
    {
        StartSQLiteLibrary();
        AddDatabase(QStringLiteral("QSQLITE"));
        if (fSettings.SharedCache)
            fDatabase.setConnectOptions(QStringLiteral("QSQLITE_ENABLE_SHARED_CACHE"));
        fDatabase.setDatabaseName(fSettings.Database);
        if (!fDatabase.open())
            throw EngineError(seSQLite, fDatabase.lastError(),
                              QStringLiteral("Cannot open the database %1").arg(fSettings.Database));
        CreateCollations();
        if (!fSettings.Synchronous.isEmpty())
            ExecuteDirect(QStringLiteral("PRAGMA synchronous = ") + fSettings.Synchronous);
        if (!fSettings.LockingMode.isEmpty())
            ExecuteDirect(QStringLiteral("PRAGMA locking_mode = ") + fSettings.LockingMode);
        if (!fSettings.JournalMode.isEmpty())
            ExecuteDirect(QStringLiteral("PRAGMA journal_mode = ") + fSettings.JournalMode);
        StartCheckpoints();
    }

    // A WAL database file shared with other connections is checkpointed in
    // the background (see TSQLiteCheckpointer).
    void StartCheckpoints()
    {
        sqlite3* handle = SQLiteHandle(fDatabase);
        const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
        if (!file || !*file || sqlite3_db_readonly(handle, "main") != 0 ||
            fSettings.LockingMode.compare(QStringLiteral("EXCLUSIVE"), Qt::CaseInsensitive) == 0)
            return;
        QSqlQuery query(fDatabase);
        if (!query.exec(QStringLiteral("PRAGMA journal_mode")) || !query.next() ||
            query.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0)
            return;
        fCheckpointer = TSQLiteCheckpointer::Of(QString::fromUtf8(file));
        sqlite3_wal_hook(handle, &TSQLiteCheckpointer::Committed, fCheckpointer.get());
    }

    void OpenServer()
    {
        switch (fSettings.Engine) {
        case sePostgreSQL:
            AddDatabase(QStringLiteral("QPSQL"));
            fDatabase.setConnectOptions(QStringLiteral("connect_timeout=10"));
            break;
        case seMySQL:
            // No CLIENT_MULTI_STATEMENTS: one statement per call.
            AddDatabase(QStringLiteral("QMYSQL"));
            fDatabase.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"));
            break;
        case seMSSQL:
            AddDatabase(QStringLiteral("QODBC"));
            fDatabase.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10"));
            break;
        case seSQLite:
            break;
        }
        if (fSettings.Engine == seMSSQL) {
            fDatabase.setDatabaseName(MSSQLODBCConnectionString(fSettings, GetMSSQLODBCDriver()));
        } else {
            fDatabase.setHostName(fSettings.Server);
            if (fSettings.Port > 0)
                fDatabase.setPort(fSettings.Port);
            fDatabase.setDatabaseName(fSettings.Database);
            fDatabase.setUserName(fSettings.UserName);
            fDatabase.setPassword(fSettings.Password);
        }
        if (!fDatabase.open())
            throw EngineError(fSettings.Engine, fDatabase.lastError(),
                              QStringLiteral("Cannot connect to the database %1 on %2")
                                  .arg(fSettings.Database, fSettings.Server));
        // Texts travel as UTF-8 both ways, 4-byte characters included.
        if (fSettings.Engine == seMySQL)
            ExecuteDirect(QStringLiteral("SET NAMES utf8mb4"));
        if (fSettings.Engine == sePostgreSQL)
            ExecuteDirect(QStringLiteral("SET client_encoding TO 'UTF8'"));
    }

    // SQL written for the database layer names "W32CompareNoCase".
    void CreateCollations()
    {
        sqlite3* handle = SQLiteHandle(fDatabase);
        if (!handle)
            throw EDBBackendException(QStringLiteral("The SQLite driver of Qt SQL gives no database handle"));
        const int result = sqlite3_create_collation_v2(handle, "W32CompareNoCase", SQLITE_UTF16, nullptr,
                                                       CompareNoCase, nullptr);
        if (result != SQLITE_OK)
            throw EDBBackendException(QStringLiteral("Cannot create the collation W32CompareNoCase: %1")
                                          .arg(QString::fromUtf8(sqlite3_errstr(result))));
    }

    void ApplyLockWait()
    {
        if (fLockWaitApplied == fLockWait)
            return;
        const int seconds = fLockWait ? cLockWaitSeconds : 0;
        switch (fSettings.Engine) {
        case seSQLite:
            // A connection string's BusyTimeout shortens (or lengthens) the wait.
            ExecuteDirect(QStringLiteral("PRAGMA busy_timeout = %1")
                              .arg(fLockWait && fSettings.BusyTimeout >= 0 ? fSettings.BusyTimeout : seconds * 1000));
            break;
        case sePostgreSQL:
            // 0 would mean no limit: the shortest wait is 1 ms.
            ExecuteDirect(QStringLiteral("SET lock_timeout = %1").arg(fLockWait ? seconds * 1000 : 1));
            break;
        case seMySQL:
            ExecuteDirect(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(seconds));
            break;
        case seMSSQL:
            ExecuteDirect(QStringLiteral("SET LOCK_TIMEOUT %1").arg(seconds * 1000));
            break;
        }
        fLockWaitApplied = fLockWait;
    }

    QStringList BeginStatements() const
    {
        QString level;
        switch (fIsolationLevel.load(std::memory_order_relaxed)) {
        case ilUnspecified:
            break;
        case ilDirtyRead:
            level = QStringLiteral("READ UNCOMMITTED");
            break;
        case ilReadCommitted:
            level = QStringLiteral("READ COMMITTED");
            break;
        case ilRepeatableRead:
            level = QStringLiteral("REPEATABLE READ");
            break;
        case ilSnapshot:
            // PostgreSQL's and InnoDB's repeatable read read one snapshot.
            level = fSettings.Engine == seMSSQL ? QStringLiteral("SNAPSHOT") : QStringLiteral("REPEATABLE READ");
            break;
        case ilSerializable:
            level = QStringLiteral("SERIALIZABLE");
            break;
        }
        switch (fSettings.Engine) {
        case seSQLite:
            // SQLite's transactions are serializable whatever is asked.
            return {QStringLiteral("BEGIN")};
        case sePostgreSQL:
            return {level.isEmpty() ? QStringLiteral("START TRANSACTION")
                                    : QStringLiteral("START TRANSACTION ISOLATION LEVEL ") + level};
        case seMySQL: {
            QStringList statements;
            if (!level.isEmpty())
                statements << QStringLiteral("SET TRANSACTION ISOLATION LEVEL ") + level;
            statements << (fIsolationLevel == ilSnapshot ? QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT")
                                                         : QStringLiteral("START TRANSACTION"));
            return statements;
        }
        case seMSSQL:
            // The level stays for the session: set it every time.
            return {QStringLiteral("SET TRANSACTION ISOLATION LEVEL ") +
                        (level.isEmpty() ? QStringLiteral("READ COMMITTED") : level),
                    QStringLiteral("BEGIN TRANSACTION")};
        }
        return {};
    }

    // SQLite's progress handler: a statement past the time-out is interrupted.
    static int StatementProgress(void* iConnection)
    {
        const auto* connection = static_cast<const TSQLConnection*>(iConnection);
        return connection->fStatementTimeout > 0 && connection->fStatementClock.isValid()
                       && connection->fStatementClock.elapsed() > connection->fStatementTimeout
                   ? 1
                   : 0;
    }

    void ExecuteDirect(const QString& iSQL)
    {
        QSqlQuery query(fDatabase);
        if (!query.exec(iSQL))
            throw StatementError(fSettings.Engine, query.lastError(), iSQL);
    }

    // Qt refuses to remove a connection while a handle to it is still held.
    void Drop()
    {
        fQueryCache.clear();
        fDatabase.close();
        fDatabase = QSqlDatabase();
        QSqlDatabase::removeDatabase(fConnectionName);
        // After the handle that called it: the last connection's end stops
        // the thread and closes its handle (SQLite's final checkpoint).
        fCheckpointer.reset();
    }

    // Which queries may be kept. SQLite prepares a kept statement again after
    // a change of the schema, but Qt's driver sizes a row by the columns the
    // statement had before, so only statements without result columns are
    // kept there. PostgreSQL plans a kept statement again too, but refuses
    // one whose result columns changed ("SELECT *" after a new column), so
    // statements selecting every column are not kept there.
    bool IsKeptQuery(const QString& iText, QSqlQuery& iQuery) const
    {
        switch (fSettings.Engine) {
        case seSQLite: {
            sqlite3_stmt* statement = SQLiteStatement(iQuery);
            return statement && sqlite3_column_count(statement) == 0;
        }
        case sePostgreSQL: {
            QString text = iText;
            text.remove(QStringLiteral("COUNT(*)"), Qt::CaseInsensitive);
            return !text.contains(u'*');
        }
        case seMySQL:
        case seMSSQL:
            break;
        }
        return false;
    }

    const QString fConnectionString;
    const TSQLConnectionSettings fSettings;
    const QString fConnectionName;
    std::atomic<TSQLIsolationLevel> fIsolationLevel{ilSerializable};
    // The statements of a transaction begun, until the next job runs them.
    std::mutex fPendingBeginLock;
    QStringList fPendingBegin;
    // The members below are used on fWorker's thread only.
    QSqlDatabase fDatabase;
    bool fLockWait = true;
    std::optional<bool> fLockWaitApplied;
    // Written on the connection's thread only.
    std::atomic<int> fStatementTimeout{0};
    QElapsedTimer fStatementClock;
    // Prepared queries of freed statements by engine text, the most
    // recently freed first.
    static constexpr size_t cCachedQueries = 32;
    std::list<std::pair<QString, std::shared_ptr<QSqlQuery>>> fQueryCache;
    std::shared_ptr<TSQLiteCheckpointer> fCheckpointer;
    TSQLWorker fWorker;
};

class TSQLPreparedStatement : public TRefCounted, public virtual ISQLPreparedStatement
{
public:
    TSQLPreparedStatement(TRef<TSQLConnection> iConnection, const QString& iSQL)
        : fConnection(std::move(iConnection))
        , fSQL(iSQL)
        , fCommand(RewriteSQLStatement(iSQL, DialectEngine(fConnection->GetEngine())))
        , fValues(fCommand.Parameters.size())
        , fTypes(fCommand.Parameters.size(), ftUnknown)
    {
    }

    void SetFieldType(int iPosition, TFieldType iType) override { fTypes[Index(iPosition)] = iType; }
    void SetFieldTypeByName(const QString& iName, TFieldType iType) override { fTypes[Index(iName)] = iType; }

    void SetValue(int iPosition, const QVariant& iValue) override { Bind(Index(iPosition), iValue); }
    void SetInt(int iPosition, qint64 iValue) override { Bind(Index(iPosition), QVariant::fromValue(iValue)); }
    void SetString(int iPosition, const QString& iValue) override { Bind(Index(iPosition), iValue); }
    void SetMemo(int iPosition, const QString& iValue) override { Bind(Index(iPosition), iValue); }
    void SetDate(int iPosition, TDateTime iValue) override { Bind(Index(iPosition), DateText(iValue)); }
    void SetTime(int iPosition, TDateTime iValue) override { Bind(Index(iPosition), TimeText(iValue)); }
    void SetTimestamp(int iPosition, TDateTime iValue) override
    {
        Bind(Index(iPosition), TimestampText(iValue, fConnection->GetEngine()));
    }
    void SetFloat(int iPosition, double iValue) override { Bind(Index(iPosition), iValue); }
    void SetBoolean(int iPosition, bool iValue) override { Bind(Index(iPosition), iValue); }
    void SetBinaryStream(int iPosition, const QByteArray& iValue) override { Bind(Index(iPosition), BlobValue(iValue)); }

    void SetValueByName(const QString& iName, const QVariant& iValue) override { Bind(Index(iName), iValue); }
    void SetIntByName(const QString& iName, qint64 iValue) override { Bind(Index(iName), QVariant::fromValue(iValue)); }
    void SetStringByName(const QString& iName, const QString& iValue) override { Bind(Index(iName), iValue); }
    void SetMemoByName(const QString& iName, const QString& iValue) override { Bind(Index(iName), iValue); }
    void SetDateByName(const QString& iName, TDateTime iValue) override { Bind(Index(iName), DateText(iValue)); }
    void SetTimeByName(const QString& iName, TDateTime iValue) override { Bind(Index(iName), TimeText(iValue)); }
    void SetTimestampByName(const QString& iName, TDateTime iValue) override
    {
        Bind(Index(iName), TimestampText(iValue, fConnection->GetEngine()));
    }
    void SetFloatByName(const QString& iName, double iValue) override { Bind(Index(iName), iValue); }
    void SetBooleanByName(const QString& iName, bool iValue) override { Bind(Index(iName), iValue); }
    void SetBinaryStreamByName(const QString& iName, const QByteArray& iValue) override
    {
        Bind(Index(iName), BlobValue(iValue));
    }

    void SetNull(int iPosition, TFieldType iType) override { BindNull(Index(iPosition), iType); }
    void SetNullByName(const QString& iName, TFieldType iType) override { BindNull(Index(iName), iType); }
    void SetParamSize(int iPosition, int) override { Index(iPosition); }
    void SetParamSizeByName(const QString& iName, int) override { Index(iName); }

    TRef<ISQLResultSet> ExecuteQueryPrepared() override
    {
        TRef<ISQLResultSet> result;
        fConnection->Run([&](QSqlDatabase& iDatabase) { result = QueryOnThread(iDatabase); });
        return result;
    }

    TRef<ISQLResultSet> ExecutePrepared(int& oRowsAffected) override
    {
        TRef<ISQLResultSet> result;
        oRowsAffected = 0;
        fConnection->Run([&](QSqlDatabase& iDatabase) {
            std::vector<QVariantList> rows;
            QVector<TColumn> columns;
            bool returnedRows = false;
            Execute(iDatabase, [&](QSqlQuery& iQuery) {
                returnedRows = iQuery.isSelect();
                if (returnedRows)
                    ReadRows(iQuery, rows, columns);
                else
                    oRowsAffected = iQuery.numRowsAffected();
            });
            if (returnedRows)
                result = MakeRef<TSQLResultSet>(std::move(rows), std::move(columns));
        });
        return result;
    }

    int ExecuteUpdatePrepared() override
    {
        int changed = 0;
        fConnection->Run([&](QSqlDatabase& iDatabase) {
            Execute(iDatabase, [&](QSqlQuery& iQuery) { changed = iQuery.numRowsAffected(); });
        });
        return changed;
    }

    QStringList GetParameterNames() const override { return fCommand.Parameters; }
    QString GetEngineText() const override { return fCommand.Text; }

protected:
    ~TSQLPreparedStatement() override
    {
        // Freed on the connection's thread before its next job, without a
        // wait here; the connection's own end comes after it in the queue.
        if (fQuery)
            fConnection->Post([connection = fConnection.Get(), text = fCommand.Text, query = std::move(fQuery)] {
                connection->ReleaseQuery(text, query);
            });
    }

    TSQLConnection& Connection() const { return *fConnection; }
    const QString& SQL() const { return fSQL; }

    // On the connection's thread: runs the statement and fetches every row.
    TRef<ISQLResultSet> QueryOnThread(QSqlDatabase& iDatabase)
    {
        std::vector<QVariantList> rows;
        QVector<TColumn> columns;
        Execute(iDatabase, [&](QSqlQuery& iQuery) { ReadRows(iQuery, rows, columns); });
        return MakeRef<TSQLResultSet>(std::move(rows), std::move(columns));
    }

    // The columns and every row of a query that ran.
    void ReadRows(QSqlQuery& iQuery, std::vector<QVariantList>& oRows, QVector<TColumn>& oColumns)
    {
        auto& rows = oRows;
        auto& columns = oColumns;
        {
            const QSqlRecord record = iQuery.record();
            sqlite3_stmt* statement =
                fConnection->GetEngine() == seSQLite ? SQLiteStatement(iQuery) : nullptr;
            for (int column = 0; column < record.count(); ++column) {
                TColumn described;
                described.Name = record.fieldName(column);
                TColumnTyping typing = TColumnTyping::None;
                if (statement) {
                    const qsizetype cast = described.Name.indexOf(QStringLiteral("::"));
                    if (cast >= 0) {
                        typing = TypingOf(described.Name.mid(cast + 2));
                        described.Name.truncate(cast);
                    } else if (const char* declared = sqlite3_column_decltype(statement, column)) {
                        typing = TypingOf(QString::fromUtf8(declared));
                    }
                }
                described.Type = FieldTypeOf(record.field(column).metaType(), typing);
                if (statement && typing == TColumnTyping::None)
                    described.Type = SQLiteFieldType(sqlite3_column_decltype(statement, column), described.Type);
                described.Typing = typing;
                columns.append(described);
            }
            while (iQuery.next()) {
                QVariantList row;
                row.reserve(record.count());
                for (int column = 0; column < record.count(); ++column)
                    row.append(CellValue(iQuery.value(column)));
                rows.push_back(std::move(row));
            }
            if (iQuery.lastError().isValid())
                throw StatementError(fConnection->GetEngine(), iQuery.lastError(), fSQL);
        }
    }

    // On the connection's thread: prepares at the first run, binds every
    // occurrence of each parameter, runs and hands the query to iRead.
    void Execute(QSqlDatabase& iDatabase, const std::function<void(QSqlQuery&)>& iRead)
    {
        if (fLockWaitPending) {
            fConnection->LockWaitForStatement();
            fLockWaitPending = false;
        }
        const TSQLEngine engine = fConnection->GetEngine();
        // PostgreSQL prepares data statements only; one without values (a
        // CREATE TABLE) runs as it stands. The others prepare everything,
        // which also keeps MariaDB to one statement per text (Qt's driver
        // lets a plain query run several).
        if (fCommand.Parameters.isEmpty() && engine == sePostgreSQL) {
            QSqlQuery query(iDatabase);
            query.setForwardOnly(true);
            if (!query.exec(fCommand.Text))
                throw StatementError(engine, query.lastError(), fSQL);
            iRead(query);
            return;
        }
        if (!fQuery)
            fQuery = fConnection->TakeCachedQuery(fCommand.Text);
        if (!fQuery) {
            auto query = std::make_shared<QSqlQuery>(iDatabase);
            query->setForwardOnly(true);
            if (!query->prepare(fCommand.Text))
                throw StatementError(engine, query->lastError(), fSQL);
            fQuery = std::move(query);
        }
        for (qsizetype occurrence = 0; occurrence < fCommand.Occurrences.size(); ++occurrence)
            fQuery->bindValue(static_cast<int>(occurrence), BoundValue(fCommand.Occurrences.at(occurrence)));
        if (!fQuery->exec()) {
            const QSqlError error = fQuery->lastError();
            fQuery->finish();
            throw StatementError(engine, error, fSQL);
        }
        try {
            iRead(*fQuery);
        } catch (...) {
            fQuery->finish();
            throw;
        }
        // Leaves no statement running on SQLite, where one would keep its lock.
        fQuery->finish();
    }

private:
    int Index(int iPosition) const
    {
        if (iPosition < 1 || iPosition > fCommand.Parameters.size())
            throw EDBBackendException(QStringLiteral("Invalid param position %1 (1 to %2)")
                                          .arg(iPosition)
                                          .arg(fCommand.Parameters.size()));
        return iPosition - 1;
    }

    int Index(const QString& iName) const
    {
        for (qsizetype index = 0; index < fCommand.Parameters.size(); ++index)
            if (fCommand.Parameters.at(index).compare(iName, Qt::CaseInsensitive) == 0)
                return static_cast<int>(index);
        throw EDBBackendException(QStringLiteral("Invalid param: %1").arg(iName));
    }

    void Bind(int iIndex, const QVariant& iValue)
    {
        if (IsDateTimeCell(iValue)) {
            fValues[iIndex] = TimestampText(iValue.value<TDateTime>(), fConnection->GetEngine());
            return;
        }
        // Qt's drivers bind a null QString as SQL NULL; an empty text is a
        // value (NOT NULL columns take it), NULL comes from SetNull only.
        if (iValue.metaType().id() == QMetaType::QString && iValue.toString().isNull()) {
            fValues[iIndex] = QVariant(QStringLiteral(""));
            return;
        }
        fValues[iIndex] = iValue;
    }

    void BindNull(int iIndex, TFieldType iType)
    {
        if (iType == ftString)
            iType = ftWideString;
        else if (iType == ftMemo)
            iType = ftWideMemo;
        fTypes[iIndex] = iType;
        fValues[iIndex] = QVariant(MetaTypeOf(iType));
    }

    // An unbound parameter is NULL of its declared type.
    QVariant BoundValue(int iIndex) const
    {
        const QVariant& value = fValues.at(iIndex);
        if (value.isValid())
            return value;
        return QVariant(MetaTypeOf(fTypes.at(iIndex)));
    }

    const TRef<TSQLConnection> fConnection;
    const QString fSQL;
    const TSQLRewrittenStatement fCommand;
    QVector<QVariant> fValues;
    QVector<TFieldType> fTypes;
    // Made (or taken from the connection's cache) at the first execution,
    // used and freed on the connection's thread.
    std::shared_ptr<QSqlQuery> fQuery;
    // Until the first execution (on the connection's thread).
    bool fLockWaitPending = true;
};

class TBaseSQLInsertStatement final : public TSQLPreparedStatement, public ISQLPreparedInsertStatement
{
public:
    TBaseSQLInsertStatement(TRef<TSQLConnection> iConnection, TSQLInsertForm iForm, QString iFieldName)
        : TSQLPreparedStatement(std::move(iConnection), iForm.Statement)
        , fIDQuery(std::move(iForm.IDQuery))
        , fFieldName(std::move(iFieldName))
    {
    }

    // The insert and the query for its ID run as one job on the connection's
    // thread: no other statement can come between them.
    qint64 ExecuteInsert() override
    {
        TRef<ISQLResultSet> key;
        Connection().Run([&](QSqlDatabase& iDatabase) {
            if (fIDQuery.isEmpty()) {
                key = QueryOnThread(iDatabase);
                return;
            }
            Execute(iDatabase, [](QSqlQuery&) {});
            std::vector<QVariantList> rows;
            // SQLite's ID query reads what the handle knows: the same value
            // without a statement to prepare and run.
            if (sqlite3* handle = Connection().GetEngine() == seSQLite ? SQLiteHandle(iDatabase) : nullptr) {
                rows.push_back({QVariant::fromValue<qint64>(sqlite3_last_insert_rowid(handle))});
                key = MakeRef<TSQLResultSet>(std::move(rows), QVector<TColumn>{TColumn{fFieldName, ftLargeint}});
                return;
            }
            QSqlQuery query(iDatabase);
            query.setForwardOnly(true);
            if (!query.exec(fIDQuery))
                throw StatementError(Connection().GetEngine(), query.lastError(), fIDQuery);
            if (query.next())
                rows.push_back({query.value(0)});
            key = MakeRef<TSQLResultSet>(std::move(rows), QVector<TColumn>{TColumn{fFieldName, ftLargeint}});
        });
        if (!key->First() || key->IsNull(1))
            throw EDBBackendException(QStringLiteral("Cannot retrieve insert ID"));
        return key->GetInt64(1);
    }

protected:
    ~TBaseSQLInsertStatement() override = default;

private:
    const QString fIDQuery;
    const QString fFieldName;
};

// Lock wait is switched on again when the statement first runs, in the
// same job on the connection's thread (no hand-over of its own).
TRef<ISQLPreparedStatement> TSQLConnection::PrepareStatement(const QString& iSQL)
{
    return MakeRef<TSQLPreparedStatement>(TRef<TSQLConnection>(this), iSQL);
}

TRef<ISQLPreparedInsertStatement> TSQLConnection::PrepareInsertStatement(const QString& iFieldName,
                                                                         const QString& iSQL)
{
    TSQLInsertForm form = SQLInsertForm(GetDriverID().toLower(), iFieldName, iSQL);
    return MakeRef<TBaseSQLInsertStatement>(TRef<TSQLConnection>(this), std::move(form), iFieldName);
}

} // namespace

TRef<ISQLConnection> CreateSQLConnection(const QString& iConnectionString)
{
    return MakeRef<TSQLConnection>(iConnectionString, ParseSQLConnectionString(iConnectionString));
}

void ExecuteInTransaction(ISQLConnection& iConnection, const std::function<void()>& iProcedure)
{
    iConnection.BeginTransaction();
    try {
        iProcedure();
        iConnection.CommitTransaction();
    } catch (...) {
        // The first failure is the one to report; a failing rollback adds nothing to it.
        try {
            iConnection.RollbackTransaction();
        } catch (const std::exception&) {
        }
        throw;
    }
}

QStringList ListSQLDrivers()
{
    return {QStringLiteral("SQLite"), QStringLiteral("PG"),   QStringLiteral("MSSQL"),
            QStringLiteral("MySQL"),  QStringLiteral("ODBC"), QStringLiteral("FB")};
}

void SetMSSQLODBCDriver(const QString& iName)
{
    std::lock_guard lock(gODBCDriverLock);
    gODBCDriver = iName;
}

QString GetMSSQLODBCDriver()
{
    std::lock_guard lock(gODBCDriverLock);
    return gODBCDriver;
}

TSQLInsertForm SQLInsertForm(const QString& iDriverID, const QString& iFieldName, const QString& iSQL)
{
    // The name reaches the SQL text: only a plain SQL name may.
    static const QRegularExpression cName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!cName.match(iFieldName).hasMatch())
        throw EDBBackendException(QStringLiteral("Invalid ID column name \"%1\"").arg(iFieldName));
    if (iDriverID == QStringLiteral("sqlite"))
        return {iSQL, QStringLiteral("SELECT last_insert_rowid()")};
    if (iDriverID == QStringLiteral("pg"))
        return {iSQL + QStringLiteral(" RETURNING %1").arg(iFieldName), QString()};
    if (iDriverID == QStringLiteral("mysql"))
        return {iSQL, QStringLiteral("SELECT LAST_INSERT_ID()")};
    if (iDriverID == QStringLiteral("mssql"))
        return {iSQL, QStringLiteral("SELECT @@IDENTITY")};
    throw EDBBackendException(QStringLiteral("Insert statements not supported for driver %1").arg(iDriverID));
}

TSQLErrorKind ClassifySQLError(TSQLEngine iEngine, const QString& iNativeCode)
{
    const QString code = iNativeCode.trimmed();
    switch (iEngine) {
    case seSQLite: {
        // The primary result code is the low byte of an extended one.
        bool ok = false;
        const int result = code.toInt(&ok) & 0xFF;
        return ok && (result == SQLITE_BUSY || result == SQLITE_LOCKED) ? sekRecordLocked : sekOther;
    }
    case sePostgreSQL:
        // Serialisation failure, deadlock, lock not available.
        return code == QStringLiteral("40001") || code == QStringLiteral("40P01") || code == QStringLiteral("55P03")
                   ? sekRecordLocked
                   : sekOther;
    case seMySQL:
        // Lock wait time-out, deadlock.
        return code == QStringLiteral("1205") || code == QStringLiteral("1213") ? sekRecordLocked : sekOther;
    case seMSSQL:
        // Deadlock victim, lock request time-out, snapshot update conflict.
        return code == QStringLiteral("1205") || code == QStringLiteral("1222") || code == QStringLiteral("3960") ||
                       code == QStringLiteral("40001")
                   ? sekRecordLocked
                   : sekOther;
    }
    return sekOther;
}

bool IsStatementTimeout(const ESQLDatabaseError& iError)
{
    for (const TSQLErrorEntry& entry : iError.Errors()) {
        if (entry.SQLState == QLatin1String("57014"))
            return true;
        // SQLITE_INTERRUPT; MariaDB's and MySQL's statement time-outs.
        if (entry.SQLState.isEmpty() && (entry.NativeCode == SQLITE_INTERRUPT || entry.NativeCode == 1969
                                         || entry.NativeCode == 3024))
            return true;
    }
    return false;
}
