// Cloning the generated library of LibraryBench (1,000,000 items unless
// KESTROVA_CLONE_BENCH_ITEMS says otherwise) from SQLite to PostgreSQL and
// to MariaDB with CloneSQLDatabase, beside each engine's own bulk load of
// the same rows (psql's \copy, mariadb's LOAD DATA LOCAL INFILE of the
// tables sqlite3 wrote as CSV) into the same empty schema. Goal: a clone
// under 10 minutes on each engine. Counters: seconds, rows per second.
// The servers are those of scripts/db-servers.sh named by
// KESTROVA_DB_SERVERS_FILE; an unreachable one is skipped with the reason.

#include "Classes/Config/EnumerationTables.h"
#include "DB/DBClone.h"
#include "DB/DatabaseEnumerationTables.h"
#include "DB/Schema/DBSchemaScripts.h"
#include "DB/Schema/DBSchemaSetup.h"
#include "LibraryBenchFill.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The tables the generator fills, in load order.
const QStringList cFilledTables = {QStringLiteral("storages"), QStringLiteral("folders"), QStringLiteral("items"),
                                   QStringLiteral("item_attributes"), QStringLiteral("item_cuemarkers"),
                                   QStringLiteral("item_folders")};

int ItemCount()
{
    // Text that is no number, or a count below 1,000, falls back to the default: "1000" gives
    // 1,000 items, "500" gives 1,000,000.
    bool isNumber = false;
    const int count = qEnvironmentVariable("KESTROVA_CLONE_BENCH_ITEMS").toInt(&isNumber);
    return isNumber && count >= 1000 ? count : 1000000;
}

QTemporaryDir& Folder()
{
    // Created on first use and deleted with its contents when the process ends, so the library and
    // the CSV files last for all benchmarks of a run.
    static QTemporaryDir folder;
    return folder;
}

// The source library on SQLite, filled once.
struct TSource
{
    QString File;
    // Rows over all of cFilledTables, not just items; the base of rows_per_s.
    qint64 Rows = 0;
    // Empty when the library is usable; both benchmarks check it before they touch File.
    QString Error;
};

TSource& Source()
{
    // The initializer runs once, on the first call, and catches its own exceptions. One that
    // escaped would leave the static uninitialized, and the next benchmark would start the whole
    // fill again; this way the failure is kept in Error and reported by each benchmark.
    static TSource source = [] {
        TSource made;
        BuildEnumerationTables();
        RegisterDatabaseEnumerationTables();
        made.File = Folder().filePath(QStringLiteral("library.kvdb"));
        // Synchronous=Off spares SQLite the wait for the disk at each commit, which shortens the
        // untimed fill.
        const QString connectionString = QStringLiteral("DriverID=SQLite;Database=%1;Synchronous=Off").arg(made.File);
        try {
            // Creates the tables through connections of its own, so it has to finish before the
            // fill below opens another one to the same file.
            TDBSchemaSetup setup(stSQLite, [connectionString] { return CreateSQLConnection(connectionString); }, {});
            setup.PerformInitialSetup();
            const TRef<ISQLConnection> connection = CreateSQLConnection(connectionString);
            QElapsedTimer timer;
            timer.start();
            FillGeneratedLibrary(*connection, stSQLite, ItemCount());
            for (const QString& table : cFilledTables) {
                const TRef<ISQLResultSet> count =
                    connection->PrepareStatement(QStringLiteral("SELECT COUNT(*) FROM ") + table)->ExecuteQueryPrepared();
                made.Rows += count->First() ? count->GetInt64(1) : 0;
            }
            std::fprintf(stderr, "source: %d items, %lld rows in %.1f s\n", ItemCount(), static_cast<long long>(made.Rows),
                         timer.elapsed() / 1000.0);
        } catch (const std::exception& error) {
            made.Error = QString::fromUtf8(error.what()).left(400);
        }
        return made;
    }();
    return source;
}

// Where and how to log in to one engine's server. Error is empty once a port is known; whether the
// server answers shows only when a connection is opened.
struct TServer
{
    TSQLEngine Engine;
    QString Prefix;
    QString Port, User, Password;
    QString Error;
};

TServer Server(TSQLEngine iEngine)
{
    TServer server;
    server.Engine = iEngine;
    // The settings of both servers share one table and differ by this prefix, as in PG_PORT and
    // MARIADB_PORT.
    server.Prefix = iEngine == sePostgreSQL ? QStringLiteral("PG_") : QStringLiteral("MARIADB_");
    const QHash<QString, QString> settings = ServerSettings();
    server.Port = settings.value(server.Prefix + QStringLiteral("PORT"));
    server.User = settings.value(server.Prefix + QStringLiteral("USER"));
    server.Password = settings.value(server.Prefix + QStringLiteral("PASSWORD"));
    if (server.Port.isEmpty())
        server.Error = QStringLiteral("no server: start scripts/db-servers.sh and set KESTROVA_DB_SERVERS_FILE");
    return server;
}

QString ConnectionString(const TServer& iServer, const QString& iDatabase)
{
    // MariaDB is reached through the MySQL driver. All values go into a single arg call, which
    // replaces the markers in one pass, so a "%1" inside a password stays as it is.
    return QStringLiteral("DriverID=%1;Server=127.0.0.1;Port=%2;Database=%3;User_Name=%4;Password=%5")
        .arg(iServer.Engine == sePostgreSQL ? QStringLiteral("PG") : QStringLiteral("MySQL"), iServer.Port, iDatabase,
             iServer.User, iServer.Password);
}

// A new empty database named iName on the server.
void Recreate(const TServer& iServer, const QString& iName)
{
    // Connects to a database the server itself brings along, because PostgreSQL refuses to drop
    // the database a session is connected to, and iName may not exist yet.
    const TRef<ISQLConnection> admin = CreateSQLConnection(
        ConnectionString(iServer, iServer.Engine == sePostgreSQL ? QStringLiteral("postgres") : QStringLiteral("mysql")));
    admin->PrepareStatement(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(iName))->ExecuteUpdatePrepared();
    // The {IF ...}{FI} marks set apart the clause meant for one engine, as neither accepts the
    // other's. The name goes in unquoted and therefore has to be a plain identifier, like kvclone.
    admin->PrepareStatement(QStringLiteral("CREATE DATABASE %1{IF MySQL} CHARACTER SET utf8mb4 COLLATE "
                                           "utf8mb4_unicode_ci{FI}{IF PG} ENCODING 'UTF8'{FI}")
                                .arg(iName))
        ->ExecuteUpdatePrepared();
}

void Clone(benchmark::State& ioState, TSQLEngine iEngine)
{
    // The first benchmark to get here fills the library, outside any timed span; later ones reuse
    // it.
    const TSource& source = Source();
    const TServer server = Server(iEngine);
    const QString error = !source.Error.isEmpty() ? source.Error : server.Error;
    if (!error.isEmpty()) {
        ioState.SkipWithError(error.toStdString().c_str());
        return;
    }
    double seconds = 0;
    for (auto _ : ioState) {
        // Stays ahead of the timer: dropping the previous copy is not part of a clone's time.
        Recreate(server, QStringLiteral("kvclone"));
        QElapsedTimer timer;
        timer.start();
        // The target has no tables yet, so whatever schema work the clone does falls into the
        // timed span, as does opening the source. BulkLoad runs its schema scripts before its
        // timer starts, which matters when comparing the two.
        CloneSQLDatabase(CreateSQLConnection(QStringLiteral("DriverID=SQLite;Database=") + source.File),
                         DBSQLServerTypeOfEngine(iEngine), QStringLiteral("127.0.0.1"), server.Port,
                         QStringLiteral("kvclone"), server.User, server.Password, QString(), TCloneOptions(), nullptr);
        seconds = timer.elapsed() / 1000.0;
        ioState.SetIterationTime(seconds);
    }
    ioState.counters["items"] = ItemCount();
    ioState.counters["seconds"] = seconds;
    // The timer counts whole milliseconds and can read 0; the lower bound avoids a division by
    // zero. For example, 5,000,000 rows in 400 s give 12,500 rows per second.
    ioState.counters["rows_per_s"] = source.Rows / qMax(0.001, seconds);
}

// The engine's own client loads what sqlite3 wrote as CSV.
void BulkLoad(benchmark::State& ioState, TSQLEngine iEngine)
{
    const TSource& source = Source();
    const TServer server = Server(iEngine);
    const QString error = !source.Error.isEmpty() ? source.Error : server.Error;
    if (!error.isEmpty()) {
        ioState.SkipWithError(error.toStdString().c_str());
        return;
    }
    QHash<QString, QString> files;
    // The dump runs once, before the benchmark loop, so writing the CSV files is not counted as
    // loading.
    for (const QString& table : cFilledTables) {
        const QString file = Folder().filePath(table + QStringLiteral(".csv"));
        QProcess dump;
        dump.setStandardOutputFile(file);
        // The columns come out in the order of the SQLite table and without a header line. The
        // load commands name no columns, so the target's tables must have the same column order.
        dump.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), source.File, QStringLiteral("SELECT * FROM ") + table});
        // waitForFinished also returns false when sqlite3 could not be started, so a missing
        // program ends up here as well as a dump of more than 10 minutes.
        if (!dump.waitForFinished(600000) || dump.exitCode() != 0) {
            ioState.SkipWithError("sqlite3 could not write the CSV files");
            return;
        }
        files.insert(table, file);
    }
    double seconds = 0;
    for (auto _ : ioState) {
        Recreate(server, QStringLiteral("kvbulk"));
        const TRef<ISQLConnection> target = CreateSQLConnection(ConnectionString(server, QStringLiteral("kvbulk")));
        RunSQLScript(*target, QStringLiteral("sql_schema_") + DBSQLServerTypeScriptSuffix(DBSQLServerTypeOfEngine(iEngine)), false);
        // Needs the tables of the script before it. As the indices exist before the first row, the
        // timed load includes keeping them up to date.
        RunSQLScript(*target, QStringLiteral("sql_indices_") + DBSQLServerTypeScriptSuffix(DBSQLServerTypeOfEngine(iEngine)), false);
        QElapsedTimer timer;
        timer.start();
        // One client process per table, one after the other, so starting and connecting each
        // client is part of the time.
        for (const QString& table : cFilledTables) {
            QProcess load;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            QStringList arguments;
            QString program;
            if (iEngine == sePostgreSQL) {
                // psql reads the password from this variable, so it neither prompts for it nor
                // needs it among its arguments.
                environment.insert(QStringLiteral("PGPASSWORD"), server.Password);
                program = QStringLiteral("psql");
                // \copy has psql itself read the file, so the server needs no access to the
                // temporary folder. ON_ERROR_STOP makes a failed statement show in the exit code,
                // which is checked below.
                arguments = {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), server.Port,
                             QStringLiteral("-U"), server.User, QStringLiteral("-d"), QStringLiteral("kvbulk"),
                             QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"),
                             QStringLiteral("\\copy %1 FROM '%2' WITH (FORMAT csv)").arg(table, files.value(table))};
            } else {
                environment.insert(QStringLiteral("MYSQL_PWD"), server.Password);
                program = QStringLiteral("mariadb");
                // LOCAL makes the client read the file and send it, which --local-infile=1 permits
                // on the client's side. The markers are numbered by argument, not by position: %1
                // is the table and %2 the file, though %2 comes first in the text.
                arguments = {QStringLiteral("--local-infile=1"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("-P"), server.Port, QStringLiteral("-u"), server.User,
                             QStringLiteral("kvbulk"), QStringLiteral("-e"),
                             QStringLiteral("LOAD DATA LOCAL INFILE '%2' INTO TABLE %1 FIELDS TERMINATED BY ',' "
                                            "OPTIONALLY ENCLOSED BY '\"' LINES TERMINATED BY '\\n'")
                                 .arg(table, files.value(table))};
            }
            // Replaces the client's whole environment, which is why it was built from the
            // system's, keeping PATH and the like.
            load.setProcessEnvironment(environment);
            load.start(program, arguments);
            // Allows 20 minutes per table. A client that never started leaves no error output,
            // hence the fixed text as a fallback.
            if (!load.waitForFinished(1200000) || load.exitCode() != 0) {
                const QByteArray message = load.readAllStandardError().left(300);
                ioState.SkipWithError(message.isEmpty() ? "the bulk load failed" : message.constData());
                return;
            }
        }
        seconds = timer.elapsed() / 1000.0;
        ioState.SetIterationTime(seconds);
    }
    ioState.counters["items"] = ItemCount();
    ioState.counters["seconds"] = seconds;
    ioState.counters["rows_per_s"] = source.Rows / qMax(0.001, seconds);
}

} // namespace

// Manual time makes the reported time the one given to SetIterationTime, leaving out recreating
// the database and, for the bulk load, the schema scripts.
BENCHMARK_CAPTURE(Clone, PostgreSQL, sePostgreSQL)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BulkLoad, PostgreSQL, sePostgreSQL)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Clone, MariaDB, seMySQL)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BulkLoad, MariaDB, seMySQL)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    // Exists before any benchmark runs and outlives them all, for the Qt classes they use, such as
    // QProcess.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
