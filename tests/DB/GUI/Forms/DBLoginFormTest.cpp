// Choosing and signing in to a library connection: the login dialog's
// fields by the connection's options, and ConnectDatabase over lists of
// connections, command-line flags and failed sign-ins.

#include "DB/GUI/Forms/BaseDBMainWindow.h"
#include "DB/GUI/Forms/DBLoginForm.h"

#include "Classes/Config/DatabaseList.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/Auth/DBPermissionsIntf.h"
#include "Foundation/SimpleCmdLineParser.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// The fixture hosts a program with two SQLite libraries that differ in caption and ID but store
// the same user. Dialog tests build TDBLoginForm directly over Both(). ConnectDatabase tests first
// call Offer to fill the instance's list and then go through Connect, whose hooks record the
// messages and answer the login dialog, so that no run waits for input.
class DBLoginTest : public ::testing::Test
{
protected:
    DBLoginTest()
        : fFirst(fProgram, seSQLite)
        , fSecond(fProgram, seSQLite)
    {
        fFirst.Connection().SetCustomCaption(QStringLiteral("Main library"));
        fSecond.Connection().SetCustomCaption(QStringLiteral("Archive"));
        // With the same stored user on both connections, a filled user field reads "admin"
        // whichever row is selected. The password is not set here; the tests expect
        // TServedLibrary::cAdminPassword to be in place already.
        fFirst.Connection().SetAuthUser(QStringLiteral("admin"));
        fSecond.Connection().SetAuthUser(QStringLiteral("admin"));
    }

    // Enters the connections into the instance's database list.
    void Offer(std::initializer_list<TServedLibrary*> iLibraries)
    {
        // ASSERT_NE returns from Offer alone: after a failed cast the calling test carries on with
        // nothing added to the list.
        auto* list = dynamic_cast<TDatabaseList*>(fProgram.Instance()->GetDatabases());
        ASSERT_NE(list, nullptr);
        // The order in the braces becomes the order of the list, and the cases that sign in with
        // -U and -P expect the connection added first.
        for (TServedLibrary* library : iLibraries)
            list->Add(&library->Connection());
    }

    // Row 0 of the dialog is fFirst and row 1 is fSecond; the tests select rows by these numbers.
    QList<TRef<TBaseDBConnection>> Both()
    {
        return {TRef<TBaseDBConnection>(&fFirst.Connection()), TRef<TBaseDBConnection>(&fSecond.Connection())};
    }

    // Declared before the libraries because both are constructed from it. Members are built in
    // declaration order and destroyed in reverse, so the program also outlives them.
    TTestProgram fProgram;
    TServedLibrary fFirst;
    TServedLibrary fSecond;
};

TEST_F(DBLoginTest, TheDialogListsTheConnectionsAndSelectsTheFirst)
{
    TDBLoginForm form(nullptr, dboManagementLogin, Both(), fProgram.Instance());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kestrova Database Login"));
    ASSERT_EQ(form.DatabaseList()->count(), 2);
    EXPECT_EQ(form.DatabaseList()->item(0)->text(), QStringLiteral("Main library"));
    EXPECT_EQ(form.DatabaseList()->item(1)->text(), QStringLiteral("Archive"));
    EXPECT_EQ(form.GetSelectedIndex(), 0);
    EXPECT_EQ(form.PasswordEdit()->echoMode(), QLineEdit::Password);
}

// The form is opened for dboManagementLogin each time, while the second connection's own options
// vary. The table fixes the rule: the stored credentials are filled in unless the connection
// carries dboManagementLogin without dboLoginDefaultCredentials.
TEST_F(DBLoginTest, TheFieldsStartByTheConnectionsOptions)
{
    struct TCase
    {
        const char* Name;
        TDBOptions Options;
        // One flag covers the user, the password and the OK button, because an empty user field
        // also keeps OK disabled.
        bool Filled;
    };
    const TCase cases[] = {
        {"forced login", TDBOptions{dboManagementLogin}, false},
        {"forced login with default credentials", TDBOptions{dboManagementLogin, dboLoginDefaultCredentials}, true},
        {"no login option", TDBOptions{}, true},
        {"the importer's option only", TDBOptions{dboAutoImporterLogin}, true},
    };
    for (const TCase& c : cases) {
        // Set before the form is built, and only on fSecond, so that row 0 keeps its own options
        // through all the cases.
        fSecond.Connection().SetOptions(c.Options);
        TDBLoginForm form(nullptr, dboManagementLogin, Both(), fProgram.Instance());
        // The form opens on row 0, so this change of row is what brings fSecond's credentials, or
        // the lack of them, into the fields.
        form.DatabaseList()->setCurrentRow(1);
        EXPECT_EQ(form.GetUser(), c.Filled ? QStringLiteral("admin") : QString()) << c.Name;
        EXPECT_EQ(form.GetPassword(), c.Filled ? TServedLibrary::cAdminPassword : QString()) << c.Name;
        EXPECT_EQ(form.OkButton()->isEnabled(), c.Filled) << c.Name;
    }
}

TEST_F(DBLoginTest, TypingTheUserClearsThePasswordAndOKWaitsForAUser)
{
    TDBLoginForm form(nullptr, dboManagementLogin, Both(), fProgram.Instance());
    ASSERT_EQ(form.GetPassword(), TServedLibrary::cAdminPassword);
    // With the whole text selected, insert replaces "admin" by "manager" in one step, as typing
    // over it would. QLineEdit::setText, by contrast, does not emit textEdited.
    form.UserEdit()->selectAll();
    form.UserEdit()->insert(QStringLiteral("manager"));
    EXPECT_EQ(form.GetUser(), QStringLiteral("manager"));
    EXPECT_TRUE(form.GetPassword().isEmpty());
    // The password has just been cleared, so this also shows that an empty password does not hold
    // OK back; an empty user does.
    EXPECT_TRUE(form.OkButton()->isEnabled());
    form.UserEdit()->selectAll();
    form.UserEdit()->del();
    EXPECT_FALSE(form.OkButton()->isEnabled());
}

// One run of ConnectDatabase with the flags; what it showed and chose.
struct TConnectRun
{
    bool Result = false;
    QStringList Messages;
    // Counts every showing, including the one that follows a failed sign-in within the same run.
    int LoginShown = 0;
    // Both references stay empty when the run ends without a sign-in.
    TRef<IDBAccess> Access;
    TRef<IDBConnection> Connection;
};

// Without iAnswer each login dialog is rejected, so a run that needs the dialog ends with Result
// false and LoginShown 1. With it, the callback gets the form and the number of the showing,
// counted from 1, and returns the dialog's result code.
TConnectRun Connect(IInstanceData* iInstance, const QStringList& iFlags,
                    std::function<int(TDBLoginForm&, int)> iAnswer = {})
{
    TConnectRun run;
    // The program's name takes the first place, as in an ordinary argument list, so the flags
    // start at the second.
    const TSimpleCmdLineParser parser(QStringList{QStringLiteral("kestrova")} + iFlags);
    TConnectDatabaseHooks hooks;
    // The hooks hold a pointer to the local parser, and their lambdas capture run by reference;
    // all of these last until ConnectDatabaseWith has returned.
    hooks.Parser = &parser;
    hooks.ShowMessage = [&](const QString& iMessage) { run.Messages << iMessage; };
    hooks.ShowLogin = [&](TDBLoginForm& iForm) {
        // Counted before the answer is asked for, so iAnswer sees 1 at the first showing.
        ++run.LoginShown;
        return iAnswer ? iAnswer(iForm, run.LoginShown) : int(QDialog::Rejected);
    };
    run.Result = TBaseDBMainWindow::ConnectDatabaseWith(hooks, iInstance, dboManagementLogin, run.Access,
                                                        run.Connection);
    return run;
}

// A null Expected means that the dialog was reached and rejected, so the result must be false and
// both references empty. For example, -db with fSecond's ID leaves one candidate of the two, which
// is opened with LoginShown 0, while no flags leave both and the dialog has to ask.
TEST_F(DBLoginTest, ConnectDatabaseChoosesByTheListAndTheFlags)
{
    Offer({&fFirst, &fSecond});
    struct TCase
    {
        const char* Name;
        QStringList Flags;
        TServedLibrary* Expected;
        int LoginShown;
    };
    const TCase cases[] = {
        {"two connections ask", {}, nullptr, 1},
        {"the db flag picks one", {QStringLiteral("-db"), fSecond.DatabaseID()}, &fSecond, 0},
        {"the long db flag alike", {QStringLiteral("--db"), fSecond.DatabaseID()}, &fSecond, 0},
        {"user and password sign in to the first",
         {QStringLiteral("-U"), TServedLibrary::cManager.Name, QStringLiteral("-P"), TServedLibrary::cManager.Password},
         &fFirst, 0},
        {"long user and password flags",
         {QStringLiteral("--dbuser"), TServedLibrary::cManager.Name, QStringLiteral("--dbpassword"),
          TServedLibrary::cManager.Password},
         &fFirst, 0},
        {"a user without password is ignored", {QStringLiteral("-U"), TServedLibrary::cManager.Name}, nullptr, 1},
    };
    for (const TCase& c : cases) {
        const TConnectRun run = Connect(fProgram.Instance(), c.Flags);
        EXPECT_EQ(run.LoginShown, c.LoginShown) << c.Name;
        EXPECT_EQ(run.Result, c.Expected != nullptr) << c.Name;
        // Holds for the rejected dialogs too: cancelling the login is not reported as an error.
        EXPECT_TRUE(run.Messages.isEmpty()) << c.Name << ": " << run.Messages.join(u'|').toStdString();
        if (c.Expected) {
            // Stops the whole test, not just this case, since the next line dereferences the
            // access.
            ASSERT_TRUE(run.Access) << c.Name;
            EXPECT_EQ(run.Access->GetDatabaseID(), c.Expected->DatabaseID()) << c.Name;
            // Compares addresses, so the connection handed back must be the very object that was
            // offered, not an equal copy.
            EXPECT_EQ(run.Connection.Get(), static_cast<IDBConnection*>(&c.Expected->Connection())) << c.Name;
        } else {
            EXPECT_FALSE(run.Access) << c.Name;
            EXPECT_FALSE(run.Connection) << c.Name;
        }
    }
    // Signed in as the flags' user, not as the stored administrator.
    const TConnectRun manager = Connect(fProgram.Instance(), {QStringLiteral("-U"), TServedLibrary::cManager.Name,
                                                              QStringLiteral("-P"), TServedLibrary::cManager.Password});
    ASSERT_TRUE(manager.Access);
    EXPECT_EQ(manager.Access->GetPermissions()->GetUserLevel(), dbulManager);
}

TEST_F(DBLoginTest, AnUnknownDatabaseIDFindsNoConnection)
{
    Offer({&fFirst, &fSecond});
    // The added x makes the ID unknown however letter case is treated, so the test does not rest
    // on how IDs are compared.
    const TConnectRun run = Connect(fProgram.Instance(), {QStringLiteral("-db"), fFirst.DatabaseID().toUpper() + u'x'});
    EXPECT_FALSE(run.Result);
    EXPECT_EQ(run.Messages, QStringList{QStringLiteral("No database connections found.")});
    // With no candidate left, the message takes the place of the dialog; an empty list is never
    // offered.
    EXPECT_EQ(run.LoginShown, 0);
}

TEST_F(DBLoginTest, DisabledConnectionsAreLeftOut)
{
    Offer({&fFirst, &fSecond});
    // Disabled after Offer has added it, so the state counts at the time of connecting. Two
    // offered less one disabled leaves a single candidate, which opens without a dialog.
    fFirst.Connection().SetEnabled(false);
    const TConnectRun run = Connect(fProgram.Instance(), {});
    EXPECT_TRUE(run.Result);
    EXPECT_EQ(run.LoginShown, 0);
    ASSERT_TRUE(run.Access);
    EXPECT_EQ(run.Access->GetDatabaseID(), fSecond.DatabaseID());
}

TEST_F(DBLoginTest, OneConnectionOpensWithoutADialogUnlessItForcesTheLogin)
{
    Offer({&fFirst});
    const TConnectRun direct = Connect(fProgram.Instance(), {});
    EXPECT_TRUE(direct.Result);
    EXPECT_EQ(direct.LoginShown, 0);
    ASSERT_TRUE(direct.Access);
    // No user was given, so the sign-in used the connection's stored administrator.
    EXPECT_EQ(direct.Access->GetPermissions()->GetUserLevel(), dbulAdmin);

    // The same connection now carries the option that Connect asks for, which forces the dialog.
    // The default answer rejects it, hence one showing and no result.
    fFirst.Connection().SetOptions(TDBOptions{dboManagementLogin});
    const TConnectRun forced = Connect(fProgram.Instance(), {});
    EXPECT_FALSE(forced.Result);
    EXPECT_EQ(forced.LoginShown, 1);
}

TEST_F(DBLoginTest, AFailedSignInShowsTheErrorAndTheDialogAgain)
{
    Offer({&fFirst, &fSecond});
    QString userSeenAgain;
    const TConnectRun failed = Connect(fProgram.Instance(), {}, [&](TDBLoginForm& iForm, int iShown) {
        if (iShown == 1) {
            // Row, user, password is the order that keeps the entries: selecting a row loads the
            // fields from its connection, and editing the user clears the password.
            iForm.DatabaseList()->setCurrentRow(1);
            iForm.UserEdit()->setText(TServedLibrary::cManager.Name);
            iForm.PasswordEdit()->setText(QStringLiteral("wrong"));
            return int(QDialog::Accepted);
        }
        // The second showing only reads what the form holds and then cancels, which ends the loop.
        userSeenAgain = iForm.GetUser();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(failed.Result);
    EXPECT_EQ(failed.LoginShown, 2);
    EXPECT_EQ(userSeenAgain, TServedLibrary::cManager.Name) << "the entries are kept";
    // Two dialogs but one message: the failed sign-in is reported, the cancel after it is not.
    ASSERT_EQ(failed.Messages.size(), 1);
    EXPECT_TRUE(failed.Messages.first().startsWith(QStringLiteral("Connection to database failed: ")))
        << failed.Messages.first().toStdString();

    const TConnectRun retried = Connect(fProgram.Instance(), {}, [&](TDBLoginForm& iForm, int iShown) {
        iForm.DatabaseList()->setCurrentRow(1);
        iForm.UserEdit()->setText(TServedLibrary::cReader.Name);
        // Only the password depends on the showing: the first attempt fails, the second succeeds,
        // so the run ends with a result after two dialogs.
        iForm.PasswordEdit()->setText(iShown == 1 ? QStringLiteral("wrong") : TServedLibrary::cReader.Password);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(retried.Result);
    EXPECT_EQ(retried.LoginShown, 2);
    ASSERT_TRUE(retried.Access);
    EXPECT_EQ(retried.Access->GetDatabaseID(), fSecond.DatabaseID());
    // The level belongs to the reader typed into the dialog, not to the connection's stored
    // administrator.
    EXPECT_EQ(retried.Access->GetPermissions()->GetUserLevel(), dbulReadOnly);
}

TEST(DBCommandLineTest, ThePasswordFlagsValueIsMasked)
{
    struct TCase
    {
        QStringList Arguments;
        QStringList Masked;
    };
    // The mask has a fixed length: "secret" has six letters and becomes eight stars, so the output
    // does not tell how long the password was.
    const QString stars = QStringLiteral("********");
    // The first two cases mask the word after either password flag and leave the rest alone. In
    // the third, the word after -P is itself a flag and stays as it is; in the fourth, nothing
    // follows -P; in the fifth, P has no dash and so is no flag.
    const TCase cases[] = {
        {{"kestrova", "-mode", "db", "-U", "anna", "-P", "secret"}, {"kestrova", "-mode", "db", "-U", "anna", "-P", stars}},
        {{"kestrova", "--dbpassword", "secret", "-db", "x"}, {"kestrova", "--dbpassword", stars, "-db", "x"}},
        {{"kestrova", "-P", "-db", "x"}, {"kestrova", "-P", "-db", "x"}},
        {{"kestrova", "-P"}, {"kestrova", "-P"}},
        {{"P", "secret"}, {"P", "secret"}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MaskCommandLinePasswords(c.Arguments), c.Masked) << c.Arguments.join(u' ').toStdString();
}

} // namespace
