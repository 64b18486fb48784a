#pragma once

// "Change Password": the old password and the new one twice. OK refuses
// an empty new password and a confirmation that differs (the dialog stays
// open with the message); the old password is checked by the caller's change.

#include <QDialog>

#include <functional>

class QLineEdit;

class TSimpleAuthChangePasswordForm : public QDialog
{
public:
    explicit TSimpleAuthChangePasswordForm(QWidget* iOwner = nullptr);
    ~TSimpleAuthChangePasswordForm() override;

    QString GetOldPassword() const;
    QString GetNewPassword() const;

    QLineEdit* OldPasswordEdit() const { return edOldPassword; }
    QLineEdit* NewPassword1Edit() const { return edNewPassword1; }
    QLineEdit* NewPassword2Edit() const { return edNewPassword2; }
    // Shows a refusal (default a message box), so tests can read it.
    void SetShowMessage(std::function<void(const QString&)> iShowMessage) { fShowMessage = std::move(iShowMessage); }

    void accept() override;

private:
    QLineEdit* edOldPassword = nullptr;
    QLineEdit* edNewPassword1 = nullptr;
    QLineEdit* edNewPassword2 = nullptr;
    std::function<void(const QString&)> fShowMessage;
};
