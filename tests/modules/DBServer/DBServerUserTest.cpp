// The server's user accounts: the digest that stands for the password, the
// login check and the caption, and the settings as the configuration keeps them.

#include "modules/DBServer/DBServerUser.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "DB/Auth/DBPermissionsIntf.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

// Takes the password as plain text. SetPassword turns it into the digest, so the tests pass
// readable passwords here and compare against digests later.
TRef<TDBServerUser> NewUser(IInstanceData* iInstance, const QString& iLogin, const QString& iPassword)
{
    const TRef<TDBServerUser> user = MakeInstanceObject<TDBServerUser>(iInstance);
    user->SetLogin(iLogin);
    user->SetPassword(iPassword);
    return user;
}

// GoogleTest builds a new fixture for each test, so no user or setting carries over from one test
// to the next.
class DBServerUserTest : public ::testing::Test
{
protected:
    TTestProgram fProgram;
};

TEST_F(DBServerUserTest, KeepsTheMD5DigestOfTheUTF8PasswordOnly)
{
    // The non-ASCII letters make the encoding matter: "Grüße" is 5 characters but 7 bytes in
    // UTF-8, so hashing a Latin-1 form would give another digest.
    const TRef<TDBServerUser> user = NewUser(fProgram.Instance(), QStringLiteral("anna"), QStringLiteral("Grüße"));
    const QString expected = QString::fromLatin1(
        QCryptographicHash::hash(QStringLiteral("Grüße").toUtf8(), QCryptographicHash::Md5).toHex());
    EXPECT_EQ(user->GetPassword(), expected);
    EXPECT_EQ(user->GetPassword(), expected.toLower());
    // The plain text must not turn up anywhere in the stored settings, and the "Password" entry
    // has to read back as the digest itself.
    const TRef<IConfigValues> config = user->GetConfig();
    EXPECT_FALSE(config->AsStrings()->GetText().contains(QStringLiteral("Grüße")));
    EXPECT_EQ(config->ReadPassword(QStringLiteral("Password"), QString()), expected);
}

TEST_F(DBServerUserTest, AuthenticatesTheExactLoginAndPassword)
{
    const TRef<TDBServerUser> user = NewUser(fProgram.Instance(), QStringLiteral("Anna"), QStringLiteral("secret"));
    struct TCase
    {
        const char* User;
        const char* Password;
        bool Accepted;
    };
    // The rejected rows differ from the accepted pair in one point each: letter case, an empty
    // part, or a trailing space in the login. A comparison that trims or folds case would fail
    // here.
    const TCase cases[] = {
        {"Anna", "secret", true},   {"anna", "secret", false}, {"ANNA", "secret", false},
        {"Anna", "Secret", false},  {"Anna", "", false},       {"", "secret", false},
        {"Anna ", "secret", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(user->Authenticate(QString::fromUtf8(c.User), QString::fromUtf8(c.Password)), c.Accepted)
            << c.User << " / " << c.Password;
}

TEST_F(DBServerUserTest, ANewUserWithoutPasswordAcceptsNoLogin)
{
    const TRef<TDBServerUser> user = MakeInstanceObject<TDBServerUser>(fProgram.Instance());
    EXPECT_TRUE(user->GetPassword().isEmpty());
    // Login and password both match the unset fields of a new user, so this must be refused
    // although nothing differs.
    EXPECT_FALSE(user->Authenticate(QString(), QString()));
}

TEST_F(DBServerUserTest, TheCaptionIsTheLoginWithTheDescriptionInBrackets)
{
    const TRef<TDBServerUser> user = NewUser(fProgram.Instance(), QStringLiteral("anna"), QStringLiteral("x"));
    EXPECT_EQ(user->GetCaption(), QStringLiteral("anna"));
    // Without a description the caption has no empty brackets; setting one changes the caption at
    // once.
    user->SetDescription(QStringLiteral("Morning show"));
    EXPECT_EQ(user->GetCaption(), QStringLiteral("anna (Morning show)"));
}

TEST_F(DBServerUserTest, TheSettingsReadBackIntoANewUser)
{
    const TRef<TDBServerUser> user = NewUser(fProgram.Instance(), QStringLiteral("anna"), QStringLiteral("secret"));
    user->SetDescription(QStringLiteral("Morning show"));
    user->GetPermissions()->SetUserLevel(dbulDJ);
    user->GetPermissions()->SetGeneralPermissions(TDBGeneralPermissions{gpDownloadFiles});

    const TRef<TDBServerUser> copy = MakeInstanceObject<TDBServerUser>(fProgram.Instance());
    // The configuration carries the digest, and loading must take it over as it is. Hashing it a
    // second time would make the two digests differ and break the login below.
    copy->SetConfig(user->GetConfig().Get());
    EXPECT_EQ(copy->GetLogin(), QStringLiteral("anna"));
    EXPECT_EQ(copy->GetDescription(), QStringLiteral("Morning show"));
    EXPECT_EQ(copy->GetPassword(), user->GetPassword());
    EXPECT_TRUE(copy->Authenticate(QStringLiteral("anna"), QStringLiteral("secret")));
    EXPECT_EQ(copy->GetPermissions()->GetUserLevel(), dbulDJ);
    EXPECT_EQ(copy->GetPermissions()->GetGeneralPermissions(), TDBGeneralPermissions{gpDownloadFiles});
}

TEST_F(DBServerUserTest, TheFactoryCreatesUsersByClassID)
{
    IFactory* factory = fProgram.Instance()->GetFactory();
    ASSERT_NE(factory, nullptr);
    // The class ID is plain text, so renaming it would break stored references. Query returns an
    // empty reference if the created object lacks the interface, which the assertion below
    // catches.
    const TRef<IDBServerUser> user =
        Query<IDBServerUser>(factory->CreateObjectByClassID(IDBServerUser::InterfaceID(), QStringLiteral("DBServerUser")).Get());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->GetObjectClassDescription(), QStringLiteral("DBServer user"));
}

} // namespace
