#pragma once

// TSMTPConfigPageForm: the page "Miscellaneous\E-Mail" (also at run time):
// the mail account the program sends through (section "SMTP" of the main
// category; the password in the configuration's password form) and "Send
// test e-mail", which saves the page first and sends "Test from Kestrova"
// to a recipient asked for. A port that is no number saves 25; a
// recipient holding a line break is refused before anything is sent.

#include "GUI/BaseConfigForm.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

class TSMTPConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TSMTPConfigPageForm, TBaseConfigPageForm)

public:
    TSMTPConfigPageForm(QWidget* iParent, IInstanceData* iInstance);

    void SaveConfig() override;
    void SendTestEmail();

    QLineEdit* HostEdit() const { return fHost; }
    QLineEdit* PortEdit() const { return fPort; }
    QComboBox* EncryptionBox() const { return fEncryption; }
    QLineEdit* UserEdit() const { return fUser; }
    QLineEdit* PasswordEdit() const { return fPassword; }
    QLineEdit* SenderEdit() const { return fSender; }
    QLineEdit* DefaultRecipientEdit() const { return fDefaultRecipient; }
    QPushButton* TestButton() const { return fTest; }

    // The dialogs of the test mail (tests answer them): the confirmation
    // (Yes is the default), the recipient prompt (false for Cancel), the
    // success message and the error display.
    std::function<bool(const QString& iText)> Confirm;
    std::function<bool(const QString& iCaption, const QString& iPrompt, QString& ioValue)> AskRecipient;
    std::function<void(const QString& iText)> ShowInformation;
    std::function<void(const QString& iText)> ShowError;

private:
    QLineEdit* fHost = nullptr;
    QLineEdit* fPort = nullptr;
    QComboBox* fEncryption = nullptr;
    QLineEdit* fUser = nullptr;
    QLineEdit* fPassword = nullptr;
    QLineEdit* fSender = nullptr;
    QLineEdit* fDefaultRecipient = nullptr;
    QPushButton* fTest = nullptr;
    // The recipient of the last test mail sent from this page.
    QString fLastRecipient;
};
