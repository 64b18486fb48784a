#include "Remotes/Forms/RESTServerControls.h"

#include "Remotes/REST/RESTClient.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

QLineEdit* MaskedEdit(QWidget* iParent)
{
    auto* edit = new QLineEdit(iParent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

TRESTServerControls TRESTServerControls::Build(QWidget* iPage, QVBoxLayout* iLayout, QWidget* iDialog,
                                               IInstanceData* iInstance)
{
    TRESTServerControls controls;
    auto* server = new QGroupBox(Translated("REST Server"), iPage);
    auto* serverLayout = new QFormLayout(server);
    controls.HostEdit = new QLineEdit(server);
    controls.PortEdit = new QLineEdit(server);
    controls.PortEdit->setValidator(new QIntValidator(0, 65535, controls.PortEdit));
    controls.UseSSLCheck = new QCheckBox(Translated("Use SSL/HTTPS"), server);
    controls.PathEdit = new QLineEdit(server);
    serverLayout->addRow(Translated("Host name or IP:"), controls.HostEdit);
    serverLayout->addRow(Translated("Port:"), controls.PortEdit);
    serverLayout->addRow(QString(), controls.UseSSLCheck);
    serverLayout->addRow(Translated("Path:"), controls.PathEdit);
    serverLayout->addRow(QString(), new QLabel(Translated("(leave empty to use default path)"), server));
    iLayout->addWidget(server);

    auto* authentication = new QGroupBox(Translated("Authentication"), iPage);
    auto* authLayout = new QFormLayout(authentication);
    controls.UserEdit = new QLineEdit(authentication);
    controls.PasswordEdit = MaskedEdit(authentication);
    controls.TokenEdit = MaskedEdit(authentication);
    controls.SignInButton = new QPushButton(Translated("Sign In..."), authentication);
    authLayout->addRow(Translated("User:"), controls.UserEdit);
    authLayout->addRow(Translated("Password:"), controls.PasswordEdit);
    authLayout->addRow(QString(), new QLabel(Translated("or"), authentication));
    authLayout->addRow(Translated("Token:"), controls.TokenEdit);
    authLayout->addRow(QString(), controls.SignInButton);
    iLayout->addWidget(authentication);

    QObject::connect(controls.SignInButton, &QPushButton::clicked, iDialog,
                     [controls, iInstance, dialog = QPointer<QWidget>(iDialog)] {
                         try {
                             QString token;
                             if (RESTSignIn(iInstance, controls.TokenURL(), token))
                                 controls.TokenEdit->setText(token);
                         } catch (const std::exception& e) {
                             // The message names the server, never the password typed.
                             QMessageBox::warning(dialog, dialog ? dialog->windowTitle() : QString(),
                                                  QString::fromUtf8(e.what()));
                         }
                     });
    return controls;
}

QString TRESTServerControls::TokenURL(const QString& iHost, const QString& iPort, bool iUseSSL, const QString& iPath)
{
    return QStringLiteral("%1://%2:%3%4/auth/token")
        .arg(iUseSSL ? QStringLiteral("https") : QStringLiteral("http"), iHost, iPort, iPath);
}

QString TRESTServerControls::TokenURL() const
{
    return TokenURL(HostEdit->text(), PortEdit->text(), UseSSLCheck->isChecked(), PathEdit->text());
}
