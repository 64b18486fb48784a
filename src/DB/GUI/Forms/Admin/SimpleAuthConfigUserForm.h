#pragma once

// "Edit User" / "Create User": one user of an authentication database
// with name, description, password, access to the manager's service with
// its permission set, and the user's access tokens of that service. All
// changes of one OK are written in one transaction; token additions and
// deletions take effect at once.
//
// Passwords are kept the way logins check them (TSimpleAuthManager::
// StorePassword) and tokens as their hash: a new token is shown only while
// this editor is open, and the list shows when each was made and expires.
// Every change that can end a token makes the manager forget the tokens it
// remembered.
//
// GUI thread only.

#include "DB/GUI/Forms/Admin/SimpleAuthEntryForm.h"

#include <QDateTime>
#include <QHash>
#include <QList>

class QLineEdit;
class QTabWidget;
class QTreeWidget;
class QAction;

struct TTokenInfo
{
    qint64 ID = 0;
    // The token itself, known only for tokens made in this editor.
    QString Token;
    QDateTime Created;
    QDateTime Expires;
};

class TSimpleAuthConfigUserForm : public TSimpleAuthEntryForm
{
public:
    // iID 0: a new user.
    TSimpleAuthConfigUserForm(QWidget* iOwner, qint64 iID, TSimpleAuthManager& iManager,
                              TEditPermissionsEvent iOnEditPermissions = {}, TSimpleAuthDialogHooks iHooks = {});
    ~TSimpleAuthConfigUserForm() override;

    const QList<TTokenInfo>& Tokens() const { return fTokens; }

    void accept() override;
    void GenerateRandomPassword();
    void AddToken();
    void DeleteSelectedTokens();
    void CopySelectedToken();

    QLineEdit* Password1Edit() const { return edPassword1; }
    QLineEdit* Password2Edit() const { return edPassword2; }
    QTabWidget* Pages() const { return fPages; }
    QWidget* TokensPage() const { return fTokensPage; }
    QTreeWidget* TokenList() const { return lvTokens; }
    QAction* DeleteTokenAction() const { return acDeleteToken; }
    QAction* CopyTokenAction() const { return acCopyToken; }

protected:
    void UpdateButtons() override;

private:
    void LoadTokens();
    void ShowTokens();
    void Save();

    QList<TTokenInfo> fTokens;
    // Tokens made here by ID, shown until the editor closes.
    QHash<qint64, QString> fNewTokens;
    bool fPasswordShown = false;

    QTabWidget* fPages = nullptr;
    QLineEdit* edPassword1 = nullptr;
    QLineEdit* edPassword2 = nullptr;
    QWidget* fTokensPage = nullptr;
    QTreeWidget* lvTokens = nullptr;
    QAction* acAddToken = nullptr;
    QAction* acDeleteToken = nullptr;
    QAction* acCopyToken = nullptr;
};
