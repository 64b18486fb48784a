// Back ends lent and taken back: a reused back end answers as its new
// caller, a refused log-in gets nothing and keeps the back end for the
// next, and a back end whose connection broke is replaced.

#include "DB/Backend/SQLDBBackendPool.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "DB/DBExceptions.h"
#include "DB/Auth/DBPermissions.h"
#include "DB/DatabaseEnumerationTables.h"
#include "DB/Backend/SQLDBBackend.h"
#include "DB/Support/TestLibraryDatabase.h"

#include <gtest/gtest.h>

namespace {

QString Permissions(TDBUserLevel iLevel)
{
    const TRef<TDBPermissions> permissions = MakeRef<TDBPermissions>();
    permissions->SetUserLevel(iLevel);
    return permissions->AsString();
}

class SQLDBBackendPoolTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterDatabaseEnumerationTables(); }

    SQLDBBackendPoolTest()
    {
        fDatabase.AddUser(QStringLiteral("dj"), QStringLiteral("dj-pw"), Permissions(dbulDJ));
        fDatabase.AddUser(QStringLiteral("boss"), QStringLiteral("boss-pw"), Permissions(dbulManager));
    }

    TRef<IDBBackend> Lend(const QString& iUser, const QString& iPassword)
    {
        const TDBAuthData auth = TDBAuthData::NewCredentials(iUser, iPassword);
        return fPool.Acquire(auth, [&] {
            ++fMade;
            TSQLDBBackendSettings settings;
            settings.ServerType = fDatabase.ServerType();
            settings.AuthData = auth;
            return TRef<IDBBackend>(TSQLDBBackend::Create(&fInstance, settings, fConnections.emplace_back(fDatabase.Open())).Get());
        });
    }

    TFakeInstanceData fInstance;
    TTestLibraryDatabase fDatabase{seSQLite};
    TSQLDBBackendPool fPool;
    QList<TRef<ISQLConnection>> fConnections;
    int fMade = 0;
};

TEST_F(SQLDBBackendPoolTest, AReusedBackEndAnswersAsItsNewCaller)
{
    TRef<IDBBackend> first = Lend(QStringLiteral("dj"), QStringLiteral("dj-pw"));
    EXPECT_EQ(first->GetPermissions()->GetUserLevel(), dbulDJ);
    EXPECT_EQ(fPool.IdleCount(), 0);
    first.Reset();
    EXPECT_EQ(fPool.IdleCount(), 1);

    const TRef<IDBBackend> second = Lend(QStringLiteral("boss"), QStringLiteral("boss-pw"));
    EXPECT_EQ(fMade, 1);
    EXPECT_EQ(second->GetPermissions()->GetUserLevel(), dbulManager);
    EXPECT_EQ(fPool.IdleCount(), 0);
    // A second caller at the same time gets a back end of its own.
    const TRef<IDBBackend> third = Lend(QStringLiteral("dj"), QStringLiteral("dj-pw"));
    EXPECT_EQ(fMade, 2);
    EXPECT_EQ(third->GetPermissions()->GetUserLevel(), dbulDJ);
}

TEST_F(SQLDBBackendPoolTest, ARefusedLogInGetsNothingAndTheBackEndWaitsForTheNext)
{
    Lend(QStringLiteral("dj"), QStringLiteral("dj-pw")).Reset();
    EXPECT_THROW(Lend(QStringLiteral("dj"), QStringLiteral("wrong")), EAccessDenied);
    EXPECT_EQ(fPool.IdleCount(), 1);
    EXPECT_THROW(Lend(QStringLiteral("nobody"), QStringLiteral("x")), EAccessDenied);
    EXPECT_EQ(Lend(QStringLiteral("boss"), QStringLiteral("boss-pw"))->GetPermissions()->GetUserLevel(), dbulManager);
    EXPECT_EQ(fMade, 1);
}

// Wrong passwords of one caller on a reused back end do not lock the name
// out for the next caller with the right one.
TEST_F(SQLDBBackendPoolTest, FailedLogInsOfOneCallerDoNotLockOutTheNext)
{
    Lend(QStringLiteral("dj"), QStringLiteral("dj-pw")).Reset();
    for (int attempt = 0; attempt < 10; ++attempt)
        EXPECT_THROW(Lend(QStringLiteral("boss"), QStringLiteral("guess")), EAccessDenied);
    EXPECT_EQ(Lend(QStringLiteral("boss"), QStringLiteral("boss-pw"))->GetPermissions()->GetUserLevel(), dbulManager);
    EXPECT_EQ(fMade, 1);
}

TEST_F(SQLDBBackendPoolTest, ABackEndWhoseLogInFailsOtherwiseIsReplaced)
{
    Lend(QStringLiteral("dj"), QStringLiteral("dj-pw")).Reset();
    // The users' table goes: the waiting back end can no longer log anyone in.
    fDatabase.Execute(QStringLiteral("ALTER TABLE auth_users RENAME TO auth_users_gone"));
    EXPECT_ANY_THROW(Lend(QStringLiteral("boss"), QStringLiteral("boss-pw")));
    EXPECT_EQ(fMade, 2);
    EXPECT_EQ(fPool.IdleCount(), 0);
}

} // namespace
