/*
 * Runs SQL on SQLite, PostgreSQL and MySQL through Qt SQL, keeping each connection's handle on one
 * worker thread. ParseConnectionString turns the string into checked settings, the connection
 * opens its handle from them, and a statement holds a reference to its connection while it
 * collects values. Executing hands a closure to the worker, which runs the statement and reads its
 * outcome there while the caller waits. Query rows come back as plain copies, so a result set
 * needs neither the thread nor the connection. A failure on the worker is thrown again in the
 * caller.
 */
#include "DB/SQLConnection.h"

#include "Foundation/Mutex.h"
#include "Foundation/SimpleThread.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <sqlite3.h>

#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The checked form of a connection string. A connection keeps its copy unchanged, so Clone can
// open a second connection from the same values.
struct TConnectionSettings
{
    TSQLEngine Engine = seSQLite;
    // The file of SQLite, the database name on a server.
    QString Database;
    // Server engines only.
    QString Server;
    // 0 means no port was given; OpenServer then leaves the choice to the driver.
    int Port = 0;
    QString UserName;
    // Never shown: no message repeats it.
    QString Password;
    // SQLite only. PRAGMA keywords taken from the tables below, never from the string itself.
    QString Synchronous;
    QString LockingMode;
    bool SharedCache = false;
    // Milliseconds a statement waits for another connection's lock; -1: the driver's default.
    int BusyTimeout = -1;
};

const QStringList cSynchronousModes = {QStringLiteral("OFF"), QStringLiteral("NORMAL"), QStringLiteral("FULL"),
                                       QStringLiteral("EXTRA")};
const QStringList cLockingModes = {QStringLiteral("NORMAL"), QStringLiteral("EXCLUSIVE")};

// The message repeats the value, so this suits only settings that hold no secret; never call it
// for Password.
EDBBackendException InvalidSetting(const QString& iKey, const QString& iValue)
{
    return EDBBackendException(
        QStringLiteral("Invalid value \"%1\" for the connection setting %2").arg(iValue, iKey));
}

// The keyword of iAllowed that iValue names (ignoring case); empty for an empty value.
QString PragmaKeyword(const QString& iKey, const QString& iValue, const QStringList& iAllowed)
{
    if (iValue.isEmpty())
        return {};
    for (const QString& keyword : iAllowed)
        if (keyword.compare(iValue, Qt::CaseInsensitive) == 0)
            return keyword;
    throw InvalidSetting(iKey, iValue);
}

// The open connection's own handle; null when the driver is not Qt's SQLite driver.
sqlite3* SQLiteHandle(const QSqlDatabase& iDatabase)
{
    const QVariant handle = iDatabase.driver()->handle();
    // The variant must hold exactly this pointer type before the cast below may read it as one.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // constData points at the stored pointer, not at the database, hence the extra level of
    // indirection.
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Texts arrive as UTF-16 in the machine's byte order, lengths in bytes.
int CompareNoCase(void*, int iLength1, const void* iText1, int iLength2, const void* iText2)
{
    // The texts have no terminating zero, so the length decides where each ends: 6 bytes are 3
    // UTF-16 units.
    const QStringView text1(static_cast<const char16_t*>(iText1), iLength1 / 2);
    const QStringView text2(static_cast<const char16_t*>(iText2), iLength2 / 2);
    return text1.compare(text2, Qt::CaseInsensitive);
}

bool BooleanSetting(const QString& iKey, const QString& iValue)
{
    // A missing setting arrives as an empty value and counts as False; anything but True or False
    // raises instead of being taken for one of them.
    if (iValue.isEmpty() || iValue.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (iValue.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    throw InvalidSetting(iKey, iValue);
}

// Keys are compared without regard to case; settings that do not apply to
// the engine (or only describe storage formats it has anyway) are ignored.
// Messages never repeat a whole setting: the strings hold passwords.
TConnectionSettings ParseConnectionString(const QString& iConnectionString)
{
    QHash<QString, QString> values;
    for (const QString& setting : iConnectionString.split(u';')) {
        if (setting.trimmed().isEmpty())
            continue;
        const qsizetype equals = setting.indexOf(u'=');
        // The message leaves the offending text out, since it may be a piece of a password.
        if (equals < 0)
            throw EDBBackendException(QStringLiteral("Invalid connection string: a setting has no \"=\""));
        // Only the first "=" separates, so "Password=a=b" gives the key "password" and the value
        // "a=b". The key is trimmed and lower-cased, but the value keeps its blanks, which may
        // belong to a password or a file name. Of a key given twice the later value wins.
        values.insert(setting.left(equals).trimmed().toLower(), setting.mid(equals + 1));
    }

    const QString driver = values.value(QStringLiteral("driverid")).trimmed();
    if (driver.isEmpty())
        throw EDBBackendException(QStringLiteral("The connection string names no DriverID"));
    TConnectionSettings settings;
    if (driver.compare(QStringLiteral("SQLite"), Qt::CaseInsensitive) == 0)
        settings.Engine = seSQLite;
    else if (driver.compare(QStringLiteral("PG"), Qt::CaseInsensitive) == 0)
        settings.Engine = sePostgreSQL;
    else if (driver.compare(QStringLiteral("MySQL"), Qt::CaseInsensitive) == 0)
        settings.Engine = seMySQL;
    else
        throw EDBBackendException(QStringLiteral("Database driver \"%1\" is not supported: SQLite, PG (PostgreSQL) "
                                                 "and MySQL (MySQL and MariaDB) databases can be opened")
                                      .arg(driver));

    settings.Database = values.value(QStringLiteral("database"));
    if (settings.Database.isEmpty())
        throw EDBBackendException(QStringLiteral("The connection string names no Database"));
    // Server engines return from inside this block, so the SQLite settings further down are not
    // even checked for them: a wrong LockingMode in a PG string raises nothing.
    if (settings.Engine != seSQLite) {
        settings.Server = values.value(QStringLiteral("server")).trimmed();
        if (settings.Server.isEmpty())
            settings.Server = QStringLiteral("localhost");
        const QString port = values.value(QStringLiteral("port")).trimmed();
        if (!port.isEmpty()) {
            bool ok = false;
            // toInt gives 0 and clears ok on text that is no number, so "abc" and "70000" both
            // raise, while an empty port never gets here and stays 0.
            settings.Port = port.toInt(&ok);
            if (!ok || settings.Port < 1 || settings.Port > 65535)
                throw InvalidSetting(QStringLiteral("Port"), port);
        }
        settings.UserName = values.value(QStringLiteral("user_name"));
        settings.Password = values.value(QStringLiteral("password"));
        return settings;
    }
    settings.Synchronous =
        PragmaKeyword(QStringLiteral("Synchronous"), values.value(QStringLiteral("synchronous")), cSynchronousModes);
    settings.LockingMode =
        PragmaKeyword(QStringLiteral("LockingMode"), values.value(QStringLiteral("lockingmode")), cLockingModes);
    settings.SharedCache = BooleanSetting(QStringLiteral("SharedCache"), values.value(QStringLiteral("sharedcache")));
    // Without this setting BusyTimeout stays -1 and Open passes no option. 0 is a valid value of
    // its own and is passed on.
    if (const QString busy = values.value(QStringLiteral("busytimeout")).trimmed(); !busy.isEmpty()) {
        bool ok = false;
        settings.BusyTimeout = busy.toInt(&ok);
        // At most ten minutes: a number from outside never makes a statement wait for ever.
        if (!ok || settings.BusyTimeout < 0 || settings.BusyTimeout > 600000)
            throw InvalidSetting(QStringLiteral("BusyTimeout"), busy);
    }
    return settings;
}

EDBBackendException StatementError(const QSqlQuery& iQuery, const QString& iSQL)
{
    // The error is read from the query, not from the database handle, because a failed prepare or
    // exec leaves its message there. The SQL is quoted with its ":name" placeholders as written.
    return EDBBackendException(
        QStringLiteral("SQL statement failed: %1\nStatement: %2").arg(iQuery.lastError().text(), iSQL));
}

QString NewConnectionName()
{
    // Qt keeps its connections in one table for the whole process, and adding a name twice
    // replaces the first connection. The atomic counter gives connections made on different
    // threads different names: "SQLConnection1", "SQLConnection2" and so on.
    static std::atomic<quint64> counter{0};
    return QStringLiteral("SQLConnection%1").arg(++counter);
}

// Runs closures one at a time on a thread of its own; the caller waits for
// the result, and an exception reaches the caller.
class TSQLWorker
{
public:
    explicit TSQLWorker(const QString& iName)
        : fThread(true, [this] { ProcessJobs(); }, iName)
    {
        // Started in the body, when the lock, the queue and the thread object all exist, because
        // ProcessJobs uses them at once.
        fThread.Start();
    }
    // The thread's closure points to this object, so a copy would come with a thread working on
    // the wrong queue.
    TSQLWorker(const TSQLWorker&) = delete;
    TSQLWorker& operator=(const TSQLWorker&) = delete;

    void Run(const std::function<void()>& iWork)
    {
        // A job that calls Run again is already on the worker. Queued, it would wait for a thread
        // that is itself waiting for the job, so it runs in place.
        if (fThread.CurrentThreadIsThis()) {
            iWork();
            return;
        }
        // The job refers to iWork without copying it. That holds because this method does not
        // return before the job is done. The packaged task catches what iWork throws and stores it
        // for the future.
        std::packaged_task<void()> job([&iWork] { iWork(); });
        std::future<void> done = job.get_future();
        {
            std::lock_guard lock(fJobsLock);
            fJobs.push_back(std::move(job));
        }
        // Signalled after the push, so a woken worker finds the job in the queue.
        fThread.SignalEvent();
        // Waits for the job and throws its stored exception, if there is one, on the calling
        // thread.
        done.get();
    }

private:
    void ProcessJobs()
    {
        while (!fThread.IsTerminated()) {
            std::packaged_task<void()> job;
            {
                // The lock covers only the taking of a job, not its run, so other threads can
                // queue work while a long statement executes.
                std::lock_guard lock(fJobsLock);
                if (!fJobs.empty()) {
                    job = std::move(fJobs.front());
                    fJobs.pop_front();
                }
            }
            // A default-made task is not valid, which is how an empty queue shows. The thread
            // sleeps only then, so jobs that piled up run one after another without a further
            // signal.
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

class TQtSQLResultSet final : public TRefCounted, public ISQLResultSet
{
public:
    TQtSQLResultSet(std::vector<QVariantList> iRows, int iColumnCount)
        : fRows(std::move(iRows))
        , fColumnCount(iColumnCount)
    {
    }

    bool Next() override
    {
        // The row index stops at the row count, so calls past the end keep returning false. With
        // two rows it goes from -1 to 0, 1 and then 2, where the first false comes.
        if (fRow < static_cast<qsizetype>(fRows.size()))
            ++fRow;
        return fRow < static_cast<qsizetype>(fRows.size());
    }

    bool IsNull(int iColumn) const override { return Value(iColumn).isNull(); }

    qint64 GetInt(int iColumn) const override
    {
        const QVariant& value = Value(iColumn);
        if (value.isNull())
            return 0;
        bool ok = false;
        // A text that spells a number converts too: "42" reads as 42, while "abc" clears ok and
        // raises.
        const qint64 result = value.toLongLong(&ok);
        if (!ok)
            throw EDBBackendException(QStringLiteral("Column %1 holds no integer").arg(iColumn));
        return result;
    }

    QString GetString(int iColumn) const override
    {
        const QVariant& value = Value(iColumn);
        return value.isNull() ? QString() : value.toString();
    }

    QByteArray GetBinaryStream(int iColumn) const override
    {
        const QVariant& value = Value(iColumn);
        if (value.isNull())
            return {};
        if (value.typeId() == QMetaType::QByteArray)
            return value.toByteArray();
        if (value.typeId() == QMetaType::QString)
            return value.toString().toUtf8();
        throw EDBBackendException(QStringLiteral("Column %1 holds no binary data").arg(iColumn));
    }

    QDateTime GetDateTime(int iColumn) const override
    {
        const QVariant& value = Value(iColumn);
        if (value.isNull())
            return {};
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime();
        if (value.typeId() == QMetaType::QString) {
            // SQLite keeps timestamps as text, with a blank or a "T" between date and time.
            QString text = value.toString().trimmed();
            // Index 10 follows the ten characters of the date: "2024-03-05 14:07:09.250" becomes
            // "2024-03-05T14:07:09.250", the ISO form the parser below expects.
            if (text.size() > 10 && text.at(10) == u' ')
                text[10] = u'T';
            const QDateTime result = QDateTime::fromString(text, Qt::ISODateWithMs);
            if (result.isValid())
                return result;
        }
        throw EDBBackendException(QStringLiteral("Column %1 holds no timestamp").arg(iColumn));
    }

protected:
    ~TQtSQLResultSet() override = default;

private:
    const QVariant& Value(int iColumn) const
    {
        // True before the first Next and after the last row; both would index outside fRows.
        if (fRow < 0 || fRow >= static_cast<qsizetype>(fRows.size()))
            throw EDBBackendException(QStringLiteral("The result set has no current row"));
        if (iColumn < 1 || iColumn > fColumnCount)
            throw EDBBackendException(
                QStringLiteral("Column %1 is out of range (1 to %2)").arg(iColumn).arg(fColumnCount));
        // Callers count columns from 1, the list from 0. The reference points into fRows, which is
        // const and lives as long as the result set.
        return fRows[fRow][iColumn - 1];
    }

    const std::vector<QVariantList> fRows;
    const int fColumnCount;
    // -1 stands before the first row, so Next must be called once before any value is read.
    qsizetype fRow = -1;
};

class TQtSQLConnection final : public TRefCounted, public ISQLConnection
{
public:
    explicit TQtSQLConnection(TConnectionSettings iSettings)
        : fSettings(std::move(iSettings))
        , fConnectionName(NewConnectionName())
        , fWorker(fConnectionName)
    {
        // If Open throws, the constructor fails and the destructor does not run. Open and
        // OpenServer therefore call Drop themselves on each failing path.
        fWorker.Run([this] { Open(); });
    }

    TSQLEngine GetEngine() const override { return fSettings.Engine; }
    TRef<ISQLPreparedStatement> PrepareStatement(const QString& iSQL) override;
    TRef<ISQLInsertStatement> PrepareInsertStatement(const QString& iKeyColumn, const QString& iSQL) override;

    void StartTransaction() override
    {
        // Transactions go through the same worker as statements, so begin, statements and commit
        // reach the one handle in the order they were called.
        Run([](QSqlDatabase& iDatabase) {
            if (!iDatabase.transaction())
                throw EDBBackendException(
                    QStringLiteral("Cannot start a transaction: %1").arg(iDatabase.lastError().text()));
        });
    }

    void Commit() override
    {
        Run([](QSqlDatabase& iDatabase) {
            if (!iDatabase.commit())
                throw EDBBackendException(
                    QStringLiteral("Cannot commit the transaction: %1").arg(iDatabase.lastError().text()));
        });
    }

    void Rollback() override
    {
        Run([](QSqlDatabase& iDatabase) {
            if (!iDatabase.rollback())
                throw EDBBackendException(
                    QStringLiteral("Cannot roll back the transaction: %1").arg(iDatabase.lastError().text()));
        });
    }

    // The clone has its own worker, connection name and handle, so it takes no part in a
    // transaction open on this connection.
    TRef<ISQLConnection> Clone() const override { return MakeRef<TQtSQLConnection>(fSettings); }

    // Runs iWork with the handle on the connection's own thread.
    void Run(const std::function<void(QSqlDatabase&)>& iWork)
    {
        fWorker.Run([this, &iWork] { iWork(fDatabase); });
    }

protected:
    ~TQtSQLConnection() override
    {
        // The handle must be closed on the thread that opened it. The worker still runs here, as
        // members are destroyed only after this body.
        fWorker.Run([this] { Drop(); });
    }

private:
    void Open()
    {
        if (fSettings.Engine != seSQLite) {
            OpenServer();
            return;
        }
        fDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), fConnectionName);
        if (!fDatabase.isValid()) {
            Drop();
            throw EDBBackendException(QStringLiteral("The SQLite driver of Qt SQL is not installed"));
        }
        // Qt takes the options as one string joined by semicolons and reads it when the database
        // opens, so it is set before open.
        QStringList options;
        if (fSettings.SharedCache)
            options.append(QStringLiteral("QSQLITE_ENABLE_SHARED_CACHE"));
        if (fSettings.BusyTimeout >= 0)
            options.append(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(fSettings.BusyTimeout));
        fDatabase.setConnectOptions(options.join(u';'));
        fDatabase.setDatabaseName(fSettings.Database);
        if (!fDatabase.open()) {
            // Copied before Drop, which replaces fDatabase with an empty handle and would lose the
            // error.
            const QString error = fDatabase.lastError().text();
            Drop();
            throw EDBBackendException(QStringLiteral("Cannot open the database %1: %2").arg(fSettings.Database, error));
        }
        try {
            CreateCollations();
            if (!fSettings.Synchronous.isEmpty())
                ExecuteDirect(QStringLiteral("PRAGMA synchronous = ") + fSettings.Synchronous);
            if (!fSettings.LockingMode.isEmpty())
                ExecuteDirect(QStringLiteral("PRAGMA locking_mode = ") + fSettings.LockingMode);
        } catch (...) {
            Drop();
            throw;
        }
    }

    void OpenServer()
    {
        const bool postgres = fSettings.Engine == sePostgreSQL;
        const QString driver = postgres ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL");
        fDatabase = QSqlDatabase::addDatabase(driver, fConnectionName);
        if (!fDatabase.isValid()) {
            Drop();
            throw EDBBackendException(QStringLiteral("The %1 driver of Qt SQL is not installed").arg(driver));
        }
        fDatabase.setHostName(fSettings.Server);
        if (fSettings.Port > 0)
            fDatabase.setPort(fSettings.Port);
        fDatabase.setDatabaseName(fSettings.Database);
        fDatabase.setUserName(fSettings.UserName);
        fDatabase.setPassword(fSettings.Password);
        // Texts travel as UTF-8 both ways.
        fDatabase.setConnectOptions(postgres ? QStringLiteral("connect_timeout=10")
                                             : QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"));
        if (!fDatabase.open()) {
            // The driver's text names the server and the user at most, never the password.
            const QString error = fDatabase.lastError().text();
            Drop();
            throw EDBBackendException(QStringLiteral("Cannot connect to the database %1 on %2: %3")
                                          .arg(fSettings.Database, fSettings.Server, error));
        }
        if (!postgres) {
            try {
                ExecuteDirect(QStringLiteral("SET NAMES utf8mb4"));
            } catch (...) {
                Drop();
                throw;
            }
        }
    }

    // SQL written for the database layer names "W32CompareNoCase".
    void CreateCollations()
    {
        sqlite3* handle = SQLiteHandle(fDatabase);
        if (!handle)
            throw EDBBackendException(QStringLiteral("The SQLite driver of Qt SQL gives no database handle"));
        // SQLite ties a collation to the open handle and does not store the function in the file,
        // so it is registered on each open. Without it, a statement that names the collation
        // fails.
        const int result = sqlite3_create_collation_v2(handle, "W32CompareNoCase", SQLITE_UTF16, nullptr,
                                                       CompareNoCase, nullptr);
        if (result != SQLITE_OK)
            throw EDBBackendException(QStringLiteral("Cannot create the collation W32CompareNoCase: %1")
                                          .arg(QString::fromUtf8(sqlite3_errstr(result))));
    }

    void ExecuteDirect(const QString& iSQL)
    {
        // The query is local, so it is gone before a caller's catch block runs Drop, which needs
        // the connection free of users.
        QSqlQuery query(fDatabase);
        if (!query.exec(iSQL))
            throw StatementError(query, iSQL);
    }

    // Qt refuses to remove a connection while a handle to it is still held.
    void Drop()
    {
        // Assigning an empty handle gives up this object's hold on the connection, so the order is
        // close, release, remove.
        fDatabase.close();
        fDatabase = QSqlDatabase();
        QSqlDatabase::removeDatabase(fConnectionName);
    }

    const TConnectionSettings fSettings;
    const QString fConnectionName;
    QSqlDatabase fDatabase; // used on fWorker's thread only
    // Declared after fDatabase and so destroyed before it: the thread has ended when the handle
    // member goes.
    TSQLWorker fWorker;
};

// Collects values by name and keeps them with the SQL text. Nothing reaches the database until
// Execute, which prepares afresh each time, so a statement can run repeatedly with some values
// changed and the rest kept.
class TQtSQLStatement : public TRefCounted, public virtual ISQLPreparedStatement
{
public:
    TQtSQLStatement(TRef<TQtSQLConnection> iConnection, QString iSQL)
        : fConnection(std::move(iConnection))
        , fSQL(std::move(iSQL))
    {
    }

    void SetStringByName(const QString& iName, const QString& iValue) override { fValues.insert(iName, iValue); }
    void SetIntByName(const QString& iName, qint64 iValue) override { fValues.insert(iName, QVariant::fromValue(iValue)); }
    void SetTimestampByName(const QString& iName, const QDateTime& iValue) override
    {
        // SQLite keeps timestamps as text: one fixed form, so they compare in time order.
        if (fConnection->GetEngine() == seSQLite)
            fValues.insert(iName, iValue.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        else
            fValues.insert(iName, iValue);
    }
    void SetBinaryStreamByName(const QString& iName, const QByteArray& iValue) override
    {
        // A null array would bind NULL, not an empty blob.
        fValues.insert(iName, iValue.isNull() ? QByteArray("") : iValue);
    }

    TRef<ISQLResultSet> ExecuteQueryPrepared() override
    {
        std::vector<QVariantList> rows;
        int columnCount = 0;
        Execute([&](QSqlQuery& iQuery) {
            // Taken before the first row is read, so a query that finds no rows still has its
            // column count.
            columnCount = iQuery.record().count();
            while (iQuery.next()) {
                QVariantList row;
                row.reserve(columnCount);
                for (int column = 0; column < columnCount; ++column)
                    row.append(iQuery.value(column));
                rows.push_back(std::move(row));
            }
        });
        return MakeRef<TQtSQLResultSet>(std::move(rows), columnCount);
    }

    int ExecuteUpdatePrepared() override
    {
        int changed = 0;
        // Qt reports -1 when the driver cannot tell the number of rows.
        Execute([&](QSqlQuery& iQuery) { changed = iQuery.numRowsAffected(); });
        return changed;
    }

protected:
    ~TQtSQLStatement() override = default;

    // Prepares, binds and runs the statement on the connection's thread, then
    // hands the query to iRead there.
    void Execute(const std::function<void(QSqlQuery&)>& iRead)
    {
        fConnection->Run([&](QSqlDatabase& iDatabase) {
            QSqlQuery query(iDatabase);
            // Rows are read once from first to last, so the driver need not keep earlier ones for
            // going back.
            query.setForwardOnly(true);
            // PostgreSQL prepares data statements only; one without values
            // (a CREATE TABLE) runs as it stands.
            if (fValues.isEmpty() && fConnection->GetEngine() != seSQLite) {
                if (!query.exec(fSQL))
                    throw StatementError(query, fSQL);
                iRead(query);
                return;
            }
            if (!query.prepare(fSQL))
                throw StatementError(query, fSQL);
            // Values are stored under bare names, and the colon is added here: "id" binds to ":id"
            // in the SQL.
            for (auto value = fValues.cbegin(); value != fValues.cend(); ++value)
                query.bindValue(QLatin1Char(':') + value.key(), value.value());
            if (!query.exec())
                throw StatementError(query, fSQL);
            iRead(query);
        });
    }

    const QString& SQL() const { return fSQL; }

private:
    // Keeps the connection open for as long as the statement exists, even when the caller has let
    // go of it.
    const TRef<TQtSQLConnection> fConnection;
    const QString fSQL;
    // No lock guards the values. The setters write on the caller's thread and Execute reads on the
    // worker while that caller waits, so one statement must not be shared by threads working at
    // the same time.
    QHash<QString, QVariant> fValues;
};

class TQtSQLInsertStatement final : public TQtSQLStatement, public ISQLInsertStatement
{
public:
    TQtSQLInsertStatement(TRef<TQtSQLConnection> iConnection, QString iKeyColumn, QString iSQL)
        : TQtSQLStatement(std::move(iConnection), std::move(iSQL))
        , fKeyColumn(std::move(iKeyColumn))
    {
    }

    // SQLite reports the key of the last insert whatever the column's name.
    qint64 ExecuteInsertPrepared() override
    {
        QVariant key;
        // The key is fetched inside the closure, on the worker and before another job can run a
        // further insert on this connection.
        Execute([&](QSqlQuery& iQuery) { key = iQuery.lastInsertId(); });
        bool ok = false;
        const qint64 result = key.toLongLong(&ok);
        // An invalid variant, which stands for no key, fails the conversion as well, so a missing
        // key raises instead of reading as 0.
        if (!ok)
            throw EDBBackendException(
                QStringLiteral("The database returned no generated %1 for: %2").arg(fKeyColumn, SQL()));
        return result;
    }

protected:
    ~TQtSQLInsertStatement() override = default;

private:
    const QString fKeyColumn;
};

TRef<ISQLPreparedStatement> TQtSQLConnection::PrepareStatement(const QString& iSQL)
{
    return MakeRef<TQtSQLStatement>(TRef<TQtSQLConnection>(this), iSQL);
}

TRef<ISQLInsertStatement> TQtSQLConnection::PrepareInsertStatement(const QString& iKeyColumn, const QString& iSQL)
{
    return MakeRef<TQtSQLInsertStatement>(TRef<TQtSQLConnection>(this), iKeyColumn, iSQL);
}

} // namespace

TRef<ISQLConnection> CreateSQLConnection(const QString& iConnectionString)
{
    // Parsing comes first, so a bad string raises before a thread or a database connection is
    // made.
    return MakeRef<TQtSQLConnection>(ParseConnectionString(iConnectionString));
}

void ExecuteInTransaction(ISQLConnection& iConnection, const std::function<void()>& iProcedure)
{
    // Outside the try: when the start fails there is no transaction of this call to roll back.
    iConnection.StartTransaction();
    try {
        iProcedure();
        // Reached by a failing procedure and by a failing commit alike, so both are rolled back.
        iConnection.Commit();
    } catch (...) {
        // The first failure is the one to report; a failing rollback adds nothing to it.
        try {
            iConnection.Rollback();
        } catch (const std::exception&) {
        }
        // The inner handler has finished by now, so this rethrows the exception from the procedure
        // or the commit, not the one from the rollback.
        throw;
    }
}
