#pragma once

// The sign-in dialog ("Sign In"), the loop that asks until the signed-in
// user may perform a task and the one behind "Login...", which asks until a
// sign-in goes through. Cancel raises EAbort, the silent abort: callers
// that catch it do not tell the user anything.

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;

class TSignInForm : public QDialog
{
public:
    explicit TSignInForm(QWidget* iParent = nullptr);

    QString GetUser() const;
    void SetUser(const QString& iValue);
    QString GetPassword() const;
    void SetPassword(const QString& iValue);

private:
    QLineEdit* fUser;
    QLineEdit* fPassword;
};

// Until the instance lets the signed-in user perform iTask: clears the
// password, shows the dialog (iShow, default exec()), raises EAbort on
// Cancel and signs in with the given name and password on OK; a failed
// sign-in shows its message and asks again. The name stays between tries.
void SignInInteractive(IInstanceData* iInstance, TUserTask iTask, QWidget* iParent = nullptr,
                       const std::function<int(TSignInForm&)>& iShow = {},
                       const std::function<void(const QString&)>& iShowError = {});

// "Login...": shows the dialog whoever is signed in, signs in with the given
// name and password on OK; a failed sign-in shows its message and asks
// again; Cancel raises EAbort.
void LoginInteractive(IInstanceData* iInstance, QWidget* iParent = nullptr,
                      const std::function<int(TSignInForm&)>& iShow = {},
                      const std::function<void(const QString&)>& iShowError = {});
