#pragma once

// "Configure Database User": a server user's login, a new password (left
// empty it keeps the old one; the stored digest is never shown) with a
// generator of random eight-digit passwords drawn from the system's secure
// random source, the description, and the user's permissions in the
// settings form the registry offers for them, embedded.

#include "GUI/BaseConfigForm.h"

#include <memory>

class QLineEdit;
class QPushButton;
class QTabWidget;

class TDBServerUserConfigForm : public TBaseConfigForm
{
    KV_CLASS(TDBServerUserConfigForm, TBaseConfigForm)

public:
    TDBServerUserConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDBServerUserConfigForm() override;

    // A number from 10000000 to 99999999 from the secure random source.
    static QString GenerateRandomPassword();

    QLineEdit* LoginEdit() const { return edLogin; }
    QLineEdit* PasswordEdit() const { return edPassword; }
    QLineEdit* DescriptionEdit() const { return edDescription; }
    QPushButton* GenerateButton() const { return btnPasswordGenerate; }
    TBaseConfigForm* PermissionsForm() const { return fPermissionsForm.get(); }
    QTabWidget* Pages() const { return fPages; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QTabWidget* fPages = nullptr;
    QWidget* fPermissionsPage = nullptr;
    QLineEdit* edLogin = nullptr;
    QLineEdit* edPassword = nullptr;
    QPushButton* btnPasswordGenerate = nullptr;
    QLineEdit* edDescription = nullptr;
    std::unique_ptr<TBaseConfigForm> fPermissionsForm;
};
