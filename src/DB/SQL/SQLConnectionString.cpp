/*
 * Turns a connection string into checked settings and writes the ODBC string for SQL Server.
 * ParseSQLConnectionString lets SplitPairs cut the text into a hash with lower-cased keys, picks
 * the engine, and then reads the keys that belong to it, so its lookups must use lower-case names.
 * Bad values end in an EDBBackendException built by InvalidSetting, which masks the values of
 * password keys. The functions share no changing state, just fixed keyword tables and one compiled
 * pattern.
 */
#include "DB/SQL/SQLConnectionString.h"

#include "DB/DBExceptions.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QStringList cSynchronousModes = {QStringLiteral("OFF"), QStringLiteral("NORMAL"), QStringLiteral("FULL"),
                                       QStringLiteral("EXTRA")};
const QStringList cLockingModes = {QStringLiteral("NORMAL"), QStringLiteral("EXCLUSIVE")};
const QStringList cJournalModes = {QStringLiteral("DELETE"), QStringLiteral("TRUNCATE"), QStringLiteral("PERSIST"),
                                   QStringLiteral("MEMORY"), QStringLiteral("WAL"),      QStringLiteral("OFF")};

// InvalidSetting masks the values of these keys. RedactConnectionSecrets looks for the same two
// names, so a further spelling belongs in both places.
bool IsSecretKey(const QString& iKey)
{
    return iKey.compare(QStringLiteral("password"), Qt::CaseInsensitive) == 0 ||
           iKey.compare(QStringLiteral("pwd"), Qt::CaseInsensitive) == 0;
}

// Returns the exception instead of throwing it, so the throw stands in the caller and visibly ends
// its path. Both texts go into one arg call, which fills the markers in a single pass: a value
// that itself contains "%2" stays as typed.
EDBBackendException InvalidSetting(const QString& iKey, const QString& iValue)
{
    return EDBBackendException(QStringLiteral("Invalid value \"%1\" for the connection setting %2")
                                   .arg(IsSecretKey(iKey) ? QStringLiteral("***") : iValue, iKey));
}

// The keyword of iAllowed that iValue names (ignoring case); empty for an empty value.
QString PragmaKeyword(const QString& iKey, const QString& iValue, const QStringList& iAllowed)
{
    if (iValue.isEmpty())
        return {};
    // The table's spelling is returned, not the caller's: "normal" comes back as "NORMAL". A word
    // outside the table, such as "fast", reaches the throw below.
    for (const QString& keyword : iAllowed)
        if (keyword.compare(iValue, Qt::CaseInsensitive) == 0)
            return keyword;
    throw InvalidSetting(iKey, iValue);
}

// A missing key and an empty value both arrive as an empty string and count as false. Other words
// than True and False, such as "1" or "Yes", raise.
bool BooleanSetting(const QString& iKey, const QString& iValue)
{
    if (iValue.isEmpty() || iValue.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (iValue.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    throw InvalidSetting(iKey, iValue);
}

// The pairs of the string, keys lower-cased; a later pair wins.
QHash<QString, QString> SplitPairs(const QString& iConnectionString)
{
    QHash<QString, QString> values;
    QString pair;
    bool quoted = false;
    // Ends the current pair and stores it. Blank pairs are skipped, so a trailing ";" or a double
    // ";;" adds nothing.
    const auto flush = [&] {
        if (pair.trimmed().isEmpty()) {
            pair.clear();
            return;
        }
        // The first "=" splits the pair, so a value may contain more of them: "Password=a=b" gives
        // "a=b".
        const qsizetype equals = pair.indexOf(u'=');
        // The message does not repeat the pair, which may be the tail of an unquoted password:
        // "Password=a;b" leaves "b" here.
        if (equals < 0)
            throw EDBBackendException(QStringLiteral("Invalid connection string: a setting has no \"=\""));
        // Trimming comes before the quotes are removed, so blanks around the quotes go and blanks
        // inside them stay.
        QString value = pair.mid(equals + 1).trimmed();
        // A quote inside a quoted value is doubled.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        values.insert(pair.left(equals).trimmed().toLower(), value);
        pair.clear();
    };
    for (const QChar c : iConnectionString) {
        // A doubled quote flips the flag twice and leaves it as it was. In
        // Database="a;b""c";Port=1 the first ";" is therefore kept, the second ends the pair, and
        // the value becomes a;b"c.
        if (c == u'"')
            quoted = !quoted;
        if (c == u';' && !quoted) {
            flush();
            continue;
        }
        pair += c;
    }
    // Must come before the last flush: an open quote has swallowed the ";" and the pairs after it,
    // which would otherwise be stored as one value.
    if (quoted)
        throw EDBBackendException(QStringLiteral("Invalid connection string: a quote is not closed"));
    flush();
    return values;
}

} // namespace

TSQLConnectionSettings ParseSQLConnectionString(const QString& iConnectionString)
{
    const QHash<QString, QString> values = SplitPairs(iConnectionString);
    const QString driver = values.value(QStringLiteral("driverid"));
    if (driver.isEmpty())
        throw EDBBackendException(QStringLiteral("The connection string names no DriverID"));
    TSQLConnectionSettings settings;
    // The driver name is matched ignoring case, and DriverID then gets the fixed spelling:
    // "sqlite" is stored as "SQLite".
    const auto is = [&](const char* iName) { return driver.compare(QLatin1String(iName), Qt::CaseInsensitive) == 0; };
    if (is("SQLite")) {
        settings.Engine = seSQLite;
        settings.DriverID = QStringLiteral("SQLite");
    } else if (is("PG")) {
        settings.Engine = sePostgreSQL;
        settings.DriverID = QStringLiteral("PG");
    } else if (is("MySQL")) {
        settings.Engine = seMySQL;
        settings.DriverID = QStringLiteral("MySQL");
    } else if (is("MSSQL")) {
        settings.Engine = seMSSQL;
        settings.DriverID = QStringLiteral("MSSQL");
    } else {
        throw EDBBackendException(QStringLiteral("Database driver \"%1\" is not supported: SQLite, PG (PostgreSQL), "
                                                 "MySQL (MySQL and MariaDB) and MSSQL databases can be opened")
                                      .arg(driver));
    }

    settings.Database = values.value(QStringLiteral("database"));
    if (settings.Database.isEmpty())
        throw EDBBackendException(QStringLiteral("The connection string names no Database"));
    if (settings.Engine != seSQLite) {
        settings.Server = values.value(QStringLiteral("server"));
        if (settings.Server.isEmpty())
            settings.Server = QStringLiteral("localhost");
        const QString port = values.value(QStringLiteral("port"));
        // Without a port the field keeps 0, which MSSQLODBCConnectionString reads as "none given".
        // An explicit 0 raises, as does 65536.
        if (!port.isEmpty()) {
            bool ok = false;
            settings.Port = port.toInt(&ok);
            if (!ok || settings.Port < 1 || settings.Port > 65535)
                throw InvalidSetting(QStringLiteral("Port"), port);
        }
        settings.UserName = values.value(QStringLiteral("user_name"));
        settings.Password = values.value(QStringLiteral("password"));
        settings.OSAuthent = BooleanSetting(QStringLiteral("OSAuthent"), values.value(QStringLiteral("osauthent")));
        // Server engines stop here, so the SQLite fields keep their defaults and their keys are
        // not even checked.
        return settings;
    }
    settings.Synchronous =
        PragmaKeyword(QStringLiteral("Synchronous"), values.value(QStringLiteral("synchronous")), cSynchronousModes);
    settings.LockingMode =
        PragmaKeyword(QStringLiteral("LockingMode"), values.value(QStringLiteral("lockingmode")), cLockingModes);
    settings.JournalMode =
        PragmaKeyword(QStringLiteral("JournalMode"), values.value(QStringLiteral("journalmode")), cJournalModes);
    settings.SharedCache = BooleanSetting(QStringLiteral("SharedCache"), values.value(QStringLiteral("sharedcache")));
    // Blanks that stood inside quotes survive SplitPairs, hence the second trim. Without a value
    // the default of -1 remains, although an explicit -1 raises.
    if (const QString busy = values.value(QStringLiteral("busytimeout")).trimmed(); !busy.isEmpty()) {
        bool ok = false;
        settings.BusyTimeout = busy.toInt(&ok);
        // At most ten minutes: a number from outside never makes a statement wait for ever.
        if (!ok || settings.BusyTimeout < 0 || settings.BusyTimeout > 600000)
            throw InvalidSetting(QStringLiteral("BusyTimeout"), busy);
    }
    return settings;
}

QString RedactConnectionSecrets(const QString& iText)
{
    // The value runs to the end of its pair: a braced value to its single
    // "}", a quoted one to its single quote (a doubled one is part of the
    // value), a plain one to the next ";".
    static const QRegularExpression cSecret(
        QStringLiteral(R"(\b(password|pwd)(\s*=\s*)(\{(?:[^}]|\}\})*\}?|"(?:[^"]|"")*"?|[^;]*))"),
        QRegularExpression::CaseInsensitiveOption);
    // The order of the alternatives in the pattern matters: the plain form would stop at the first
    // ";" and leave the end of Password="a;b" readable. The closing brace and quote are optional,
    // so an unterminated value is masked to the end of the text.
    QString result = iText;
    result.replace(cSecret, QStringLiteral("\\1\\2***"));
    return result;
}

// Example: a}b becomes {a}}b}.
QString ODBCValue(const QString& iValue)
{
    QString value = iValue;
    value.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + value + u'}';
}

QString MSSQLODBCConnectionString(const TSQLConnectionSettings& iSettings, const QString& iDriver)
{
    QString host = iSettings.Server;
    int port = iSettings.Port;
    // A port written into the server name wins over the Port setting: "db1, 1433" gives host "db1"
    // and port 1433. A comma without a valid number after it raises.
    const qsizetype comma = host.indexOf(u',');
    if (comma >= 0) {
        bool ok = false;
        const int given = host.mid(comma + 1).trimmed().toInt(&ok);
        if (!ok || given < 1 || given > 65535)
            throw InvalidSetting(QStringLiteral("Server"), host);
        port = given;
        host = host.left(comma).trimmed();
    }
    const bool freeTDS = iDriver.contains(QStringLiteral("FreeTDS"), Qt::CaseInsensitive);
    QStringList pairs;
    pairs << QStringLiteral("DRIVER=") + ODBCValue(iDriver);
    if (freeTDS) {
        pairs << QStringLiteral("SERVER=") + ODBCValue(host);
        if (port > 0)
            pairs << QStringLiteral("PORT=%1").arg(port);
        pairs << QStringLiteral("ClientCharset=UTF-8");
    } else {
        // Other drivers than FreeTDS get the port inside the server value, as in
        // SERVER={db1,1433}.
        pairs << QStringLiteral("SERVER=") + ODBCValue(port > 0 ? QStringLiteral("%1,%2").arg(host).arg(port) : host);
    }
    pairs << QStringLiteral("DATABASE=") + ODBCValue(iSettings.Database);
    // With operating-system login no user name or password is written, even if the settings hold
    // them.
    if (iSettings.OSAuthent) {
        pairs << QStringLiteral("Trusted_Connection=Yes");
    } else {
        pairs << QStringLiteral("UID=") + ODBCValue(iSettings.UserName);
        pairs << QStringLiteral("PWD=") + ODBCValue(iSettings.Password);
    }
    return pairs.join(u';') + u';';
}
