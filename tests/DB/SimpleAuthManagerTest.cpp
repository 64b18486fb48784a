/*
 * Tests an SQLite-backed auth manager by calling it directly, without a network: logins, blocking,
 * tokens and their cache, the OAuth and HTTP entry points, error answers and the schema. The
 * fixture opens a new database file for each of its tests, and the tests fill the auth tables with
 * plain SQL before they ask the manager. Building a manager also creates the row of its scope, so
 * that comes before any lookup of the scope's id. Managers made by the fixture read the time from
 * a field, which tests move forward instead of waiting, and report their errors into a list.
 */
#include "DB/Auth/SimpleAuthManager.h"

#include "Foundation/PersistentStorage.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <latch>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Permissions as a set of words, stored as a sorted comma-separated list.
class TTestPermissions final : public TRefCounted, public ISimpleAuthPermissions
{
public:
    TTestPermissions() = default;
    explicit TTestPermissions(std::set<QString> iWords) : fWords(std::move(iWords)) {}

    QString GetSummary() const override { return AsString(); }
    // The set keeps its words sorted and unique, so equal permissions give equal text whatever
    // order they were added in: write, read and read again give "read,write". The tests compare
    // permissions through this text.
    QString AsString() const override { return QStringList(fWords.begin(), fWords.end()).join(u','); }
    void FromString(const QString& iText) override
    {
        // Skipping empty parts makes an empty text an empty set. Without it, splitting "" would
        // give one empty word, and a user without permissions would seem to hold one.
        const QStringList words = iText.split(u',', Qt::SkipEmptyParts);
        fWords = std::set<QString>(words.begin(), words.end());
    }
    TRef<ISimpleAuthPermissions> Clone() const override { return MakeRef<TTestPermissions>(fWords); }
    TRef<ISimpleAuthPermissions> Union(const ISimpleAuthPermissions& iOther) const override
    {
        std::set<QString> words = fWords;
        // merge moves over the words that are not there yet and leaves duplicates behind in the
        // temporary set, so {read} united with {admin, read} gives {admin, read}.
        words.merge(Words(iOther));
        return MakeRef<TTestPermissions>(std::move(words));
    }
    TRef<ISimpleAuthPermissions> Intersect(const ISimpleAuthPermissions& iOther) const override
    {
        std::set<QString> words;
        for (const QString& word : Words(iOther))
            if (fWords.count(word))
                words.insert(word);
        return MakeRef<TTestPermissions>(std::move(words));
    }

protected:
    ~TTestPermissions() override = default;

private:
    // Reads the other object through its text form, so it needs no cast to this class and works
    // with whatever implementation is passed in.
    static std::set<QString> Words(const ISimpleAuthPermissions& iPermissions)
    {
        // This one lives on the stack instead of being made by MakeRef. That compiles only because
        // a member function can reach the protected destructor.
        TTestPermissions words;
        words.FromString(iPermissions.AsString());
        return words.fWords;
    }

    std::set<QString> fWords;
};

// The stored format: hex MD5 of UTF-8 "Zs8k" + "pässword".
const QString cSalt = QStringLiteral("Zs8k");
// The ä takes two bytes in UTF-8 but one in Latin-1, so a check that hashed the password in
// another encoding would not arrive at the stored hash.
const QString cPassword = QStringLiteral("pässword");
// Written in lower case; tests also store it in upper case, since a hash must be accepted in
// either.
const QString cPasswordHash = QStringLiteral("669bae0a86908ef4cb290610b70a3d98");
const QString cScope = QStringLiteral("rest");
// Keeps whole seconds only, so the milliseconds of the fixture's clock are lost when an expiry is
// written in this form.
const QString cTimestampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// In seconds. Tests that step past a token's expiry add 3600 or 3601 seconds to the clock and have
// to change along with this value.
constexpr double cTestTokenLifetime = 3600;

// auth_tokens keeps the hex SHA-256 of a token.
QString TokenHash(const QString& iToken)
{
    // Tests hand the plain token to the manager and use this to write or compare the stored
    // column. The result is 64 lower-case hex digits.
    return QString::fromLatin1(QCryptographicHash::hash(iToken.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Googletest builds a new fixture object for each test, so rows, the clock, cached tokens and
// reported errors do not carry over from one test to the next.
class SimpleAuthManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its directory.
        ASSERT_TRUE(fDir.isValid());
        // The order of these steps matters. The clock is set before a manager that can ask for it
        // exists, the manager needs the connection, and the scope's id can be read only after the
        // manager has created its row.
        fNow = QDateTime::currentDateTime();
        fConnection = TSimpleAuthManager::CreateLocalAuthDB(AuthDBPath());
        fManager = NewManager(cScope);
        fScopeID = ScopeID(cScope);
    }

    QString AuthDBPath() const { return fDir.filePath(QStringLiteral("auth.db")); }

    // Each manager made here shares the fixture's connection, clock and error list. The clock
    // callback reads fNow at the time of the call, so moving fNow also affects managers that
    // already exist.
    std::unique_ptr<TSimpleAuthManager> NewManager(const QString& iScope)
    {
        return std::make_unique<TSimpleAuthManager>(
            fConnection, MakeRef<TTestPermissions>(), iScope, cTestTokenLifetime,
            [this](const QString& iMessage) { fReportedErrors.append(iMessage); }, [this] { return fNow; });
    }

    // Lets a test see whether a login replaced the stored hash. Columns of a result set count from
    // 1, and Next has to move to the first row before anything is read.
    QString StoredHash(const QString& iUser)
    {
        const TRef<ISQLResultSet> row =
            Query(QStringLiteral("SELECT pw_hash FROM auth_users WHERE name=:text"), iUser);
        EXPECT_TRUE(row->Next());
        return row->GetString(1);
    }

    TRef<ISQLResultSet> Query(const QString& iSQL, const QString& iText = {})
    {
        const TRef<ISQLPreparedStatement> statement = fConnection->PrepareStatement(iSQL);
        // The parameter is bound only if the SQL names it, so that statements without :text can
        // use this helper too.
        if (iSQL.contains(QStringLiteral(":text")))
            statement->SetStringByName(QStringLiteral("text"), iText);
        return statement->ExecuteQueryPrepared();
    }

    // Expects the scope's row to exist already: asking for a scope that no manager has been built
    // for fails the test here.
    qint64 ScopeID(const QString& iScope)
    {
        const TRef<ISQLResultSet> row = Query(QStringLiteral("SELECT id FROM auth_scopes WHERE name=:text"), iScope);
        EXPECT_TRUE(row->Next());
        return row->GetInt(1);
    }

    qint64 InsertNamed(const QString& iTable, const QString& iName)
    {
        // A table name cannot be a bound parameter, so it is put into the text of the statement;
        // the name itself is bound. Only tables with a name column fit, here auth_groups.
        const TRef<ISQLPreparedInsertStatement> insert = fConnection->PrepareInsertStatement(
            QStringLiteral("id"), QStringLiteral("INSERT INTO %1 (name) VALUES (:name)").arg(iTable));
        insert->SetStringByName(QStringLiteral("name"), iName);
        return insert->ExecuteInsert();
    }

    // With the defaults the user can log in with cPassword against an MD5 hash, the older stored
    // form. Adding the user gives no rights: until Grant or a group links the user to a scope,
    // logins there are refused.
    qint64 AddUser(const QString& iName, const QString& iHash = cPasswordHash, const QString& iSalt = cSalt)
    {
        const TRef<ISQLPreparedInsertStatement> insert = fConnection->PrepareInsertStatement(
            QStringLiteral("id"),
            QStringLiteral("INSERT INTO auth_users (name, pw_salt, pw_hash) VALUES (:name, :salt, :hash)"));
        insert->SetStringByName(QStringLiteral("name"), iName);
        insert->SetStringByName(QStringLiteral("salt"), iSalt);
        insert->SetStringByName(QStringLiteral("hash"), iHash);
        return insert->ExecuteInsert();
    }

    void Link(const QString& iTable, const QString& iOwnerColumn, qint64 iOwner, qint64 iScope,
              const QString& iPermissions)
    {
        // Table and column are filled in by one call of arg with two arguments, which replaces %1
        // and %2 in a single pass. Serves both link tables, which differ only in their name and
        // their owner column.
        const TRef<ISQLPreparedStatement> insert = fConnection->PrepareStatement(
            QStringLiteral("INSERT INTO %1 (%2, scope_id, permissions) VALUES (:owner, :scope, :permissions)")
                .arg(iTable, iOwnerColumn));
        insert->SetIntByName(QStringLiteral("owner"), iOwner);
        insert->SetIntByName(QStringLiteral("scope"), iScope);
        insert->SetStringByName(QStringLiteral("permissions"), iPermissions);
        insert->ExecuteUpdatePrepared();
    }

    void Grant(qint64 iUser, qint64 iScope, const QString& iPermissions)
    {
        Link(QStringLiteral("auth_user_scopes"), QStringLiteral("user_id"), iUser, iScope, iPermissions);
    }

    // The group starts without members, so its permissions reach nobody until AddMember is called.
    qint64 AddGroup(const QString& iName, qint64 iScope, const QString& iPermissions)
    {
        const qint64 group = InsertNamed(QStringLiteral("auth_groups"), iName);
        Link(QStringLiteral("auth_group_scopes"), QStringLiteral("group_id"), group, iScope, iPermissions);
        return group;
    }

    void AddMember(qint64 iGroup, qint64 iUser)
    {
        const TRef<ISQLPreparedStatement> insert = fConnection->PrepareStatement(
            QStringLiteral("INSERT INTO auth_group_members (group_id, user_id) VALUES (:group, :user)"));
        insert->SetIntByName(QStringLiteral("group"), iGroup);
        insert->SetIntByName(QStringLiteral("user"), iUser);
        insert->ExecuteUpdatePrepared();
    }

    // An empty iExpires leaves the expiry NULL.
    void AddToken(qint64 iUser, const QString& iToken, const QString& iExpires)
    {
        // Writes a token row directly, which lets a test choose an expiry that RequestToken would
        // not give. It stores the hash, as the manager looks a token up by its hash, and sets no
        // refresh token.
        const TRef<ISQLPreparedStatement> insert = fConnection->PrepareStatement(QStringLiteral(
            "INSERT INTO auth_tokens (user_id, scope_id, token, expires) VALUES (:user, :scope, :token, :expires)"));
        insert->SetIntByName(QStringLiteral("user"), iUser);
        insert->SetIntByName(QStringLiteral("scope"), fScopeID);
        insert->SetStringByName(QStringLiteral("token"), TokenHash(iToken));
        insert->SetStringByName(QStringLiteral("expires"), iExpires);
        insert->ExecuteUpdatePrepared();
        // Turns an expiry stored as an empty string into NULL. The update finds its rows by that
        // value and not by token, so rows with a timestamp or with NULL stay as they are.
        if (iExpires.isEmpty())
            fConnection->PrepareStatement(QStringLiteral("UPDATE auth_tokens SET expires=NULL WHERE expires=''"))
                ->ExecuteUpdatePrepared();
    }

    static THTTPRequestInfo Request(const QString& iCommand, const QString& iDocument,
                                    QList<std::pair<QString, QString>> iParams = {})
    {
        THTTPRequestInfo request;
        request.Command = iCommand;
        request.Document = iDocument;
        request.FormParams = std::move(iParams);
        // Credentials over plain HTTP are accepted from a loopback address and refused when the
        // address is empty or remote. Tests that do not set IsSecure depend on this line.
        request.PeerAddress = QStringLiteral("127.0.0.1");
        return request;
    }

    // Builds the form of a login for tokens. The grant type is a parameter so that tests can also
    // send one that the endpoint does not support.
    static THTTPRequestInfo TokenRequest(const QString& iGrantType, const QString& iUser, const QString& iPassword)
    {
        return Request(QStringLiteral("POST"), QStringLiteral("/auth/token"),
                       {{QStringLiteral("grant_type"), iGrantType},
                        {QStringLiteral("username"), iUser},
                        {QStringLiteral("password"), iPassword}});
    }

    // Declared first and so destroyed last: the manager and the connection are gone before the
    // directory with their database file is removed.
    QTemporaryDir fDir;
    TRef<ISQLConnection> fConnection;
    std::unique_ptr<TSimpleAuthManager> fManager;
    qint64 fScopeID = 0;
    // The time the managers see. It stands still unless a test moves it, which makes computed
    // expiries comparable to the second.
    QDateTime fNow;
    QStringList fReportedErrors;
};

TEST_F(SimpleAuthManagerTest, ScopeRowIsCreatedOnceAndFoundAgain)
{
    // The fixture's own manager has already created this row. A second manager for the same scope
    // must find it, and one for "db" must add a single row, which makes two in all.
    const qint64 before = ScopeID(cScope);
    const std::unique_ptr<TSimpleAuthManager> again = NewManager(cScope);
    const std::unique_ptr<TSimpleAuthManager> other = NewManager(QStringLiteral("db"));
    EXPECT_EQ(ScopeID(cScope), before);
    EXPECT_NE(ScopeID(QStringLiteral("db")), before);
    const TRef<ISQLResultSet> count = Query(QStringLiteral("SELECT COUNT(*) FROM auth_scopes"));
    ASSERT_TRUE(count->Next());
    EXPECT_EQ(count->GetInt(1), 2);
}

// Two services of one scope starting at once, each on a connection of its
// own to the same file: both come up with the one row.
TEST_F(SimpleAuthManagerTest, ManagersStartingTogetherShareTheScopeRow)
{
    // Two managers can race only while the row is missing, so each round uses a new scope name.
    // Twenty rounds raise the chance that the two inserts really meet.
    for (int round = 0; round < 20; ++round) {
        const QString scope = QStringLiteral("race %1").arg(round);
        qint64 ids[2] = {0, 0};
        QString errors[2];
        // Holds both threads back until each has its own connection, so that the managers are
        // built as close together as possible.
        std::latch ready(2);
        const auto start = [&](int iIndex) {
            const TRef<ISQLConnection> connection = fConnection->Clone();
            ready.arrive_and_wait();
            try {
                const TSimpleAuthManager manager(connection, MakeRef<TTestPermissions>(), scope, cTestTokenLifetime,
                                                 {}, [this] { return fNow; });
                const TRef<ISQLPreparedStatement> select =
                    connection->PrepareStatement(QStringLiteral("SELECT id FROM auth_scopes WHERE name=:name"));
                select->SetStringByName(QStringLiteral("name"), scope);
                const TRef<ISQLResultSet> row = select->ExecuteQueryPrepared();
                // -1 stands for a missing row, and 0 remains if an exception came first. Two equal
                // failures would pass the comparison of the two ids, which is why they are also
                // compared with the id read through the fixture's connection.
                ids[iIndex] = row->Next() ? row->GetInt64(1) : -1;
            } catch (const Exception& e) {
                // An exception that left the thread function would end the whole program, so its
                // message is kept and checked after the join.
                errors[iIndex] = e.Message();
            }
        };
        std::thread first(start, 0);
        std::thread second(start, 1);
        first.join();
        second.join();
        EXPECT_TRUE(errors[0].isEmpty() && errors[1].isEmpty())
            << "round " << round << ": " << errors[0].toStdString() << errors[1].toStdString();
        EXPECT_EQ(ids[0], ids[1]);
        EXPECT_EQ(ids[0], ScopeID(scope));
    }
}

TEST_F(SimpleAuthManagerTest, PasswordsAreCheckedPerUserAndScope)
{
    const qint64 alice = AddUser(QStringLiteral("alice"));
    const qint64 bob = AddUser(QStringLiteral("bob"), cPasswordHash.toUpper());
    const qint64 carol = AddUser(QStringLiteral("carol"));
    Grant(alice, fScopeID, QStringLiteral("read"));
    Grant(bob, fScopeID, QStringLiteral("write"));
    // Built only for its side effect: the row for "db" stays after the manager is gone, and the
    // next line needs its id.
    NewManager(QStringLiteral("db"));
    // Carol has the right password but rights only in the other scope, so her refusal below shows
    // that a correct password alone is not enough.
    Grant(carol, ScopeID(QStringLiteral("db")), QStringLiteral("read"));

    struct Row
    {
        const char* Name;
        QString User;
        QString Password;
        // SQLite numbers rows from 1 here, so 0 cannot be the id of a real user.
        qint64 ExpectedID; // 0: refused
        const char* ExpectedPermissions;
    } rows[] = {
        {"right password", QStringLiteral("alice"), cPassword, alice, "read"},
        {"wrong password", QStringLiteral("alice"), QStringLiteral("password"), 0, ""},
        {"upper-case stored hash", QStringLiteral("bob"), cPassword, bob, "write"},
        {"no rights in this scope", QStringLiteral("carol"), cPassword, 0, ""},
        {"unknown user", QStringLiteral("dave"), cPassword, 0, ""},
        {"empty user", QString(), QString(), 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TAuthInfo info;
        const bool accepted = fManager->AuthUserEx(row.User, row.Password, info);
        EXPECT_EQ(accepted, row.ExpectedID != 0);
        // A refused login is checked no further: the test asks nothing of the contents of info in
        // that case.
        if (!accepted)
            continue;
        EXPECT_EQ(info.UserID, row.ExpectedID);
        EXPECT_EQ(info.UserName, row.User);
        ASSERT_TRUE(info.Permissions);
        EXPECT_EQ(info.Permissions->AsString(), QString::fromUtf8(row.ExpectedPermissions));
    }
}

TEST_F(SimpleAuthManagerTest, MD5PasswordsAreStoredAnewAsPBKDF2AtTheirFirstLogin)
{
    // Runs once with the hash in lower case and once in upper case, since both forms must be
    // recognised as MD5 and replaced.
    for (const QString& md5 : {cPasswordHash, cPasswordHash.toUpper()}) {
        SCOPED_TRACE(qPrintable(md5));
        // Clears what the previous round left. The links go before the users they refer to, and
        // afterwards alice can be added again with an old hash.
        fConnection->PrepareStatement(QStringLiteral("DELETE FROM auth_user_scopes"))->ExecuteUpdatePrepared();
        fConnection->PrepareStatement(QStringLiteral("DELETE FROM auth_users"))->ExecuteUpdatePrepared();
        const qint64 alice = AddUser(QStringLiteral("alice"), md5);
        Grant(alice, fScopeID, QStringLiteral("read"));
        TAuthInfo info;

        EXPECT_FALSE(fManager->AuthUserEx(QStringLiteral("alice"), QStringLiteral("wrong"), info));
        // A failed login must leave the stored hash alone; otherwise a wrong guess could become
        // the password.
        EXPECT_EQ(StoredHash(QStringLiteral("alice")), md5);

        ASSERT_TRUE(fManager->AuthUserEx(QStringLiteral("alice"), cPassword, info));
        const QString rehashed = StoredHash(QStringLiteral("alice"));
        EXPECT_TRUE(rehashed.startsWith(QStringLiteral("pbkdf2-sha256$100000$"))) << qPrintable(rehashed);
        // The stored text has three fields separated by $: the scheme, the number of rounds and
        // the digest. Section 2 is the digest, and 64 hex digits are the 32 bytes of a SHA-256
        // result.
        EXPECT_EQ(rehashed.section(u'$', 2).size(), 64);

        EXPECT_TRUE(fManager->AuthUserEx(QStringLiteral("alice"), cPassword, info));
        EXPECT_FALSE(fManager->AuthUserEx(QStringLiteral("alice"), QStringLiteral("wrong"), info));
        // Once converted, neither a further login nor a failed one writes the hash again.
        EXPECT_EQ(StoredHash(QStringLiteral("alice")), rehashed);
    }
}

TEST_F(SimpleAuthManagerTest, StoredPasswordsVerifyWithTheirOwnSaltAndIterations)
{
    // The same password is stored twice to show that each call draws a new salt, and that the hash
    // differs with it. Ten rounds keep the test fast.
    const TStoredPassword first = TSimpleAuthManager::StorePassword(cPassword, 10);
    const TStoredPassword second = TSimpleAuthManager::StorePassword(cPassword, 10);
    EXPECT_TRUE(first.Hash.startsWith(QStringLiteral("pbkdf2-sha256$10$")));
    EXPECT_NE(first.Salt, second.Salt);
    EXPECT_NE(first.Hash, second.Hash);

    const qint64 alice = AddUser(QStringLiteral("alice"), first.Hash, first.Salt);
    // Another salt makes the same hash worthless.
    const qint64 bob = AddUser(QStringLiteral("bob"), first.Hash, second.Salt);
    // Carol's salt and digest are right and only the number of rounds is replaced by "x", so a
    // refusal can come from nothing but that field. It must be an ordinary refusal and not an
    // exception.
    const qint64 carol = AddUser(QStringLiteral("carol"), QStringLiteral("pbkdf2-sha256$x$") + first.Hash.section(u'$', 2),
                                 first.Salt);
    for (const qint64 user : {alice, bob, carol})
        Grant(user, fScopeID, QStringLiteral("read"));

    struct Row
    {
        const char* Name;
        QString User;
        QString Password;
        bool Accepted;
    } rows[] = {
        {"right password", QStringLiteral("alice"), cPassword, true},
        {"wrong password", QStringLiteral("alice"), QStringLiteral("password"), false},
        {"other salt", QStringLiteral("bob"), cPassword, false},
        {"unreadable iteration count", QStringLiteral("carol"), cPassword, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TAuthInfo info;
        EXPECT_EQ(fManager->AuthUserEx(row.User, row.Password, info), row.Accepted);
    }
    // Logging in does not rewrite a hash that is already PBKDF2, even though its 10 rounds are far
    // below the 100000 that an MD5 password is converted to.
    EXPECT_EQ(StoredHash(QStringLiteral("alice")), first.Hash);
}

TEST_F(SimpleAuthManagerTest, RepeatedFailuresBlockTheNameForAWhile)
{
    const qint64 alice = AddUser(QStringLiteral("alice"));
    const qint64 bob = AddUser(QStringLiteral("bob"));
    Grant(alice, fScopeID, QStringLiteral("read"));
    Grant(bob, fScopeID, QStringLiteral("read"));
    TAuthInfo info;
    // Five failures are enough to start the block, so the sixth attempt is refused although its
    // password is right.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(fManager->AuthUserEx(QStringLiteral("alice"), QStringLiteral("guess"), info));

    // Blocked: even the right password is not checked, so nothing is rehashed.
    EXPECT_FALSE(fManager->AuthUserEx(QStringLiteral("alice"), cPassword, info));
    // A successful login would have replaced this MD5 hash. That it is unchanged shows that the
    // right password was never accepted.
    EXPECT_EQ(StoredHash(QStringLiteral("alice")), cPasswordHash);
    QString refreshToken;
    QString token;
    // Asking for a token obeys the same block and reports it by an exception, where AuthUserEx
    // returns false. Bob logs in on the next line, so the block belongs to the name and not to the
    // whole manager.
    EXPECT_THROW(fManager->RequestToken(QStringLiteral("alice"), cPassword, refreshToken, token), EAccessDenied);
    EXPECT_TRUE(fManager->AuthUserEx(QStringLiteral("bob"), cPassword, info));

    // One second more than a minute on the fixture's clock, after which the block must be over and
    // the right password works again.
    fNow = fNow.addSecs(61);
    EXPECT_TRUE(fManager->AuthUserEx(QStringLiteral("alice"), cPassword, info));
}

TEST_F(SimpleAuthManagerTest, FailuresFromElsewhereDoNotLockOutThisMachine)
{
    const qint64 alice = AddUser(QStringLiteral("alice"));
    Grant(alice, fScopeID, QStringLiteral("read"));
    // Logs alice in with Basic credentials from a given address. The request is marked secure
    // because a remote address is refused over plain HTTP, and such refusals would hide the
    // blocking that is tested here.
    auto login = [this](const QString& iPassword, const QString& iPeer) {
        THTTPRequestInfo request = Request(QStringLiteral("GET"), QStringLiteral("/status"));
        request.AuthUsername = QStringLiteral("alice");
        request.AuthPassword = iPassword;
        request.IsSecure = true;
        request.PeerAddress = iPeer;
        THTTPResponseInfo response;
        TAuthInfo info;
        return fManager->HTTPAuth(request, info, TAuthTypes{atBasic}, response);
    };
    const QString attacker = QStringLiteral("192.0.2.7");
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(login(QStringLiteral("guess"), attacker));
    // The right password no longer helps from the address that failed five times, while on the
    // next line the same name still gets in from loopback.
    EXPECT_FALSE(login(cPassword, attacker));
    EXPECT_TRUE(login(cPassword, QStringLiteral("127.0.0.1")));
    QString refreshToken;
    QString token;
    // This call carries no address. It throws if the name is blocked, which would fail the test,
    // so it needs no expectation of its own.
    fManager->RequestToken(QStringLiteral("alice"), cPassword, refreshToken, token);
}

TEST_F(SimpleAuthManagerTest, AnUnknownNameCostsAsMuchWorkAsAKnownOne)
{
    // Uses the default number of rounds, since the cost of a normal stored password is the measure
    // for the other names.
    const TStoredPassword stored = TSimpleAuthManager::StorePassword(cPassword);
    const qint64 alice = AddUser(QStringLiteral("alice"), stored.Hash, stored.Salt);
    Grant(alice, fScopeID, QStringLiteral("read"));
    // A user whose password is still kept as MD5, which is fast to check.
    const qint64 bob = AddUser(QStringLiteral("bob"));
    Grant(bob, fScopeID, QStringLiteral("read"));
    // Processor time of this thread, not the clock: the work done, whatever
    // else the machine runs.
    auto cpuSecondsOf = [this](const QString& iUser) {
        // Starts above any real measurement, so the first run replaces it. The smaller of two runs
        // counts, which drops one-off costs. Two failures per name also stay below the five that
        // would block it and skip the work.
        double least = 1e9;
        for (int i = 0; i < 2; ++i) {
            timespec before{};
            timespec after{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
            TAuthInfo info;
            EXPECT_FALSE(fManager->AuthUserEx(iUser, QStringLiteral("guess"), info));
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
            // The nanosecond part may be negative and still gives the right sum: from 1 s
            // 900000000 ns to 2 s 100000000 ns it is 1 + (-0.8) = 0.2 s.
            least = std::min(least, double(after.tv_sec - before.tv_sec) + (after.tv_nsec - before.tv_nsec) / 1e9);
        }
        return least;
    };
    const double known = cpuSecondsOf(QStringLiteral("alice"));
    for (const QString& user : {QStringLiteral("nobody"), QStringLiteral("bob")}) {
        const double other = cpuSecondsOf(user);
        // Only a lower bound, and a wide one, as timings vary: if a known name takes 0.08 s,
        // another has to take more than 0.02 s. Answering without a slow hash would fall far below
        // that and tell a caller which names exist.
        EXPECT_GT(other, known / 4) << user.toStdString() << ": " << other << " s, a known name " << known << " s";
    }
}

TEST_F(SimpleAuthManagerTest, ASlowPasswordCheckHoldsUpNoTokenCheck)
{
    // A stored hash of many rounds: its check takes seconds.
    const qint64 alice = AddUser(QStringLiteral("alice"), QStringLiteral("pbkdf2-sha256$1000000$") + QString(64, u'0'),
                                 QStringLiteral("salt"));
    Grant(alice, fScopeID, QStringLiteral("read"));
    const qint64 bob = AddUser(QStringLiteral("bob"));
    Grant(bob, fScopeID, QStringLiteral("read"));
    QString refreshToken;
    QString token;
    // The token is issued before the slow login begins, so that the loop below consists of token
    // checks alone.
    fManager->RequestToken(QStringLiteral("bob"), cPassword, refreshToken, token);

    // The clock is asked first thing in a login: then the check is under way.
    std::mutex lock;
    std::condition_variable changed;
    bool started = false;
    // A manager of its own, whose clock callback signals that a login has begun. The callback runs
    // on whichever thread asks for the time, hence the mutex around the flag.
    TSimpleAuthManager manager(fConnection, MakeRef<TTestPermissions>(), cScope, cTestTokenLifetime, {}, [&] {
        std::lock_guard guard(lock);
        started = true;
        changed.notify_all();
        return fNow;
    });
    // Written by the login thread and read by the main thread without the mutex, so it has to be
    // atomic.
    std::atomic<bool> checked{false};
    std::thread slowLogin([&] {
        TAuthInfo info;
        EXPECT_FALSE(manager.AuthUserEx(QStringLiteral("alice"), QStringLiteral("guess"), info));
        checked = true;
    });
    {
        // The inner block releases the mutex before the token checks start. The clock callback
        // takes the same mutex, so a check that asks for the time while this thread still held it
        // would wait for ever.
        std::unique_lock guard(lock);
        // The condition covers a signal that came before the wait began as well as a wake-up
        // without a signal.
        changed.wait(guard, [&] { return started; });
    }
    for (int i = 0; i < 20; ++i) {
        TAuthInfo info;
        EXPECT_TRUE(manager.AuthToken(token, info));
    }
    // Still false means that all 20 token checks ended while the password check was running. The
    // expectation is not fatal on purpose: returning before the join would destroy a running
    // thread and end the program.
    EXPECT_FALSE(checked) << "the token checks waited for the password check";
    slowLogin.join();
}

TEST_F(SimpleAuthManagerTest, PermissionsUniteOwnAndGroupsOfTheScope)
{
    NewManager(QStringLiteral("db"));
    const qint64 dbScope = ScopeID(QStringLiteral("db"));
    const qint64 alice = AddUser(QStringLiteral("alice"));
    const qint64 bob = AddUser(QStringLiteral("bob"));
    Grant(alice, fScopeID, QStringLiteral("read"));
    // Alice's own "read", "write" from editors and "admin,read" from admins unite to
    // "admin,read,write", with the double "read" kept once. "dbonly" must stay out because its
    // group belongs to another scope, and "secret" because only bob is in that group.
    const qint64 editors = AddGroup(QStringLiteral("editors"), fScopeID, QStringLiteral("write"));
    const qint64 admins = AddGroup(QStringLiteral("admins"), fScopeID, QStringLiteral("admin,read"));
    const qint64 dbGroup = AddGroup(QStringLiteral("db users"), dbScope, QStringLiteral("dbonly"));
    const qint64 others = AddGroup(QStringLiteral("others"), fScopeID, QStringLiteral("secret"));
    AddMember(editors, alice);
    AddMember(admins, alice);
    AddMember(dbGroup, alice);
    AddMember(others, bob);

    TAuthInfo byPassword;
    ASSERT_TRUE(fManager->AuthUserEx(QStringLiteral("alice"), cPassword, byPassword));
    EXPECT_EQ(byPassword.Permissions->AsString(), QStringLiteral("admin,read,write"));

    // The same rights must result when alice comes with a token, so both ways of logging in are
    // compared against one text.
    QString refreshToken;
    QString token;
    fManager->RequestToken(QStringLiteral("alice"), cPassword, refreshToken, token);
    TAuthInfo byToken;
    ASSERT_TRUE(fManager->AuthToken(token, byToken));
    EXPECT_EQ(byToken.Permissions->AsString(), QStringLiteral("admin,read,write"));
    // Each result is a fresh object.
    EXPECT_NE(byPassword.Permissions, byToken.Permissions);
}

TEST_F(SimpleAuthManagerTest, RequestedTokensAuthenticateInTheirScope)
{
    const qint64 alice = AddUser(QStringLiteral("alice"));
    Grant(alice, fScopeID, QStringLiteral("read"));
    const std::unique_ptr<TSimpleAuthManager> dbManager = NewManager(QStringLiteral("db"));
    // Alice may log in to both scopes. When the other manager refuses the token below, the reason
    // is therefore the token's scope and not a lack of rights.
    Grant(alice, ScopeID(QStringLiteral("db")), QStringLiteral("read"));

    QString refreshToken;
    QString token;
    fManager->RequestToken(QStringLiteral("alice"), cPassword, refreshToken, token);
    EXPECT_EQ(token.size(), 22);
    EXPECT_EQ(refreshToken.size(), 22);
    EXPECT_NE(token, refreshToken);
    const TRef<ISQLResultSet> stored = Query(QStringLiteral("SELECT token, refresh_token, expires FROM auth_tokens"));
    ASSERT_TRUE(stored->Next());
    // The table holds only hashes of the two tokens, so the plain values exist nowhere but in the
    // answer to RequestToken.
    EXPECT_EQ(stored->GetString(1), TokenHash(token));
    EXPECT_EQ(stored->GetString(2), TokenHash(refreshToken));
    // Exact equality works because the clock stands still between the request and this line. With
    // the real time the two could differ by a second.
    EXPECT_EQ(stored->GetString(3), fNow.addSecs(3600).toString(cTimestampFormat));

    TAuthInfo info;
    ASSERT_TRUE(fManager->AuthToken(token, info));
    EXPECT_EQ(info.UserID, alice);
    EXPECT_EQ(info.UserName, QStringLiteral("alice"));
    EXPECT_EQ(info.Permissions->AsString(), QStringLiteral("read"));

    TAuthInfo refused;
    // A refresh token is stored in the same row but must not open anything by itself; it is only
    // good for getting a new pair.
    EXPECT_FALSE(fManager->AuthToken(refreshToken, refused));
    EXPECT_FALSE(fManager->AuthToken(QStringLiteral("unknown"), refused));
    EXPECT_FALSE(dbManager->AuthToken(token, refused));

    // Caught by hand because the message is checked as well as the type: HTTP callers receive this
    // text.
    try {
        fManager->RequestToken(QStringLiteral("alice"), QStringLiteral("wrong"), refreshToken, token);
        FAIL() << "a token was issued for a wrong password";
    } catch (const EAccessDenied& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Access denied"));
    }
}

TEST_F(SimpleAuthManagerTest, TokensPastTheirExpiryAreRefused)
{
    const qint64 alice = AddUser(QStringLiteral("alice"));
    Grant(alice, fScopeID, QStringLiteral("read"));
    // The cases are one hour past, one day ahead and no expiry at all. A token without an expiry
    // does not run out.
    AddToken(alice, QStringLiteral("expired"), fNow.addSecs(-3600).toString(cTimestampFormat));
    AddToken(alice, QStringLiteral("valid"), fNow.addDays(1).toString(cTimestampFormat));
    AddToken(alice, QStringLiteral("without expiry"), QString());
    QString refreshToken;
    QString requested;
    fManager->RequestToken(QStringLiteral("alice"), cPassword, refreshToken, requested);

    TAuthInfo info;
    EXPECT_FALSE(fManager->AuthToken(QStringLiteral("expired"), info));
    EXPECT_TRUE(fManager->AuthToken(QStringLiteral("valid"), info));
    EXPECT_TRUE(fManager->AuthToken(QStringLiteral("without expiry"), info));
    EXPECT_TRUE(fManager->AuthToken(requested, info));

    // One second past the 3600 of the requested token. It was accepted just before, so an earlier
    // success must not carry it over its expiry.
    fNow = fNow.addSecs(3601);
    EXPECT_FALSE(fManager->AuthToken(requested, info));
    EXPECT_TRUE(fManager->AuthToken(QStringLiteral("without expiry"), info));
}

TEST_F(SimpleAuthManagerTest, ValidatedTokensAreRecheckedAfterAFewSecondsOrWhenForgotten)
{
    const qint64 alice = AddUser(QStringLiteral("alice"));
    Grant(alice, fScopeID, QStringLiteral("read"));
    AddToken(alice, QStringLiteral("revoked"), fNow.addDays(1).toString(cTimestampFormat));
    AddToken(alice, QStringLiteral("forgotten"), fNow.addDays(1).toString(cTimestampFormat));
    AddToken(alice, QStringLiteral("soon expired"), fNow.addSecs(5).toString(cTimestampFormat));
    TAuthInfo info;
    // Accepting each token once puts it into the manager's memory. Only then are the rows deleted,
    // so a later success cannot come from the database.
    for (const char* token : {"revoked", "forgotten", "soon expired"})
        ASSERT_TRUE(fManager->AuthToken(QString::fromLatin1(token), info)) << token;
    EXPECT_EQ(info.Permissions->AsString(), QStringLiteral("read"));
    fConnection->PrepareStatement(QStringLiteral("DELETE FROM auth_tokens"))->ExecuteUpdatePrepared();

    // Within the recheck interval a deleted row still answers from memory,
    // with a permissions object of its own.
    TAuthInfo cached;
    ASSERT_TRUE(fManager->AuthToken(QStringLiteral("revoked"), cached));
    EXPECT_EQ(cached.UserID, alice);
    EXPECT_EQ(cached.UserName, QStringLiteral("alice"));
    EXPECT_EQ(cached.Permissions->AsString(), QStringLiteral("read"));
    // Compares the addresses of the two objects: a caller that changed its permissions must not
    // change those handed to another.
    EXPECT_NE(cached.Permissions.Get(), info.Permissions.Get());

    // Six seconds lie past the expiry of "soon expired", which had five, but still within the
    // recheck interval, as "forgotten" is accepted on the next line. The expiry therefore applies
    // to remembered tokens too.
    fNow = fNow.addSecs(6);
    EXPECT_FALSE(fManager->AuthToken(QStringLiteral("soon expired"), info)) << "trusted beyond its expiry";
    EXPECT_TRUE(fManager->AuthToken(QStringLiteral("forgotten"), info));
    // After this the token has to be looked up again, and its row is gone. The clock has not
    // moved, so the refusal comes from the forgetting alone.
    fManager->ForgetCachedTokens();
    EXPECT_FALSE(fManager->AuthToken(QStringLiteral("forgotten"), info));
    // The interval is in milliseconds. Added to the six seconds already passed, it puts "revoked"
    // beyond its recheck time, and the lookup finds no row.
    fNow = fNow.addMSecs(TTokenCache::cRecheckInterval);
    EXPECT_FALSE(fManager->AuthToken(QStringLiteral("revoked"), info));
}

TEST_F(SimpleAuthManagerTest, ARefreshTokenReplacesThePairOnce)
{
    const qint64 alice = AddUser(QStringLiteral("alice"));
    Grant(alice, fScopeID, QStringLiteral("read"));
    QString refreshToken;
    QString token;
    fManager->RequestToken(QStringLiteral("alice"), cPassword, refreshToken, token);
    TAuthInfo info;
    ASSERT_TRUE(fManager->AuthToken(token, info)); // now in the cache too

    // Goes through the HTTP entry point, so the form field names and the JSON answer are tested
    // together with the exchange itself.
    THTTPResponseInfo response;
    ASSERT_TRUE(fManager->HandleOAuth(Request(QStringLiteral("POST"), QStringLiteral("/auth/token"),
                                              {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                               {QStringLiteral("refresh_token"), refreshToken}}),
                                      QStringLiteral("/auth"), response));
    ASSERT_EQ(response.StatusCode, 200) << qPrintable(response.ContentText);
    const TRef<IPersistentObject> json = JSONToPersistentStorage(response.ContentText)->AsObject();
    const QString newToken = json->FindString(QStringLiteral("access_token"), QString());
    const QString newRefreshToken = json->FindString(QStringLiteral("refresh_token"), QString());
    EXPECT_TRUE(fManager->AuthToken(newToken, info));
    EXPECT_EQ(info.UserName, QStringLiteral("alice"));
    // The old access token had been remembered as valid and was not yet due for a recheck. The
    // exchange has to remove it from memory as well as from the table.
    EXPECT_FALSE(fManager->AuthToken(token, info)) << "the replaced token still works";
    EXPECT_NE(newRefreshToken, refreshToken);
    EXPECT_EQ(Query(QStringLiteral("SELECT COUNT(*) FROM auth_tokens"))->Next() ? 1 : 0, 1);

    QString ignored;
    // A refresh token that was already used, an empty one and an old access token must all be
    // refused. The failure is reported without leaving the loop, so the remaining values are still
    // tried.
    for (const QString& used : {refreshToken, QString(), token}) {
        try {
            fManager->RefreshToken(used, ignored, ignored);
            ADD_FAILURE() << "refreshed with " << used.toStdString();
        } catch (const EAccessDenied&) {
        }
    }
    // A refresh token outlives its access token by a grace period. The clock goes to the end of
    // the 3600 seconds, then over the whole grace and one second more, and there the newest
    // refresh token is refused.
    fNow = fNow.addSecs(3600).addSecs(qint64(cRefreshTokenGrace) + 1);
    EXPECT_THROW(fManager->RefreshToken(newRefreshToken, ignored, ignored), EAccessDenied);
}

TEST_F(SimpleAuthManagerTest, TokenEndpointAnswersOnlyTokenRequests)
{
    const char* const cUnsupportedGrant =
        R"({"error":"unsupported_grant_type","error_description":"Invalid grant_type"})";
    const qint64 alice = AddUser(QStringLiteral("alice"));
    Grant(alice, fScopeID, QStringLiteral("read"));

    struct Row
    {
        const char* Name;
        THTTPRequestInfo Request;
        // Handled is the return value of HandleOAuth. False with status 200 means that the request
        // was not for this endpoint and the answer is untouched; false with 403 means that the
        // credentials were refused.
        bool Handled;
        int StatusCode;
        const char* StatusText;
        const char* Content;
    } rows[] = {
        {"a GET", Request(QStringLiteral("GET"), QStringLiteral("/auth/token")), false, 200, "", ""},
        {"another path", Request(QStringLiteral("POST"), QStringLiteral("/auth/tokens")), false, 200, "", ""},
        {"no prefix", Request(QStringLiteral("POST"), QStringLiteral("/token")), false, 200, "", ""},
        {"other grant", TokenRequest(QStringLiteral("client_credentials"), QStringLiteral("alice"), cPassword), true,
         400, "", cUnsupportedGrant},
        {"no grant", Request(QStringLiteral("POST"), QStringLiteral("/auth/token")), true, 400, "", cUnsupportedGrant},
        // Left to the credential check, which makes it a 401.
        {"wrong password", TokenRequest(QStringLiteral("password"), QStringLiteral("alice"), QStringLiteral("x")),
         false, 403, "", "Access denied"},
        {"unknown refresh token",
         Request(QStringLiteral("POST"), QStringLiteral("/auth/token"),
                 {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                  {QStringLiteral("refresh_token"), QStringLiteral("made-up")}}),
         false, 403, "", "Access denied"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        THTTPResponseInfo response;
        // The prefix is "/auth" and the endpoint is exactly the prefix followed by "/token", so
        // "/auth/tokens" and "/token" both fall through.
        EXPECT_EQ(fManager->HandleOAuth(row.Request, QStringLiteral("/auth"), response), row.Handled);
        EXPECT_EQ(response.StatusCode, row.StatusCode);
        EXPECT_EQ(response.StatusText, QString::fromUtf8(row.StatusText));
        EXPECT_EQ(response.ContentText, QString::fromUtf8(row.Content));
    }

    THTTPResponseInfo response;
    ASSERT_TRUE(fManager->HandleOAuth(TokenRequest(QStringLiteral("password"), QStringLiteral("alice"), cPassword),
                                      QStringLiteral("/auth"), response));
    EXPECT_EQ(response.StatusCode, 200);
    EXPECT_EQ(response.ContentType, QStringLiteral("application/json"));
    const TRef<IPersistentObject> json = JSONToPersistentStorage(response.ContentText)->AsObject();
    // Compares the complete list of names, so a member added to the answer fails here until the
    // test is changed with it.
    EXPECT_EQ(json->GetNamesArray(),
              QStringList({QStringLiteral("access_token"), QStringLiteral("refresh_token"), QStringLiteral("token_type")}));
    EXPECT_EQ(json->FindString(QStringLiteral("token_type"), QString()), QStringLiteral("bearer"));
    EXPECT_EQ(json->FindString(QStringLiteral("refresh_token"), QString()).size(), 22);
    TAuthInfo info;
    EXPECT_TRUE(fManager->AuthToken(json->FindString(QStringLiteral("access_token"), QString()), info));
}

TEST_F(SimpleAuthManagerTest, HTTPAuthTriesOnlyTheAllowedKinds)
{
    const qint64 alice = AddUser(QStringLiteral("alice"));
    Grant(alice, fScopeID, QStringLiteral("read"));
    QString refreshToken;
    QString token;
    fManager->RequestToken(QStringLiteral("alice"), cPassword, refreshToken, token);
    // A bearer token arrives in the same two fields as a Basic login: this fixed user name marks
    // the kind, and the password field holds the token.
    const QString bearer = QString(cBearerAuthUsername);
    const TAuthTypes both{atToken, atBasic};

    struct Row
    {
        const char* Name;
        QString User;
        QString Password;
        TAuthTypes Allowed;
        bool Accepted;
        int StatusCode;
        const char* Content;
        // Set only with a 401, where it names the realm of the Basic challenge. That answer is
        // given when Basic is allowed; with tokens only, the refusal is a 403 without a realm,
        // since a password would not help.
        QString Realm;
    } rows[] = {
        {"bearer token", bearer, token, both, true, 200, "", {}},
        {"bearer token, tokens only", bearer, token, {atToken}, true, 200, "", {}},
        {"bearer token, basic only", bearer, token, {atBasic}, false, 401, "", cScope},
        {"unknown bearer token, tokens only", bearer, QStringLiteral("unknown"), {atToken}, false, 403,
         "Access denied", {}},
        {"no credentials", QString(), QString(), both, false, 401, "", cScope},
        {"basic", QStringLiteral("alice"), cPassword, {atBasic}, true, 200, "", {}},
        {"basic, wrong password", QStringLiteral("alice"), QStringLiteral("x"), both, false, 401, "", cScope},
        {"basic, tokens only", QStringLiteral("alice"), cPassword, {atToken}, false, 403, "Access denied", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // A new request and response for each row, so that no status or realm from an earlier row
        // can satisfy a later one.
        THTTPRequestInfo request = Request(QStringLiteral("GET"), QStringLiteral("/status"));
        request.AuthUsername = row.User;
        request.AuthPassword = row.Password;
        THTTPResponseInfo response;
        TAuthInfo info;
        EXPECT_EQ(fManager->HTTPAuth(request, info, row.Allowed, response), row.Accepted);
        EXPECT_EQ(response.StatusCode, row.StatusCode);
        EXPECT_EQ(response.ContentText, QString::fromUtf8(row.Content));
        EXPECT_EQ(response.AuthRealm, row.Realm);
        if (row.Accepted) {
            EXPECT_EQ(info.UserName, QStringLiteral("alice"));
        }
    }
}

TEST_F(SimpleAuthManagerTest, ABearerTokenIsNeverTriedAsAPassword)
{
    // Counts the password checks, each of which costs a password hash.
    class TCountingManager final : public TSimpleAuthManager
    {
    public:
        using TSimpleAuthManager::TSimpleAuthManager;
        bool AuthUserEx(const QString& iUser, const QString& iPassword, TAuthInfo& oAuthInfo,
                        const QString& iPeerAddress) override
        {
            // Counts and then does the real check, so the behaviour stays the same. It sees the
            // checks that are made through this virtual method.
            ++PasswordChecks;
            return TSimpleAuthManager::AuthUserEx(iUser, iPassword, oAuthInfo, iPeerAddress);
        }
        int PasswordChecks = 0;
    };
    TCountingManager manager(fConnection, MakeRef<TTestPermissions>(), cScope);
    THTTPRequestInfo request = Request(QStringLiteral("GET"), QStringLiteral("/status"));
    request.AuthUsername = QString(cBearerAuthUsername);
    request.AuthPassword = QStringLiteral("made-up");
    // The second round allows Basic only. That is the tempting case, as the marker name and the
    // token look just like a user name and a password there.
    for (const TAuthTypes allowed : {TAuthTypes{atToken, atBasic}, TAuthTypes{atBasic}}) {
        THTTPResponseInfo response;
        TAuthInfo info;
        EXPECT_FALSE(manager.HTTPAuth(request, info, allowed, response));
        EXPECT_EQ(response.StatusCode, 401);
    }
    EXPECT_EQ(manager.PasswordChecks, 0);
}

TEST_F(SimpleAuthManagerTest, CredentialsOverPlainHTTPAreTakenOnlyFromThisMachine)
{
    const qint64 alice = AddUser(QStringLiteral("alice"));
    Grant(alice, fScopeID, QStringLiteral("read"));
    QString refreshToken;
    QString token;
    fManager->RequestToken(QStringLiteral("alice"), cPassword, refreshToken, token);

    // Loopback counts in both address families. An empty address is treated like a remote one:
    // where the origin is unknown, plain HTTP is refused. Over TLS the address makes no
    // difference.
    struct Row
    {
        const char* Name;
        bool IsSecure;
        QString PeerAddress;
        bool Accepted;
    } rows[] = {
        {"plain, IPv4 loopback", false, QStringLiteral("127.0.0.1"), true},
        {"plain, IPv6 loopback", false, QStringLiteral("::1"), true},
        {"plain, remote", false, QStringLiteral("192.168.1.20"), false},
        {"plain, no address", false, QString(), false},
        {"TLS, remote", true, QStringLiteral("192.168.1.20"), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        THTTPRequestInfo login = Request(QStringLiteral("GET"), QStringLiteral("/status"));
        login.AuthUsername = QStringLiteral("alice");
        login.AuthPassword = cPassword;
        THTTPRequestInfo tokenRequest = TokenRequest(QStringLiteral("password"), QStringLiteral("alice"), cPassword);
        THTTPRequestInfo bearer = Request(QStringLiteral("GET"), QStringLiteral("/status"));
        bearer.AuthUsername = QString(cBearerAuthUsername);
        bearer.AuthPassword = token;
        // The three ways to present credentials, Basic login, token request and bearer token, get
        // the same transport, so one row tests the rule for all of them.
        for (THTTPRequestInfo* request : {&login, &tokenRequest, &bearer}) {
            request->IsSecure = row.IsSecure;
            request->PeerAddress = row.PeerAddress;
        }

        THTTPResponseInfo loginResponse;
        TAuthInfo info;
        EXPECT_EQ(fManager->HTTPAuth(login, info, TAuthTypes{atToken, atBasic}, loginResponse), row.Accepted);
        THTTPResponseInfo bearerResponse;
        EXPECT_EQ(fManager->HTTPAuth(bearer, info, TAuthTypes{atToken}, bearerResponse), row.Accepted);
        THTTPResponseInfo tokenResponse;
        // True in each row, also when refused. Here the transport is at fault, so the endpoint
        // answers by itself, unlike a wrong password, which it leaves to the caller.
        EXPECT_TRUE(fManager->HandleOAuth(tokenRequest, QStringLiteral("/auth"), tokenResponse));
        if (row.Accepted) {
            EXPECT_EQ(tokenResponse.StatusCode, 200);
            continue;
        }
        for (const THTTPResponseInfo* response : {&loginResponse, &bearerResponse, &tokenResponse}) {
            // The Basic login gets 403 too, although Basic is allowed. A 401 would invite the
            // client to send the password over the same plain connection again.
            EXPECT_EQ(response->StatusCode, 403);
            EXPECT_EQ(response->ContentText, QStringLiteral("Access denied"));
        }
    }
}

TEST_F(SimpleAuthManagerTest, DatabaseErrorsAnswerInternalServerError)
{
    const qint64 alice = AddUser(QStringLiteral("alice"));
    Grant(alice, fScopeID, QStringLiteral("read"));
    // With the table gone, token statements fail in the database while users and scopes still
    // work. This gives a real error without a fake connection.
    fConnection->PrepareStatement(QStringLiteral("DROP TABLE auth_tokens"))->ExecuteUpdatePrepared();

    THTTPRequestInfo request = Request(QStringLiteral("GET"), QStringLiteral("/status"));
    request.AuthUsername = QString(cBearerAuthUsername);
    request.AuthPassword = QStringLiteral("some token");
    THTTPResponseInfo authResponse;
    TAuthInfo info;
    EXPECT_FALSE(fManager->HTTPAuth(request, info, TAuthTypes{atToken}, authResponse));
    // The client gets a general text only. The details go to the error callback, where the message
    // names the table but must not contain the token that was sent.
    EXPECT_EQ(authResponse.StatusCode, 500);
    EXPECT_EQ(authResponse.StatusText, QStringLiteral("Internal server error"));
    EXPECT_EQ(authResponse.ContentText, QStringLiteral("Internal server error"));
    // Fatal, because the next lines read the first entry of the list.
    ASSERT_EQ(fReportedErrors.size(), 1);
    EXPECT_TRUE(fReportedErrors[0].contains(QStringLiteral("auth_tokens"))) << qPrintable(fReportedErrors[0]);
    EXPECT_FALSE(fReportedErrors[0].contains(QStringLiteral("some token")));

    THTTPResponseInfo tokenResponse;
    // The password is checked successfully here and the failure comes when the token is to be
    // stored. The endpoint counts this as handled and reports a second error.
    EXPECT_TRUE(fManager->HandleOAuth(TokenRequest(QStringLiteral("password"), QStringLiteral("alice"), cPassword),
                                      QStringLiteral("/auth"), tokenResponse));
    EXPECT_EQ(tokenResponse.StatusCode, 500);
    EXPECT_EQ(tokenResponse.StatusText, QStringLiteral("Internal server error"));
    EXPECT_EQ(tokenResponse.ContentText, QStringLiteral("Internal server error"));
    EXPECT_EQ(fReportedErrors.size(), 2);
}

TEST_F(SimpleAuthManagerTest, LocalDatabaseHasTheSchemaAndKeepsItsDataWhenOpenedAgain)
{
    // The columns are listed in the order of the table definition, so moving a column fails the
    // test as well as adding or renaming one.
    const std::pair<const char*, const char*> tables[] = {
        {"auth_scopes", "id,name,description"},
        {"auth_clients", "id,name,identifier,secret,redirect_url"},
        {"auth_users", "id,name,description,pw_salt,pw_hash"},
        {"auth_user_scopes", "user_id,scope_id,permissions"},
        {"auth_groups", "id,name,description"},
        {"auth_group_scopes", "group_id,scope_id,permissions"},
        {"auth_group_members", "group_id,user_id"},
        {"auth_tokens", "id,user_id,scope_id,token,refresh_token,auth_code,permissions,created,expires"},
        {"auth_sessions", "id,user_id,scope_id,sid,expires,data"},
    };
    for (const auto& [table, columns] : tables) {
        SCOPED_TRACE(table);
        const TRef<ISQLResultSet> rows =
            Query(QStringLiteral("SELECT name FROM pragma_table_info(:text)"), QString::fromUtf8(table));
        QStringList names;
        while (rows->Next())
            names.append(rows->GetString(1));
        EXPECT_EQ(names.join(u','), QString::fromUtf8(columns));
    }

    auto schemaObjects = [this] {
        // The name filter leaves out the indexes that SQLite makes by itself, whose names begin
        // with "sqlite_". The fixed order lets two lists be compared directly.
        const TRef<ISQLResultSet> rows =
            Query(QStringLiteral("SELECT type, name FROM sqlite_master WHERE name LIKE 'auth%' ORDER BY type, name"));
        QStringList objects;
        while (rows->Next())
            objects.append(rows->GetString(1) + u' ' + rows->GetString(2));
        return objects;
    };
    const QStringList before = schemaObjects();
    for (const char* index : {"auth_users_name_idx", "auth_user_scopes_userid_idx", "auth_group_members_userid_idx",
                              "auth_tokens_scopeid_token_idx", "auth_tokens_userid_scopeid_idx",
                              "auth_tokens_scope_refreshtoken_idx", "auth_sessions_userid_scopeid_idx",
                              "auth_sessions_sid_idx"})
        EXPECT_TRUE(before.contains(QStringLiteral("index ") + QString::fromUtf8(index))) << index;

    const qint64 alice = AddUser(QStringLiteral("alice"));
    Grant(alice, fScopeID, QStringLiteral("read"));
    // The manager goes before its connection is replaced. What follows works on a new connection
    // and a new manager, so the data it finds must come from the file.
    fManager.reset();
    fConnection = TSimpleAuthManager::CreateLocalAuthDB(AuthDBPath());
    fManager = NewManager(cScope);

    // Opening an existing file must neither add nor drop anything: the schema is the same, the
    // scope keeps its id and alice can still log in.
    EXPECT_EQ(schemaObjects(), before);
    EXPECT_EQ(ScopeID(cScope), fScopeID);
    TAuthInfo info;
    EXPECT_TRUE(fManager->AuthUserEx(QStringLiteral("alice"), cPassword, info));
}

// Needs neither fixture nor database, since the method is static.
TEST(SimpleAuthManagerRandomChars, DrawsEveryCharacterOfTheAlphabetAndNoOther)
{
    const QString alphabet = QStringLiteral("123456789abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ");
    EXPECT_TRUE(TSimpleAuthManager::GetRandomChars(0).isEmpty());
    // 5800 draws miss one of 58 characters with a chance of about 1e-42.
    const QString text = TSimpleAuthManager::GetRandomChars(5800);
    ASSERT_EQ(text.size(), 5800);
    QSet<QChar> seen;
    for (QChar c : text) {
        EXPECT_TRUE(alphabet.contains(c)) << c.toLatin1();
        seen.insert(c);
    }
    // The loop has shown that no foreign character occurs; 58 different ones then mean that the
    // whole alphabet was drawn, including its first and last character, where a range that is off
    // by one would show.
    EXPECT_EQ(seen.size(), 58);
}

} // namespace
