// Cloning a library between engines: SQLite to PostgreSQL to MariaDB and
// back to SQLite keeps every table (duplicates of the distinct tables
// collapsed), the limits leave out what they should with the source
// engine comparing bound dates, new rows get keys above the copied ones,
// a SQLite target is only replaced by a finished copy and never by the
// source itself, and the statements of SQL Server as text.

#include "DB/DBClone.h"
#include "DB/SQL/SQLConnectionString.h"
#include "DB/Support/TestLibraryDatabase.h"
#include "Support/ExternalProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Both comparisons of the round trip walk this list, the one through the connections and the one
// through the sqlite3 program. A table missing here is not compared, so a table added to the
// schema and the clone has to be added here too.
const QStringList cTables = {
    "config", "stations", "station_config", "folders", "folder_config", "storages", "items", "item_folders",
    "item_attributes", "item_cuemarkers", "item_cuedata", "item_containercontent", "item_icons",
    "item_restrictions", "item_campaigns", "item_campaign_stations", "item_campaign_regions", "item_campaign_entries",
    "playlist", "playlist_info", "playlist_attributes", "subplaylists", "templates", "musictemplates",
    "transitiontemplates", "template_assignment", "musictemplate_assignment", "transitiontemplate_assignment",
    "playlistlog", "auth_scopes", "auth_clients", "auth_users", "auth_user_scopes", "auth_groups",
    "auth_group_scopes", "auth_group_members", "auth_tokens", "auth_sessions"};

// With the hour left out the value falls on hour 0, so Day(2026, 5, 1) as a limit is the same
// moment as the slot written with Day(2026, 5, 1, 0). The limits test relies on that to hit the
// boundary exactly.
TDateTime Day(int iYear, int iMonth, int iDay, int iHour = 0)
{
    TDateTimeParts parts;
    parts.Year = iYear;
    parts.Month = iMonth;
    parts.Day = iDay;
    parts.Hour = iHour;
    return TDateTime::Encode(parts);
}

// A cell as text alike on every engine.
QString CellText(const ISQLResultSet& iRows, int iColumn)
{
    // NULL gets its own mark before the value is read, otherwise a NULL that arrives as an empty
    // string would compare equal.
    if (iRows.IsNull(iColumn))
        return QStringLiteral("<null>");
    const QVariant value = iRows.GetValue(iColumn);
    // Dates are formatted from the value itself, down to the millisecond, so the way an engine
    // writes a date as text does not matter.
    if (value.metaType() == QMetaType::fromType<TDateTime>())
        return value.value<TDateTime>().ToQDateTime().toString(Qt::ISODateWithMs);
    // Twelve significant digits hide differences in the last bits that a float column may pick up
    // on its way through another engine; 181.5 reads "181.5" everywhere.
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 12);
    return value.toString();
}

// Every row of a table as text, sorted; column names in front.
QStringList Dump(ISQLConnection& iConnection, const QString& iTable, bool iDistinct)
{
    // The table name is joined into the text because SQL cannot bind a name as a parameter.
    const TRef<ISQLResultSet> rows =
        iConnection.PrepareStatement((iDistinct ? QStringLiteral("SELECT DISTINCT * FROM ") : QStringLiteral("SELECT * FROM ")) + iTable)
            ->ExecuteQueryPrepared();
    QStringList lines;
    while (rows->Next()) {
        QStringList cells;
        // Result columns count from 1. Names are lowered because PostgreSQL folds unquoted names,
        // so defaultLocation may come back as defaultlocation.
        for (int column = 1; column <= rows->GetColumnCount(); ++column)
            cells.append(rows->GetColumnName(column).toLower() + u'=' + CellText(*rows, column));
        // Sorting the cells makes the line independent of the column order of each schema: the
        // folder of FillLibrary contributes "idx=7", "name=Music" and "parent=0" in that order,
        // with its other columns sorted in between.
        std::sort(cells.begin(), cells.end());
        lines.append(cells.join(u'|'));
    }
    // The query has no ORDER BY and engines return rows in different orders, so the lines are
    // sorted. Repeated rows stay as repeated lines unless iDistinct removed them.
    std::sort(lines.begin(), lines.end());
    return lines;
}

qint64 Count(ISQLConnection& iConnection, const QString& iTable)
{
    const TRef<ISQLResultSet> rows =
        iConnection.PrepareStatement(QStringLiteral("SELECT COUNT(*) FROM ") + iTable)->ExecuteQueryPrepared();
    // A result without a row gives -1, which cannot be mistaken for the 0 of an empty table.
    return rows->First() ? rows->GetInt64(1) : -1;
}

// Values are bound by position, not by name: the first entry of iValues goes to parameter 1. The
// placeholders in the SQL must therefore appear in the same order as the values, whatever they are
// called.
void Run(ISQLConnection& iConnection, const QString& iSQL, const QVariantList& iValues = {})
{
    const TRef<ISQLPreparedStatement> statement = iConnection.PrepareStatement(iSQL);
    for (qsizetype index = 0; index < iValues.size(); ++index)
        statement->SetValue(int(index + 1), iValues[index]);
    statement->ExecuteUpdatePrepared();
}

// Keeps the date as a TDateTime inside the variant instead of turning it into text, so it is bound
// as a date.
QVariant At(TDateTime iValue)
{
    return QVariant::fromValue(iValue);
}

// A library with rows in the tables the clone treats specially.
void FillLibrary(ISQLConnection& iConnection)
{
    // The keys are written explicitly and are not 1, 2, 3. The key check after the round trip
    // repeats the highest of them (storage 3, folder 7, item 30, templates 5, 6 and 8), so both
    // places change together.
    Run(iConnection, "INSERT INTO storages (idx, name, defaultLocation) VALUES (3, 'Main', '/audio/')");
    Run(iConnection, "INSERT INTO folders (idx, parent, name) VALUES (7, 0, 'Music')");
    for (int item = 1; item <= 3; ++item) {
        // The title carries quotes and non-ASCII letters, which would show an escaping or encoding
        // mistake in any of the engines. The durations 181.5, 182.5 and 183.5 have an exact binary
        // form.
        Run(iConnection,
            "INSERT INTO items (idx, title, artist, type, duration, storage, filename, created) VALUES (:a, :b, :c, "
            "'file', :d, 3, :e, :f)",
            {item * 10, QStringLiteral("Title %1 \"quoted\" ünï").arg(item), QStringLiteral("Artist %1").arg(item),
             180.5 + item, QStringLiteral("dir/%1.mp3").arg(item), At(Day(2026, 3, item, 12))});
        Run(iConnection, "INSERT INTO item_folders (item, folder) VALUES (:a, 7)", {item * 10});
        Run(iConnection, "INSERT INTO item_attributes (item, name, value) VALUES (:a, 'Genre', 'Pop')", {item * 10});
    }
    // Two identical cue data rows arrive as one.
    for (int copy = 0; copy < 2; ++copy)
        Run(iConnection, "INSERT INTO item_cuedata (item, class, xmldata) VALUES (10, 'TCueData', '<cue/>')");
    // A third row that differs from the two above, so collapsing duplicates must leave two rows,
    // not one.
    Run(iConnection, "INSERT INTO item_cuedata (item, class, xmldata) VALUES (20, 'TCueData', '<other/>')");
    Run(iConnection, "INSERT INTO item_icons (item, filename, data) VALUES (10, 'a.png', 'iVBOR')");
    Run(iConnection, "INSERT INTO templates (idx, name, xmldata) VALUES (5, 'Hour', '<t/>')");
    Run(iConnection, "INSERT INTO musictemplates (idx, name) VALUES (6, 'Music')");
    Run(iConnection, "INSERT INTO transitiontemplates (idx, name) VALUES (8, 'Transitions')");
    // This table has a column named condition, a reserved word in MariaDB, so the row only gets
    // there if the insert quotes its column names.
    Run(iConnection,
        "INSERT INTO template_assignment (station, subplaylist, condition, weekday, hour, template) VALUES (1, 0, "
        "'Season 1', 2, 14, 5)");
    // The slots lie before, exactly on and after midnight of 1 May. A limit of 1 May must keep two
    // of them, which shows that the limit itself is included.
    for (const TDateTime slot : {Day(2026, 4, 30, 23), Day(2026, 5, 1, 0), Day(2026, 5, 2, 6)}) {
        Run(iConnection, "INSERT INTO playlist (station, subplaylist, slot, pos, item, duration) VALUES (1, 0, :s, 1, 10, 3.5)",
            {At(slot)});
        Run(iConnection, "INSERT INTO playlist_info (station, subplaylist, slot, version) VALUES (1, 0, :s, 1)", {At(slot)});
        Run(iConnection, "INSERT INTO playlist_attributes (station, slot, name, value) VALUES (1, :s, 'a', 'b')", {At(slot)});
    }
    // Play history rows may repeat: all of them are copied.
    for (const TDateTime start : {Day(2026, 4, 30, 22), Day(2026, 4, 30, 22), Day(2026, 5, 1, 9)})
        Run(iConnection, "INSERT INTO playlistlog (starttime, station, item, duration) VALUES (:s, 1, 20, 2.5)",
            {At(start)});
}

TSQLConnectionSettings SettingsOf(const QString& iConnectionString)
{
    return ParseSQLConnectionString(iConnectionString);
}

// Goes from a connection string to the separate arguments of CloneSQLDatabase. The source is
// handed over as a clone of the connection, so the caller's own one stays usable for later checks.
// A port of 0 is passed as empty text rather than "0".
void CloneInto(ISQLConnection& iSource, TDBSQLServerType iType, const QString& iTargetConnectionString,
               const TCloneOptions& iOptions)
{
    const TSQLConnectionSettings target = SettingsOf(iTargetConnectionString);
    CloneSQLDatabase(iSource.Clone(), iType, target.Server, target.Port ? QString::number(target.Port) : QString(),
                     target.Database, target.UserName, target.Password, QString(), iOptions, nullptr);
}

// The table as sqlite3 writes it in CSV, lines sorted.
QList<QByteArray> SQLite3CSV(const QString& iFile, const QString& iTable, bool iDistinct)
{
    // Needs the sqlite3 program to be installed. It reads the file without this project's drivers,
    // so an error that the drivers make alike when writing and reading cannot hide here. Unlike
    // Dump, the column order counts.
    const TProcessResult result =
        RunExternal(QStringLiteral("sqlite3"),
                    {QStringLiteral("-csv"), iFile,
                     QStringLiteral("SELECT %1 * FROM %2")
                         .arg(iDistinct ? QStringLiteral("DISTINCT") : QString(), iTable)},
                    {}, 60000);
    // A failed run is reported but does not stop the helper; the lines of whatever was printed are
    // still returned and compared.
    EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
    // The newline at the end of the output leaves an empty last piece. It appears on both sides of
    // the comparison and does no harm.
    QList<QByteArray> lines = result.Output.split('\n');
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

// Each leg reads the copy made by the leg before, so a value damaged early is carried to the end.
// The three targets are each compared with the original library, which shows at which engine a
// difference first appears.
TEST(DBCloneTest, ALibraryTravelsFromSQLiteThroughPostgreSQLAndMariaDBBackToSQLite)
{
    TTestLibraryDatabase source(seSQLite);
    FillLibrary(source.Raw());
    const QString databaseID = source.ConfigValue(QStringLiteral("dbid"));
    // Without this check, an empty ID at both ends would satisfy the comparison at the end of the
    // test.
    ASSERT_FALSE(databaseID.isEmpty());

    TTestDatabase postgres(sePostgreSQL);
    CloneInto(source.Raw(), stPG, postgres.ConnectionString(), {});
    TTestDatabase maria(seMySQL);
    // This connection serves as the source of the next leg, for the dump and for the inserts that
    // check the keys.
    const TRef<ISQLConnection> fromPostgres = postgres.Open();
    CloneInto(*fromPostgres, stMySQL, maria.ConnectionString(), {});
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("copy.kvdb"));
    const TRef<ISQLConnection> fromMaria = maria.Open();
    // For SQLite the file path goes in the place of the database name; server, port, user and
    // password stay empty.
    CloneSQLDatabase(fromMaria, stSQLite, {}, {}, file, {}, {}, {}, {}, nullptr);

    const TRef<ISQLConnection> back = CreateSQLConnection(QStringLiteral("DriverID=SQLite;Database=") + file);
    for (const auto& [engine, target] : {std::pair{"PostgreSQL", fromPostgres}, std::pair{"MariaDB", fromMaria},
                                         std::pair{"SQLite", back}}) {
        for (const QString& table : cTables) {
            SCOPED_TRACE(std::string(engine) + " " + table.toStdString());
            // The history keeps its repeated rows; elsewhere duplicates collapse.
            const bool distinct = table != QStringLiteral("playlistlog");
            // The target is read without DISTINCT on purpose: a duplicate that survived the copy
            // shows up as an extra line. Only the source side is collapsed.
            EXPECT_EQ(Dump(*target, table, false), Dump(source.Raw(), table, distinct));
        }
    }
    // Three cue data rows went in, two of them identical, so two remain. The three history rows
    // below also hold an identical pair, yet all three must arrive.
    EXPECT_EQ(Count(*back, QStringLiteral("item_cuedata")), 2);
    EXPECT_EQ(Count(*back, QStringLiteral("playlistlog")), 3);
    // Two empty tables would compare equal, so this makes sure that the row with the reserved
    // column name really reached MariaDB.
    EXPECT_EQ(Count(*fromMaria, QStringLiteral("template_assignment")), 1);

    // The engine's own dump of the round trip equals the source's.
    const QString sourceFile = SettingsOf(source.ConnectionString()).Database;
    for (const QString& table : cTables) {
        SCOPED_TRACE(table.toStdString());
        const bool distinct = table != QStringLiteral("playlistlog");
        EXPECT_EQ(SQLite3CSV(file, table, false), SQLite3CSV(sourceFile, table, distinct));
    }

    // New rows on PostgreSQL get keys above the copied ones.
    struct
    {
        // The RETURNING clause hands back the generated key as a result row, which is why the
        // insert is run as a query further down.
        const char* Insert;
        const char* Key;
        // Highest key that FillLibrary wrote to the table; 0 means that it is not known here and
        // is looked up first.
        qint64 Copied;
    } const cases[] = {
        {"INSERT INTO items (title) VALUES ('new') RETURNING idx", "items", 30},
        {"INSERT INTO folders (name) VALUES ('new') RETURNING idx", "folders", 7},
        {"INSERT INTO storages (name) VALUES ('new') RETURNING idx", "storages", 3},
        {"INSERT INTO templates (name) VALUES ('new') RETURNING idx", "templates", 5},
        {"INSERT INTO musictemplates (name) VALUES ('new') RETURNING idx", "musictemplates", 6},
        {"INSERT INTO transitiontemplates (name) VALUES ('new') RETURNING idx", "transitiontemplates", 8},
        {"INSERT INTO auth_users (name, pw_salt, pw_hash) VALUES ('new', 's', 'h') RETURNING id", "auth_users", 0},
    };
    // These inserts change the PostgreSQL copy, so they have to come after the table comparisons.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        qint64 copied = c.Copied;
        if (copied == 0) {
            const TRef<ISQLResultSet> most = fromPostgres->PrepareStatement(QStringLiteral("SELECT MAX(id) FROM auth_users"))->ExecuteQueryPrepared();
            ASSERT_TRUE(most->First());
            copied = most->GetInt64(1);
        }
        const TRef<ISQLResultSet> key = fromPostgres->PrepareStatement(QString::fromLatin1(c.Insert))->ExecuteQueryPrepared();
        ASSERT_TRUE(key->First());
        // Rows copied with explicit keys do not advance a PostgreSQL sequence. Unless the clone
        // sets it, the sequence would hand out keys already in use; for items the new key must be
        // above 30.
        EXPECT_GT(key->GetInt64(1), copied);
    }
    // The database ID went along unchanged.
    const TRef<ISQLResultSet> id =
        back->PrepareStatement(QStringLiteral("SELECT value FROM config WHERE name='dbid'"))->ExecuteQueryPrepared();
    ASSERT_TRUE(id->First());
    EXPECT_EQ(id->GetString(1), databaseID);
}

// Every case clones the same source into a new file and counts what arrived. Items are expected in
// full each time, since the options only cut icons, playlists and history.
TEST(DBCloneTest, LimitsAndLeftOutTablesAreComparedByTheSourceEngine)
{
    TTestLibraryDatabase source(seSQLite);
    FillLibrary(source.Raw());
    struct
    {
        const char* Name;
        // Filled by position: icons, playlists, playlist limit, history, history limit, new
        // database ID. An empty date means no limit. Reordering the members of TCloneOptions would
        // change what the cases below mean.
        TCloneOptions Options;
        // Expected row counts. For "both limits", the playlist limit of 2 May at 0:00 keeps only
        // the slot of 2 May at 6:00, and the history limit of 30 April at 23:00 drops both rows of
        // 22:00 and keeps the one of 1 May.
        qint64 Icons, Playlist, PlaylistInfo, PlaylistAttributes, History;
    } cases[] = {
        {"everything", {}, 1, 3, 3, 3, 3},
        {"no icons, playlists or history", {false, false, {}, false, {}, {}}, 0, 0, 0, 0, 0},
        {"playlists from May", {true, true, Day(2026, 5, 1), true, {}, {}}, 1, 2, 2, 2, 3},
        {"history from May", {true, true, {}, true, Day(2026, 5, 1), {}}, 1, 3, 3, 3, 1},
        {"both limits and a new ID", {true, true, Day(2026, 5, 2), true, Day(2026, 4, 30, 23), "new-id"}, 1, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("target.kvdb"));
        CloneSQLDatabase(source.Open(), stSQLite, {}, {}, file, {}, {}, {}, c.Options, nullptr);
        // Nothing but the target is left in the folder.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("target.kvdb")});
        const TRef<ISQLConnection> target = CreateSQLConnection(QStringLiteral("DriverID=SQLite;Database=") + file);
        EXPECT_EQ(Count(*target, QStringLiteral("item_icons")), c.Icons);
        EXPECT_EQ(Count(*target, QStringLiteral("playlist")), c.Playlist);
        EXPECT_EQ(Count(*target, QStringLiteral("playlist_info")), c.PlaylistInfo);
        EXPECT_EQ(Count(*target, QStringLiteral("playlist_attributes")), c.PlaylistAttributes);
        EXPECT_EQ(Count(*target, QStringLiteral("playlistlog")), c.History);
        EXPECT_EQ(Count(*target, QStringLiteral("items")), 3);
        const TRef<ISQLResultSet> id =
            target->PrepareStatement(QStringLiteral("SELECT value FROM config WHERE name='dbid'"))->ExecuteQueryPrepared();
        ASSERT_TRUE(id->First());
        // An empty ChangeDatabaseID keeps the ID of the source; otherwise the given text replaces
        // it in the config table.
        EXPECT_EQ(id->GetString(1), c.Options.ChangeDatabaseID.isEmpty() ? source.ConfigValue(QStringLiteral("dbid"))
                                                                         : c.Options.ChangeDatabaseID);
    }
}

TEST(DBCloneTest, ASQLiteTargetIsOnlyReplacedByAFinishedCopyAndNeverByTheSource)
{
    TTestLibraryDatabase source(seSQLite);
    FillLibrary(source.Raw());
    const QString sourceFile = SettingsOf(source.ConnectionString()).Database;

    // The source's own file is refused, whatever path names it.
    const QString sameFile = QFileInfo(sourceFile).absolutePath() + QStringLiteral("/./") + QFileInfo(sourceFile).fileName();
    EXPECT_THROW(CloneSQLDatabase(source.Open(), stSQLite, {}, {}, sameFile, {}, {}, {}, {}, nullptr), Exception);
    // The refusal must come before the file is touched, so the source still has its three items.
    EXPECT_EQ(Count(source.Raw(), QStringLiteral("items")), 3);

    // A copy that fails half-way (a column the target schema lacks) leaves the old target.
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("target.kvdb"));
    {
        // The inner block closes the file, which also writes out its buffer, before the clone
        // starts.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous content");
    }
    // This changes the source for the rest of the test. It comes after the check with the source's
    // own path, because with the extra column that clone could also throw for this second reason.
    source.Execute(QStringLiteral("ALTER TABLE items ADD COLUMN extra INT"));
    EXPECT_THROW(CloneSQLDatabase(source.Open(), stSQLite, {}, {}, target, {}, {}, {}, {}, nullptr), Exception);
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The old bytes are not even a database, so finding them unchanged shows that the target was
    // neither opened for writing nor replaced.
    EXPECT_EQ(old.readAll(), QByteArray("previous content"));
    // The unfinished copy must be gone as well, leaving only the old target in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("target.kvdb")});

    // A source that is no SQL access fails before anything is touched.
    EXPECT_THROW(CloneDatabase(nullptr, stSQLite, {}, {}, target, {}, {}, {}, true, true, {}, true, {}, {}, nullptr),
                 Exception);
    EXPECT_TRUE(QFileInfo::exists(target));
}

// Checks the text and the choices made for each engine without a connection, which covers SQL
// Server although no test here clones into it.
TEST(DBCloneTest, StatementsForEachTargetEngine)
{
    const QStringList columns{QStringLiteral("station"), QStringLiteral("condition"), QStringLiteral("template")};
    // MySQL gets its column names in backticks because of reserved words such as condition; the
    // other two engines get them plain.
    EXPECT_EQ(CloneInsertStatement(stMySQL, QStringLiteral("template_assignment"), columns),
              QStringLiteral("INSERT INTO template_assignment (`station`, `condition`, `template`) VALUES (:p1, :p2, :p3)"));
    EXPECT_EQ(CloneInsertStatement(stMSSQL, QStringLiteral("template_assignment"), columns),
              QStringLiteral("INSERT INTO template_assignment (station, condition, template) VALUES (:p1, :p2, :p3)"));
    // With two rows the parameter numbers run on across the rows: two columns give p1 and p2 for
    // the first row, p3 and p4 for the second.
    EXPECT_EQ(CloneInsertStatement(stPG, QStringLiteral("item_folders"), {QStringLiteral("item"), QStringLiteral("folder")}, 2),
              QStringLiteral("INSERT INTO item_folders (item, folder) VALUES (:p1, :p2), (:p3, :p4)"));
    // SQL Server one row at a time; the others many, within their parameter limits.
    EXPECT_EQ(CloneRowsPerStatement(stMSSQL, 3), 1);
    // Two caps apply. With 3 columns the row cap is reached first; with 40 columns the parameter
    // cap is, and the rows are that cap divided by 40.
    EXPECT_EQ(CloneRowsPerStatement(stPG, 3), cCloneRowsPerStatement);
    EXPECT_EQ(CloneRowsPerStatement(stMySQL, 40), cCloneParametersPerStatement / 40);
    // SQL Server rejects explicit values for an identity column unless this is ON, and allows it
    // for one table per session at a time. It therefore has to be switched OFF before the next
    // table's turn.
    EXPECT_EQ(CloneIdentityInsertStatement(QStringLiteral("items"), true), QStringLiteral("SET IDENTITY_INSERT items ON"));
    EXPECT_EQ(CloneIdentityInsertStatement(QStringLiteral("auth_users"), false),
              QStringLiteral("SET IDENTITY_INSERT auth_users OFF"));
    struct
    {
        const char* Table;
        QStringList Columns;
        // Column whose values the engine generates, or empty if there is none. The last case has
        // an id column but an unlisted table name, so the column name alone must not be enough.
        const char* Key;
    } const keys[] = {
        {"items", {"idx", "title"}, "idx"},
        {"auth_users", {"id", "name"}, "id"},
        {"auth_tokens", {"id", "user_id"}, "id"},
        {"item_folders", {"item", "folder"}, ""},
        {"stations", {"idx", "name"}, "idx"},
        {"sessions_like", {"id"}, ""},
    };
    for (const auto& k : keys)
        EXPECT_EQ(CloneAutoKeyColumn(QString::fromLatin1(k.Table), k.Columns), QLatin1String(k.Key)) << k.Table;
    // Only wide strings bound for SQL Server change their type, to the memo type; the same type
    // for PostgreSQL and an integer for SQL Server pass through as they are.
    EXPECT_EQ(CloneParameterType(stMSSQL, SQLConnection::ftWideString), SQLConnection::ftWideMemo);
    EXPECT_EQ(CloneParameterType(stPG, SQLConnection::ftWideString), SQLConnection::ftWideString);
    EXPECT_EQ(CloneParameterType(stMSSQL, SQLConnection::ftInteger), SQLConnection::ftInteger);
    const QStringList sequences = ClonePostgreSQLSequenceStatements();
    // Stops the test on a wrong count, since first() and last() below must not be called on an
    // empty list. A further table with a generated key changes this number.
    ASSERT_EQ(sequences.size(), 13);
    // After setval with 7, the highest folder key in the test library, the next key is 8. For an
    // empty table MAX gives NULL, and setval then leaves the sequence as it is.
    EXPECT_EQ(sequences.first(), QStringLiteral("SELECT setval('folders_idx_seq', (SELECT MAX(idx) FROM folders))"));
    EXPECT_EQ(sequences.last(), QStringLiteral("SELECT setval('auth_sessions_id_seq', (SELECT MAX(id) FROM auth_sessions))"));
}
