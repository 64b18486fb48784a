// The change-password, single-choice and permissions dialogs.

#include "DB/GUI/Forms/DBPermissionsConfigForm.h"
#include "DB/GUI/Forms/SimpleAuthChangePasswordForm.h"
#include "GUI/Tools/SelectItemForm.h"

#include "DB/Auth/DBPermissions.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(DBChangePasswordTest, RefusesAnEmptyOrUnconfirmedNewPassword)
{
    struct TCase
    {
        const char* New1;
        const char* New2;
        const char* Refusal;
    };
    const TCase cases[] = {
        {"", "", "Password must not be empty."},
        {"", "abc", "Password must not be empty."},
        {"abc", "abd", "Password do not match."},
        {"abc", "", "Password do not match."},
        {"abc", "abc", nullptr},
    };
    for (const TCase& c : cases) {
        TSimpleAuthChangePasswordForm form;
        QStringList shown;
        form.SetShowMessage([&](const QString& iMessage) { shown << iMessage; });
        form.OldPasswordEdit()->setText(QStringLiteral("old"));
        form.NewPassword1Edit()->setText(QString::fromUtf8(c.New1));
        form.NewPassword2Edit()->setText(QString::fromUtf8(c.New2));
        form.show();
        form.accept();
        if (c.Refusal) {
            EXPECT_EQ(shown, QStringList{QString::fromUtf8(c.Refusal)}) << c.New1 << "/" << c.New2;
            EXPECT_TRUE(form.isVisible()) << "stays open";
            EXPECT_NE(form.result(), QDialog::Accepted);
        } else {
            EXPECT_TRUE(shown.isEmpty());
            EXPECT_EQ(form.result(), QDialog::Accepted);
            EXPECT_EQ(form.GetOldPassword(), QStringLiteral("old"));
            EXPECT_EQ(form.GetNewPassword(), QStringLiteral("abc"));
        }
    }
}

TEST(DBChangePasswordTest, AllThreeFieldsAreMasked)
{
    TSimpleAuthChangePasswordForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Change Password"));
    for (QLineEdit* edit : {form.OldPasswordEdit(), form.NewPassword1Edit(), form.NewPassword2Edit()})
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
}

TEST(DBSelectSingleItemTest, OKWaitsForAChosenLine)
{
    const QStringList lines{QStringLiteral("One"), QStringLiteral("Two")};
    int index = 7;
    bool okAtStart = true;
    EXPECT_FALSE(SelectSingleItem(QStringLiteral("Select Database"), lines, index, -1, nullptr,
                                  [&](TSelectSingleItemForm& iForm) {
                                      okAtStart = iForm.OkButton()->isEnabled();
                                      EXPECT_EQ(iForm.windowTitle(), QStringLiteral("Select Database"));
                                      return int(QDialog::Accepted);
                                  }));
    EXPECT_FALSE(okAtStart);
    EXPECT_EQ(index, 7) << "unchanged without a choice";

    EXPECT_TRUE(SelectSingleItem(QString(), lines, index, -1, nullptr, [&](TSelectSingleItemForm& iForm) {
        iForm.Items()->setCurrentRow(1);
        EXPECT_TRUE(iForm.OkButton()->isEnabled());
        return int(QDialog::Accepted);
    }));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(SelectSingleItem(QString(), lines, index, 0, nullptr, [&](TSelectSingleItemForm& iForm) {
        EXPECT_TRUE(iForm.OkButton()->isEnabled());
        return int(QDialog::Accepted);
    }));
    EXPECT_EQ(index, 0);
}

TEST(DBSelectSingleItemTest, TheNextDialogTakesTheLastOnesPlace)
{
    {
        TSelectSingleItemForm form;
        form.show();
        form.setGeometry(123, 145, 333, 277);
    }
    TSelectSingleItemForm next;
    next.show();
    EXPECT_EQ(next.geometry().size(), QSize(333, 277));
    EXPECT_EQ(next.geometry().topLeft(), QPoint(123, 145));
}

class DBPermissionsFormTest : public ::testing::Test
{
protected:
    TTestProgram fProgram;
};

TEST_F(DBPermissionsFormTest, ShowsAndStoresEveryValue)
{
    const TRef<TDBPermissions> permissions = MakeRef<TDBPermissions>();
    permissions->SetUserLevel(dbulVTDJ);
    permissions->SetGeneralPermissions(TDBGeneralPermissions{gpDeleteFiles});
    permissions->SetLibraryPermissions(TDBLibraryPermissions{lpEditItems, lpMoveFolders});
    permissions->SetStations(MakeRef<TStringsAdapter>(QStringList{QStringLiteral("1"), QStringLiteral("12")}).Get());

    TDBPermissionsConfigForm form(nullptr, nullptr, fProgram.Instance());
    form.Load(permissions.Get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Permissions"));
    ASSERT_EQ(form.UserLevelBox()->count(), 7);
    EXPECT_EQ(form.UserLevelBox()->itemText(0), QStringLiteral("read-only"));
    EXPECT_EQ(form.UserLevelBox()->itemText(6), QStringLiteral("Administrator"));
    EXPECT_EQ(form.UserLevelBox()->currentText(), QStringLiteral("VT DJ"));
    ASSERT_EQ(form.GeneralPermissionsList()->count(), 2);
    EXPECT_EQ(form.GeneralPermissionsList()->item(0)->text(), QStringLiteral("Export/download audio files"));
    EXPECT_EQ(form.GeneralPermissionsList()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form.GeneralPermissionsList()->item(1)->checkState(), Qt::Checked);
    ASSERT_EQ(form.LibraryPermissionsList()->count(), 8);
    EXPECT_EQ(form.LibraryPermissionsList()->item(7)->text(), QStringLiteral("Move folders"));
    EXPECT_EQ(form.LibraryPermissionsList()->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(form.LibraryPermissionsList()->item(7)->checkState(), Qt::Checked);
    EXPECT_EQ(form.LibraryPermissionsList()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form.StationsEdit()->text(), QStringLiteral("1 12"));
    EXPECT_TRUE(form.SubPlaylistsEdit()->text().isEmpty());

    form.UserLevelBox()->setCurrentIndex(int(dbulStudio));
    form.GeneralPermissionsList()->item(0)->setCheckState(Qt::Checked);
    form.LibraryPermissionsList()->item(7)->setCheckState(Qt::Unchecked);
    form.StationsEdit()->setText(QStringLiteral("1, 2 3"));
    form.SubPlaylistsEdit()->setText(QStringLiteral("  "));
    form.Save(permissions.Get());
    EXPECT_EQ(permissions->GetUserLevel(), dbulStudio);
    EXPECT_EQ(permissions->GetGeneralPermissions(), (TDBGeneralPermissions{gpDownloadFiles, gpDeleteFiles}));
    EXPECT_EQ(permissions->GetLibraryPermissions(), TDBLibraryPermissions{lpEditItems});
    EXPECT_EQ(permissions->GetStations()->ToStringArray(),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_TRUE(permissions->GetSubPlaylists()->ToStringArray().isEmpty());

    // Shown again apart by single blanks; the check lists are not filled twice.
    form.Load(permissions.Get());
    EXPECT_EQ(form.StationsEdit()->text(), QStringLiteral("1 2 3"));
    EXPECT_EQ(form.GeneralPermissionsList()->count(), 2);
}

TEST(DBPermissionsSplitTest, EntriesArePartedByBlanksCommasOrBoth)
{
    struct TCase
    {
        const char* Text;
        QStringList Entries;
    };
    const TCase cases[] = {
        {"", {}},
        {"12", {"12"}},
        {"1, 2 3", {"1", "2", "3"}},
        {"1,2,,3", {"1", "2", "3"}},
        {" 4 ,5  ", {"4", "5"}},
        {",", {}},
        {"a b\tc", {"a", "b", "c"}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TDBPermissionsConfigForm::SplitEntries(QString::fromUtf8(c.Text)), c.Entries) << c.Text;
}

} // namespace
