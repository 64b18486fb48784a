#pragma once

// A fresh, empty database per test on SQLite (a file in a temporary folder),
// PostgreSQL or MariaDB. The servers are the ones scripts/db-servers.sh
// started for this test run (the CTest fixture DBServers); their ports and
// passwords are in the file KESTROVA_DB_SERVERS_FILE. A server that is not
// there makes the test fail, never skip.

#include "DB/SQL/SQLConnection.h"
#include "Foundation/Exceptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <ostream>

struct TTestEngine
{
    TSQLEngine Engine;
    const char* Name;
};

inline std::ostream& operator<<(std::ostream& ioStream, const TTestEngine& iEngine)
{
    return ioStream << iEngine.Name;
}

// For INSTANTIATE_TEST_SUITE_P: names the cases by engine.
struct TTestEngineName
{
    template <class T>
    std::string operator()(const T& iInfo) const
    {
        return iInfo.param.Name;
    }
};

inline const TTestEngine cTestSQLite{seSQLite, "SQLite"};
inline const TTestEngine cTestPostgreSQL{sePostgreSQL, "PostgreSQL"};
inline const TTestEngine cTestMariaDB{seMySQL, "MariaDB"};

// The servers' ports, users and passwords; raises when they are not running.
inline QHash<QString, QString> TestServerSettings()
{
    QFile file(QStringLiteral(KESTROVA_DB_SERVERS_FILE));
    if (!file.open(QIODevice::ReadOnly))
        throw EMessage(QStringLiteral("The test database servers are not running (no %1): run the tests through ctest, "
                                      "whose fixture DBServers starts them with scripts/db-servers.sh")
                           .arg(file.fileName()));
    QHash<QString, QString> settings;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            settings.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)).trimmed());
    }
    return settings;
}

// The connection string of a server engine's maintenance database, or of iDatabase.
inline QString TestServerConnectionString(TSQLEngine iEngine, const QString& iDatabase, const QString& iPassword = {})
{
    const QHash<QString, QString> settings = TestServerSettings();
    const QString prefix = iEngine == sePostgreSQL ? QStringLiteral("PG_") : QStringLiteral("MARIADB_");
    const QString port = settings.value(prefix + QStringLiteral("PORT"));
    if (port.isEmpty())
        throw EMessage(QStringLiteral("The test database servers' file names no %1PORT").arg(prefix));
    return QStringLiteral("DriverID=%1;Server=127.0.0.1;Port=%2;Database=%3;User_Name=%4;Password=%5")
        .arg(iEngine == sePostgreSQL ? QStringLiteral("PG") : QStringLiteral("MySQL"), port, iDatabase,
             settings.value(prefix + QStringLiteral("USER")),
             iPassword.isEmpty() ? settings.value(prefix + QStringLiteral("PASSWORD")) : iPassword);
}

class TTestDatabase
{
public:
    explicit TTestDatabase(TSQLEngine iEngine)
        : fEngine(iEngine)
    {
        if (iEngine == seSQLite) {
            if (!fFolder.isValid())
                throw EMessage(QStringLiteral("no temporary folder"));
            fConnectionString = QStringLiteral("DriverID=SQLite;Database=%1;OpenMode=CreateUTF8;SharedCache=False;"
                                               "LockingMode=Normal;Synchronous=Off")
                                    .arg(fFolder.filePath(QStringLiteral("test.kvdb")));
            return;
        }
        static std::atomic<int> counter{0};
        fName = QStringLiteral("kvtest_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        fAdmin = CreateSQLConnection(TestServerConnectionString(
            iEngine, iEngine == sePostgreSQL ? QStringLiteral("postgres") : QStringLiteral("mysql")));
        fAdmin
            ->PrepareStatement(QStringLiteral("CREATE DATABASE %1{IF MySQL} CHARACTER SET utf8mb4 COLLATE "
                                              "utf8mb4_unicode_ci{FI}{IF PG} ENCODING 'UTF8'{FI}")
                                   .arg(fName))
            ->ExecuteUpdatePrepared();
        fConnectionString = TestServerConnectionString(iEngine, fName);
    }

    ~TTestDatabase()
    {
        if (!fAdmin)
            return;
        try {
            fAdmin
                ->PrepareStatement(QStringLiteral("DROP DATABASE %1{IF PG} WITH (FORCE){FI}").arg(fName))
                ->ExecuteUpdatePrepared();
        } catch (const Exception&) {
            // The server goes with the test run anyway.
        }
    }

    TTestDatabase(const TTestDatabase&) = delete;
    TTestDatabase& operator=(const TTestDatabase&) = delete;

    TSQLEngine Engine() const { return fEngine; }
    const QString& ConnectionString() const { return fConnectionString; }
    TRef<ISQLConnection> Open() const { return CreateSQLConnection(fConnectionString); }

private:
    TSQLEngine fEngine;
    QTemporaryDir fFolder;
    QString fName;
    QString fConnectionString;
    TRef<ISQLConnection> fAdmin;
};
