/*
 * Checks how the client turns "dbserver:" names, server settings and parameter lines into URLs. A
 * name is parsed against the ID of the database in use and, if it belongs to it, becomes the path
 * of a storage document. Base URL, API path and query are separate steps whose results can be
 * joined.
 */
#include "modules/DBClient/DBServerNames.h"

#include "Classes/Config/EnumerationTables.h"
#include "DB/DatabaseEnumerationTables.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

class DBServerNamesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterDatabaseEnumerationTables(); }
};

// "dbserver:" names of the database "lib.1+x" as the client resolves them.
TEST_F(DBServerNamesTest, NamesOfTheDatabaseBecomeStorageDocuments)
{
    // The dot and the plus have a meaning in regular expressions, so this ID shows whether it is
    // matched literally; two cases below would pass only as a pattern.
    const QString id = QStringLiteral("lib.1+x");
    const struct
    {
        const char* Name;
        QString Text;
        bool Resolved;
        const char* Document;
    } cases[] = {
        {"plain", QStringLiteral("dbserver:lib.1+x:1:music/a.mp3"), true, "/storages/1/files/music/a.mp3"},
        {"backslashes, blanks and non-ASCII", QStringLiteral("dbserver:lib.1+x:2:M\u00fcsik\\a b#.mp3"), true,
         "/storages/2/files/M%C3%BCsik/a%20b%23.mp3"},
        {"a colon in the path", QStringLiteral("dbserver:lib.1+x:3:a:b:c.mp3"), true, "/storages/3/files/a%3Ab%3Ac.mp3"},
        {"another database", QStringLiteral("dbserver:other:1:a.mp3"), false, nullptr},
        {"a dot of the ID standing for any character", QStringLiteral("dbserver:libX1+x:1:a.mp3"), false, nullptr},
        {"a plus of the ID repeating its letter", QStringLiteral("dbserver:lib.11x:1:a.mp3"), false, nullptr},
        {"no storage", QStringLiteral("dbserver:lib.1+x::a.mp3"), false, nullptr},
        {"a local file", QStringLiteral("/music/a.mp3"), false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDBServerName name;
        ASSERT_EQ(ParseDBServerName(c.Text, id, name), c.Resolved);
        // The refused cases have no document to compare with.
        if (c.Resolved)
            EXPECT_EQ(DBServerFileDocument(name), QLatin1String(c.Document));
    }
}

TEST_F(DBServerNamesTest, TheServerURLHasNoCredentialsAndTheAPIBelowItsPath)
{
    const struct
    {
        QString Host;
        qint32 Port;
        QString Path;
        bool SSL;
        const char* API;
    } cases[] = {
        {QStringLiteral("db.example"), 8840, QString(), true, "https://db.example:8840/api/v1"},
        {QStringLiteral("db.example"), 8840, QStringLiteral("/lib"), false, "http://db.example:8840/lib/api/v1"},
        {QStringLiteral("db.example"), 9000, QStringLiteral("lib/"), false, "http://db.example:9000/lib/api/v1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.API);
        EXPECT_EQ(DBServerAPIURL(DBServerBaseURL(c.Host, c.Port, c.Path, c.SSL)), QLatin1String(c.API));
    }
    EXPECT_EQ(DBServerQualityQuery(aqLow), QStringLiteral("?quality=low"));
    EXPECT_EQ(DBServerQualityQuery(aqDefault), QStringLiteral("?quality=default"));
    EXPECT_EQ(DBServerQualityQuery(apHigh), QStringLiteral("?quality=high"));
}

// A line is split at its first equals sign, so "a=b=c" has the value "b=c", with the second sign
// escaped. A line without one stays a bare name, and a blank becomes a plus.
TEST_F(DBServerNamesTest, ParameterLinesBecomeTheQuery)
{
    EXPECT_EQ(DBServerQuery({QStringLiteral("search=a b&c"), QStringLiteral("artists"), QStringLiteral("x=\u00e4!~*'()"),
                             QStringLiteral("a=b=c")}),
              "search=a+b%26c&artists&x=%C3%A4!~*'()&a=b%3Dc");
}

} // namespace
