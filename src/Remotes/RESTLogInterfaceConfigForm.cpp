/*
 * Builds the settings page for a REST log interface: a "General" tab with the server's address and
 * the login data. The class definition links each edit and check box to a named attribute of the
 * configured object, while the constructor creates the widgets and lays them out. SignIn is the
 * one active step: it builds an address from the current texts with TokenURL, asks RESTSignIn for
 * a token and puts the result into the token edit.
 */
#include "Remotes/RESTLogInterfaceConfigForm.h"

#include "Foundation/KestrovaAttributes.h"
#include "Foundation/Exceptions.h"
#include "Remotes/RESTClient.h"
#include "Remotes/RESTLogInterface.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QIntValidator>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TRESTLogInterfaceConfigForm, [](TClassInfoBuilder<TRESTLogInterfaceConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IRESTLogInterface::InterfaceID()));
    // The links name attributes by text, so "Host" and the names below must match those of the
    // configured object. The sign-in button holds no setting and therefore has no link.
    b.Field("fHostEdit", &TRESTLogInterfaceConfigForm::fHostEdit, LinkToAttribute(QStringLiteral("Host"), QString(), 0));
    b.Field("fPortEdit", &TRESTLogInterfaceConfigForm::fPortEdit, LinkToAttribute(QStringLiteral("Port"), QString(), 0));
    b.Field("fUseSSLCheck", &TRESTLogInterfaceConfigForm::fUseSSLCheck,
            LinkToAttribute(QStringLiteral("UseSSL"), QString(), 0));
    b.Field("fPathEdit", &TRESTLogInterfaceConfigForm::fPathEdit, LinkToAttribute(QStringLiteral("Path"), QString(), 0));
    b.Field("fUserEdit", &TRESTLogInterfaceConfigForm::fUserEdit, LinkToAttribute(QStringLiteral("User"), QString(), 0));
    b.Field("fPasswordEdit", &TRESTLogInterfaceConfigForm::fPasswordEdit,
            LinkToAttribute(QStringLiteral("Password"), QString(), 0));
    b.Field("fTokenEdit", &TRESTLogInterfaceConfigForm::fTokenEdit, LinkToAttribute(QStringLiteral("Token"), QString(), 0));
})

TRESTLogInterfaceConfigForm::TRESTLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseLogInterfaceConfigForm(iOwner, iContext, iInstance)
{
    // Every widget gets a parent here, and Qt deletes children with their parent, so the plain
    // pointers need no cleanup.
    auto* general = new QWidget(Tabs());
    auto* layout = new QVBoxLayout(general);

    auto* server = new QGroupBox(Translated("REST Server"), general);
    auto* serverLayout = new QFormLayout(server);
    fHostEdit = new QLineEdit(server);
    fPortEdit = new QLineEdit(server);
    // Limits typing to the range of TCP ports. The edit still holds text, and TokenURL takes the
    // port as text too.
    fPortEdit->setValidator(new QIntValidator(0, 65535, fPortEdit));
    fUseSSLCheck = new QCheckBox(Translated("Use SSL/HTTPS"), server);
    fPathEdit = new QLineEdit(server);
    serverLayout->addRow(Translated("Host name or IP:"), fHostEdit);
    serverLayout->addRow(Translated("Port:"), fPortEdit);
    serverLayout->addRow(QString(), fUseSSLCheck);
    serverLayout->addRow(Translated("Path:"), fPathEdit);
    serverLayout->addRow(QString(), new QLabel(Translated("(leave empty to use default path)"), server));
    layout->addWidget(server);

    auto* authentication = new QGroupBox(Translated("Authentication"), general);
    auto* authLayout = new QFormLayout(authentication);
    fUserEdit = new QLineEdit(authentication);
    fPasswordEdit = new QLineEdit(authentication);
    fPasswordEdit->setEchoMode(QLineEdit::Password);
    fTokenEdit = new QLineEdit(authentication);
    fTokenEdit->setEchoMode(QLineEdit::Password);
    fSignInButton = new QPushButton(Translated("Sign In..."), authentication);
    // With this as the context object, Qt drops the connection when the form is destroyed.
    connect(fSignInButton, &QPushButton::clicked, this, [this] { SignIn(); });
    authLayout->addRow(Translated("User:"), fUserEdit);
    authLayout->addRow(Translated("Password:"), fPasswordEdit);
    authLayout->addRow(QString(), new QLabel(Translated("or"), authentication));
    authLayout->addRow(Translated("Token:"), fTokenEdit);
    authLayout->addRow(QString(), fSignInButton);
    layout->addWidget(authentication);
    layout->addStretch();

    Tabs()->insertTab(0, general, Translated("General"));
    // Inserting a tab in front of existing ones leaves the former tab selected, so the new first
    // tab has to be selected explicitly.
    Tabs()->setCurrentIndex(0);
}

TRESTLogInterfaceConfigForm::~TRESTLogInterfaceConfigForm() = default;

QString TRESTLogInterfaceConfigForm::TokenURL(const QString& iHost, const QString& iPort, bool iUseSSL,
                                              const QString& iPath)
{
    return QStringLiteral("%1://%2:%3%4/auth/token")
        .arg(iUseSSL ? QStringLiteral("https") : QStringLiteral("http"), iHost, iPort, iPath);
}

void TRESTLogInterfaceConfigForm::SignIn()
{
    // Runs as a slot, and an exception must not escape into Qt's event loop, so a failure is shown
    // as a message box instead.
    try {
        QString token;
        // Uses what the edits show now, including changes not yet stored. When RESTSignIn returns
        // false, the token edit keeps its text.
        if (RESTSignIn(Instance(), TokenURL(fHostEdit->text(), fPortEdit->text(), fUseSSLCheck->isChecked(), fPathEdit->text()),
                       token))
            fTokenEdit->setText(token);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8(e.what()));
    }
}
