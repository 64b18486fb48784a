#pragma once

// The password prompt ("Enter Password") asked before protected operations:
// closing the on-air window, the configuration program and other windows.

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;

// Whether two passwords are equal, in time that depends on their lengths
// only, not on where they differ.
bool PasswordsEqual(const QString& iEntered, const QString& iExpected);

class TPasswordCheckForm : public QDialog
{
public:
    explicit TPasswordCheckForm(QWidget* iParent = nullptr);

    QString GetPassword() const;
    QLineEdit* PasswordEdit() const { return fPassword; }

    // True at once for an empty iPassword; else asks (iShow, default exec())
    // until the entry equals iPassword (true) or the user cancels (false).
    // Each wrong entry shows "Invalid password. Try again." (iShowError,
    // default a message box) and a fresh prompt. The entry is never logged.
    static bool CheckPassword(const QString& iPassword, QWidget* iParent = nullptr,
                              const std::function<int(TPasswordCheckForm&)>& iShow = {},
                              const std::function<void(const QString&)>& iShowError = {});

protected:
    void showEvent(QShowEvent* iEvent) override;

private:
    QLineEdit* fPassword;
};
