#pragma once

// The dialog of the REST log output: the output's filter tabs and a
// "General" tab with the other instance's server and sign-in settings.
// "Sign In..." asks for a user name and password, requests a token from the
// server as the dialog's texts name it and puts it into the token edit.

#include "logging/Forms/LogInterfaceConfigForms.h"

class TRESTLogInterfaceConfigForm : public TBaseLogInterfaceConfigForm
{
    KV_CLASS(TRESTLogInterfaceConfigForm, TBaseLogInterfaceConfigForm)

public:
    TRESTLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TRESTLogInterfaceConfigForm() override;

    // "https://host:port/path/auth/token" ("http" without SSL) from the texts.
    static QString TokenURL(const QString& iHost, const QString& iPort, bool iUseSSL, const QString& iPath);

    QLineEdit* HostEdit() const { return fHostEdit; }
    QLineEdit* PortEdit() const { return fPortEdit; }
    QCheckBox* UseSSLCheck() const { return fUseSSLCheck; }
    QLineEdit* PathEdit() const { return fPathEdit; }
    QLineEdit* UserEdit() const { return fUserEdit; }
    QLineEdit* PasswordEdit() const { return fPasswordEdit; }
    QLineEdit* TokenEdit() const { return fTokenEdit; }
    QPushButton* SignInButton() const { return fSignInButton; }

private:
    QLineEdit* fHostEdit = nullptr;
    QLineEdit* fPortEdit = nullptr;
    QCheckBox* fUseSSLCheck = nullptr;
    QLineEdit* fPathEdit = nullptr;
    QLineEdit* fUserEdit = nullptr;
    QLineEdit* fPasswordEdit = nullptr;
    QLineEdit* fTokenEdit = nullptr;
    QPushButton* fSignInButton = nullptr;
};
