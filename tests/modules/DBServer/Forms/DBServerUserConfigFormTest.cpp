// The server user's dialog: what it shows of a user, what saving keeps,
// the generated password and the embedded permissions.

#include "modules/DBServer/Forms/DBServerUserConfigForm.h"

#include "DB/GUI/Forms/DBPermissionsConfigForm.h"
#include "modules/DBServer/DBServerTestHost.h"
#include "modules/DBServer/DBServerUser.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// The user is created from the program's instance, so fProgram is declared first and outlives it.
// The tests open a dialog, call Load, edit the fields and call Save; the user changes on Save.
class DBServerUserConfigFormTest : public ::testing::Test
{
protected:
    DBServerUserConfigFormTest()
        : fUser(MakeInstanceObject<TDBServerUser>(fProgram.Instance()))
    {
        fUser->SetLogin(QStringLiteral("anna"));
        fUser->SetPassword(QStringLiteral("old-secret"));
        fUser->SetDescription(QStringLiteral("Morning show"));
    }

    TTestProgram fProgram;
    TRef<TDBServerUser> fUser;
};

TEST_F(DBServerUserConfigFormTest, ShowsTheUserButNeverTheStoredPassword)
{
    TDBServerUserConfigForm form(nullptr, nullptr, fProgram.Instance());
    form.Load(fUser.Get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Configure Database User"));
    EXPECT_EQ(form.LoginEdit()->text(), QStringLiteral("anna"));
    EXPECT_EQ(form.DescriptionEdit()->text(), QStringLiteral("Morning show"));
    // The user holds a digest and not the password, so there is nothing readable to show. The
    // empty field also has a meaning when saving: no change.
    EXPECT_TRUE(form.PasswordEdit()->text().isEmpty());
    ASSERT_EQ(form.Pages()->count(), 2);
    EXPECT_EQ(form.Pages()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(form.Pages()->tabText(1), QStringLiteral("Permissions"));
    ASSERT_NE(form.PermissionsForm(), nullptr);
    EXPECT_TRUE(form.PermissionsForm()->Embedded());
}

TEST_F(DBServerUserConfigFormTest, AnEmptyNewPasswordKeepsTheOldOne)
{
    // Taken before the dialog opens, to show that saving with an empty field leaves the digest
    // itself untouched. Hashing the empty text would replace it and lock the user out.
    const QString digest = fUser->GetPassword();
    TDBServerUserConfigForm form(nullptr, nullptr, fProgram.Instance());
    form.Load(fUser.Get());
    form.DescriptionEdit()->setText(QStringLiteral("Evening show"));
    form.Save(fUser.Get());
    EXPECT_EQ(fUser->GetPassword(), digest);
    EXPECT_TRUE(fUser->Authenticate(QStringLiteral("anna"), QStringLiteral("old-secret")));
    EXPECT_EQ(fUser->GetCaption(), QStringLiteral("anna (Evening show)"));

    // Login and password change in one save, so both checks below use the new login "Anna"; only
    // the password decides between them.
    form.PasswordEdit()->setText(QStringLiteral("new-secret"));
    form.LoginEdit()->setText(QStringLiteral("Anna"));
    form.Save(fUser.Get());
    EXPECT_FALSE(fUser->Authenticate(QStringLiteral("Anna"), QStringLiteral("old-secret")));
    EXPECT_TRUE(fUser->Authenticate(QStringLiteral("Anna"), QStringLiteral("new-secret")));
}

TEST_F(DBServerUserConfigFormTest, GeneratedPasswordsAreEightDigitsFromTheSecureSource)
{
    TDBServerUserConfigForm form(nullptr, nullptr, fProgram.Instance());
    form.Load(fUser.Get());
    form.GenerateButton()->click();
    const QString generated = form.PasswordEdit()->text();
    // The first digit is never 0, so the numbers run from 10000000 to 99999999 and keep 8 digits
    // even if read as a number.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[1-9][0-9]{7}$")).match(generated).hasMatch())
        << generated.toStdString();
    // Two dialogs opened in the same instant must not draw the same number,
    // as a generator seeded from the clock would.
    QSet<QString> drawn;
    // With 90 million possible values, 200 draws give about 19,900 pairs and hardly ever a repeat.
    // The limit accepts up to 4 repeats, so chance alone practically never fails the test.
    for (int index = 0; index < 200; ++index)
        drawn.insert(TDBServerUserConfigForm::GenerateRandomPassword());
    EXPECT_GT(drawn.size(), 195);
    form.Save(fUser.Get());
    // The generated text goes through the same field as a typed password, so saving hashes it and
    // the login accepts it.
    EXPECT_TRUE(fUser->Authenticate(QStringLiteral("anna"), generated));
}

TEST_F(DBServerUserConfigFormTest, ThePermissionsPageSavesIntoTheUsersOwnPermissions)
{
    TDBServerUserConfigForm form(nullptr, nullptr, fProgram.Instance());
    form.Load(fUser.Get());
    // The dialog exposes the embedded page under a more general type; the cast reaches its own
    // controls.
    auto* permissions = dynamic_cast<TDBPermissionsConfigForm*>(form.PermissionsForm());
    ASSERT_NE(permissions, nullptr);
    // The level's enumeration value serves as the index in the box, so both must stay in the same
    // order.
    permissions->UserLevelBox()->setCurrentIndex(int(dbulDJ));
    permissions->StationsEdit()->setText(QStringLiteral("2,5"));
    // One Save on the dialog has to pass on to the embedded page too. The text "2,5" arrives as
    // two separate stations.
    form.Save(fUser.Get());
    EXPECT_EQ(fUser->GetPermissions()->GetUserLevel(), dbulDJ);
    EXPECT_EQ(fUser->GetPermissions()->GetStations()->ToStringArray(),
              (QStringList{QStringLiteral("2"), QStringLiteral("5")}));
}

} // namespace
