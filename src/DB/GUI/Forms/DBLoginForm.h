#pragma once

// The database login dialog ("Kestrova Database Login"): a list of library
// database connections and the user and password to sign in with. A
// connection that forces the login for this run mode (its options hold
// the login option) and offers no default credentials starts with empty
// fields; any other shows its stored user and password. Typing the user
// empties the password, and OK waits for a user name.

#include "DB/DBOptionTypes.h"
#include "Foundation/Interface.h"

#include <QDialog>
#include <QList>

class IInstanceData;
class QLineEdit;
class QListWidget;
class QPushButton;
class TBaseDBConnection;

class TDBLoginForm : public QDialog
{
public:
    TDBLoginForm(QWidget* iOwner, TDBOption iLoginOption, QList<TRef<TBaseDBConnection>> iConnections,
                 IInstanceData* iInstance);
    ~TDBLoginForm() override;

    QString GetUser() const;
    QString GetPassword() const;
    // -1 when no line is selected.
    int GetSelectedIndex() const;

    QListWidget* DatabaseList() const { return lbDatabases; }
    QLineEdit* UserEdit() const { return edUser; }
    QLineEdit* PasswordEdit() const { return edPassword; }
    QPushButton* OkButton() const { return fOkButton; }

    bool eventFilter(QObject* iWatched, QEvent* iEvent) override;

private:
    void DatabaseClicked(int iRow);
    void UserEdited();

    const TDBOption fLoginOption;
    const QList<TRef<TBaseDBConnection>> fConnections;
    IInstanceData* const fInstance;
    QListWidget* lbDatabases = nullptr;
    QLineEdit* edUser = nullptr;
    QLineEdit* edPassword = nullptr;
    QPushButton* fOkButton = nullptr;
};
