/*
 * Checks how connection strings are parsed, how secrets are removed from texts, and how parsed
 * settings become an ODBC string for SQL Server. Parsing yields a settings record, the ODBC
 * builder reads such a record, and the redaction must cope with the output of the builder as well
 * as with the user's own form. The shared concern is quoting: a value may hold separators without
 * ending early, adding a pair or leaking part of a password.
 */
#include "DB/SQL/SQLConnectionString.h"

#include "DB/DBExceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(SQLConnectionStringTest, QuotedValuesMayHoldSeparatorsAndKeysIgnoreCase)
{
    const TSQLConnectionSettings settings = ParseSQLConnectionString(
        QStringLiteral("driverid=pg;SERVER=db.example;port=5433;Database=\"lib;rary\";user_NAME=me;"
                       "Password=\"a;b=c\";SomethingElse=ignored"));
    // The engine follows from the driver ID, which is matched without case and kept in capitals:
    // "pg" becomes "PG".
    EXPECT_EQ(settings.Engine, sePostgreSQL);
    EXPECT_EQ(settings.DriverID, QStringLiteral("PG"));
    EXPECT_EQ(settings.Server, QStringLiteral("db.example"));
    EXPECT_EQ(settings.Port, 5433);
    EXPECT_EQ(settings.Database, QStringLiteral("lib;rary"));
    EXPECT_EQ(settings.UserName, QStringLiteral("me"));
    EXPECT_EQ(settings.Password, QStringLiteral("a;b=c"));

    const TSQLConnectionSettings local = ParseSQLConnectionString(
        QStringLiteral("DriverID=SQLite;Database=/x.kvdb;Synchronous=off;JournalMode=wal;LockingMode=Normal;"
                       "SharedCache=False;OpenMode=CreateUTF8;StringFormat=Unicode;DateTimeFormat=String"));
    EXPECT_EQ(local.Synchronous, QStringLiteral("OFF"));
    EXPECT_EQ(local.JournalMode, QStringLiteral("WAL"));
    EXPECT_EQ(local.LockingMode, QStringLiteral("NORMAL"));
    EXPECT_FALSE(local.SharedCache);
}

TEST(SQLConnectionStringTest, PasswordsAreRedactedInEveryForm)
{
    struct Row
    {
        const char* Text;
        const char* Expected;
    } rows[] = {
        {"DriverID=PG;Password=hunter2;Server=x", "DriverID=PG;Password=***;Server=x"},
        {"password = \"hun;ter2\";Server=x", "password = ***;Server=x"},
        // A quote inside a quoted value is doubled: the value goes on.
        {"Password=\"hun\"\";ter2\";Server=x", "Password=***;Server=x"},
        {"DRIVER={FreeTDS};UID={u};PWD={hun}}ter;2};SERVER={x}", "DRIVER={FreeTDS};UID={u};PWD=***;SERVER={x}"},
        {"login failed: pwd=hunter2", "login failed: pwd=***"},
        {"no secret here", "no secret here"},
    };
    // Only the value is replaced: the key's spelling, the spaces around the equals sign and the
    // other pairs stay. In the braced row "}}" stands for one brace, so the value ends at the
    // single "}" after "ter;2".
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(RedactConnectionSecrets(QString::fromUtf8(row.Text)), QString::fromUtf8(row.Expected));
    }
}

TEST(SQLConnectionStringTest, ODBCValuesAreBracedSoNoneCanAddAPair)
{
    TSQLConnectionSettings settings;
    settings.Engine = seMSSQL;
    settings.Server = QStringLiteral("sql.example,1444");
    settings.Database = QStringLiteral("lib}rary");
    settings.UserName = QStringLiteral("me");
    settings.Password = QStringLiteral("x};DRIVER={Evil");
    // FreeTDS gets the port as a pair of its own, split off at the comma of the server. A closing
    // brace inside a value is doubled, so the password stays one value although it contains
    // "};DRIVER={".
    EXPECT_EQ(MSSQLODBCConnectionString(settings, QStringLiteral("FreeTDS")),
              QStringLiteral("DRIVER={FreeTDS};SERVER={sql.example};PORT=1444;ClientCharset=UTF-8;"
                             "DATABASE={lib}}rary};UID={me};PWD={x}};DRIVER={Evil};"));
    // This driver takes the port with the server, after the comma, and gets neither PORT nor
    // ClientCharset.
    EXPECT_EQ(MSSQLODBCConnectionString(settings, QStringLiteral("ODBC Driver 18 for SQL Server")),
              QStringLiteral("DRIVER={ODBC Driver 18 for SQL Server};SERVER={sql.example,1444};"
                             "DATABASE={lib}}rary};UID={me};PWD={x}};DRIVER={Evil};"));
    // With the system's own login neither UID nor PWD is written, though both are still set. A
    // server without a comma gives no PORT.
    settings.OSAuthent = true;
    settings.Server = QStringLiteral("sql.example");
    EXPECT_EQ(MSSQLODBCConnectionString(settings, QStringLiteral("FreeTDS")),
              QStringLiteral("DRIVER={FreeTDS};SERVER={sql.example};ClientCharset=UTF-8;DATABASE={lib}}rary};"
                             "Trusted_Connection=Yes;"));
    // The redaction finds the password in the ODBC form too.
    settings.OSAuthent = false;
    // A redaction that stopped at the first closing brace would leave "Evil" in the text.
    EXPECT_FALSE(RedactConnectionSecrets(MSSQLODBCConnectionString(settings, QStringLiteral("FreeTDS")))
                     .contains(QStringLiteral("Evil")));
}

TEST(SQLConnectionStringTest, BadValuesAreRefusedWithoutTheirPassword)
{
    // The first text has a port above 65535, the second a quote that is not closed. The refusal
    // may come from the parser or from the builder, so both run inside the try block.
    for (const char* text : {"DriverID=MSSQL;Server=x,99999;Database=d;Password=hunter2", "DriverID=PG;Database=d;"
                                                                                       "Password=\"hunter2"}) {
        SCOPED_TRACE(text);
        try {
            const TSQLConnectionSettings settings = ParseSQLConnectionString(QString::fromUtf8(text));
            MSSQLODBCConnectionString(settings, QStringLiteral("FreeTDS"));
            ADD_FAILURE() << "accepted";
        } catch (const EDBBackendException& error) {
            EXPECT_FALSE(error.Message().contains(QStringLiteral("hunter2"))) << error.what();
        }
    }
}

} // namespace
