// User management on a library database of each engine (its users log in
// on the database server with curl) and on a local authentication file of
// the REST remote's kind.

#include "DB/GUI/Forms/Admin/SimpleAuthConfigForm.h"
#include "DB/GUI/Forms/Admin/SimpleAuthConfigGroupForm.h"
#include "DB/GUI/Forms/Admin/SimpleAuthConfigUserForm.h"
#include "Remotes/REST/RESTRemote.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The answers of the questions and the messages shown.
struct TRecordedDialogs
{
    // Read at the moment a question is asked, so a test can change it while a form is open. A test
    // that sets it to false has to set it back before a later step needs a Yes.
    bool Answer = true;
    // Collects over the whole test. Checks therefore look at the size or the last entry, or clear
    // the list first.
    QStringList Questions;
    QStringList Messages;
    QString Clipboard;

    // The hooks hold a pointer to this object, so it must outlive the forms they are given to.
    TSimpleAuthDialogHooks Hooks()
    {
        TSimpleAuthDialogHooks hooks;
        hooks.Ask = [this](QWidget*, const QString& iQuestion) {
            Questions.append(iQuestion);
            return Answer;
        };
        hooks.ShowMessage = [this](QWidget*, const QString& iText) { Messages.append(iText); };
        hooks.CopyToClipboard = [this](const QString& iText) { Clipboard = iText; };
        return hooks;
    }
};

// Gives the first column of the first row. Without a row it returns -1, which a COUNT(*) can't
// produce, so a missing result isn't mistaken for zero.
qint64 Count(ISQLConnection& iConnection, const QString& iSQL)
{
    const TRef<ISQLResultSet> rows = iConnection.PrepareStatement(iSQL)->ExecuteQueryPrepared();
    return rows->Next() ? rows->GetInt64(1) : -1;
}

// Joins salt and hash as "salt|hash", so a change to either one shows in a comparison. An unknown
// user gives an empty string.
QString StoredHash(ISQLConnection& iConnection, qint64 iUserID)
{
    const TRef<ISQLPreparedStatement> select =
        iConnection.PrepareStatement(QStringLiteral("SELECT pw_salt, pw_hash FROM auth_users WHERE id=:id"));
    select->SetIntByName(QStringLiteral("id"), iUserID);
    const TRef<ISQLResultSet> row = select->ExecuteQueryPrepared();
    return row->Next() ? row->GetString(1) + u'|' + row->GetString(2) : QString();
}

// Makes a user in the editor as a user would.
qint64 CreateUser(TSimpleAuthManager& iManager, TRecordedDialogs& ioDialogs, const QString& iName,
                  const QString& iPassword)
{
    // ID 0 opens the editor for a new user; after a successful OK, ID() is that of the stored row.
    // The permissions callback stays empty because nothing here opens the permissions.
    TSimpleAuthConfigUserForm editor(nullptr, 0, iManager, {}, ioDialogs.Hooks());
    editor.NameEdit()->setText(iName);
    editor.DescriptionEdit()->setText(QStringLiteral("made in the editor"));
    // Both fields have to be overwritten, since the editor for a new user starts with a generated
    // password in each.
    editor.Password1Edit()->setText(iPassword);
    editor.Password2Edit()->setText(iPassword);
    editor.accept();
    // A fatal assertion can't be used in a function that returns a value. The recorded messages
    // are printed as the reason, and callers that depend on the user check the ID.
    EXPECT_EQ(editor.result(), QDialog::Accepted) << ioDialogs.Messages.join(u'\n').toStdString();
    return editor.ID();
}

// Forms and HTTP requests work on the same library here: the manager writes what the forms save,
// and the running server is asked whether a login or token is accepted.
class SimpleAuthConfigDBTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    void SetUp() override
    {
        fServed = std::make_unique<TServedLibrary>(fProgram, GetParam().Engine);
        fServed->Start();
        // A fatal failure in SetUp() keeps the test body from running, so the tests can rely on a
        // listening server and on the manager created next.
        ASSERT_NE(fServed->Port(), 0) << fServed->Log().join(u'\n').toStdString();
        fManager = MakeRef<TDBSimpleAuthManager>(nullptr, fServed->Library().Open(), QString());
    }

    // The HTTP status of a real request with name and password; 200 means the login was accepted.
    int StatusAs(const QString& iUser, const QString& iPassword) const
    {
        return fServed->CurlAs({iUser, iPassword}, {fServed->URL(QStringLiteral("/api/v1/stations"))}).Status;
    }
    // Asks for the same address as StatusAs(), but with a bearer token in place of name and
    // password.
    int StatusWithToken(const QString& iToken) const
    {
        return RunCurl({QStringLiteral("-H"), QStringLiteral("Authorization: Bearer ") + iToken,
                        fServed->URL(QStringLiteral("/api/v1/stations"))})
            .Status;
    }

    // The order matters at the end: members are destroyed in reverse, so the manager goes before
    // the served library, and the library before the program it was built on.
    TTestProgram fProgram;
    std::unique_ptr<TServedLibrary> fServed;
    TRef<TDBSimpleAuthManager> fManager;
    TRecordedDialogs fDialogs;
};

TEST_P(SimpleAuthConfigDBTest, AUserMadeInTheEditorLogsInAndAPasswordChangeKeepsTheTokens)
{
    // One user passes through several editor openings. The stored salt and hash are kept as text,
    // so later steps can tell whether an OK has rewritten them.
    const qint64 id = CreateUser(*fManager, fDialogs, QStringLiteral("editor-made"), QStringLiteral("first-pw"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(StatusAs(QStringLiteral("editor-made"), QStringLiteral("first-pw")), 200);
    // Kept as the PBKDF2 form logins check, not as a fast digest.
    const QString stored = StoredHash(fServed->Library().Raw(), id);
    EXPECT_TRUE(stored.contains(QLatin1String("pbkdf2"), Qt::CaseInsensitive)) << stored.toStdString();

    QString token;
    {
        TSimpleAuthConfigUserForm editor(nullptr, id, *fManager, {}, fDialogs.Hooks());
        // Nothing is selected yet, so there is nothing to delete.
        EXPECT_FALSE(editor.DeleteTokenAction()->isEnabled());
        // Stores the token at once: this editor is closed without accept(), and the token still
        // logs in below.
        editor.AddToken();
        ASSERT_EQ(editor.Tokens().size(), 1);
        token = editor.Tokens().constFirst().Token;
        ASSERT_EQ(token.size(), 16);
        // Copying works on the selected row, so one has to be selected first.
        editor.TokenList()->topLevelItem(0)->setSelected(true);
        editor.CopySelectedToken();
        EXPECT_EQ(fDialogs.Clipboard, token);
    }
    EXPECT_EQ(StatusWithToken(token), 200);
    // Only its hash is kept, and a second opening no longer shows it.
    EXPECT_EQ(Count(fServed->Library().Raw(),
                    QStringLiteral("SELECT COUNT(*) FROM auth_tokens WHERE token='%1'").arg(token)),
              0);
    {
        TSimpleAuthConfigUserForm editor(nullptr, id, *fManager, {}, fDialogs.Hooks());
        ASSERT_EQ(editor.Tokens().size(), 1);
        EXPECT_TRUE(editor.Tokens().constFirst().Token.isEmpty());
        EXPECT_TRUE(editor.Tokens().constFirst().Created.isValid());
        // An invalid date stands for no expiry, which is what AddToken() gives a token.
        EXPECT_FALSE(editor.Tokens().constFirst().Expires.isValid());
        // Only the description: password and tokens stay as they are.
        editor.DescriptionEdit()->setText(QStringLiteral("renamed"));
        editor.accept();
        ASSERT_EQ(editor.result(), QDialog::Accepted);
    }
    // The password fields weren't touched, so neither the salt nor the hash may have been written
    // again.
    EXPECT_EQ(StoredHash(fServed->Library().Raw(), id), stored);
    {
        TSimpleAuthConfigUserForm editor(nullptr, id, *fManager, {}, fDialogs.Hooks());
        editor.Password1Edit()->setText(QStringLiteral("second-pw"));
        editor.Password2Edit()->setText(QStringLiteral("second-pw"));
        editor.accept();
        ASSERT_EQ(editor.result(), QDialog::Accepted);
    }
    EXPECT_NE(StoredHash(fServed->Library().Raw(), id), stored);
    EXPECT_EQ(StatusAs(QStringLiteral("editor-made"), QStringLiteral("second-pw")), 200);
    // This password was accepted by the same server a moment ago, so the check also covers a login
    // the server might still remember.
    EXPECT_NE(StatusAs(QStringLiteral("editor-made"), QStringLiteral("first-pw")), 200);
    // Tokens aren't tied to the password: the one made before the change goes on working.
    EXPECT_EQ(StatusWithToken(token), 200);
}

TEST_P(SimpleAuthConfigDBTest, RevokingAccessDeletesOnlyThisServicesTokens)
{
    // The user ends up with two tokens, one made in the editor for this service and one put in by
    // SQL for another. Revoking must remove the first and leave the second.
    const qint64 id = CreateUser(*fManager, fDialogs, QStringLiteral("revoked"), QStringLiteral("revoked-pw"));
    ASSERT_GT(id, 0);
    QString token;
    {
        TSimpleAuthConfigUserForm editor(nullptr, id, *fManager, {}, fDialogs.Hooks());
        editor.AddToken();
        token = editor.Tokens().constFirst().Token;
    }
    ISQLConnection& raw = fServed->Library().Raw();
    // Written by SQL because the manager works for a single scope. The scope row has to come
    // first: the next two statements look up its ID by name and would insert nothing without it.
    raw.PrepareStatement(QStringLiteral("INSERT INTO auth_scopes (name) VALUES ('OtherService')"))->ExecuteUpdatePrepared();
    raw.PrepareStatement(QStringLiteral("INSERT INTO auth_user_scopes (user_id, scope_id, permissions) "
                                        "SELECT %1, id, '' FROM auth_scopes WHERE name='OtherService'")
                             .arg(id))
        ->ExecuteUpdatePrepared();
    // This token is just counted later and not used to log in, so any text will do.
    raw.PrepareStatement(QStringLiteral("INSERT INTO auth_tokens (user_id, scope_id, token) "
                                        "SELECT %1, id, 'other' FROM auth_scopes WHERE name='OtherService'")
                             .arg(id))
        ->ExecuteUpdatePrepared();
    // Checked through the editor's manager only: the server would remember
    // it for its recheck interval.
    TAuthInfo remembered;
    // A token accepted once may be remembered by the manager. Without this call, the refusal at
    // the end wouldn't show that a remembered token is dropped too.
    ASSERT_TRUE(fManager->AuthToken(token, remembered));
    {
        // No keeps the editor open with the box unticked.
        TSimpleAuthConfigUserForm editor(nullptr, id, *fManager, {}, fDialogs.Hooks());
        editor.AccessCheck()->setChecked(false);
        // Set before accept(), because the question is asked and answered within that call.
        fDialogs.Answer = false;
        editor.accept();
        EXPECT_NE(editor.result(), QDialog::Accepted);
        EXPECT_FALSE(editor.AccessCheck()->isChecked());
        // Creating the user and adding the token asked nothing, so the revoke question is the
        // first one recorded.
        ASSERT_EQ(fDialogs.Questions.size(), 1);
        EXPECT_EQ(fDialogs.Questions.constFirst(),
                  QStringLiteral("Are you sure that you want to revoke the permission to use this service? This will "
                                 "delete all active tokens and require the user to re-login later."));
        fDialogs.Answer = true;
        // The same editor gets a second OK: the refused one must leave it usable, with the
        // unticked box still in effect.
        editor.accept();
        EXPECT_EQ(editor.result(), QDialog::Accepted);
    }
    // Two tokens existed before; the one left is the other service's, as the next line confirms.
    EXPECT_EQ(Count(raw, QStringLiteral("SELECT COUNT(*) FROM auth_tokens WHERE user_id=%1").arg(id)), 1);
    EXPECT_EQ(Count(raw, QStringLiteral("SELECT COUNT(*) FROM auth_tokens WHERE token='other'")), 1);
    // The editor's manager forgets the token at once; the server answers
    // credentials it refuses with 403 (only a request without any gets the
    // 401 challenge).
    TAuthInfo info;
    EXPECT_FALSE(fManager->AuthToken(token, info));
    EXPECT_EQ(StatusWithToken(token), 403);
}

TEST_P(SimpleAuthConfigDBTest, GroupsKeepTheirMembersFromTheListAndGroupedUsersCanBeDeleted)
{
    // The member count runs through the whole test: 2 after the group is made, 1 after bert is
    // unticked and 0 once anna is deleted.
    const qint64 anna = CreateUser(*fManager, fDialogs, QStringLiteral("anna"), QStringLiteral("anna-pw"));
    const qint64 bert = CreateUser(*fManager, fDialogs, QStringLiteral("bert"), QStringLiteral("bert-pw"));
    qint64 group = 0;
    // Finds the row by the user ID stored in the item, so the list's order and texts don't matter.
    // An ID that isn't listed changes nothing; the member counts would show that.
    auto check = [](QListWidget* iList, qint64 iUser, bool iChecked) {
        for (int row = 0; row < iList->count(); ++row)
            if (iList->item(row)->data(Qt::UserRole).toLongLong() == iUser)
                iList->item(row)->setCheckState(iChecked ? Qt::Checked : Qt::Unchecked);
    };
    {
        TSimpleAuthConfigGroupForm editor(nullptr, 0, *fManager, {}, fDialogs.Hooks());
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Create Group"));
        editor.NameEdit()->setText(QStringLiteral("editors"));
        check(editor.MemberList(), anna, true);
        check(editor.MemberList(), bert, true);
        editor.accept();
        ASSERT_EQ(editor.result(), QDialog::Accepted);
        // Kept outside the block, because the group is reopened by this ID after its first editor
        // is gone.
        group = editor.ID();
    }
    ISQLConnection& raw = fServed->Library().Raw();
    const QString members = QStringLiteral("SELECT COUNT(*) FROM auth_group_members WHERE group_id=%1").arg(group);
    EXPECT_EQ(Count(raw, members), 2);
    {
        TSimpleAuthConfigGroupForm editor(nullptr, group, *fManager, {}, fDialogs.Hooks());
        EXPECT_EQ(editor.NameEdit()->text(), QStringLiteral("editors"));
        editor.NameEdit()->setText(QStringLiteral("renamed editors"));
        // Anna's box isn't touched, so her membership has to come from what the editor loaded.
        // Name and members are changed by the same OK.
        check(editor.MemberList(), bert, false);
        editor.accept();
        ASSERT_EQ(editor.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Count(raw, members), 1);
    EXPECT_EQ(Count(raw, QStringLiteral("SELECT COUNT(*) FROM auth_groups WHERE name='renamed editors'")), 1);
    {
        // No to the revoke question keeps the group editor open and writes nothing.
        TSimpleAuthConfigGroupForm editor(nullptr, group, *fManager, {}, fDialogs.Hooks());
        // Groups have an access box of their own, and unticking it leads to a question as it does
        // for a user.
        editor.AccessCheck()->setChecked(false);
        editor.NameEdit()->setText(QStringLiteral("not saved"));
        fDialogs.Answer = false;
        editor.accept();
        EXPECT_NE(editor.result(), QDialog::Accepted);
        EXPECT_EQ(editor.NameEdit()->text(), QStringLiteral("not saved"));
        // Back to Yes, or the deletion further down would be refused.
        fDialogs.Answer = true;
    }
    // The name typed into the refused editor must not have reached the table.
    EXPECT_EQ(Count(raw, QStringLiteral("SELECT COUNT(*) FROM auth_groups WHERE name='renamed editors'")), 1);

    // Built after the group edits, so its lists start from the final state of users and groups.
    TSimpleAuthConfigForm window(nullptr, *fManager, {}, fDialogs.Hooks());
    QTreeWidget* users = window.List(TSimpleAuthConfigForm::apUsers);
    // A fresh window has no current entry on either page, so there is nothing to edit or delete.
    for (TSimpleAuthConfigForm::TPage page : {TSimpleAuthConfigForm::apUsers, TSimpleAuthConfigForm::apGroups}) {
        EXPECT_FALSE(window.EditAction(page)->isEnabled());
        EXPECT_FALSE(window.DeleteAction(page)->isEnabled());
    }
    QTreeWidgetItem* annaRow = nullptr;
    // The login name is in the first column. If the name isn't found the pointer stays null, and
    // the assertion below stops the test before it is used.
    for (int row = 0; row < users->topLevelItemCount(); ++row)
        if (users->topLevelItem(row)->text(0) == QLatin1String("anna"))
            annaRow = users->topLevelItem(row);
    ASSERT_NE(annaRow, nullptr);
    // Making a row current enables the actions and decides which user DeleteEntry() works on.
    users->setCurrentItem(annaRow);
    EXPECT_TRUE(window.DeleteAction(TSimpleAuthConfigForm::apUsers)->isEnabled());
    window.DeleteEntry(TSimpleAuthConfigForm::apUsers);
    // The group's revoke question was recorded earlier, so the last entry is the one to look at.
    EXPECT_EQ(fDialogs.Questions.constLast(), QStringLiteral("Are you sure that you want to delete this user?"));
    EXPECT_TRUE(fDialogs.Messages.isEmpty()) << fDialogs.Messages.join(u'\n').toStdString();
    EXPECT_EQ(Count(raw, QStringLiteral("SELECT COUNT(*) FROM auth_users WHERE id=%1").arg(anna)), 0);
    // Anna was the one member left, so her membership row has to go together with her user row.
    EXPECT_EQ(Count(raw, members), 0);
    // The window's own list must have been refreshed by the deletion; it isn't rebuilt here.
    for (const TUserInfo& user : window.Users())
        EXPECT_NE(user.Name, QStringLiteral("anna"));
}

TEST_P(SimpleAuthConfigDBTest, RefusedInputKeepsTheEditorOpenWithItsInput)
{
    // Each case breaks one rule and fills in the rest properly, so the message shows which check
    // refused it. The name "admin" is refused by the library's manager; the local one in the last
    // test accepts it.
    const struct
    {
        const char* Name;
        QString Login;
        QString Password1;
        QString Password2;
        QString Message;
    } cases[] = {
        {"empty login", QString(), QStringLiteral("pw"), QStringLiteral("pw"), QStringLiteral("Login name must not be empty.")},
        {"the built-in administrator", QStringLiteral("admin"), QStringLiteral("pw"), QStringLiteral("pw"),
         QStringLiteral("The login name is invalid.")},
        {"no password", QStringLiteral("nopw"), QString(), QString(), QStringLiteral("Password must not be empty.")},
        {"different repetition", QStringLiteral("typo"), QStringLiteral("pw1"), QStringLiteral("pw2"),
         QStringLiteral("Passwords do not match.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The list is compared as a whole below, so the message of the case before must be gone.
        fDialogs.Messages.clear();
        TSimpleAuthConfigUserForm editor(nullptr, 0, *fManager, {}, fDialogs.Hooks());
        editor.NameEdit()->setText(c.Login);
        // Needed for the empty case too: a new user's editor starts with a generated password,
        // which has to be overwritten with nothing.
        editor.Password1Edit()->setText(c.Password1);
        editor.Password2Edit()->setText(c.Password2);
        editor.accept();
        EXPECT_NE(editor.result(), QDialog::Accepted);
        EXPECT_EQ(fDialogs.Messages, QStringList{c.Message});
        EXPECT_EQ(editor.NameEdit()->text(), c.Login);
        EXPECT_EQ(editor.Password1Edit()->text(), c.Password1);
    }
    // Covers the names tried above. A refused OK must leave no user row behind, not even an
    // incomplete one.
    EXPECT_EQ(Count(fServed->Library().Raw(), QStringLiteral("SELECT COUNT(*) FROM auth_users WHERE name IN "
                                                             "('admin', 'nopw', 'typo')")),
              0);
}

TEST_P(SimpleAuthConfigDBTest, AFailingStatementRollsTheWholeOKBack)
{
    const qint64 id = CreateUser(*fManager, fDialogs, QStringLiteral("first"), QStringLiteral("first-pw"));
    ISQLConnection& raw = fServed->Library().Raw();
    const QString accessRows = QStringLiteral("SELECT COUNT(*) FROM auth_user_scopes WHERE user_id=%1").arg(id);
    // Without its access row the user opens with the box unticked, so ticking it makes the OK
    // insert a row. The order is essential: remove the row, open the editor, then put the row back
    // behind its back.
    raw.PrepareStatement(QStringLiteral("DELETE FROM auth_user_scopes WHERE user_id=%1").arg(id))->ExecuteUpdatePrepared();
    const QString stored = StoredHash(raw, id);
    fDialogs.Messages.clear();
    TSimpleAuthConfigUserForm editor(nullptr, id, *fManager, {}, fDialogs.Hooks());
    // A precondition: with the box already ticked the OK would have nothing to grant and so
    // nothing to fail on.
    ASSERT_FALSE(editor.AccessCheck()->isChecked());
    // Another program grants the access meanwhile, so the editor's grant,
    // the last statement of its OK, fails after the name and password.
    raw.PrepareStatement(QStringLiteral("INSERT INTO auth_user_scopes (user_id, scope_id, permissions) VALUES (%1, %2, '')")
                             .arg(id)
                             .arg(fManager->ScopeID()))
        ->ExecuteUpdatePrepared();
    editor.DescriptionEdit()->setText(QStringLiteral("changed"));
    editor.Password1Edit()->setText(QStringLiteral("new-pw"));
    editor.Password2Edit()->setText(QStringLiteral("new-pw"));
    // Makes the OK insert a second row for the same user and scope, which the database has to
    // refuse.
    editor.AccessCheck()->setChecked(true);
    editor.accept();
    EXPECT_NE(editor.result(), QDialog::Accepted);
    // One message for the whole OK, although several changes were tried.
    EXPECT_EQ(fDialogs.Messages.size(), 1);
    EXPECT_EQ(editor.DescriptionEdit()->text(), QStringLiteral("changed"));
    // The new password was written before the failing grant, so the old salt and hash can be back
    // only through the rollback.
    EXPECT_EQ(StoredHash(raw, id), stored);
    EXPECT_EQ(Count(raw, QStringLiteral("SELECT COUNT(*) FROM auth_users WHERE description='changed'")), 0);
    // The row added from outside stays: the rollback undoes the editor's own statements and
    // nothing else.
    EXPECT_EQ(Count(raw, accessRows), 1);
}

// Transactions and constraint errors are handled by each engine in its own way, so the tests run
// on all three.
INSTANTIATE_TEST_SUITE_P(Engines, SimpleAuthConfigDBTest,
                         ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB), TTestEngineName());

TEST(SimpleAuthConfigLocalTest, AGeneratedPasswordShowsUntilTypedIntoAndPermissionsNeedAccess)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder is declared first and so destroyed last, after the manager that uses the file in
    // it.
    TSimpleAuthManager manager(TSimpleAuthManager::CreateLocalAuthDB(folder.filePath(QStringLiteral("auth.db"))),
                               MakeRef<TRESTPermissions>(), QStringLiteral("RESTRemote"));
    int edits = 0;
    // No dialog hooks are passed, as this test doesn't press OK. The callback stands in for the
    // permissions editor and replaces the set through the reference it is given.
    TSimpleAuthConfigUserForm editor(nullptr, 0, manager,
                                     [&](QWidget*, TRef<ISimpleAuthPermissions>& ioPermissions) {
                                         ++edits;
                                         ioPermissions = MakeRef<TRESTPermissions>(QStringList{QStringLiteral("X")});
                                     });
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Create User"));
    // Tokens are stored under a user ID, which a new user doesn't have before the first OK, so the
    // page is hidden.
    EXPECT_FALSE(editor.Pages()->isTabVisible(editor.Pages()->indexOf(editor.TokensPage())));
    // The generated password is readable so that it can be passed on to the user. Once someone
    // types their own, the field hides it.
    EXPECT_EQ(editor.Password1Edit()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(editor.Password1Edit()->text().size(), 16);
    // Both fields hold the same text, so the generated password can be accepted without repeating
    // it.
    EXPECT_EQ(editor.Password1Edit()->text(), editor.Password2Edit()->text());
    // Key events make Qt send textEdited, which setText() does not, so the test types as a user
    // would.
    QTest::keyClicks(editor.Password1Edit(), QStringLiteral("x"));
    EXPECT_EQ(editor.Password1Edit()->echoMode(), QLineEdit::Password);
    // Holds whether the typed letter replaces the generated text or is added to its end.
    EXPECT_TRUE(editor.Password1Edit()->text().endsWith(u'x'));

    // A new user has access by default, so the button starts enabled and has to follow the box in
    // both directions.
    EXPECT_TRUE(editor.EditPermissionsButton()->isEnabled());
    editor.AccessCheck()->setChecked(false);
    EXPECT_FALSE(editor.EditPermissionsButton()->isEnabled());
    editor.AccessCheck()->setChecked(true);
    editor.EditPermissionsButton()->click();
    EXPECT_EQ(edits, 1);
    // The editor must have taken over the object the callback put in place, not kept its former
    // one.
    EXPECT_EQ(editor.Permissions()->GetSummary(), QStringLiteral("X"));
}

TEST(SimpleAuthConfigLocalTest, TheAdministratorsNameIsAnOrdinaryRESTUserAndLogsIn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TSimpleAuthManager manager(TSimpleAuthManager::CreateLocalAuthDB(folder.filePath(QStringLiteral("auth.db"))),
                               MakeRef<TRESTPermissions>(QStringList{QStringLiteral("FileServer")}),
                               QStringLiteral("RESTRemote"));
    TRecordedDialogs dialogs;
    // The local manager takes this name as an ordinary one, while the library's manager refuses it
    // as invalid.
    const qint64 id = CreateUser(manager, dialogs, QStringLiteral("admin"), QStringLiteral("rest-pw"));
    ASSERT_GT(id, 0);
    TAuthInfo info;
    EXPECT_TRUE(manager.AuthUserEx(QStringLiteral("admin"), QStringLiteral("rest-pw"), info));
    EXPECT_FALSE(manager.AuthUserEx(QStringLiteral("admin"), QStringLiteral("other"), info));
    QString token;
    {
        TSimpleAuthConfigUserForm editor(nullptr, id, manager, {}, dialogs.Hooks());
        editor.AddToken();
        token = editor.Tokens().constFirst().Token;
        editor.TokenList()->topLevelItem(0)->setSelected(true);
        EXPECT_TRUE(editor.DeleteTokenAction()->isEnabled());
        // Accepted once before the deletion, so the refusal below also shows that a remembered
        // token is dropped.
        ASSERT_TRUE(manager.AuthToken(token, info));
        // Takes effect at once, like AddToken(): the editor closes without accept(), and the token
        // is refused afterwards.
        editor.DeleteSelectedTokens();
        EXPECT_TRUE(editor.Tokens().isEmpty());
        // The selection went away with the deleted row, so the action has to be disabled again.
        EXPECT_FALSE(editor.DeleteTokenAction()->isEnabled());
    }
    // Forgotten at once, not after the cache's recheck.
    EXPECT_FALSE(manager.AuthToken(token, info));

    // A user of another service only.
    manager.CreateDBConnection()
        ->PrepareStatement(QStringLiteral("INSERT INTO auth_users (name, pw_salt, pw_hash) VALUES ('zeta', 's', 'h')"))
        ->ExecuteUpdatePrepared();
    // Opened after the insert, so the user added by SQL is in its list.
    TSimpleAuthConfigForm window(nullptr, manager, {}, dialogs.Hooks());
    // Both users are listed, including the one without access here. "admin" comes before "zeta",
    // and the checks below by first, last and row number rely on that order.
    ASSERT_EQ(window.Users().size(), 2);
    EXPECT_TRUE(window.Users().constFirst().HasScope);
    EXPECT_FALSE(window.Users().constLast().HasScope);
    QTreeWidget* users = window.List(TSimpleAuthConfigForm::apUsers);
    // The third column holds the permission summary. CreateUser() didn't touch the permissions, so
    // the manager's default set shows here.
    EXPECT_EQ(users->topLevelItem(0)->text(2), QStringLiteral("FileServer"));
    EXPECT_FALSE(users->topLevelItem(0)->font(0).italic());
    // Grey italics, with the summary of the default set.
    EXPECT_TRUE(users->topLevelItem(1)->font(0).italic());
    EXPECT_EQ(users->topLevelItem(1)->foreground(0).color(), window.palette().color(QPalette::Disabled, QPalette::Text));
    // This user has no access row to read permissions from, so the text comes from the default
    // set.
    EXPECT_EQ(users->topLevelItem(1)->text(2), QStringLiteral("FileServer"));
}

} // namespace
