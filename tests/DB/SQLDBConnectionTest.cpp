// The settings of the SQL library connections: connection strings of each
// server type, the checks of the local file, the stored keys and the
// password fields.

#include "DB/SQL/SQLDBConnection.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "DB/SQL/SQLConnectionString.h"
#include "DB/Support/TestDBEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row of the table below. Name becomes part of the test's name, so it has to be unique and
// made of letters, digits and underscores only.
struct TNetworkStringCase
{
    const char* Name;
    TDBSQLServerType Type;
    // The port is text, as a settings field would hold it, and may have blanks around it or be
    // nothing but blanks.
    const char* Port;
    const char* User;
    const char* Expected;
};

class NetworkConnectionStringTest : public ::testing::TestWithParam<TNetworkStringCase>
{
};

// Server, database, password and extra options are the same for each case, so the differences in
// the result come from type, port and user.
TEST_P(NetworkConnectionStringTest, Builds)
{
    const TNetworkStringCase& c = GetParam();
    EXPECT_EQ(TNetworkSQLDBConnection::GetConnectionString(c.Type, QStringLiteral("db.local"), QString::fromLatin1(c.Port),
                                                           QStringLiteral("lib"), QString::fromLatin1(c.User),
                                                           QStringLiteral("pw"), QStringLiteral("Extra=1")),
              QString::fromLatin1(c.Expected));
}

// Blanks around the port are cut, and a port of only blanks leaves the setting out. SQL Server has
// no Port setting: " 5433 " is appended to the server as "db.local,5433". Without a user it gets
// OSAuthent=True in place of user and password. The old server types share the driver of the new
// ones, and SQLite, which is no network server, yields an empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkConnectionStringTest,
    ::testing::Values(
        TNetworkStringCase{"PGPortBlanks", stPG, " 5433 ", "u",
                           R"(DriverID=PG;Server="db.local";Port="5433";Database="lib";User_name="u";Password="pw";Extra=1)"},
        TNetworkStringCase{"OldPGNoPort", stOldPG, "  ", "u",
                           R"(DriverID=PG;Server="db.local";Database="lib";User_name="u";Password="pw";Extra=1)"},
        TNetworkStringCase{"MySQLPort", stMySQL, " 5433 ", "u",
                           R"(DriverID=MySQL;Server="db.local";Port="5433";Database="lib";User_name="u";)"
                           R"(Password="pw";CharacterSet=UTF8;Extra=1)"},
        TNetworkStringCase{"OldMySQLNoPort", stOldMySQL, "", "u",
                           R"(DriverID=MySQL;Server="db.local";Database="lib";User_name="u";Password="pw";)"
                           R"(CharacterSet=UTF8;Extra=1)"},
        TNetworkStringCase{"MSSQLPort", stMSSQL, " 5433 ", "u",
                           R"(DriverID=MSSQL;Server="db.local,5433";Database="lib";User_name="u";Password="pw";Extra=1)"},
        TNetworkStringCase{"MSSQLOSAuthent", stMSSQL, "", "",
                           R"(DriverID=MSSQL;Server="db.local";Database="lib";OSAuthent=True;Extra=1)"},
        TNetworkStringCase{"SQLiteNone", stSQLite, "1", "u", ""}),
    [](const auto& iInfo) { return std::string(iInfo.param.Name); });

TEST(SQLDBConnectionStrings, QuotesInValuesCannotAddSettings)
{
    // Written unquoted, the quote in this password would end the value, and the rest would be read
    // as a second Database setting.
    const QString password = QStringLiteral("a\";Database=\"other;b");
    const QString text = TNetworkSQLDBConnection::GetConnectionString(stPG, QStringLiteral("h"), QString(),
                                                                      QStringLiteral("lib"), QStringLiteral("u"),
                                                                      password, QString());
    // Reading the text back is the real check: the password returns whole and the database is
    // still "lib".
    const TSQLConnectionSettings settings = ParseSQLConnectionString(text);
    EXPECT_EQ(settings.Password, password);
    EXPECT_EQ(settings.Database, QStringLiteral("lib"));
    EXPECT_EQ(settings.UserName, QStringLiteral("u"));

    const QString local = TLocalSQLDBConnection::GetConnectionString(QStringLiteral("/tmp/a \"b\";x.kvdb"),
                                                                     QStringLiteral("NORMAL"), QStringLiteral("X=1"));
    // A quote inside a value is doubled, so the path part "b" in quotes appears as ""b"", while
    // the semicolon needs only the quotes around the value. The whole string is compared, which
    // fixes the order of the settings too.
    EXPECT_EQ(local, QStringLiteral(R"(DriverID=SQLite;Database="/tmp/a ""b"";x.kvdb";Synchronous=NORMAL;)"
                                    R"(OpenMode=CreateUTF8;SharedCache=False;LockingMode=Normal;JournalMode=WAL;)"
                                    R"(StringFormat=Unicode;DateTimeFormat=String;X=1)"));
    EXPECT_EQ(ParseSQLConnectionString(local).Database, QStringLiteral("/tmp/a \"b\";x.kvdb"));
    EXPECT_EQ(ParseSQLConnectionString(local).Synchronous, QStringLiteral("NORMAL"));
}

// SQL Server is reached through ODBC; no server runs in the tests, so only
// what the connection layer makes of the strings is checked.
TEST(SQLDBConnectionStrings, SQLServerStringsReadBackForTheODBCLayer)
{
    // The password holds a semicolon, which separates settings both here and in an ODBC string, so
    // it has to survive two kinds of quoting.
    const TSQLConnectionSettings withUser = ParseSQLConnectionString(TNetworkSQLDBConnection::GetConnectionString(
        stMSSQL, QStringLiteral("sql.local"), QStringLiteral(" 1434 "), QStringLiteral("lib"), QStringLiteral("u"),
        QStringLiteral("p;w"), QString()));
    EXPECT_EQ(withUser.Engine, seMSSQL);
    EXPECT_EQ(withUser.Server, QStringLiteral("sql.local,1434"));
    EXPECT_EQ(withUser.Password, QStringLiteral("p;w"));
    EXPECT_FALSE(withUser.OSAuthent);
    // The user is empty but a password is given. It must not reach the string, since the login is
    // left to the operating system.
    const TSQLConnectionSettings osLogin = ParseSQLConnectionString(TNetworkSQLDBConnection::GetConnectionString(
        stMSSQL, QStringLiteral("sql.local"), QString(), QStringLiteral("lib"), QString(), QStringLiteral("x"),
        QString()));
    EXPECT_TRUE(osLogin.OSAuthent);
    EXPECT_TRUE(osLogin.UserName.isEmpty());
    EXPECT_TRUE(osLogin.Password.isEmpty());
    // ODBC encloses a value in braces when it contains a semicolon; without them the password
    // would end after "p".
    EXPECT_TRUE(MSSQLODBCConnectionString(withUser, QStringLiteral("FreeTDS")).contains(QStringLiteral("{p;w}")));
}

// Gives each test an instance whose root folder is a temporary folder, deleted together with the
// fixture.
class SQLDBConnectionTest : public ::testing::Test
{
protected:
    // The constructor body runs after both members exist, so the folder's path is ready. The slash
    // at its end marks it as a folder, and files below it can be stored relative to it.
    SQLDBConnectionTest() { fEnvironment.Instance().SetRootFolder(fFolder.path() + u'/'); }

    TTestDBEnvironment fEnvironment;
    QTemporaryDir fFolder;
};

TEST_F(SQLDBConnectionTest, LocalFileChecksAndStoredKeys)
{
    const TRef<TLocalSQLDBConnection> connection = MakeInstanceObject<TLocalSQLDBConnection>(&fEnvironment.Instance());
    // The values of a new connection before anything is set.
    EXPECT_EQ(connection->GetAuthUser(), QStringLiteral("admin"));
    EXPECT_EQ(connection->GetFTSMode(), ftsmFast);
    EXPECT_EQ(connection->GetCaption(), QStringLiteral("Database"));
    EXPECT_EQ(connection->GetObjectClassID(), QStringLiteral("DBLocalSQL"));

    // Setting a name that does not exist is accepted; the file is checked only when the connection
    // string is built.
    connection->SetFilename(fFolder.filePath(QStringLiteral("missing.kvdb")));
    try {
        connection->BuildConnectionString();
        ADD_FAILURE() << "no error";
    } catch (const EMessage& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("File not found."));
    }
    const QString old = fFolder.filePath(QStringLiteral("old.db"));
    const QString upper = fFolder.filePath(QStringLiteral("Library.KVDB"));
    // Empty files are enough, because the checks concern the file's existence and its extension,
    // not its content. "old.db" has the wrong extension, and "Library.KVDB" shows that case does
    // not matter.
    for (const QString& name : {old, upper}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    connection->SetFilename(old);
    EXPECT_THROW(connection->BuildConnectionString(), EMessage);
    // The login client goes through the same check, so a wrong file is refused on this path as
    // well.
    EXPECT_THROW(connection->CreateAuthClient(), EMessage);
    connection->SetFilename(upper);
    EXPECT_TRUE(connection->BuildConnectionString().startsWith(QStringLiteral("DriverID=SQLite;Database=\"") + upper));

    // Stored with the data folder prefix; no Synchronous key while empty.
    TRef<IConfigValues> config = connection->GetConfig();
    // Only the part below the data folder is stored, behind a placeholder, so the settings stay
    // valid when the folder moves. The separator is a backslash, although the path was set with a
    // slash.
    EXPECT_EQ(config->ReadString(QStringLiteral("Filename"), QString()), QStringLiteral("$DATAFOLDER\\Library.KVDB"));
    EXPECT_EQ(config->IndexOfName(QStringLiteral("Synchronous")), -1);
    connection->SetSynchronousMode(QStringLiteral("FULL"));
    // Fetched anew, so that the values checked next include the mode set just before.
    config = connection->GetConfig();
    EXPECT_EQ(config->ReadString(QStringLiteral("Synchronous"), QString()), QStringLiteral("FULL"));

    const TRef<TLocalSQLDBConnection> copy = MakeInstanceObject<TLocalSQLDBConnection>(&fEnvironment.Instance());
    // Settings without this key must still load, and the mode then falls back to ftsmFast.
    config->DeleteKey(QStringLiteral("FTSMode"));
    copy->SetConfig(config.Get());
    // Loading puts the real folder back in place of the placeholder and returns the full path with
    // its case unchanged.
    EXPECT_EQ(copy->GetFilename(), upper);
    EXPECT_EQ(copy->GetSynchronousMode(), QStringLiteral("FULL"));
    EXPECT_EQ(copy->GetFTSMode(), ftsmFast);
}

TEST_F(SQLDBConnectionTest, NetworkSettingsKeepThePasswordAPasswordField)
{
    const TRef<TNetworkSQLDBConnection> connection =
        MakeInstanceObject<TNetworkSQLDBConnection>(&fEnvironment.Instance());
    // PostgreSQL is the default; the test switches to MySQL below so that the stored type can be
    // told from the default.
    EXPECT_EQ(connection->GetServerType(), stPG);
    connection->SetHost(QStringLiteral("db.local"));
    connection->SetPassword(QStringLiteral("Top-Secret"));
    connection->SetAuthPassword(QStringLiteral("Admin-Secret"));
    connection->SetExtraConnectionOptions(QStringLiteral("Opt=1"));
    connection->SetServerType(stMySQL);
    connection->SetFTSMode(ftsmSQLNative);

    const TRef<IConfigValues> config = connection->GetConfig();
    // Neither password may be readable in the stored text, while ReadPassword has to give it back
    // unchanged.
    EXPECT_FALSE(config->GetText().contains(QStringLiteral("Top-Secret")));
    EXPECT_FALSE(config->GetText().contains(QStringLiteral("Admin-Secret")));
    EXPECT_EQ(config->ReadPassword(QStringLiteral("Password"), QString()), QStringLiteral("Top-Secret"));
    // Enumerations are stored by name, not by number, so inserting a new value does not change the
    // meaning of stored settings.
    EXPECT_EQ(config->ReadString(QStringLiteral("ServerType"), QString()), QStringLiteral("MySQL"));
    EXPECT_EQ(config->ReadString(QStringLiteral("FTSMode"), QString()), QStringLiteral("SQLNative"));

    const TRef<TNetworkSQLDBConnection> copy = MakeInstanceObject<TNetworkSQLDBConnection>(&fEnvironment.Instance());
    // A second object loads what the first one stored, so a key that is written but not read, or
    // the reverse, shows up here.
    copy->SetConfig(config.Get());
    EXPECT_EQ(copy->GetPassword(), QStringLiteral("Top-Secret"));
    EXPECT_EQ(copy->GetAuthPassword(), QStringLiteral("Admin-Secret"));
    EXPECT_EQ(copy->GetServerType(), stMySQL);
    // The extra options come last, after the character set that is added for MySQL.
    EXPECT_TRUE(copy->BuildConnectionString().endsWith(QStringLiteral("CharacterSet=UTF8;Opt=1")));
    // The settings for the back end must carry the loaded type and search mode, not the defaults
    // of a new connection.
    EXPECT_EQ(copy->GetBackendSettings(TDBAuthData::NewToken(QStringLiteral("t"))).ServerType, stMySQL);
    EXPECT_EQ(copy->GetBackendSettings({}).FTSMode, ftsmSQLNative);
    EXPECT_EQ(copy->GetOptions(), cDefaultDBOptions);
    // Each option takes the bit of its position in the enumeration. 9016 is 8192 + 512 + 256 + 32
    // + 16 + 8, so six options besides dboAllowScripts are on. Moving one of them within the
    // enumeration changes the sum and fails the test.
    EXPECT_EQ(cDefaultDBOptions.Mask(), 9016u | (1u << dboAllowScripts));
}

} // namespace
