/*
 * Fills the edits from the stored mail account, writes them back in SaveConfig, and sends a test
 * mail from the saved configuration rather than from the edits. The test runs in a fixed order:
 * confirm, save, ask for the recipient, check it, flush, send, then report the outcome. Its
 * dialogs go through std::function members that the constructor sets; they must not be empty when
 * SendTestEmail runs. fLastRecipient carries the address from one test to the next for as long as
 * the page lives.
 */
#include "GUI/Config/Pages/Options/SMTPConfigPage.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/ConfiguredEmail.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/MessageDialogEx.h"
#include "GUI/Config/Pages/ConfigPageControls.h"

#include <QComboBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString cCategory = QStringLiteral("Kestrova");
const QString cSection = QStringLiteral("SMTP");
constexpr int cDefaultPort = 25;

} // namespace

KV_DEFINE_CLASS(TSMTPConfigPageForm, [](TClassInfoBuilder<TSMTPConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Miscellaneous\\E-Mail")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TSMTPConfigPageForm::TSMTPConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    // Without a configuration this returns the given default, so the sender edit starts with
    // DefaultSenderAddress() when there is no configuration and also when the key is absent.
    auto read = [config](const char* iKey, const QString& iDefault = QString()) {
        return config ? config->ReadString(cCategory, cSection, QLatin1String(iKey), iDefault) : iDefault;
    };
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    fHost = new QLineEdit(read("Host"), this);
    form->addRow(PageText("Host:"), fHost);
    fPort = new QLineEdit(
        QString::number(config ? config->ReadInteger(cCategory, cSection, QStringLiteral("Port"), cDefaultPort)
                               : cDefaultPort),
        this);
    form->addRow(PageText("Port:"), fPort);
    fEncryption = new QComboBox(this);
    fEncryption->addItems(TEnum<TSMTPEncryption>::GetCaptions());
    // The box index doubles as the enum's ordinal: it is set from the enum value here and cast
    // back to TSMTPEncryption in SaveConfig. Sorting the captions or inserting an extra entry
    // would store the wrong key. encNone is the fallback for a key that matches no member.
    fEncryption->setCurrentIndex(int(TEnum<TSMTPEncryption>::FromKeyDef(read("Encryption"), encNone)));
    form->addRow(PageText("Encryption:"), fEncryption);
    fUser = new QLineEdit(read("User"), this);
    form->addRow(PageText("User:"), fUser);
    // The password needs ReadPassword, the counterpart of WritePassword in SaveConfig, because it
    // is not stored like the other texts.
    fPassword = new QLineEdit(
        config ? config->ReadPassword(cCategory, cSection, QStringLiteral("Password"), QString()) : QString(), this);
    fPassword->setEchoMode(QLineEdit::Password);
    form->addRow(PageText("Password:"), fPassword);
    fSender = new QLineEdit(read("SenderAddress", DefaultSenderAddress()), this);
    form->addRow(PageText("Sender address:"), fSender);
    fDefaultRecipient = new QLineEdit(read("DefaultRecipient"), this);
    form->addRow(PageText("Default recipient:"), fDefaultRecipient);
    layout->addLayout(form);
    fTest = new QPushButton(PageText("Send test e-mail"), this);
    layout->addWidget(fTest, 0, Qt::AlignLeft);
    layout->addStretch(1);
    connect(fTest, &QPushButton::clicked, this, [this] { SendTestEmail(); });

    Confirm = [](const QString& iText) { return ConfirmYesNo(iText, true); };
    // ioValue changes only on OK, so after Cancel the caller still has the text it passed in.
    AskRecipient = [this](const QString& iCaption, const QString& iPrompt, QString& ioValue) {
        bool ok = false;
        const QString value = QInputDialog::getText(this, iCaption, iPrompt, QLineEdit::Normal, ioValue, &ok);
        if (ok)
            ioValue = value;
        return ok;
    };
    ShowInformation = [this](const QString& iText) { QMessageBox::information(this, QString(), iText); };
    ShowError = [this](const QString& iText) { QMessageBox::critical(this, QString(), iText); };
}

void TSMTPConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    bool ok = false;
    // Spaces around the number are tolerated, and anything toInt cannot convert clears ok: " 587 "
    // is saved as 587, while an empty edit or "25x" is saved as cDefaultPort.
    const int port = fPort->text().trimmed().toInt(&ok);
    config->WriteString(cCategory, cSection, QStringLiteral("Host"), fHost->text());
    config->WriteInteger(cCategory, cSection, QStringLiteral("Port"), ok ? port : cDefaultPort);
    // currentIndex() is -1 when nothing is selected; qMax turns that into 0, the first entry.
    config->WriteString(cCategory, cSection, QStringLiteral("Encryption"),
                        TEnum<TSMTPEncryption>::ToKey(TSMTPEncryption(qMax(0, fEncryption->currentIndex()))));
    config->WriteString(cCategory, cSection, QStringLiteral("User"), fUser->text());
    config->WritePassword(cCategory, cSection, QStringLiteral("Password"), fPassword->text());
    config->WriteString(cCategory, cSection, QStringLiteral("SenderAddress"), fSender->text());
    config->WriteString(cCategory, cSection, QStringLiteral("DefaultRecipient"), fDefaultRecipient->text());
}

void TSMTPConfigPageForm::SendTestEmail()
{
    if (!Confirm(PageText("Configuration will be saved before sending the test e-mail. Continue?")))
        return;
    // Saving comes before the recipient prompt, so cancelling the prompt ends the test but leaves
    // the page's values written.
    SaveConfig();
    // Once a test has been tried, its recipient is offered again and takes precedence over the
    // default recipient edit.
    QString recipient = fLastRecipient.isEmpty() ? fDefaultRecipient->text() : fLastRecipient;
    if (!AskRecipient(PageText("Send test e-mail"), PageText("Recipient:"), recipient))
        return;
    // Refusals are thrown rather than shown on the spot, so they reach the same error display as a
    // failing flush or send.
    try {
        // A line break would let the recipient write headers of its own.
        if (recipient.contains(u'\r') || recipient.contains(u'\n'))
            throw EMessage(PageText("The recipient must not contain a line break."));
        IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
        if (!config)
            throw EMessage(PageText("No configuration to send with."));
        config->Flush();
        // The address is remembered before the send, so it is offered again even if this attempt
        // fails.
        fLastRecipient = recipient;
        // The mail account is taken from the configuration passed here, not from the edits, which
        // is why SaveConfig must have run first.
        SendConfiguredEmail(config, recipient, QStringLiteral("Test from Kestrova"), QStringLiteral("Test"));
        ShowInformation(PageText("Test e-mail sent successfully."));
    } catch (const Exception& e) {
        ShowError(e.Message());
    }
}
