// The library schema on the real engines: creation, indices, upgrades,
// maintenance and full-text objects, the same tests on SQLite, PostgreSQL
// and MariaDB (servers of this test run, see DB/Support/TestDatabases.h).

#include "DB/Schema/DBSchemaSetup.h"

#include "DB/DBSchemaVersion.h"
#include "DB/Schema/DBSchemaScripts.h"
#include "DB/SQL/SQLConnection.h"
#include "DB/SQL/SQLConnectionString.h"
#include "DB/Backend/SQLStatementDialect.h"
#include "DB/Support/TestDatabases.h"
#include "Foundation/Exceptions.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Readable failures of texts and lists.
inline void PrintTo(const QString& iText, std::ostream* oStream)
{
    *oStream << '"' << iText.toStdString() << '"';
}

// Used by gtest when a comparison of lists fails, so that the texts appear in readable form.
inline void PrintTo(const QStringList& iTexts, std::ostream* oStream)
{
    *oStream << '[' << iTexts.join(QStringLiteral(" | ")).toStdString() << ']';
}

#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace {

// The tables of the current schema as the schema's definition gives them:
// table, column, SQLite type, PostgreSQL type, MySQL type, flags (N not
// null, K part of the primary key, A auto-numbered key).
const char cExpectedColumns[] = R"(
config name VARCHAR VARCHAR VARCHAR(191) K
config value VARCHAR VARCHAR LONGTEXT -
stations idx AUTO AUTO AUTO NKA
stations name VARCHAR VARCHAR VARCHAR(191) N
station_config station INT INT INT NK
station_config name VARCHAR VARCHAR VARCHAR(191) NK
station_config value VARCHAR VARCHAR LONGTEXT -
folders idx AUTO AUTO AUTO NKA
folders parent INT INT INT -
folders name VARCHAR VARCHAR VARCHAR(1024) -
folders description TEXT TEXT LONGTEXT -
folder_config folder INT INT INT NK
folder_config station INT INT INT K
folder_config name VARCHAR VARCHAR VARCHAR(191) NK
folder_config value VARCHAR VARCHAR LONGTEXT -
storages idx AUTO AUTO AUTO NKA
storages name VARCHAR VARCHAR VARCHAR(1024) -
storages description VARCHAR VARCHAR VARCHAR(1024) -
storages defaultLocation VARCHAR VARCHAR VARCHAR(2048) -
storages importfolder VARCHAR VARCHAR VARCHAR(2048) -
items idx AUTO AUTO AUTO NKA
items externalid VARCHAR VARCHAR VARCHAR(1024) -
items title VARCHAR VARCHAR VARCHAR(1024) -
items artist VARCHAR VARCHAR VARCHAR(1024) -
items type VARCHAR VARCHAR VARCHAR(1024) -
items duration REAL REAL REAL -
items totalduration REAL REAL REAL -
items fadeduration REAL REAL REAL -
items amplification REAL REAL REAL -
items pitch REAL REAL REAL -
items tempo REAL REAL REAL -
items comment TEXT TEXT LONGTEXT -
items endtype VARCHAR VARCHAR VARCHAR(1024) -
items color VARCHAR VARCHAR CHAR(7) -
items storage INT INT INT -
items filename VARCHAR VARCHAR VARCHAR(4096) -
items level_peak REAL REAL REAL -
items level_truepeak REAL REAL REAL -
items level_loudness REAL REAL REAL -
items options VARCHAR VARCHAR VARCHAR(1024) -
items xmltype VARCHAR VARCHAR VARCHAR(256) -
items xmldata TEXT TEXT LONGTEXT -
items created TIMESTAMP TIMESTAMP DATETIME -
items updated TIMESTAMP TIMESTAMP DATETIME -
item_folders item INT INT INT NK
item_folders folder INT INT INT NK
item_attributes item INT INT INT NK
item_attributes name VARCHAR VARCHAR VARCHAR(191) NK
item_attributes value VARCHAR VARCHAR VARCHAR(4096) -
item_cuemarkers item INT INT INT NK
item_cuemarkers type VARCHAR VARCHAR VARCHAR(191) NK
item_cuemarkers value REAL REAL REAL N
item_cuedata item INT INT INT N
item_cuedata class VARCHAR VARCHAR VARCHAR(191) N
item_cuedata xmldata TEXT TEXT LONGTEXT N
item_containercontent item INT INT INT NK
item_containercontent pos INT INT INT NK
item_containercontent subitem INT INT INT -
item_containercontent xmldata TEXT TEXT LONGTEXT -
item_icons item INT INT INT K
item_icons filename VARCHAR VARCHAR VARCHAR(2048) -
item_icons data TEXT TEXT LONGTEXT -
item_restrictions item INT INT INT NK
item_restrictions station INT INT INT NK
item_restrictions hours CHAR(168) CHAR(168) CHAR(168) -
item_restrictions not_before DATETIME TIMESTAMP DATETIME -
item_restrictions not_after DATETIME TIMESTAMP DATETIME -
item_campaigns item INT INT INT NK
item_campaigns campaign INT INT INT NK
item_campaigns description VARCHAR VARCHAR VARCHAR(2048) -
item_campaigns pos VARCHAR(32) VARCHAR(32) VARCHAR(32) -
item_campaigns priority INT INT INT N
item_campaigns reminder INT INT INT -
item_campaigns not_before DATETIME TIMESTAMP DATETIME -
item_campaigns not_after DATETIME TIMESTAMP DATETIME -
item_campaigns enabled INT INT INT N
item_campaign_stations item INT INT INT NK
item_campaign_stations campaign INT INT INT NK
item_campaign_stations station INT INT INT NK
item_campaign_regions item INT INT INT NK
item_campaign_regions campaign INT INT INT NK
item_campaign_regions region INT INT INT NK
item_campaign_entries item INT INT INT NK
item_campaign_entries campaign INT INT INT NK
item_campaign_entries weekday INT INT INT NK
item_campaign_entries hour INT INT INT NK
item_campaign_entries block INT INT INT NK
playlist station INT INT INT NK
playlist subplaylist INT INT INT NK
playlist slot DATETIME TIMESTAMP DATETIME K
playlist pos INT INT INT K
playlist item INT INT INT -
playlist duration REAL REAL REAL -
playlist xmldata TEXT TEXT LONGTEXT -
playlist timing VARCHAR VARCHAR VARCHAR(32) -
playlist fixtime TIME TIME TIME -
playlist state VARCHAR VARCHAR VARCHAR(32) -
playlist starttime DATETIME TIMESTAMP DATETIME -
playlist startposition REAL REAL REAL -
playlist stoptime DATETIME TIMESTAMP DATETIME -
playlist uniqueid VARCHAR VARCHAR VARCHAR(2048) -
playlist_info station INT INT INT NK
playlist_info subplaylist INT INT INT NK
playlist_info slot TIMESTAMP TIMESTAMP DATETIME NK
playlist_info version INT INT INT -
playlist_info edit_user VARCHAR VARCHAR VARCHAR(2048) -
playlist_info edit_computer VARCHAR VARCHAR VARCHAR(2048) -
playlist_info edit_time TIMESTAMP TIMESTAMP DATETIME -
playlist_info duration REAL REAL REAL -
playlist_info has_underrun INT INT INT N
playlist_info has_error INT INT INT N
playlist_attributes station INT INT INT NK
playlist_attributes slot TIMESTAMP TIMESTAMP DATETIME NK
playlist_attributes name VARCHAR VARCHAR VARCHAR(191) NK
playlist_attributes value VARCHAR VARCHAR VARCHAR(4096) -
subplaylists idx INT INT INT K
subplaylists name VARCHAR VARCHAR VARCHAR(2048) -
subplaylists groupname VARCHAR VARCHAR VARCHAR(2048) -
subplaylists target_duration INT INT INT N
templates idx AUTO AUTO AUTO NKA
templates name VARCHAR VARCHAR VARCHAR(2048) -
templates description VARCHAR VARCHAR VARCHAR(2048) -
templates xmldata TEXT TEXT LONGTEXT -
musictemplates idx AUTO AUTO AUTO NKA
musictemplates name VARCHAR VARCHAR VARCHAR(2048) -
musictemplates description VARCHAR VARCHAR VARCHAR(2048) -
musictemplates xmldata TEXT TEXT LONGTEXT -
transitiontemplates idx AUTO AUTO AUTO NKA
transitiontemplates name VARCHAR VARCHAR VARCHAR(2048) -
transitiontemplates description VARCHAR VARCHAR VARCHAR(2048) -
transitiontemplates xmldata TEXT TEXT LONGTEXT -
template_assignment station INT INT INT NK
template_assignment subplaylist INT INT INT NK
template_assignment condition VARCHAR VARCHAR VARCHAR(32) NK
template_assignment weekday INT INT INT NK
template_assignment hour INT INT INT NK
template_assignment template INT INT INT N
musictemplate_assignment station INT INT INT NK
musictemplate_assignment subplaylist INT INT INT NK
musictemplate_assignment condition VARCHAR VARCHAR VARCHAR(32) NK
musictemplate_assignment weekday INT INT INT NK
musictemplate_assignment hour INT INT INT NK
musictemplate_assignment template INT INT INT N
transitiontemplate_assignment station INT INT INT NK
transitiontemplate_assignment subplaylist INT INT INT NK
transitiontemplate_assignment condition VARCHAR VARCHAR VARCHAR(32) NK
transitiontemplate_assignment weekday INT INT INT NK
transitiontemplate_assignment hour INT INT INT NK
transitiontemplate_assignment template INT INT INT N
playlistlog starttime TIMESTAMP TIMESTAMP DATETIME N
playlistlog station INT INT INT -
playlistlog studio VARCHAR VARCHAR VARCHAR(2048) -
playlistlog item INT INT INT N
playlistlog uniqueid VARCHAR VARCHAR VARCHAR(2048) -
playlistlog playlist_uniqueid VARCHAR VARCHAR VARCHAR(2048) -
playlistlog duration FLOAT FLOAT FLOAT -
playlistlog listeners_start INT INT INT -
playlistlog listeners_stop INT INT INT -
playlistlog info VARCHAR VARCHAR VARCHAR(2048) -
auth_scopes id AUTO AUTO AUTO NKA
auth_scopes name VARCHAR VARCHAR VARCHAR(191) N
auth_scopes description VARCHAR VARCHAR VARCHAR(1024) -
auth_clients id AUTO AUTO AUTO NKA
auth_clients name VARCHAR VARCHAR VARCHAR(191) N
auth_clients identifier VARCHAR VARCHAR VARCHAR(191) N
auth_clients secret VARCHAR VARCHAR VARCHAR(1024) -
auth_clients redirect_url VARCHAR VARCHAR VARCHAR(4096) -
auth_users id AUTO AUTO AUTO NKA
auth_users name VARCHAR VARCHAR VARCHAR(191) N
auth_users description VARCHAR VARCHAR VARCHAR(1024) -
auth_users pw_salt VARCHAR VARCHAR VARCHAR(1024) N
auth_users pw_hash VARCHAR VARCHAR VARCHAR(1024) N
auth_user_scopes user_id INT INT INT NK
auth_user_scopes scope_id INT INT INT NK
auth_user_scopes permissions TEXT TEXT LONGTEXT -
auth_groups id AUTO AUTO AUTO NKA
auth_groups name VARCHAR VARCHAR VARCHAR(191) N
auth_groups description VARCHAR VARCHAR VARCHAR(1024) -
auth_group_scopes group_id INT INT INT NK
auth_group_scopes scope_id INT INT INT NK
auth_group_scopes permissions TEXT TEXT LONGTEXT -
auth_group_members group_id INT INT INT NK
auth_group_members user_id INT INT INT NK
auth_tokens id AUTO AUTO AUTO NKA
auth_tokens user_id INT INT INT N
auth_tokens scope_id INT INT INT N
auth_tokens token VARCHAR VARCHAR VARCHAR(191) N
auth_tokens refresh_token VARCHAR VARCHAR VARCHAR(191) -
auth_tokens auth_code VARCHAR VARCHAR VARCHAR(1024) -
auth_tokens permissions TEXT TEXT LONGTEXT -
auth_tokens created TIMESTAMP TIMESTAMP TIMESTAMP N
auth_tokens expires TIMESTAMP TIMESTAMP TIMESTAMP -
auth_sessions id AUTO AUTO AUTO NKA
auth_sessions user_id INT INT INT N
auth_sessions scope_id INT INT INT N
auth_sessions sid VARCHAR VARCHAR VARCHAR(4096) N
auth_sessions expires TIMESTAMP TIMESTAMP TIMESTAMP -
auth_sessions data VARCHAR VARCHAR LONGTEXT -
)";

// One column as the engine reports it or as the expected list gives it, both brought to the same
// spelling so that they can be compared member by member.
struct TColumn
{
    // The engine's own name of the type, such as character(168) on PostgreSQL or varchar(191) on
    // MariaDB.
    QString Type;
    bool NotNull = false;
    // True for each column of a compound key, not just for the first.
    bool Key = false;

    bool operator==(const TColumn&) const = default;
};

// Gives a failed comparison readable text, such as: int not null key.
std::ostream& operator<<(std::ostream& ioStream, const TColumn& iColumn)
{
    return ioStream << iColumn.Type.toStdString() << (iColumn.NotNull ? " not null" : " null")
                    << (iColumn.Key ? " key" : "");
}

// Table -> column -> definition, names in lower case.
using TSchema = std::map<QString, std::map<QString, TColumn>>;

// Turns a type token of cExpectedColumns into the spelling ReadSchema gets from that engine. INT
// stays INT on SQLite and becomes integer on PostgreSQL and int on MariaDB; VARCHAR(32) becomes
// character varying(32) on PostgreSQL.
QString EngineType(const QString& iToken, TSQLEngine iEngine)
{
    const QString token = iToken.toUpper();
    // Splits a type with a length into its name and its number, so VARCHAR(32) gives VARCHAR and
    // 32.
    static const QRegularExpression sized(QStringLiteral("^(VARCHAR|CHAR)\\((\\d+)\\)$"));
    // SQLite reports the declared type text, so the tokens stand as they are. AUTO is the
    // exception, since the auto-numbered keys are declared INTEGER.
    if (iEngine == seSQLite)
        return token == QLatin1String("AUTO") ? QStringLiteral("INTEGER") : token;
    if (iEngine == sePostgreSQL) {
        // Types with a length are handled before the table below, which knows the bare names only.
        const QRegularExpressionMatch match = sized.match(token);
        if (match.hasMatch())
            return (match.captured(1) == QLatin1String("VARCHAR") ? QStringLiteral("character varying(%1)")
                                                                   : QStringLiteral("character(%1)"))
                .arg(match.captured(2));
        static const std::map<QString, QString> types = {
            {QStringLiteral("VARCHAR"), QStringLiteral("character varying")},
            {QStringLiteral("TEXT"), QStringLiteral("text")},
            {QStringLiteral("INT"), QStringLiteral("integer")},
            {QStringLiteral("AUTO"), QStringLiteral("integer")},
            {QStringLiteral("REAL"), QStringLiteral("real")},
            {QStringLiteral("FLOAT"), QStringLiteral("double precision")},
            {QStringLiteral("TIMESTAMP"), QStringLiteral("timestamp without time zone")},
            {QStringLiteral("TIME"), QStringLiteral("time without time zone")},
        };
        // An unknown token gets a question mark in front, which matches no real type, so the
        // schema comparison fails and shows the token.
        const auto found = types.find(token);
        return found == types.end() ? QStringLiteral("?") + token : found->second;
    }
    // AUTO and INT are the same type here; auto-numbering is not part of the comparison.
    if (token == QLatin1String("INT") || token == QLatin1String("AUTO"))
        return QStringLiteral("int");
    // MySQL and MariaDB by default treat REAL as another name for DOUBLE and report it as double.
    if (token == QLatin1String("REAL"))
        return QStringLiteral("double");
    return token.toLower();
}

// Builds the schema a database must show, from the lines of cExpectedColumns. Each line has six
// parts split by single blanks: table, column, three types and the flags, so a doubled blank would
// shift the parts.
TSchema ExpectedSchema(TSQLEngine iEngine)
{
    TSchema schema;
    // The raw text begins and ends with a line break, which would give empty lines without
    // SkipEmptyParts.
    for (const QString& line : QString::fromLatin1(cExpectedColumns).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u' ');
        const QString type = parts.at(iEngine == seSQLite ? 2 : iEngine == sePostgreSQL ? 3 : 4);
        const QString flags = parts.at(5);
        TColumn column;
        column.Type = EngineType(type, iEngine);
        // An example for the two flags: config name has K alone, so not null is false on SQLite
        // and true on the servers. stations idx has NKA, and SQLite again gives false because of
        // the A.
        column.Key = flags.contains(u'K');
        // Key columns are never null on the servers; SQLite reports an
        // INTEGER PRIMARY KEY as it is declared.
        column.NotNull = iEngine == seSQLite ? flags.contains(u'N') && !flags.contains(u'A')
                                             : flags.contains(u'N') || column.Key;
        // Column names are compared in lower case because PostgreSQL folds an unquoted name like
        // defaultLocation, while other engines report it as written.
        schema[parts.at(0)][parts.at(1).toLower()] = column;
    }
    return schema;
}

// For texts without parameters. The reference to the prepared statement is dropped on return and
// the caller holds the result set alone; ConfigValue and Matches prepare their own statement
// because they bind a value.
TRef<ISQLResultSet> Query(ISQLConnection& iConnection, const QString& iSQL)
{
    return iConnection.PrepareStatement(iSQL)->ExecuteQueryPrepared();
}

void Execute(ISQLConnection& iConnection, const QString& iSQL)
{
    iConnection.PrepareStatement(iSQL)->ExecuteUpdatePrepared();
}

// The -1 for no row keeps an empty result apart from a count of 0.
int Count(ISQLConnection& iConnection, const QString& iSQL)
{
    const TRef<ISQLResultSet> rows = Query(iConnection, iSQL);
    return rows->First() ? rows->GetInt(1) : -1;
}

// Reads tables, columns, types and keys from the engine's own catalogue and brings them to the
// form of ExpectedSchema. Names go to lower case and the differences in reporting are evened out
// here, so ExpectSchemaEquals can compare plainly.
TSchema ReadSchema(ISQLConnection& iConnection)
{
    TSchema schema;
    switch (iConnection.GetEngine()) {
    case seSQLite: {
        QStringList tables;
        // The table names are collected first, since the columns of each table need a query of
        // their own. Names starting with sqlite_ belong to SQLite itself, such as its table of
        // auto numbers.
        const TRef<ISQLResultSet> rows = Query(
            iConnection, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
                                        // The search index of the index script, not of the schema.
                                        "AND name NOT LIKE 'items_fts%'"));
        while (rows->Next())
            tables.append(rows->GetString(1));
        for (const QString& table : tables) {
            const TRef<ISQLResultSet> columns = Query(
                iConnection,
                QStringLiteral("PRAGMA table_info(%1)").arg(QuoteSQLName(table, TSQLDialectEngine::SQLite)));
            // The field pk is the position in the key counted from 1, and 0 for other columns, so
            // the second part of a compound key gives 2 and still counts as a key.
            while (columns->Next())
                schema[table.toLower()][columns->GetStringByName(QStringLiteral("name")).toLower()] =
                    TColumn{columns->GetStringByName(QStringLiteral("type")).toUpper(),
                            columns->GetIntByName(QStringLiteral("notnull")) != 0,
                            columns->GetIntByName(QStringLiteral("pk")) > 0};
        }
        break;
    }
    case sePostgreSQL: {
        const TRef<ISQLResultSet> rows = Query(
            iConnection, QStringLiteral("SELECT table_name, column_name, data_type, character_maximum_length, "
                                        "is_nullable FROM information_schema.columns WHERE table_schema = "
                                        "current_schema()"));
        while (rows->Next()) {
            // The type name comes without a length. A column declared VARCHAR(32) gives character
            // varying plus 32 and becomes character varying(32); without a declared length the
            // fourth value is null and the name stays bare.
            QString type = rows->GetString(3);
            if (!rows->IsNull(4))
                type += QStringLiteral("(%1)").arg(rows->GetInt(4));
            // Whether the column is part of the key is not in this view. It starts as false and
            // the second query below corrects it, so that query has to come after this loop.
            schema[rows->GetString(1).toLower()][rows->GetString(2).toLower()] =
                TColumn{type, rows->GetString(5) == QLatin1String("NO"), false};
        }
        // PostgreSQL lets two tables have constraints of the same name, hence the join on the
        // table name besides the constraint name and the schema.
        const TRef<ISQLResultSet> keys = Query(
            iConnection,
            QStringLiteral("SELECT k.table_name, k.column_name FROM information_schema.table_constraints c JOIN "
                           "information_schema.key_column_usage k ON k.constraint_name = c.constraint_name AND "
                           "k.table_schema = c.table_schema AND k.table_name = c.table_name WHERE c.constraint_type "
                           "= 'PRIMARY KEY' AND c.table_schema = current_schema()"));
        while (keys->Next())
            schema[keys->GetString(1).toLower()][keys->GetString(2).toLower()].Key = true;
        break;
    }
    case seMySQL: {
        // COLUMN_TYPE holds the length as well, as in varchar(191), so unlike PostgreSQL no second
        // value is needed. COLUMN_KEY gives PRI for each column of the primary key.
        const TRef<ISQLResultSet> rows = Query(
            iConnection, QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_KEY FROM "
                                        "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                        // The search index of the index script, not of the schema.
                                        "AND TABLE_NAME NOT LIKE 'item\\_ngram%'"));
        // Some server versions report INT with a display width, as in int(11), others as plain
        // int. Both are brought to int.
        static const QRegularExpression displayWidth(QStringLiteral("^int\\(\\d+\\)$"));
        while (rows->Next()) {
            QString type = rows->GetString(3).toLower();
            if (displayWidth.match(type).hasMatch())
                type = QStringLiteral("int");
            schema[rows->GetString(1).toLower()][rows->GetString(2).toLower()] =
                TColumn{type, rows->GetString(4) == QLatin1String("NO"), rows->GetString(5) == QLatin1String("PRI")};
        }
        break;
    }
    // No test here runs on SQL Server, so its schema stays empty.
    case seMSSQL:
        break;
    }
    return schema;
}

// Compares in two stages. The sets of table names come first, so a table too many or too few is
// named as such; then the columns of each expected table are compared under the table's name.
void ExpectSchemaEquals(const TSchema& iActual, const TSchema& iExpected)
{
    std::set<QString> actualTables;
    std::set<QString> expectedTables;
    for (const auto& [table, columns] : iActual)
        actualTables.insert(table);
    for (const auto& [table, columns] : iExpected)
        expectedTables.insert(table);
    EXPECT_EQ(actualTables, expectedTables);
    for (const auto& [table, columns] : iExpected) {
        SCOPED_TRACE(table.toStdString());
        const auto found = iActual.find(table);
        // A missing table has already failed the comparison of names, and the end of the map must
        // not be read.
        if (found != iActual.end()) {
            EXPECT_EQ(found->second, columns);
        }
    }
}

// Gives the names of the plain indices in lower case and sorted, so two readings can be compared
// as lists. Indices that serve a primary key are left out; on PostgreSQL and MariaDB the unique
// ones are as well.
QStringList ReadIndices(ISQLConnection& iConnection)
{
    QString sql;
    switch (iConnection.GetEngine()) {
    case seSQLite:
        // SQLite gives the indices it makes for keys and unique constraints names that begin with
        // sqlite_autoindex_; the pattern skips them.
        sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite_%'");
        break;
    case sePostgreSQL:
        // The flags in pg_index mark primary key and unique indices. Leaving both out keeps the
        // indices behind such constraints off the list.
        sql = QStringLiteral("SELECT i.relname FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid JOIN "
                             "pg_namespace n ON n.oid = i.relnamespace WHERE n.nspname = current_schema() AND NOT "
                             "x.indisprimary AND NOT x.indisunique");
        break;
    case seMySQL:
        // Without the indices InnoDB makes for foreign keys itself (named
        // after their column).
        sql = QStringLiteral("SELECT DISTINCT INDEX_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
                             "DATABASE() AND NON_UNIQUE = 1 AND INDEX_NAME <> 'PRIMARY' AND SEQ_IN_INDEX = 1 AND "
                             "INDEX_NAME <> COLUMN_NAME");
        break;
    case seMSSQL:
        break;
    }
    QStringList names;
    const TRef<ISQLResultSet> rows = Query(iConnection, sql);
    while (rows->Next())
        names.append(rows->GetString(1).toLower());
    // The queries have no ORDER BY, so the order is the engine's choice until here.
    names.sort();
    return names;
}

QString ConfigValue(ISQLConnection& iConnection, const QString& iName)
{
    const TRef<ISQLPreparedStatement> select =
        iConnection.PrepareStatement(QStringLiteral("SELECT value FROM config WHERE name=:name"));
    select->SetStringByName(QStringLiteral("name"), iName);
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    // A text that cannot be mistaken for an empty value stands for a missing row.
    return rows->First() ? rows->GetString(1) : QStringLiteral("<none>");
}

// Changes the recorded number alone. The tables keep their form, so the caller has to bring them
// to that version itself. It is an UPDATE, so the schemaversion row must already exist.
void SetSchemaVersion(ISQLConnection& iConnection, int iVersion)
{
    const TRef<ISQLPreparedStatement> update =
        iConnection.PrepareStatement(QStringLiteral("UPDATE config SET value=:value WHERE name='schemaversion'"));
    update->SetStringByName(QStringLiteral("value"), QString::number(iVersion));
    update->ExecuteUpdatePrepared();
}

// A database at schema 23 made from a fresh one: step 25 undone (the
// auth_ tables dropped), then step 24.
void UndoStepsTo23(ISQLConnection& iConnection)
{
    // Tables with a user_id, scope_id or group_id go before the auth_users, auth_scopes or
    // auth_groups they point to, so no reference from a remaining table stands in the way of a
    // DROP.
    for (const char* table : {"auth_sessions", "auth_tokens", "auth_group_members", "auth_group_scopes",
                              "auth_groups", "auth_user_scopes", "auth_users", "auth_clients", "auth_scopes"})
        Execute(iConnection, QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
    SetSchemaVersion(iConnection, 24);
    const TSQLEngine engine = iConnection.GetEngine();
    // Each assignment table with the table its template column refers to, needed to write the
    // foreign key anew on SQLite.
    const std::pair<const char*, const char*> assignments[] = {{"template_assignment", "templates"},
                                                               {"musictemplate_assignment", "musictemplates"},
                                                               {"transitiontemplate_assignment", "transitiontemplates"}};
    for (const auto& [table, templates] : assignments) {
        const QString name = QLatin1String(table);
        // SQLite cannot drop a column that is part of the primary key, so the table is rebuilt:
        // make the old form, copy the rows, drop the current table and take over its name. The old
        // key has no condition, so two rows that differ in their condition alone would collide
        // during the copy.
        if (engine == seSQLite) {
            Execute(iConnection,
                    QStringLiteral("CREATE TABLE old_assignment (station INT NOT NULL REFERENCES stations, subplaylist "
                                   "INT NOT NULL DEFAULT 0, weekday INT NOT NULL, hour INT NOT NULL, template INT NOT "
                                   "NULL REFERENCES %1, PRIMARY KEY (station, subplaylist, weekday, hour))")
                        .arg(QLatin1String(templates)));
            Execute(iConnection, QStringLiteral("INSERT INTO old_assignment (station, subplaylist, weekday, hour, "
                                                "template) SELECT station, subplaylist, weekday, hour, template FROM %1")
                                     .arg(name));
            Execute(iConnection, QStringLiteral("DROP TABLE %1").arg(name));
            Execute(iConnection, QStringLiteral("ALTER TABLE old_assignment RENAME TO %1").arg(name));
        } else if (engine == sePostgreSQL) {
            // PostgreSQL drops the primary key together with a column it contains, so the shorter
            // key has to be added afterwards.
            Execute(iConnection, QStringLiteral("ALTER TABLE %1 DROP COLUMN condition").arg(name));
            Execute(iConnection,
                    QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %1_pkey PRIMARY KEY (station, subplaylist, weekday, "
                                   "hour)")
                        .arg(name));
        } else {
            // All changes go in one ALTER, so the old key, its column and the new key change
            // places in a single statement. The column needs backticks because CONDITION is a
            // reserved word in MySQL.
            Execute(iConnection, QStringLiteral("ALTER TABLE %1 DROP PRIMARY KEY, DROP COLUMN `condition`, ADD "
                                                "PRIMARY KEY (station, subplaylist, weekday, hour)")
                                     .arg(name));
        }
    }
    // Undoing step 24 also takes these columns from playlist and items; a step that adds them
    // would fail if they were still there.
    for (const char* column : {"starttime", "startposition", "stoptime"})
        Execute(iConnection, QStringLiteral("ALTER TABLE playlist DROP COLUMN %1").arg(QLatin1String(column)));
    for (const char* column : {"level_peak", "level_truepeak", "level_loudness", "options"})
        Execute(iConnection, QStringLiteral("ALTER TABLE items DROP COLUMN %1").arg(QLatin1String(column)));
    // Set last, once the tables have the form of 23.
    SetSchemaVersion(iConnection, 23);
}

// What the page would show and answer.
struct TPageRecord
{
    QStringList Messages;
    QStringList Versions;
    QStringList Questions;
    // Empty until EnableUpgrade is called, so a test can tell no call from a call with false.
    std::optional<bool> UpgradeEnabled;
    // "pause" and "resume" of the freeze detection.
    QStringList FreezeDetection;
    // The reply to each question. It is read when the question comes, so a test may change it
    // between two calls.
    bool Answer = true;
};

// Connects the setup to a record in place of a page. The callbacks hold a reference, so the record
// must outlive the setup that gets them. AskAdminPasswords is not set here; the password test adds
// its own.
TDBSetupCallbacks RecordingCallbacks(TPageRecord& ioRecord)
{
    TDBSetupCallbacks callbacks;
    callbacks.Confirm = [&ioRecord](const QString& iQuestion, bool) {
        ioRecord.Questions.append(iQuestion);
        return ioRecord.Answer;
    };
    callbacks.ShowMessage = [&ioRecord](const QString& iMessage) { ioRecord.Messages.append(iMessage); };
    callbacks.ShowCurrentVersion = [&ioRecord](const QString& iText) { ioRecord.Versions.append(iText); };
    callbacks.EnableUpgrade = [&ioRecord](bool iEnabled) { ioRecord.UpgradeEnabled = iEnabled; };
    callbacks.PauseFreezeDetection = [&ioRecord](bool iPaused) {
        ioRecord.FreezeDetection.append(iPaused ? QStringLiteral("pause") : QStringLiteral("resume"));
    };
    return callbacks;
}

// Gives each test a database of its own on the engine of its parameter, and a setup for it.
// fConnection is separate from the connections the setup opens, so the checks read what was really
// stored.
class DBSchemaSetupTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    void SetUp() override
    {
        fDatabase = std::make_unique<TTestDatabase>(GetParam().Engine);
        fConnection = fDatabase->Open();
        fSetup = MakeSetup();
    }

    // The string is copied into the lambda, so the setup can open a new connection at a later time
    // without going back to fDatabase.
    std::unique_ptr<TDBSchemaSetup> MakeSetup()
    {
        const QString connectionString = fDatabase->ConnectionString();
        return std::make_unique<TDBSchemaSetup>(
            DBSQLServerTypeOfEngine(GetParam().Engine),
            [connectionString] { return CreateSQLConnection(connectionString); }, RecordingCallbacks(fPage));
    }

    // Declared first and so destroyed last: fSetup holds callbacks that refer to this record. The
    // setup and the connection in turn go before the database.
    TPageRecord fPage;
    std::unique_ptr<TTestDatabase> fDatabase;
    TRef<ISQLConnection> fConnection;
    std::unique_ptr<TDBSchemaSetup> fSetup;
};

TEST_P(DBSchemaSetupTest, AFreshDatabaseHasTheSchemaOneStationAndTwoConfigRows)
{
    const QString databaseID = fSetup->PerformInitialSetup();
    // Braces, upper-case hex digits and groups of 8, 4, 4, 4 and 12: the usual text form of a
    // GUID.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"))
                    .match(databaseID)
                    .hasMatch())
        << databaseID.toStdString();
    EXPECT_EQ(fPage.Messages, QStringList{QStringLiteral("Setup completed successfully.")});
    ExpectSchemaEquals(ReadSchema(*fConnection), ExpectedSchema(GetParam().Engine));

    const TRef<ISQLResultSet> stations = Query(*fConnection, QStringLiteral("SELECT idx, name FROM stations"));
    ASSERT_TRUE(stations->First());
    EXPECT_EQ(stations->GetInt(1), 1);
    EXPECT_EQ(stations->GetString(2), QStringLiteral("Default"));
    EXPECT_FALSE(stations->Next());
    const TRef<ISQLResultSet> config = Query(*fConnection, QStringLiteral("SELECT name, value FROM config ORDER BY name"));
    QStringList rows;
    while (config->Next())
        rows.append(config->GetString(1) + u'=' + config->GetString(2));
    // Comparing the whole list shows that the setup writes no other config row. ORDER BY name puts
    // dbid first.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("dbid=") + databaseID, QStringLiteral("schemaversion=25")}));

    // Up to date: the check says so, and an upgrade does nothing but report.
    fPage.Messages.clear();
    // The version comes back as the result, while the verdict goes to the page through ShowMessage
    // and EnableUpgrade.
    EXPECT_EQ(fSetup->CheckSchema(), 25);
    EXPECT_EQ(fPage.Messages, QStringList{QStringLiteral("Your database schema is up to date.")});
    // The optional must hold false: the page was told that there is nothing to upgrade, not just
    // left alone.
    EXPECT_EQ(fPage.UpgradeEnabled, std::optional<bool>(false));
    EXPECT_TRUE(fSetup->Upgrade());
    EXPECT_EQ(fPage.Messages.last(), QStringLiteral("Upgrade completed successfully."));
    EXPECT_EQ(GetSchemaVersion(*fConnection), 25);
}

TEST_P(DBSchemaSetupTest, TheIndexScriptRunTwiceChangesNothing)
{
    fSetup->PerformInitialSetup();
    // The initial setup has already run the index script, since the full list is expected before
    // CheckIndices is called.
    const QStringList indices = ReadIndices(*fConnection);
    // Indices that each of the three engines has. The blocks below add the ones that differ; a new
    // plain index in a script has to be entered here or in the block of its engine.
    QStringList expected = {
        "items_externalid", "items_artist", "items_title", "items_type", "items_endtype", "items_xmltype",
        "items_storagefilename", "item_folders_folder", "item_attributes_itemname", "item_attributes_namevalue",
        "item_containercontent_subitem", "item_cuedata_item", "playlist_stationitemslot", "playlist_item",
        "playlistlog_station", "playlistlog_item", "playlistlog_stationitemstarttime", "playlistlog_uniqueid",
        "playlistlog_stationstarttime", "item_restrictions_not_before", "item_restrictions_not_after",
        "item_campaigns_not_before", "item_campaigns_not_after", "item_campaign_stations_station",
        "folders_parent_idx", "auth_users_name_idx", "auth_user_scopes_userid_idx", "auth_group_members_userid_idx",
        "auth_tokens_scopeid_token_idx", "auth_tokens_userid_scopeid_idx", "auth_tokens_scope_refreshtoken_idx",
        "auth_sessions_userid_scopeid_idx", "auth_sessions_sid_idx"};
    // ReadIndices finds these five on SQLite and PostgreSQL but not on MariaDB.
    if (GetParam().Engine != seMySQL)
        expected << "item_campaign_stations_item_campaign_idx" << "item_campaign_regions_item_campaign_idx"
                 << "item_campaign_entries_item_campaign_idx" << "item_campaigns_reminder"
                 << "item_restrictions_station";
    if (GetParam().Engine == seSQLite)
        expected << "items_storagefilename_nocase";
    if (GetParam().Engine == seMySQL)
        expected << "items_storage" << "item_ngrams_item";
    if (GetParam().Engine == sePostgreSQL)
        expected << "items_storagelowerfilename" << "items_title_trgm" << "items_artist_trgm"
                 << "items_externalid_trgm" << "items_comment_trgm" << "item_attributes_value_trgm"
                 << "playlistlog_starttime_brin";
    expected.sort();
    // Joined into one text, so that gtest prints both lists whole on a mismatch.
    EXPECT_EQ(indices.join(u' ').toStdString(), expected.join(u' ').toStdString());

    // Taken after the first run and compared after two more, so a column or table added by a
    // repeated run shows up.
    const TSchema schema = ReadSchema(*fConnection);
    fPage.Messages.clear();
    for (int run = 0; run < 2; ++run)
        EXPECT_TRUE(fSetup->CheckIndices());
    EXPECT_EQ(fPage.Messages, (QStringList{QStringLiteral("Task completed."), QStringLiteral("Task completed.")}));
    EXPECT_EQ(fPage.Questions.last(), QStringLiteral("Perform maintenance task? This may take a few minutes."));
    EXPECT_EQ(ReadIndices(*fConnection).join(u' '), indices.join(u' '));
    ExpectSchemaEquals(ReadSchema(*fConnection), schema);
}

TEST_P(DBSchemaSetupTest, MaintenanceDeletesOnlyItsOwnRows)
{
    fSetup->PerformInitialSetup();
    const QString old = QStringLiteral("2000-01-01 10:00:00");
    // Ten days back is well within the limit of 180 used below, and it is computed from today so
    // that it stays so. The digits and colons in the format are no format letters and pass into
    // the result unchanged.
    const QString recent = QDate::currentDate().addDays(-10).toString(QStringLiteral("yyyy-MM-dd 10:00:00"));
    Execute(*fConnection, QStringLiteral("INSERT INTO items (title) VALUES ('Song')"));
    // Each of the two times gives a playlist row and a log row, so both tables start with two.
    // Station 1 is the one the setup made and item 1 is the song inserted above.
    for (const QString& slot : {old, recent}) {
        const TRef<ISQLPreparedStatement> insert = fConnection->PrepareStatement(
            QStringLiteral("INSERT INTO playlist (station, subplaylist, slot, pos, item) VALUES (1, 0, :slot, 0, 1)"));
        insert->SetStringByName(QStringLiteral("slot"), slot);
        insert->ExecuteUpdatePrepared();
        const TRef<ISQLPreparedStatement> log = fConnection->PrepareStatement(
            QStringLiteral("INSERT INTO playlistlog (starttime, station, item) VALUES (:time, 1, 1)"));
        log->SetStringByName(QStringLiteral("time"), slot);
        log->ExecuteUpdatePrepared();
    }
    // This row and the attribute row after it share the time of the old slot, and the counts below
    // show that they stay when its playlist row goes.
    Execute(*fConnection, QStringLiteral("INSERT INTO playlist_info (station, subplaylist, slot, version) VALUES (1, 0, "
                                         "'2000-01-01 10:00:00', 3)"));
    Execute(*fConnection, QStringLiteral("INSERT INTO playlist_attributes (station, slot, name, value) VALUES (1, "
                                         "'2000-01-01 10:00:00', 'Show', 'Morning')"));
    Execute(*fConnection, QStringLiteral("INSERT INTO item_icons (item, filename, data) VALUES (1, 'a.png', 'AAAA')"));

    // Declined: nothing happens.
    fPage.Answer = false;
    EXPECT_FALSE(fSetup->DeleteOldPlaylists(180));
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM playlist")), 2);
    // Raised although the answer is still no, so the check of the number does not depend on a
    // confirmed question.
    EXPECT_THROW(fSetup->DeleteOldPlaylists(-1), EArgumentOutOfRangeException);

    // Neither the declined call nor the refused one has touched the freeze detection.
    EXPECT_TRUE(fPage.FreezeDetection.isEmpty());
    fPage.Answer = true;
    EXPECT_TRUE(fSetup->DeleteOldPlaylists(180));
    // One pause and one resume, in this order, for a task that really runs.
    EXPECT_EQ(fPage.FreezeDetection, (QStringList{QStringLiteral("pause"), QStringLiteral("resume")}));
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM playlist")), 1);
    // Deleting playlists leaves the history alone: both log rows are still there. CleanUpHistory
    // below does the reverse and leaves the remaining playlist row.
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM playlistlog")), 2);
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM playlist_info")), 1);
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM playlist_attributes")), 1);
    EXPECT_TRUE(fSetup->CleanUpHistory(180));
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM playlistlog")), 1);
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM playlist")), 1);
    EXPECT_TRUE(fSetup->DeletePlaylistItemIcons());
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM item_icons")), 0);
    // The icon goes but its item stays.
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM items")), 1);
    EXPECT_EQ(fPage.Messages.last(), QStringLiteral("Task completed."));

    if (GetParam().Engine == seSQLite) {
        EXPECT_TRUE(fSetup->CompactDatabase());
    } else {
        // PostgreSQL and MariaDB refuse to compact with an exception, whereas the missing
        // full-text search on MariaDB is told by a message.
        EXPECT_THROW(fSetup->CompactDatabase(), EMessage);
        fPage.Messages.clear();
        if (GetParam().Engine == seMySQL) {
            fSetup->SetupFullText();
            EXPECT_EQ(fPage.Messages,
                      QStringList{QStringLiteral("Native SQL full text search is not supported for this server type.")});
        }
    }
}

TEST_P(DBSchemaSetupTest, UpgradesFrom23StepByStepToTheFreshSchema)
{
    fSetup->PerformInitialSetup();
    Execute(*fConnection, QStringLiteral("INSERT INTO templates (name) VALUES ('Morning')"));
    // This row must survive the way back to 23 and the upgrade; the check at the end looks for it
    // by its hour 6.
    Execute(*fConnection, QStringLiteral("INSERT INTO template_assignment (station, subplaylist, weekday, hour, "
                                         "template) VALUES (1, 0, 1, 6, 1)"));
    UndoStepsTo23(*fConnection);
    // Proves that the way back has worked, since an upgrade over tables that are already current
    // would show little.
    EXPECT_EQ(ReadSchema(*fConnection).count(QStringLiteral("auth_users")), 0u);

    fPage.Messages.clear();
    EXPECT_EQ(fSetup->CheckSchema(), 23);
    EXPECT_EQ(fPage.Messages, QStringList{QStringLiteral("Your database schema needs to be upgraded.")});
    EXPECT_EQ(fPage.UpgradeEnabled, std::optional<bool>(true));

    fPage.Versions.clear();
    fPage.Questions.clear();
    EXPECT_TRUE(fSetup->Upgrade());
    // First a question mark, then the version found, then each version as its step is done.
    EXPECT_EQ(fPage.Versions, (QStringList{"?", "23", "24", "25"}));
    EXPECT_EQ(fPage.Messages.last(), QStringLiteral("Upgrade completed successfully."));
    // One question covers both steps.
    ASSERT_EQ(fPage.Questions.size(), 1);
    EXPECT_TRUE(fPage.Questions.first().startsWith(
        QStringLiteral("The schema upgrade cannot be undone, and the database will stop working with older program "
                       "version once it has been upgraded.")));
    // The question names the backup tool of the engine, and on MariaDB it also warns that a step
    // cannot be rolled back.
    if (GetParam().Engine == sePostgreSQL) {
        EXPECT_TRUE(fPage.Questions.first().contains(QStringLiteral("pg_dump")));
    }
    if (GetParam().Engine == seMySQL) {
        EXPECT_TRUE(fPage.Questions.first().contains(QStringLiteral("mariadb-dump")) &&
                    fPage.Questions.first().contains(QStringLiteral("cannot roll back")));
    }

    EXPECT_EQ(GetSchemaVersion(*fConnection), 25);
    ExpectSchemaEquals(ReadSchema(*fConnection), ExpectedSchema(GetParam().Engine));
    // Each engine keeps the one IF form that names it, so the column is condition or, for MySQL,
    // the same in backticks. At 23 the row had no condition, so Default was filled in by the
    // upgrade.
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM template_assignment WHERE "
                                                 "{IF MySQL}`condition`{FI}{IF SQLite}condition{FI}{IF PG}condition{FI}"
                                                 " = 'Default' AND hour = 6")),
              1);
}

TEST_P(DBSchemaSetupTest, AFailingStepKeepsTheVersionBeforeAndReportsItsNumber)
{
    fSetup->PerformInitialSetup();
    UndoStepsTo23(*fConnection);
    const TSQLConnectionSettings settings = ParseSQLConnectionString(fDatabase->ConnectionString());
    // The folder is removed together with the dump at the end of the test.
    QTemporaryDir folder;
    const QString dump = folder.filePath(QStringLiteral("dump.sql"));
    // Stays empty on the other engines, where the server settings are not needed.
    const QHash<QString, QString> servers = GetParam().Engine == seMySQL ? TestServerSettings() : QHash<QString, QString>();
    // Runs a MariaDB client program, with a file as its input or output where one is given. An
    // ASSERT inside ends the lambda and marks the test as failed.
    const auto mariadb = [&](const QString& iProgram, const QStringList& iArguments, const QString& iInput,
                             const QString& iOutput) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The client reads the password from this variable, which keeps it off the command line.
        environment.insert(QStringLiteral("MYSQL_PWD"), servers.value(QStringLiteral("MARIADB_PASSWORD")));
        process.setProcessEnvironment(environment);
        if (!iInput.isEmpty())
            process.setStandardInputFile(iInput);
        if (!iOutput.isEmpty())
            process.setStandardOutputFile(iOutput);
        // The option --no-defaults must come first to be accepted; it keeps the option files of
        // the machine out of the run.
        process.start(iProgram, QStringList{QStringLiteral("--no-defaults"), QStringLiteral("-h"),
                                            QStringLiteral("127.0.0.1"), QStringLiteral("-P"),
                                            servers.value(QStringLiteral("MARIADB_PORT")), QStringLiteral("-u"),
                                            servers.value(QStringLiteral("MARIADB_USER"))} +
                                    iArguments);
        // Waits up to two minutes. A program that could not be started gives false here too.
        ASSERT_TRUE(process.waitForFinished(120000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    };
    // MariaDB commits DDL at once: the backup comes first.
    if (GetParam().Engine == seMySQL)
        mariadb(QStringLiteral("mariadb-dump"), {QStringLiteral("--single-transaction"), settings.Database}, {}, dump);

    // Step 25 meets a table in its way after creating the others.
    Execute(*fConnection, QStringLiteral("CREATE TABLE auth_sessions (x INT)"));
    // FAIL leaves the test by return, not by an exception, so the catch below sees errors of the
    // upgrade alone.
    try {
        fSetup->Upgrade();
        FAIL() << "the upgrade succeeded";
    } catch (const EMessage& e) {
        // The engine's own text follows and differs, so the beginning is compared alone.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error upgrading to version 25: "))) << e.what();
    }
    // Step 24 was finished and recorded before step 25 failed, so the database stands at 24 and
    // not at the 23 it started from.
    EXPECT_EQ(GetSchemaVersion(*fConnection), 24);
    EXPECT_EQ(fPage.Versions.last(), QStringLiteral("24"));
    // auth_users stands for the tables that step 25 makes before it meets auth_sessions.
    const bool rolledBack = ReadSchema(*fConnection).count(QStringLiteral("auth_users")) == 0;
    if (GetParam().Engine != seMySQL) {
        EXPECT_TRUE(rolledBack);
        return;
    }
    // On MariaDB the tables made before the error stay, and a second upgrade would meet them. The
    // rest of the test therefore brings the database back from the dump.
    EXPECT_FALSE(rolledBack);

    // Lets go of the connection before its database is dropped.
    fConnection = nullptr;
    // Connected to the server's own mysql database, as the one under test is about to go.
    TRef<ISQLConnection> admin = CreateSQLConnection(TestServerConnectionString(seMySQL, QStringLiteral("mysql")));
    Execute(*admin, QStringLiteral("DROP DATABASE %1").arg(settings.Database));
    // A dump of a single database has no CREATE DATABASE in it, so the empty database is made
    // first.
    Execute(*admin, QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                        .arg(settings.Database));
    mariadb(QStringLiteral("mariadb"), {settings.Database}, dump, {});
    fConnection = fDatabase->Open();
    // The dump was made before the blocking auth_sessions table, so the upgrade now finds its way
    // free.
    EXPECT_EQ(GetSchemaVersion(*fConnection), 23);
    // The same setup object can go on after the failure and the exchange of the database.
    EXPECT_TRUE(fSetup->Upgrade());
    EXPECT_EQ(GetSchemaVersion(*fConnection), 25);
    ExpectSchemaEquals(ReadSchema(*fConnection), ExpectedSchema(seMySQL));
}

INSTANTIATE_TEST_SUITE_P(Engines, DBSchemaSetupTest, ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB),
                         TTestEngineName());

// Turns each old template into an XML text naming its row and items.
class TFakeLegacyTemplateLoader final : public TRefCounted, public IDBLegacyTemplateLoader
{
public:
    // The LEFT JOIN keeps a template without items, for which COUNT(i.pos) gives 0 because it
    // skips nulls. No row at all then means that the number is unknown, and that raises. The old
    // rows are read through the connection handed in, not through one of its own.
    QString LoadLegacyTemplateXML(ISQLConnection& iConnection, int iTemplateID) override
    {
        const TRef<ISQLPreparedStatement> select = iConnection.PrepareStatement(
            QStringLiteral("SELECT t.name, COUNT(i.pos) FROM templates t LEFT JOIN templateitems i ON i.template = "
                           "t.idx WHERE t.idx = :idx GROUP BY t.name"));
        select->SetIntByName(QStringLiteral("idx"), iTemplateID);
        const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
        if (!rows->First())
            throw EMessage(QStringLiteral("Invalid ID: %1").arg(iTemplateID));
        return QStringLiteral("<Template ID=\"%1\" Name=\"%2\" Items=\"%3\"/>")
            .arg(iTemplateID)
            .arg(rows->GetString(1))
            .arg(rows->GetInt(2));
    }

protected:
    // Protected, so outside code cannot delete the object directly and has to go through its
    // references.
    ~TFakeLegacyTemplateLoader() override = default;
};

// A class of its own with the same members, so that its tests can run on a shorter list of engines
// than those of DBSchemaSetupTest.
class DBSchemaOldUpgradeTest : public DBSchemaSetupTest
{
};

TEST_P(DBSchemaOldUpgradeTest, UpgradesFrom16KeepingTheConvertedData)
{
    // The database starts from the old tables of the fixture, not from PerformInitialSetup.
    RunSQLScript(*fConnection, QStringLiteral("fixture_v16_") + DBSQLServerTypeScriptSuffix(DBSQLServerTypeOfEngine(GetParam().Engine)), false);
    fSetup->SetLegacyTemplateLoader(MakeRef<TFakeLegacyTemplateLoader>());
    // The artist groups of schemas 20 to 22, written while the upgrade
    // passes 22, by another connection as another program would.
    const TRef<ISQLConnection> other = fDatabase->Open();
    TDBSetupCallbacks callbacks = RecordingCallbacks(fPage);
    // The rows have to be written in the middle of the upgrade, because neither the start at 16
    // nor the end at 25 has the table artistgroups. Another connection can do so when 22 is
    // reported, which needs the work up to 22 to be committed by then.
    callbacks.ShowCurrentVersion = [&](const QString& iText) {
        fPage.Versions.append(iText);
        if (iText == QLatin1String("22"))
            Execute(*other, QStringLiteral("INSERT INTO artistgroups (idx, artist) VALUES (1, 'A'), (1, 'B'), (2, 'C')"));
    };
    const QString connectionString = fDatabase->ConnectionString();
    // A second setup, because the callbacks are given at construction and this test has its own
    // for the version.
    TDBSchemaSetup setup(DBSQLServerTypeOfEngine(GetParam().Engine),
                         [connectionString] { return CreateSQLConnection(connectionString); }, callbacks);
    setup.SetLegacyTemplateLoader(MakeRef<TFakeLegacyTemplateLoader>());
    EXPECT_TRUE(setup.Upgrade());
    // Each step from 17 to 25 is reported in order; none is jumped over.
    EXPECT_EQ(fPage.Versions,
              (QStringList{"?", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25"}));
    ExpectSchemaEquals(ReadSchema(*fConnection), ExpectedSchema(GetParam().Engine));

    // Rows with the same idx form one inner list: A and B share 1 and C has 2, which gives two
    // lists in the order of idx.
    EXPECT_EQ(ConfigValue(*fConnection, QStringLiteral("ArtistGroups")), QStringLiteral("[[\"A\",\"B\"],[\"C\"]]"));
    EXPECT_EQ(ConfigValue(*fConnection, QStringLiteral("schemaversion")), QStringLiteral("25"));
    const TRef<ISQLResultSet> templates = Query(*fConnection, QStringLiteral("SELECT xmldata FROM templates"));
    ASSERT_TRUE(templates->First());
    // The text comes from the fake loader. Its count of one item shows that the old item rows were
    // still there when step 17 called it.
    EXPECT_EQ(templates->GetString(1), QStringLiteral("<Template ID=\"1\" Name=\"Morning\" Items=\"1\"/>"));
    const TRef<ISQLResultSet> item = Query(
        *fConnection, QStringLiteral("SELECT artist, storage, filename FROM items WHERE idx = 1"));
    ASSERT_TRUE(item->First());
    EXPECT_EQ(item->GetString(1), QStringLiteral("Singer"));
    EXPECT_EQ(item->GetInt(2), 1);
    EXPECT_EQ(item->GetString(3), QStringLiteral("pop/song.mp3"));
    const TRef<ISQLResultSet> icon = Query(*fConnection, QStringLiteral("SELECT item, filename, data FROM item_icons"));
    ASSERT_TRUE(icon->First());
    EXPECT_EQ(icon->GetInt(1), 1);
    EXPECT_EQ(icon->GetString(2), QStringLiteral("cover.png"));
    EXPECT_FALSE(icon->Next());
    // The station column went; one row per item and name stays, the first station's.
    const TRef<ISQLResultSet> attributes =
        Query(*fConnection, QStringLiteral("SELECT item, name, value FROM item_attributes ORDER BY item"));
    QStringList rows;
    while (attributes->Next())
        rows.append(QStringLiteral("%1 %2 %3").arg(attributes->GetInt(1)).arg(attributes->GetString(2), attributes->GetString(3)));
    EXPECT_EQ(rows, (QStringList{"1 Mood happy", "2 Tempo fast"}));
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM item_folders")), 1);
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM folder_config")), 1);
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM playlist WHERE subplaylist = 0 AND pos = 0")), 1);
    // The column can stand without backticks here, as this suite does not run on MariaDB.
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM template_assignment WHERE condition = 'Default'")), 1);
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM playlistlog WHERE uniqueid = 'u1'")), 1);
}

TEST_P(DBSchemaOldUpgradeTest, AnOldTemplateWithoutTheSchedulerFailsStep17)
{
    RunSQLScript(*fConnection, QStringLiteral("fixture_v16_") + DBSQLServerTypeScriptSuffix(DBSQLServerTypeOfEngine(GetParam().Engine)), false);
    // No loader is set on this setup, and the fixture has a template to convert. The step fails as
    // a whole: the version stays at 16 and the old item row is kept.
    EXPECT_THROW(fSetup->Upgrade(), EMessage);
    EXPECT_EQ(GetSchemaVersion(*fConnection), 16);
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM templateitems")), 1);
}

// The last test of this file shows that MariaDB has no script for step 23, which an upgrade from
// 16 has to pass.
INSTANTIATE_TEST_SUITE_P(Engines, DBSchemaOldUpgradeTest, ::testing::Values(cTestSQLite, cTestPostgreSQL),
                         TTestEngineName());

// Covers the full-text objects and the trigram indices, which PostgreSQL alone has among the
// tested engines. The schema is already set up when a test begins.
class DBSchemaPostgreSQLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fDatabase = std::make_unique<TTestDatabase>(sePostgreSQL);
        fConnection = fDatabase->Open();
        const QString connectionString = fDatabase->ConnectionString();
        fSetup = std::make_unique<TDBSchemaSetup>(
            stPG, [connectionString] { return CreateSQLConnection(connectionString); }, RecordingCallbacks(fPage));
        fSetup->PerformInitialSetup();
    }

    // The items whose search text holds the word, in order of their numbers. With the simple
    // configuration words are put in lower case but not stemmed, so the word must match whole:
    // mood finds Mood, but moo would not.
    QList<int> Matches(const QString& iWord)
    {
        const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
            QStringLiteral("SELECT item FROM item_search WHERE search_vector @@ to_tsquery('simple', :word) ORDER BY item"));
        select->SetStringByName(QStringLiteral("word"), iWord);
        const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
        QList<int> items;
        while (rows->Next())
            items.append(rows->GetInt(1));
        return items;
    }

    TPageRecord fPage;
    std::unique_ptr<TTestDatabase> fDatabase;
    TRef<ISQLConnection> fConnection;
    std::unique_ptr<TDBSchemaSetup> fSetup;
};

TEST_F(DBSchemaPostgreSQLTest, FullTextObjectsSetUpTwiceFollowTheItems)
{
    // Made before the full-text objects exist, so SetupFullText has to fill the index for rows
    // already there. The second item has a null artist and must be found all the same.
    Execute(*fConnection, QStringLiteral("INSERT INTO items (title, artist) VALUES ('Alpha', 'Beta'), ('Gamma', NULL)"));
    Execute(*fConnection, QStringLiteral("INSERT INTO item_attributes (item, name, value) VALUES (1, 'Mood', 'happy')"));
    fPage.Messages.clear();
    fSetup->SetupFullText();
    fSetup->SetupFullText();
    EXPECT_EQ(fPage.Messages, (QStringList{QStringLiteral("Setup completed successfully."),
                                           QStringLiteral("Setup completed successfully.")}));
    // Six names and a count of exactly six: the second setup left one function of each name and
    // made no further ones.
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = "
                                                 "p.pronamespace WHERE n.nspname = current_schema() AND p.proname IN "
                                                 "('build_item_search_vector', 'refresh_item_search', "
                                                 "'mark_item_search_dirty', 'trg_refresh_item_search_from_items', "
                                                 "'trg_refresh_item_search_from_item_attributes', "
                                                 "'trg_process_item_search_dirty')")),
              6);
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM pg_trigger WHERE tgname IN "
                                                 "('items_search_refresh', 'item_attributes_search_refresh', "
                                                 "'item_search_dirty_process')")),
              3);
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = "
                                                 "'item_search_vector_gin'")),
              1);
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM item_search")), 2);
    EXPECT_EQ(Matches(QStringLiteral("happy")), QList<int>{1});
    // The name of an attribute can be searched as well as its value.
    EXPECT_EQ(Matches(QStringLiteral("mood")), QList<int>{1});
    EXPECT_EQ(Matches(QStringLiteral("gamma")), QList<int>{2});

    // Outside an explicit transaction each statement commits at once, so the triggers have filled
    // the search row by the next query.
    Execute(*fConnection, QStringLiteral("INSERT INTO items (title) VALUES ('Delta')"));
    EXPECT_EQ(Matches(QStringLiteral("delta")), QList<int>{3});
    // The attributes go first, then the item; its search row has to go with it.
    Execute(*fConnection, QStringLiteral("DELETE FROM item_attributes WHERE item = 1"));
    Execute(*fConnection, QStringLiteral("DELETE FROM items WHERE idx = 1"));
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM item_search WHERE item = 1")), 0);

    // Many changes in one transaction: rebuilt once, at commit, as they end.
    fConnection->BeginTransaction();
    // Three changes to one item, of which just the last may be found after the commit: Final is,
    // Second is not.
    for (const char* title : {"First", "Second", "Final"})
        Execute(*fConnection, QStringLiteral("UPDATE items SET title = '%1' WHERE idx = 2").arg(QLatin1String(title)));
    Execute(*fConnection, QStringLiteral("INSERT INTO item_attributes (item, name, value) VALUES (2, 'Key', 'Value')"));
    // Within the transaction the search still gives the old title, because the rebuild waits for
    // the commit.
    EXPECT_EQ(Matches(QStringLiteral("gamma")), QList<int>{2});
    fConnection->CommitTransaction();
    EXPECT_EQ(Matches(QStringLiteral("final")), QList<int>{2});
    EXPECT_EQ(Matches(QStringLiteral("value")), QList<int>{2});
    EXPECT_TRUE(Matches(QStringLiteral("gamma")).isEmpty());
    EXPECT_TRUE(Matches(QStringLiteral("second")).isEmpty());
    // The list of changed items is emptied by the rebuild, so nothing is left to do again.
    EXPECT_EQ(Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM item_search_dirty")), 0);
}

TEST_F(DBSchemaPostgreSQLTest, ARoleThatMayNotCreateExtensionsGetsAllButTheTrigramIndices)
{
    const TSQLConnectionSettings settings = ParseSQLConnectionString(fDatabase->ConnectionString());
    // A database of its own, owned by the test's login; the role may only
    // make objects in its schema.
    TTestDatabase restricted(sePostgreSQL);
    const QString database = ParseSQLConnectionString(restricted.ConnectionString()).Database;
    // Roles belong to the whole server, not to one database, so the name is derived from the
    // database's name to keep it from meeting another.
    const QString role = database + QStringLiteral("_setup");
    const QString password = QStringLiteral("c0ffee%1").arg(QCoreApplication::applicationPid());
    TRef<ISQLConnection> owner = restricted.Open();
    Execute(*owner, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, password));
    // CREATE on the schema is enough for tables, functions and indices. It is not CREATE on the
    // database, which even a trusted extension asks for, so the trigram extension is out of this
    // role's reach.
    Execute(*owner, QStringLiteral("GRANT USAGE, CREATE ON SCHEMA public TO %1").arg(role));
    const QString connectionString =
        QStringLiteral("DriverID=PG;Server=127.0.0.1;Port=%1;Database=%2;User_Name=%3;Password=%4")
            .arg(settings.Port)
            .arg(database, role, password);
    {
        // The setup and the connection live in this inner block, so the role's connections are
        // released before its objects are dropped.
        TPageRecord page;
        TDBSchemaSetup setup(stPG, [connectionString] { return CreateSQLConnection(connectionString); },
                             RecordingCallbacks(page));
        setup.PerformInitialSetup();
        EXPECT_EQ(page.Messages, QStringList{QStringLiteral("Setup completed successfully.")});
        const TRef<ISQLConnection> connection = CreateSQLConnection(connectionString);
        ExpectSchemaEquals(ReadSchema(*connection), ExpectedSchema(sePostgreSQL));
        // fConnection belongs to the fixture's own database, set up by a login that may create
        // extensions. Its list without the names ending in _trgm is what the limited role must
        // get.
        QStringList withTrigrams = ReadIndices(*fConnection);
        QStringList expected;
        for (const QString& index : withTrigrams)
            if (!index.endsWith(QLatin1String("_trgm")))
                expected.append(index);
        // Five trigram indices: title, artist, externalid and comment of items, and value of
        // item_attributes. The count makes sure that the fixture's database really had them.
        EXPECT_EQ(withTrigrams.size(), expected.size() + 5);
        EXPECT_EQ(ReadIndices(*connection).join(u' ').toStdString(), expected.join(u' ').toStdString());
    }
    // A role that still owns objects or holds rights cannot be dropped, so these go first. DROP
    // OWNED covers both the tables and the grant on the schema.
    Execute(*owner, QStringLiteral("DROP OWNED BY %1").arg(role));
    Execute(*owner, QStringLiteral("DROP ROLE %1").arg(role));
}

// Local database files, for which the page offers a copy before the upgrade.
class DBSchemaLocalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(fFolder.isValid());
        fFilename = fFolder.filePath(QStringLiteral("library.kvdb"));
        // Write-ahead log on: a plain copy of the file would miss what the
        // log still holds.
        fConnectionString = QStringLiteral("DriverID=SQLite;Database=%1;JournalMode=WAL").arg(fFilename);
        fConnection = CreateSQLConnection(fConnectionString);
        const QString connectionString = fConnectionString;
        fSetup = std::make_unique<TDBSchemaSetup>(
            stSQLite, [connectionString] { return CreateSQLConnection(connectionString); }, RecordingCallbacks(fPage));
        fSetup->PerformInitialSetup();
        // The file is brought to 23, so the copy made by the upgrade is named after that version:
        // library.kvdb.23.
        UndoStepsTo23(*fConnection);
    }

    // Declared first, so that the folder is removed after the setup and the connection have let go
    // of the files in it.
    QTemporaryDir fFolder;
    QString fFilename;
    QString fConnectionString;
    TPageRecord fPage;
    TRef<ISQLConnection> fConnection;
    std::unique_ptr<TDBSchemaSetup> fSetup;
};

TEST_F(DBSchemaLocalTest, AnExistingCopyIsRefusedAndNothingIsUpgraded)
{
    const QString copy = fFilename + QStringLiteral(".23");
    {
        // The inner block closes the file, so its four bytes are on disk before the upgrade looks
        // at it.
        QFile existing(copy);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("keep");
    }
    // The refusal comes as false with a message, not as an exception, and ends the upgrade before
    // the first step.
    EXPECT_FALSE(fSetup->UpgradeLocalDatabase(fFilename));
    EXPECT_EQ(fPage.Messages.last(),
              QStringLiteral("Error copying \"%1\" to \"%2\". Upgrade canceled.").arg(fFilename, copy));
    EXPECT_EQ(GetSchemaVersion(*fConnection), 23);
    QFile existing(copy);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    // The older copy is left as it was, not written over.
    EXPECT_EQ(existing.readAll(), QByteArray("keep"));
}

TEST_F(DBSchemaLocalTest, TheCopyHoldsTheDatabaseBeforeTheUpgradeWithItsLog)
{
    // Committed by another connection that stays open: still in the log.
    const TRef<ISQLConnection> other = CreateSQLConnection(fConnectionString);
    Execute(*other, QStringLiteral("INSERT INTO items (title) VALUES ('Logged')"));
    // Without a log file next to the database the test would not show that the content of the log
    // gets into the copy.
    ASSERT_TRUE(QFileInfo::exists(fFilename + QStringLiteral("-wal")));

    EXPECT_TRUE(fSetup->UpgradeLocalDatabase(fFilename));
    const QString copy = fFilename + QStringLiteral(".23");
    // Later messages follow this one, so it is looked for anywhere in the list.
    EXPECT_TRUE(fPage.Messages.contains(QStringLiteral("Database file backup saved to \"%1\".").arg(copy)));
    EXPECT_EQ(fPage.Messages.last(), QStringLiteral("Upgrade completed successfully."));
    EXPECT_EQ(GetSchemaVersion(*fConnection), 25);

    // Opened under its own name, away from the log of the original, so the row Logged must be in
    // the copied file.
    const TRef<ISQLConnection> backup = CreateSQLConnection(QStringLiteral("DriverID=SQLite;Database=%1").arg(copy));
    // The copy was made before the first step and keeps the version in its name.
    EXPECT_EQ(GetSchemaVersion(*backup), 23);
    EXPECT_EQ(Count(*backup, QStringLiteral("SELECT COUNT(*) FROM items WHERE title = 'Logged'")), 1);
}

// Checks the old password "secret" and records what it was asked.
class TFakeSimpleAuthManager final : public TRefCounted, public IDBSimpleAuthManager
{
public:
    // The list belongs to the test, so the calls can be read after the manager is gone, and
    // managers made one after another share it.
    explicit TFakeSimpleAuthManager(QStringList& ioCalls)
        : fCalls(ioCalls)
    {
    }

    void ChangeAdminPassword(const QString& iOldPassword, const QString& iNewPassword) override
    {
        // Noted before the check, so a refused attempt is in the list too.
        fCalls.append(iOldPassword + QStringLiteral("->") + iNewPassword);
        if (iOldPassword != QLatin1String("secret"))
            throw EAccessDenied(QStringLiteral("The old password is wrong"));
    }

protected:
    ~TFakeSimpleAuthManager() override = default;

private:
    QStringList& fCalls;
};

TEST(DBSchemaAdminPasswordTest, TheDialogReturnsUntilTheChangeSucceedsOrIsCancelled)
{
    TTestDatabase database(seSQLite);
    TPageRecord page;
    // The pairs given by the dialog, one per showing; when they are used up the dialog counts as
    // cancelled.
    QList<std::pair<QString, QString>> answers = {{QStringLiteral("wrong"), QStringLiteral("new1")},
                                                  {QStringLiteral("secret"), QStringLiteral("new2")}};
    TDBSetupCallbacks callbacks = RecordingCallbacks(page);
    // False stands for cancel. Both values are set through the references before true is returned.
    callbacks.AskAdminPasswords = [&answers](QString& oOld, QString& oNew) {
        if (answers.isEmpty())
            return false;
        std::tie(oOld, oNew) = answers.takeFirst();
        return true;
    };
    const QString connectionString = database.ConnectionString();
    TDBSchemaSetup setup(stSQLite, [connectionString] { return CreateSQLConnection(connectionString); }, callbacks);

    QStringList calls;
    // The manager is asked for with a connection, which must not be null. Each one made here
    // writes to the same list.
    setup.SetSimpleAuthManagerFactory([&calls](const TRef<ISQLConnection>& iConnection) -> TRef<IDBSimpleAuthManager> {
        EXPECT_TRUE(iConnection);
        return MakeRef<TFakeSimpleAuthManager>(calls);
    });
    // One call shows the dialog twice: the first pair is refused, the text of the error is shown
    // as a message, and the dialog comes again with the second pair.
    EXPECT_TRUE(setup.ChangeAdminPassword());
    EXPECT_EQ(calls, (QStringList{QStringLiteral("wrong->new1"), QStringLiteral("secret->new2")}));
    EXPECT_EQ(page.Messages, (QStringList{QStringLiteral("The old password is wrong"),
                                          QStringLiteral("Password changed successfully.")}));
    // Cancel ends it.
    EXPECT_FALSE(setup.ChangeAdminPassword());
    // The cancelled dialog asks no manager, so the list still has its two entries.
    EXPECT_EQ(calls.size(), 2);

    // Full-text setup on an old PostgreSQL only says so.
    TDBSchemaSetup old(stOldPG, {}, RecordingCallbacks(page));
    // The connection factory of this setup is empty, so the answer must come without opening a
    // database.
    old.SetupFullText();
    EXPECT_EQ(page.Messages.last(), QStringLiteral("Native SQL full text search is not supported for this server type."));
}

// A library made before the search's table of runs: the index check adds
// the table, its triggers and the runs of the items already there, then
// marks it complete.
TEST(DBSchemaMariaDBTest, TheIndexCheckGivesAnOlderLibraryTheRunTableWithItsItems)
{
    TTestDatabase database(seMySQL);
    TPageRecord page;
    const QString connectionString = database.ConnectionString();
    TDBSchemaSetup setup(stMySQL, [connectionString] { return CreateSQLConnection(connectionString); },
                         RecordingCallbacks(page));
    // The setup makes the current objects, some of which are then dropped again to get the state
    // of an older library.
    setup.PerformInitialSetup();
    const TRef<ISQLConnection> connection = database.Open();
    // The triggers on items go before the item is inserted; otherwise they would fire and find
    // their tables gone.
    for (const char* statement :
         {"DROP TRIGGER items_ngrams_insert", "DROP TRIGGER items_ngrams_update", "DROP TRIGGER items_ngrams_delete",
          "DROP TABLE item_ngrams", "DROP TABLE item_ngram_positions", "DROP TABLE item_ngrams_complete",
          "INSERT INTO items (idx, artist, title, externalid) VALUES (7, 'Café del Mar', 'Ibiza', NULL)"})
        Execute(*connection, QString::fromUtf8(statement));
    EXPECT_TRUE(setup.CheckIndices());
    const auto count = [&](const QString& iSQL) {
        const TRef<ISQLResultSet> rows = Query(*connection, iSQL);
        return rows->Next() ? rows->GetInt(1) : -1;
    };
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM item_ngrams_complete")), 1);
    // Four characters, or three before a blank or the end: "Café", "afé",
    // "del", "Mar", "Ibiz", "biza", "iza".
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM item_ngrams WHERE item=7")), 7);
    // AFE finds the run afé: upper case and the accent make no difference in this lookup.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM item_ngrams WHERE item=7 AND gram='AFE'")), 1);
    // Ibiza gave three runs and Goa gives one, so the four runs of the artist and one of the title
    // make 5. The runs of the old title have to be removed by the update for this to hold.
    Execute(*connection, QStringLiteral("UPDATE items SET title='Goa' WHERE idx=7"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM item_ngrams WHERE item=7")), 5);
}

TEST(DBSchemaMariaDBTest, AStepWithoutAScriptForTheEngineCannotBePassed)
{
    TTestDatabase database(seMySQL);
    TPageRecord page;
    const QString connectionString = database.ConnectionString();
    TDBSchemaSetup setup(stMySQL, [connectionString] { return CreateSQLConnection(connectionString); },
                         RecordingCallbacks(page));
    setup.PerformInitialSetup();
    const TRef<ISQLConnection> connection = database.Open();
    // The tables stay as the fresh schema has them. Lowering the number is enough to make the
    // upgrade start with step 23.
    SetSchemaVersion(*connection, 22);
    try {
        setup.Upgrade();
        FAIL() << "the upgrade succeeded";
    } catch (const EMessage& e) {
        // The message carries the number of the step and the name of the script looked for.
        EXPECT_EQ(e.Message().toStdString(),
                  "Error upgrading to version 23: Resource db_upgrade_23_mysql not found");
    }
    // The missing script is an error, not an empty step, so the version does not move.
    EXPECT_EQ(GetSchemaVersion(*connection), 22);
}

} // namespace
