#pragma once

// The dialogs of the REST actions: TBaseRESTActionConfigForm (for every
// IRESTAction) adds a "General" tab with the other instance's server and
// sign-in settings in front of the action options; the command action's
// TRESTExecuteCommandActionConfigForm adds the "Command" group with the
// instance's command catalogue (free text allowed).

#include "Actions/Forms/ActionConfigForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

class TBaseRESTActionConfigForm : public TBaseActionConfigForm
{
    KV_CLASS(TBaseRESTActionConfigForm, TBaseActionConfigForm)

public:
    TBaseRESTActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseRESTActionConfigForm() override;

    QWidget* GeneralPage() const { return fGeneralPage; }
    QLineEdit* HostEdit() const { return fHostEdit; }
    QLineEdit* PortEdit() const { return fPortEdit; }
    QCheckBox* UseSSLCheck() const { return fUseSSLCheck; }
    QLineEdit* PathEdit() const { return fPathEdit; }
    QLineEdit* UserEdit() const { return fUserEdit; }
    QLineEdit* PasswordEdit() const { return fPasswordEdit; }
    QLineEdit* TokenEdit() const { return fTokenEdit; }
    QPushButton* SignInButton() const { return fSignInButton; }
    // The URL "Sign In..." asks for a token.
    QString TokenURL() const;

protected:
    QVBoxLayout* GeneralLayout() const { return fGeneralLayout; }

private:
    QWidget* fGeneralPage = nullptr;
    QVBoxLayout* fGeneralLayout = nullptr;
    QLineEdit* fHostEdit = nullptr;
    QLineEdit* fPortEdit = nullptr;
    QCheckBox* fUseSSLCheck = nullptr;
    QLineEdit* fPathEdit = nullptr;
    QLineEdit* fUserEdit = nullptr;
    QLineEdit* fPasswordEdit = nullptr;
    QLineEdit* fTokenEdit = nullptr;
    QPushButton* fSignInButton = nullptr;
};

class TRESTExecuteCommandActionConfigForm : public TBaseRESTActionConfigForm
{
    KV_CLASS(TRESTExecuteCommandActionConfigForm, TBaseRESTActionConfigForm)

public:
    TRESTExecuteCommandActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TRESTExecuteCommandActionConfigForm() override;

    QComboBox* CommandCombo() const { return fCommandCombo; }

private:
    QComboBox* fCommandCombo = nullptr;
};
