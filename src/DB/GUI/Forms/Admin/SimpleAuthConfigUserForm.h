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

#include "DB/GUI/Forms/Admin/SimpleAuthConfigTools.h"

#include <QDateTime>
#include <QHash>
#include <QDialog>
#include <QList>

class QCheckBox;
class QLineEdit;
class QPushButton;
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

class TSimpleAuthConfigUserForm : public QDialog
{
public:
    // iID 0: a new user.
    TSimpleAuthConfigUserForm(QWidget* iOwner, qint64 iID, TSimpleAuthManager& iManager,
                              TEditPermissionsEvent iOnEditPermissions = {}, TSimpleAuthDialogHooks iHooks = {});
    ~TSimpleAuthConfigUserForm() override;

    qint64 ID() const { return fID; }
    const QList<TTokenInfo>& Tokens() const { return fTokens; }
    TRef<ISimpleAuthPermissions> Permissions() const { return fPermissions; }

    void accept() override;
    void GenerateRandomPassword();
    void EditPermissions();
    void AddToken();
    void DeleteSelectedTokens();
    void CopySelectedToken();

    QLineEdit* NameEdit() const { return edName; }
    QLineEdit* DescriptionEdit() const { return edDescription; }
    QLineEdit* Password1Edit() const { return edPassword1; }
    QLineEdit* Password2Edit() const { return edPassword2; }
    QCheckBox* AccessCheck() const { return cbAccess; }
    QPushButton* EditPermissionsButton() const { return btEditPermissions; }
    QTabWidget* Pages() const { return fPages; }
    QWidget* TokensPage() const { return fTokensPage; }
    QTreeWidget* TokenList() const { return lvTokens; }
    QAction* DeleteTokenAction() const { return acDeleteToken; }
    QAction* CopyTokenAction() const { return acCopyToken; }

protected:
    void showEvent(QShowEvent* iEvent) override;

private:
    void LoadUser();
    void LoadTokens();
    void ShowTokens();
    void UpdateButtons();
    void Save();

    TSimpleAuthManager& fManager;
    qint64 fID;
    const TRef<ISQLConnection> fConnection;
    bool fHasScope = false;
    TRef<ISimpleAuthPermissions> fPermissions;
    const TEditPermissionsEvent fOnEditPermissions;
    const TSimpleAuthDialogHooks fHooks;
    QList<TTokenInfo> fTokens;
    // Tokens made here by ID, shown until the editor closes.
    QHash<qint64, QString> fNewTokens;
    bool fPasswordShown = false;

    QTabWidget* fPages = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edDescription = nullptr;
    QLineEdit* edPassword1 = nullptr;
    QLineEdit* edPassword2 = nullptr;
    QCheckBox* cbAccess = nullptr;
    QPushButton* btEditPermissions = nullptr;
    QWidget* fTokensPage = nullptr;
    QTreeWidget* lvTokens = nullptr;
    QAction* acAddToken = nullptr;
    QAction* acDeleteToken = nullptr;
    QAction* acCopyToken = nullptr;
};
