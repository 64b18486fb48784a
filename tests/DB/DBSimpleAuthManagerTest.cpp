// The library database's authentication: the built-in administrator
// against the config row "adminpassword" or the default setting, and the
// other users through the user tables, on SQLite, PostgreSQL and MariaDB.

#include "DB/Auth/DBSimpleAuthManager.h"

#include "DB/Auth/DBPermissions.h"
#include "DB/DatabaseEnumerationTables.h"
#include "Foundation/EnumHelpers.h"
#include "DB/Support/TestLibraryDatabase.h"

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture object, and with it a new TTestLibraryDatabase for the engine in
// GetParam(), for each test and engine.
class DBSimpleAuthManagerTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    // Runs once before the first test of the suite. The plain TEST at the end does not use this
    // fixture and has to register the enumerations itself.
    static void SetUpTestSuite() { RegisterDatabaseEnumerationTables(); }

    // Each call builds another manager on the same test database, so two managers in one test see
    // each other's changes through the stored rows alone. An empty default password stands for a
    // setting that is not set.
    TRef<TDBSimpleAuthManager> Manager(const QString& iDefaultPassword = QString()) const
    {
        return MakeRef<TDBSimpleAuthManager>(nullptr, fDatabase.Open(), iDefaultPassword);
    }

    // For checks where just the result counts; the filled TAuthInfo is dropped.
    bool LogsIn(TDBSimpleAuthManager& iManager, const QString& iUser, const QString& iPassword) const
    {
        TAuthInfo info;
        return iManager.AuthUserEx(iUser, iPassword, info);
    }

    TTestLibraryDatabase fDatabase{GetParam().Engine};
};

TEST_P(DBSimpleAuthManagerTest, AdminUsesTheDefaultSettingUntilAPasswordIsStored)
{
    const TRef<TDBSimpleAuthManager> manager = Manager(QStringLiteral("secret"));
    TAuthInfo info;
    ASSERT_TRUE(manager->AuthUserEx(QStringLiteral("admin"), QStringLiteral("secret"), info));
    // The built-in administrator has no row in the user tables and is reported with the ID 0.
    EXPECT_EQ(info.UserID, 0);
    EXPECT_EQ(info.UserName, QStringLiteral("admin"));
    const TRef<IDBPermissions> rights = QueryForced<IDBPermissions>(info.Permissions);
    EXPECT_EQ(rights->GetUserLevel(), dbulAdmin);
    EXPECT_EQ(rights->GetLibraryPermissions(), TEnumSet<TDBLibraryPermissions>::AllValues());
    // The password is compared with case, and so is the reserved name: "admin" is refused as a
    // user name while "Admin" stays free for an ordinary user.
    EXPECT_FALSE(LogsIn(*manager, QStringLiteral("admin"), QStringLiteral("Secret")));
    EXPECT_FALSE(manager->ValidateUsername(QStringLiteral("admin")));
    EXPECT_TRUE(manager->ValidateUsername(QStringLiteral("Admin")));

    // No built-in password: without the setting nobody is the administrator.
    const TRef<TDBSimpleAuthManager> unset = Manager();
    // An empty setting must not match an empty password, or a blank login would become
    // administrator.
    EXPECT_FALSE(LogsIn(*unset, QStringLiteral("admin"), QString()));
    EXPECT_FALSE(LogsIn(*unset, QStringLiteral("admin"), QStringLiteral("secret")));
    EXPECT_THROW(unset->ChangeAdminPassword(QString(), QStringLiteral("new")), EAccessDenied);

    // The change stores the upper-case hex SHA-1 of the UTF-8 bytes.
    const QString password = QStringLiteral("P\u00e4ssw\u00f6rd\u20ac");
    // The old password is checked before anything is written, so the failed change leaves no row.
    // The new password has 9 characters but 13 UTF-8 bytes, so hashing it in another encoding
    // would give a different value.
    EXPECT_THROW(manager->ChangeAdminPassword(QStringLiteral("wrong"), password), EAccessDenied);
    EXPECT_TRUE(fDatabase.ConfigValue(DB_ADMIN_PASSWORD_CONFIGKEY).isEmpty());
    manager->ChangeAdminPassword(QStringLiteral("secret"), password);
    int rows = 0;
    EXPECT_EQ(fDatabase.ConfigValue(DB_ADMIN_PASSWORD_CONFIGKEY, &rows),
              QStringLiteral("079E03C3CADB6258CC243A0F2D7F1FC7EF0B9B06"));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(TDBSimpleAuthManager::HashAdminPassword(QStringLiteral("secret")),
              QStringLiteral("E5E9FA1BA31ECD1AE84F75CAAA474F3A663F05F4"));
    // Once the row exists it replaces the default setting, and "secret" stops working. The manager
    // "unset" was made before the change and still accepts the new password, so the row is read at
    // login and not kept from construction.
    EXPECT_TRUE(LogsIn(*manager, QStringLiteral("admin"), password));
    EXPECT_FALSE(LogsIn(*manager, QStringLiteral("admin"), QStringLiteral("secret")));
    EXPECT_TRUE(LogsIn(*unset, QStringLiteral("admin"), password));

    // The administrator gets no tokens.
    QString refresh = QStringLiteral("x");
    QString token = QStringLiteral("y");
    // Both strings start out filled, so finding them empty afterwards shows that the call clears
    // its outputs even when it throws.
    EXPECT_THROW(manager->RequestToken(QStringLiteral("admin"), password, refresh, token), EAccessDenied);
    EXPECT_TRUE(refresh.isEmpty());
    EXPECT_TRUE(token.isEmpty());
}

TEST_P(DBSimpleAuthManagerTest, OtherNamesAreUsersOfTheUserTables)
{
    const TRef<TDBPermissions> dj = MakeRef<TDBPermissions>();
    dj->SetUserLevel(dbulDJ);
    // This user differs from the administrator by one capital letter. The rights are stored as
    // text and have to come back from it as level dbulDJ.
    fDatabase.AddUser(QStringLiteral("Admin"), QStringLiteral("capital"), dj->AsString());
    const TRef<TDBSimpleAuthManager> manager = Manager(QStringLiteral("secret"));
    TAuthInfo info;
    ASSERT_TRUE(manager->AuthUserEx(QStringLiteral("Admin"), QStringLiteral("capital"), info));
    EXPECT_NE(info.UserID, 0);
    EXPECT_EQ(QueryForced<IDBPermissions>(info.Permissions)->GetUserLevel(), dbulDJ);
    // Neither password may work for the other name: "Admin" does not reach the default setting,
    // and "admin" does not fall through to the user's row.
    EXPECT_FALSE(LogsIn(*manager, QStringLiteral("Admin"), QStringLiteral("secret")));
    EXPECT_FALSE(LogsIn(*manager, QStringLiteral("admin"), QStringLiteral("capital")));

    QString refresh;
    QString token;
    manager->RequestToken(QStringLiteral("Admin"), QStringLiteral("capital"), refresh, token);
    EXPECT_FALSE(token.isEmpty());
    TAuthInfo tokenInfo;
    // The token alone must lead back to the user it was issued for, without name or password.
    EXPECT_TRUE(manager->AuthToken(token, tokenInfo));
    EXPECT_EQ(tokenInfo.UserName, QStringLiteral("Admin"));
}

INSTANTIATE_TEST_SUITE_P(Engines, DBSimpleAuthManagerTest,
                         ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB), TTestEngineName());

TEST(DBSimpleAuthManagerSetupTest, TheSetupActionChangesThePasswordThroughTheDatabasesManager)
{
    RegisterDatabaseEnumerationTables();
    TTestLibraryDatabase database(seSQLite);
    database.SetConfigValue(DB_ADMIN_PASSWORD_CONFIGKEY, TDBSimpleAuthManager::HashAdminPassword(QStringLiteral("old")));
    QStringList messages;
    TDBSetupCallbacks callbacks;
    callbacks.ShowMessage = [&messages](const QString& iMessage) { messages.append(iMessage); };
    // The answers are used up in order: the first pair has a wrong old password, the second the
    // right one. The setup therefore has to ask again after a refusal, which the two messages
    // below confirm.
    QList<std::pair<QString, QString>> answers = {{QStringLiteral("wrong"), QStringLiteral("x")},
                                                  {QStringLiteral("old"), QStringLiteral("new")}};
    callbacks.AskAdminPasswords = [&answers](QString& oOld, QString& oNew) {
        // takeFirst must not run on an empty list, so a further question is answered with false.
        if (answers.isEmpty())
            return false;
        std::tie(oOld, oNew) = answers.takeFirst();
        return true;
    };
    const QString connectionString = database.ConnectionString();
    TDBSchemaSetup setup(stSQLite, [connectionString] { return CreateSQLConnection(connectionString); }, callbacks);
    EXPECT_TRUE(setup.ChangeAdminPassword());
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Access denied"), QStringLiteral("Password changed successfully.")}));
    // This is the hash of "new" in the format of HashAdminPassword, so a manager opened later can
    // check it.
    EXPECT_EQ(database.ConfigValue(DB_ADMIN_PASSWORD_CONFIGKEY),
              QStringLiteral("C2A6B03F190DFB2B4AA91F8AF8D477A9BC3401DC"));
}

} // namespace
