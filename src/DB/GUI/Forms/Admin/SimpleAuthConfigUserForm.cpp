#include "DB/GUI/Forms/Admin/SimpleAuthConfigUserForm.h"

#include "DB/GUI/Forms/DBDialogTools.h"
#include "Foundation/Exceptions.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int cGeneratedLength = 16;

QString ShownTime(const QDateTime& iTime)
{
    return iTime.isValid() ? QLocale().toString(iTime, QLocale::ShortFormat) : QString();
}

QLineEdit* NewPasswordEdit(QWidget* iParent)
{
    auto* edit = new QLineEdit(iParent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

TSimpleAuthConfigUserForm::TSimpleAuthConfigUserForm(QWidget* iOwner, qint64 iID, TSimpleAuthManager& iManager,
                                                     TEditPermissionsEvent iOnEditPermissions,
                                                     TSimpleAuthDialogHooks iHooks)
    : TSimpleAuthEntryForm(iOwner, iID, iManager, std::move(iOnEditPermissions), std::move(iHooks))
{
    setWindowTitle(SimpleAuthTr("Edit User"));
    auto* layout = new QVBoxLayout(this);
    fPages = new QTabWidget(this);
    layout->addWidget(fPages);

    auto* general = new QWidget(fPages);
    auto* generalLayout = new QVBoxLayout(general);
    auto* identity = new QGroupBox(SimpleAuthTr("General"), general);
    auto* identityLayout = new QFormLayout(identity);
    identityLayout->addRow(SimpleAuthTr("Login:"), edName);
    identityLayout->addRow(SimpleAuthTr("Description:"), edDescription);
    generalLayout->addWidget(identity);
    auto* password = new QGroupBox(SimpleAuthTr("Change Password"), general);
    auto* passwordLayout = new QFormLayout(password);
    edPassword1 = NewPasswordEdit(password);
    edPassword2 = NewPasswordEdit(password);
    auto* generate = new QPushButton(SimpleAuthTr("Generate random"), password);
    passwordLayout->addRow(SimpleAuthTr("New password:"), edPassword1);
    passwordLayout->addRow(SimpleAuthTr("Repeat password:"), edPassword2);
    passwordLayout->addRow(QString(), generate);
    generalLayout->addWidget(password);
    generalLayout->addWidget(NewPermissionsGroup(general, SimpleAuthTr("Allow user to access this service")));
    generalLayout->addStretch();
    fPages->addTab(general, SimpleAuthTr("General"));

    fTokensPage = new QWidget(fPages);
    auto* tokensLayout = new QVBoxLayout(fTokensPage);
    auto* toolbar = new QToolBar(fTokensPage);
    acAddToken = toolbar->addAction(SimpleAuthTr("Add"));
    acDeleteToken = toolbar->addAction(SimpleAuthTr("Delete"));
    acDeleteToken->setEnabled(false);
    tokensLayout->addWidget(toolbar);
    lvTokens = new QTreeWidget(fTokensPage);
    lvTokens->setRootIsDecorated(false);
    lvTokens->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvTokens->setHeaderLabels({SimpleAuthTr("Token"), SimpleAuthTr("Created"), SimpleAuthTr("Expires")});
    lvTokens->setContextMenuPolicy(Qt::ActionsContextMenu);
    acCopyToken = new QAction(SimpleAuthTr("Copy"), lvTokens);
    lvTokens->addAction(acCopyToken);
    tokensLayout->addWidget(lvTokens);
    fPages->addTab(fTokensPage, SimpleAuthTr("Tokens"));
    AddOKCancelButtons(this, layout);

    connect(generate, &QPushButton::clicked, this, [this] { GenerateRandomPassword(); });
    connect(edPassword1, &QLineEdit::textEdited, this, [this] {
        if (!fPasswordShown)
            return;
        // The first change typed into a shown password hides it again.
        fPasswordShown = false;
        edPassword1->setEchoMode(QLineEdit::Password);
        edPassword1->end(false);
    });
    connect(acAddToken, &QAction::triggered, this, [this] {
        try {
            AddToken();
        } catch (const Exception& error) {
            fHooks.Show(this, error.Message());
        }
    });
    connect(acDeleteToken, &QAction::triggered, this, [this] {
        try {
            DeleteSelectedTokens();
        } catch (const Exception& error) {
            fHooks.Show(this, error.Message());
        }
    });
    connect(acCopyToken, &QAction::triggered, this, [this] { CopySelectedToken(); });
    connect(lvTokens, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });

    if (fID <= 0) {
        setWindowTitle(SimpleAuthTr("Create User"));
        cbAccess->setChecked(true);
        GenerateRandomPassword();
        fPages->setTabVisible(fPages->indexOf(fTokensPage), false);
    } else {
        LoadEntry(cAuthUserKind);
        LoadTokens();
    }
    UpdateButtons();
}

TSimpleAuthConfigUserForm::~TSimpleAuthConfigUserForm() = default;

void TSimpleAuthConfigUserForm::LoadTokens()
{
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
        QStringLiteral("SELECT id, created, expires FROM auth_tokens WHERE user_id=:user_id AND scope_id=:scope_id "
                       "ORDER BY created, id"));
    select->SetIntByName(QStringLiteral("user_id"), fID);
    select->SetIntByName(QStringLiteral("scope_id"), fManager.ScopeID());
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    fTokens.clear();
    while (rows->Next()) {
        TTokenInfo token;
        token.ID = rows->GetInt64(1);
        token.Token = fNewTokens.value(token.ID);
        token.Created = rows->GetDateTime(2);
        token.Expires = rows->GetDateTime(3);
        fTokens.append(token);
    }
    ShowTokens();
}

void TSimpleAuthConfigUserForm::ShowTokens()
{
    lvTokens->clear();
    for (const TTokenInfo& token : fTokens) {
        auto* item = new QTreeWidgetItem(lvTokens, {token.Token, ShownTime(token.Created), ShownTime(token.Expires)});
        item->setData(0, Qt::UserRole, token.ID);
    }
    UpdateButtons();
}

void TSimpleAuthConfigUserForm::UpdateButtons()
{
    TSimpleAuthEntryForm::UpdateButtons();
    const QList<QTreeWidgetItem*> selected = lvTokens->selectedItems();
    acDeleteToken->setEnabled(!selected.isEmpty());
    acCopyToken->setEnabled(selected.size() == 1 && !selected.constFirst()->text(0).isEmpty());
}

void TSimpleAuthConfigUserForm::GenerateRandomPassword()
{
    const QString password = TSimpleAuthManager::GetRandomChars(cGeneratedLength);
    edPassword1->setText(password);
    edPassword2->setText(password);
    edPassword1->setEchoMode(QLineEdit::Normal);
    fPasswordShown = true;
}

void TSimpleAuthConfigUserForm::AddToken()
{
    const QString token = TSimpleAuthManager::GetRandomChars(cGeneratedLength);
    const QString refreshToken = TSimpleAuthManager::GetRandomChars(cGeneratedLength);
    const TRef<ISQLPreparedInsertStatement> insert = fConnection->PrepareInsertStatement(
        QStringLiteral("id"), QStringLiteral("INSERT INTO auth_tokens (user_id, scope_id, token, refresh_token) "
                                             "VALUES (:user_id, :scope_id, :token, :refresh_token)"));
    insert->SetIntByName(QStringLiteral("user_id"), fID);
    insert->SetIntByName(QStringLiteral("scope_id"), fManager.ScopeID());
    insert->SetStringByName(QStringLiteral("token"), TSimpleAuthManager::HashToken(token));
    insert->SetStringByName(QStringLiteral("refresh_token"), TSimpleAuthManager::HashToken(refreshToken));
    fNewTokens.insert(insert->ExecuteInsert(), token);
    LoadTokens();
}

void TSimpleAuthConfigUserForm::DeleteSelectedTokens()
{
    const QList<QTreeWidgetItem*> selected = lvTokens->selectedItems();
    if (selected.isEmpty() ||
        !fHooks.AskYesNo(this, SimpleAuthTr("Delete selected tokens? This will lock out all clients using any of these "
                                            "tokens.")))
        return;
    QList<qint64> ids;
    for (int row = 0; row < lvTokens->topLevelItemCount(); ++row)
        if (lvTokens->topLevelItem(row)->isSelected())
            ids.append(lvTokens->topLevelItem(row)->data(0, Qt::UserRole).toLongLong());
    try {
        for (const qint64 id : ids) {
            ExecuteAuthStatement(*fConnection, QStringLiteral("DELETE FROM auth_tokens WHERE id=:id"), {{"id", id}});
            fTokens.removeIf([id](const TTokenInfo& iToken) { return iToken.ID == id; });
        }
    } catch (...) {
        fManager.ForgetCachedTokens();
        ShowTokens();
        throw;
    }
    fManager.ForgetCachedTokens();
    ShowTokens();
    acDeleteToken->setEnabled(false);
}

void TSimpleAuthConfigUserForm::CopySelectedToken()
{
    const QList<QTreeWidgetItem*> selected = lvTokens->selectedItems();
    if (selected.size() == 1 && !selected.constFirst()->text(0).isEmpty())
        fHooks.Copy(selected.constFirst()->text(0));
}

void TSimpleAuthConfigUserForm::accept()
{
    QString refusal;
    if (edName->text().isEmpty())
        refusal = SimpleAuthTr("Login name must not be empty.");
    else if (!fManager.ValidateUsername(edName->text()))
        refusal = SimpleAuthTr("The login name is invalid.");
    else if (fID <= 0 && edPassword1->text().isEmpty())
        refusal = SimpleAuthTr("Password must not be empty.");
    else if (!edPassword1->text().isEmpty() && edPassword1->text() != edPassword2->text())
        refusal = SimpleAuthTr("Passwords do not match.");
    if (!refusal.isEmpty()) {
        fHooks.Show(this, refusal);
        return;
    }
    if (fID > 0 && fHasScope && !cbAccess->isChecked() &&
        !fHooks.AskYesNo(this, SimpleAuthTr("Are you sure that you want to revoke the permission to use this service?") +
                                   u' ' +
                                   SimpleAuthTr("This will delete all active tokens and require the user to re-login "
                                                "later.")))
        return;
    try {
        Save();
    } catch (const Exception& error) {
        fHooks.Show(this, error.Message());
        return;
    }
    QDialog::accept();
}

void TSimpleAuthConfigUserForm::Save()
{
    const QString password = edPassword1->text();
    const TStoredPassword stored = password.isEmpty() ? TStoredPassword{} : TSimpleAuthManager::StorePassword(password);
    const qint64 scopeID = fManager.ScopeID();
    const bool access = cbAccess->isChecked();
    auto insertScope = [&](qint64 iUserID) {
        InsertAuthScope(*fConnection, cAuthUserKind, iUserID, scopeID, fPermissions->AsString());
    };
    qint64 newID = 0;
    ExecuteInTransaction(*fConnection, [&] {
        if (fID <= 0) {
            const TRef<ISQLPreparedInsertStatement> insert = fConnection->PrepareInsertStatement(
                QStringLiteral("id"), QStringLiteral("INSERT INTO auth_users (name, description, pw_salt, pw_hash) "
                                                     "VALUES (:name, :description, :pw_salt, :pw_hash)"));
            insert->SetStringByName(QStringLiteral("name"), edName->text());
            insert->SetStringByName(QStringLiteral("description"), edDescription->text());
            insert->SetStringByName(QStringLiteral("pw_salt"), stored.Salt);
            insert->SetStringByName(QStringLiteral("pw_hash"), stored.Hash);
            newID = insert->ExecuteInsert();
            if (access)
                insertScope(newID);
            return;
        }
        UpdateAuthEntryName(*fConnection, cAuthUserKind, fID, edName->text(), edDescription->text());
        if (!password.isEmpty()) {
            // Tokens stay valid: they are not bound to the password.
            const TRef<ISQLPreparedStatement> change = fConnection->PrepareStatement(
                QStringLiteral("UPDATE auth_users SET pw_salt=:pw_salt, pw_hash=:pw_hash WHERE id=:id"));
            change->SetStringByName(QStringLiteral("pw_salt"), stored.Salt);
            change->SetStringByName(QStringLiteral("pw_hash"), stored.Hash);
            change->SetIntByName(QStringLiteral("id"), fID);
            change->ExecuteUpdatePrepared();
        }
        if (fHasScope && !access) {
            // Sessions refer to the access row as tokens do.
            for (const char* sql : {"DELETE FROM auth_tokens WHERE user_id=:user_id AND scope_id=:scope_id",
                                    "DELETE FROM auth_sessions WHERE user_id=:user_id AND scope_id=:scope_id",
                                    "DELETE FROM auth_user_scopes WHERE user_id=:user_id AND scope_id=:scope_id"})
                ExecuteAuthStatement(*fConnection, QString::fromLatin1(sql), {{"user_id", fID}, {"scope_id", scopeID}});
        } else if (!fHasScope && access) {
            insertScope(fID);
        } else if (fHasScope && access) {
            UpdateAuthScope(*fConnection, cAuthUserKind, fID, scopeID, fPermissions->AsString());
        }
    });
    if (fID <= 0)
        fID = newID;
    fManager.ForgetCachedTokens();
}
