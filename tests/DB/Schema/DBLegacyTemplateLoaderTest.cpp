// The conversion of the hour templates of schemas before 17 while the
// upgrade passes step 17: each old template becomes the hour template
// class's XML, made by the instance's factory.

#include "DB/DBLegacyTemplateLoader.h"

#include "DB/Templates/DBSchedulingTemplateIntf.h"
#include "DB/Templates/DBTemplate.h"
#include "DB/Schema/DBSchemaScripts.h"
#include "DB/Schema/DBSchemaSetup.h"
#include "DB/DBSchemaVersion.h"
#include "DB/SQL/SQLConnection.h"
#include "DB/Support/TestDBEnvironment.h"
#include "DB/Support/TestDatabases.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"

#include <gtest/gtest.h>

namespace {

// A database at schema 16 with three old templates, built anew for each test and engine. Members
// are destroyed in reverse order of declaration, so the connection goes before the database it
// belongs to.
class DBLegacyTemplateLoaderTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    void SetUp() override
    {
        fDatabase = std::make_unique<TTestDatabase>(GetParam().Engine);
        fConnection = fDatabase->Open();
        // The fixture script brings template 1, so the auto-numbered rows added below become 2
        // (Evening) and 3 (Empty); the item rows and the calls of XMLOf rely on those numbers.
        RunSQLScript(*fConnection, QStringLiteral("fixture_v16_") + Suffix(), false);
        // Beside the fixture's template 1: attribute conditions, an item
        // type, an old type name and an item without a folder.
        for (const char* statement :
             {"INSERT INTO templates (name, description) VALUES ('Evening', 'With <rules> & more')",
              "INSERT INTO templateitems (template, pos, folder, itemtype) VALUES (2, 0, 7, 'Music'), (2, 1, NULL, "
              "'Nonsense')",
              "INSERT INTO templateitem_attributes (template, pos, name, value) VALUES (2, 0, 'Mood', 'happy'), (2, 0, "
              "'Genre', 'Pop')",
              "INSERT INTO templates (name, description) VALUES ('Empty', '')"})
            fConnection->PrepareStatement(QString::fromLatin1(statement))->ExecuteUpdatePrepared();
    }

    QString Suffix() const { return DBSQLServerTypeScriptSuffix(DBSQLServerTypeOfEngine(GetParam().Engine)); }

    // Runs the upgrade as the page would, with each question answered yes and the messages
    // dropped. The setup opens its own connections from the string, so fConnection sees what the
    // upgrade has committed.
    bool Upgrade(TRef<IDBLegacyTemplateLoader> iLoader)
    {
        const QString connectionString = fDatabase->ConnectionString();
        TDBSetupCallbacks callbacks;
        callbacks.Confirm = [](const QString&, bool) { return true; };
        callbacks.ShowMessage = [](const QString&) {};
        callbacks.ShowCurrentVersion = [](const QString&) {};
        callbacks.EnableUpgrade = [](bool) {};
        callbacks.PauseFreezeDetection = [](bool) {};
        TDBSchemaSetup setup(DBSQLServerTypeOfEngine(GetParam().Engine),
                             [connectionString] { return CreateSQLConnection(connectionString); }, callbacks);
        setup.SetLegacyTemplateLoader(std::move(iLoader));
        return setup.Upgrade();
    }

    // Gives a text that no template can have when the row is missing, so a lost template fails the
    // comparison instead of reading a row that is not there.
    QString XMLOf(int iTemplate)
    {
        const TRef<ISQLResultSet> rows =
            fConnection->PrepareStatement(QStringLiteral("SELECT xmldata FROM templates WHERE idx=%1").arg(iTemplate))
                ->ExecuteQueryPrepared();
        return rows->Next() ? rows->GetString(1) : QStringLiteral("(no row)");
    }

    TTestDBEnvironment fEnvironment;
    std::unique_ptr<TTestDatabase> fDatabase;
    TRef<ISQLConnection> fConnection;
};

TEST_P(DBLegacyTemplateLoaderTest, OldTemplatesBecomeRandomPicksOfTheHourTemplateClass)
{
    // The loader makes its objects through the instance's factory, so the classes must be
    // registered before the upgrade reaches step 17. The other test leaves this out and gets the
    // error.
    RegisterDBTemplateClasses(fEnvironment.Factory());
    const TRef<TDBLegacyTemplateLoader> loader = MakeRef<TDBLegacyTemplateLoader>(&fEnvironment.Instance());
    try {
        loader->LoadLegacyTemplateXML(*fConnection, 77);
        ADD_FAILURE();
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid ID: 77"));
    }

    ASSERT_TRUE(Upgrade(TRef<IDBLegacyTemplateLoader>(loader.Get())));
    // The upgrade goes on past step 17, so the XML compared below has also come through the later
    // steps unchanged.
    EXPECT_EQ(GetSchemaVersion(*fConnection), 25);
    // "File" is no item type: any type.
    EXPECT_EQ(XMLOf(1), QStringLiteral("<DBTemplate Name=\"Morning\" Description=\"Weekdays\" Options=\"-\">"
                                       "<DBTemplateItem Class=\"Random\" Folder=\"1\"/></DBTemplate>"));
    // Item 0 keeps its folder, type and attributes, which come out sorted by name although Mood
    // was inserted before Genre. Item 1 has a NULL folder and an unknown type, so both XML
    // attributes are left out. The angle brackets and the ampersand of the description are
    // escaped.
    EXPECT_EQ(XMLOf(2), QStringLiteral("<DBTemplate Name=\"Evening\" Description=\"With &lt;rules&gt; &amp; more\" Options=\"-\">"
                                       "<DBTemplateItem Class=\"Random\" Folder=\"7\" ItemType=\"Music\"><Attributes>"
                                       "<Item><Name>Genre</Name><Value>Pop</Value></Item>"
                                       "<Item><Name>Mood</Name><Value>happy</Value></Item></Attributes></DBTemplateItem>"
                                       "<DBTemplateItem Class=\"Random\"/></DBTemplate>"));
    // An empty description is left out, and no items means no child elements.
    EXPECT_EQ(XMLOf(3), QStringLiteral("<DBTemplate Name=\"Empty\" Options=\"-\"/>"));
}

TEST_P(DBLegacyTemplateLoaderTest, WithoutTheHourTemplateClassStep17ChangesNothing)
{
    try {
        Upgrade(MakeRef<TDBLegacyTemplateLoader>(&fEnvironment.Instance()));
        ADD_FAILURE();
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Error upgrading to version 17: The hour template class TDBTemplate is not available"));
    }
    // The failed step leaves the version and the old rows alone: 3 is the fixture's one item plus
    // the two added in SetUp.
    EXPECT_EQ(GetSchemaVersion(*fConnection), 16);
    const TRef<ISQLResultSet> rows =
        fConnection->PrepareStatement(QStringLiteral("SELECT COUNT(*) FROM templateitems"))->ExecuteQueryPrepared();
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetInt(1), 3);
}

// MariaDB could not take part: an upgrade from 16 has to pass step 23, for which it has no script.
INSTANTIATE_TEST_SUITE_P(Engines, DBLegacyTemplateLoaderTest, ::testing::Values(cTestSQLite, cTestPostgreSQL),
                         TTestEngineName());

} // namespace
