/*
 * Sends real HTTP token requests over loopback to an auth manager and checks what comes back on
 * the wire. The fixture opens a new local database, builds the manager on it and adds one user
 * with a right in the scope "rest". A request then passes through the listener's handler into
 * HandleOAuth. One test follows the access token from the JSON reply back into the manager, the
 * other checks the status and body of refusals.
 */
#include "DB/Auth/SimpleAuthManager.h"

#include "DB/Support/TestHTTPListener.h"
#include "Foundation/PersistentStorage.h"

#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every user has the same rights; the test is about the wire.
class TNoPermissions final : public TRefCounted, public ISimpleAuthPermissions
{
public:
    QString GetSummary() const override { return {}; }
    QString AsString() const override { return {}; }
    void FromString(const QString&) override {}
    TRef<ISimpleAuthPermissions> Clone() const override { return MakeRef<TNoPermissions>(); }
    TRef<ISimpleAuthPermissions> Union(const ISimpleAuthPermissions&) const override { return Clone(); }
    TRef<ISimpleAuthPermissions> Intersect(const ISimpleAuthPermissions&) const override { return Clone(); }

protected:
    ~TNoPermissions() override = default;
};

const QString cUser = QStringLiteral("alice");
// The space, the ä, the & and the = all need percent-encoding in a form body: unescaped, the &
// would end the password field early. Encoded, it travels as s3cret%20p%C3%A4ssword%26%3D.
const QString cPassword = QStringLiteral("s3cret pässword&=");

class SimpleAuthManagerHTTPTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        fConnection = TSimpleAuthManager::CreateLocalAuthDB(fDir.filePath(QStringLiteral("auth.db")));
        fManager = std::make_unique<TSimpleAuthManager>(fConnection, MakeRef<TNoPermissions>(), QStringLiteral("rest"));
        // Ten rounds keep the hashing quick. The user is added after the manager is built, because
        // AddUser looks up the scope row "rest" that building the manager puts in place.
        AddUser(cUser, TSimpleAuthManager::StorePassword(cPassword, 10));
    }

    void AddUser(const QString& iName, const TStoredPassword& iPassword)
    {
        const TRef<ISQLPreparedInsertStatement> insert = fConnection->PrepareInsertStatement(
            QStringLiteral("id"),
            QStringLiteral("INSERT INTO auth_users (name, pw_salt, pw_hash) VALUES (:name, :salt, :hash)"));
        insert->SetStringByName(QStringLiteral("name"), iName);
        insert->SetStringByName(QStringLiteral("salt"), iPassword.Salt);
        insert->SetStringByName(QStringLiteral("hash"), iPassword.Hash);
        const qint64 user = insert->ExecuteInsert();
        // Finds the scope's id by name within the insert itself. If there is no scope "rest", this
        // inserts nothing and raises no error, and the user is left without a right to log in.
        const TRef<ISQLPreparedStatement> grant = fConnection->PrepareStatement(QStringLiteral(
            "INSERT INTO auth_user_scopes (user_id, scope_id, permissions) "
            "SELECT :user, id, '' FROM auth_scopes WHERE name='rest'"));
        grant->SetIntByName(QStringLiteral("user"), user);
        grant->ExecuteUpdatePrepared();
    }

    // POSTs the form to /auth/token over a fresh loopback connection.
    TTestHTTPReply PostToken(const QString& iGrantType, const QString& iPassword)
    {
        TTestHTTPListener listener([this](const THTTPRequestInfo& iRequest, THTTPResponseInfo& oResponse) {
            // A refused password is left to the caller with its answer set.
            if (!fManager->HandleOAuth(iRequest, QStringLiteral("/auth"), oResponse) && oResponse.StatusCode == 200) {
                // An unhandled request whose status is still 200 was no token request and becomes
                // a 404. A wrong password is also unhandled but carries 403, which has to reach
                // the client as it is.
                oResponse.StatusCode = 404;
                oResponse.ContentText = QStringLiteral("Not found");
            }
        });
        const QByteArray form = "grant_type=" + QUrl::toPercentEncoding(iGrantType) +
                                "&username=" + QUrl::toPercentEncoding(cUser) +
                                "&password=" + QUrl::toPercentEncoding(iPassword);
        // Content-Length counts the bytes of the encoded form, not the characters of the password.
        // The empty line before the form ends the headers.
        const QByteArray request = "POST /auth/token HTTP/1.1\r\n"
                                   "Host: 127.0.0.1:" + QByteArray::number(listener.Port()) + "\r\n"
                                   "Content-Type: application/x-www-form-urlencoded\r\n"
                                   "Content-Length: " + QByteArray::number(form.size()) + "\r\n"
                                   "Connection: close\r\n\r\n" + form;
        return SendTestHTTPRequest(listener.Port(), request);
    }

    // Declared first and so destroyed last, after the manager and the connection that use the
    // database file in it.
    QTemporaryDir fDir;
    TRef<ISQLConnection> fConnection;
    std::unique_ptr<TSimpleAuthManager> fManager;
};

TEST_F(SimpleAuthManagerHTTPTest, PasswordGrantAnswersTokensThatAuthenticate)
{
    const TTestHTTPReply reply = PostToken(QStringLiteral("password"), cPassword);
    ASSERT_EQ(reply.StatusCode, 200) << reply.Body.toStdString();
    EXPECT_TRUE(reply.ContentType.startsWith("application/json")) << reply.ContentType.toStdString();

    const TRef<IPersistentObject> json = JSONToPersistentStorage(QString::fromUtf8(reply.Body))->AsObject();
    const QString accessToken = json->FindString(QStringLiteral("access_token"), {});
    EXPECT_FALSE(accessToken.isEmpty());
    EXPECT_FALSE(json->FindString(QStringLiteral("refresh_token"), {}).isEmpty());
    EXPECT_EQ(json->FindString(QStringLiteral("token_type"), {}), QStringLiteral("bearer"));

    TAuthInfo info;
    // The token goes back in exactly as the JSON reply carried it, so damage done to it on the way
    // would show here.
    EXPECT_TRUE(fManager->AuthToken(accessToken, info));
    EXPECT_EQ(info.UserName, cUser);
}

TEST_F(SimpleAuthManagerHTTPTest, RefusalsArriveWithTheirStatusAndText)
{
    struct TCase
    {
        const char* Name;
        QString GrantType;
        QString Password;
        int StatusCode;
        QByteArray Body;
    };
    // HandleOAuth returns false for the wrong password and true for the other grant; both must
    // keep their own status and text through the handler.
    const TCase cases[] = {
        {"wrong password", QStringLiteral("password"), QStringLiteral("wrong"), 403, "Access denied"},
        {"other grant", QStringLiteral("client_credentials"), cPassword, 400,
         R"({"error":"unsupported_grant_type","error_description":"Invalid grant_type"})"},
    };
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        const TTestHTTPReply reply = PostToken(testCase.GrantType, testCase.Password);
        EXPECT_EQ(reply.StatusCode, testCase.StatusCode);
        EXPECT_EQ(reply.Body, testCase.Body);
    }
}

} // namespace
