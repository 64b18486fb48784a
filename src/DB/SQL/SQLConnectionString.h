#pragma once

// Connection strings of the SQL layer: pairs key "=" value separated by
// ";", a value optionally in double quotes (which may then hold ";", and
// a quote written twice).
// Keys and the values of the program's own keys ignore case. DriverID
// "SQLite", "PG", "MySQL" or "MSSQL" selects the engine; keys an engine
// does not know are ignored (users append free options).

#include "Foundation/EnumTypeInfo.h"

#include <QString>

KV_ENUM(TSQLEngine, int, seSQLite, sePostgreSQL, seMSSQL, seMySQL)

struct TSQLConnectionSettings
{
    TSQLEngine Engine = seSQLite;
    // The identifier as the program writes it: "SQLite", "PG", "MySQL", "MSSQL".
    QString DriverID;
    // The file of SQLite, the database name on a server.
    QString Database;
    // Server engines only; SQL Server may carry ",<port>".
    QString Server;
    int Port = 0;
    QString UserName;
    // Never shown: no message repeats it.
    QString Password;
    // SQL Server: log in with the operating-system account.
    bool OSAuthent = false;
    // SQLite only. PRAGMA keywords taken from fixed tables, never from the string itself.
    QString Synchronous;
    QString LockingMode;
    QString JournalMode;
    bool SharedCache = false;
    // SQLite: milliseconds a waiting statement waits for another
    // connection's lock (0 to 600000); -1: the lock wait's own.
    int BusyTimeout = -1;
};

// Raises EDBBackendException for a malformed string, an unknown DriverID
// and an invalid value of a known key; the message never repeats a password.
TSQLConnectionSettings ParseSQLConnectionString(const QString& iConnectionString);

// iText with the value of every Password= and PWD= pair (any case, quoted
// or braced) replaced by "***": for any text that may hold a connection
// string before it reaches a message or a log.
QString RedactConnectionSecrets(const QString& iText);

// An ODBC value: in braces, a "}" inside doubled, so no value can end its
// pair or add another.
QString ODBCValue(const QString& iValue);

// The ODBC connection string of a SQL Server connection through iDriver
// (the ODBC driver's name; FreeTDS takes the port as a key of its own).
QString MSSQLODBCConnectionString(const TSQLConnectionSettings& iSettings, const QString& iDriver);
