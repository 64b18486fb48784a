#include "Remotes/Forms/RESTRemoteConfigForm.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/REST/CoreRESTPlugins.h"
#include "Remotes/REST/RESTRemote.h"
#include "DB/Auth/UserManagementRunner.h"
#include "Foundation/Exceptions.h"

#include <QMessageBox>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

LinkToAttribute Link(const char* iField)
{
    return LinkToAttribute(QString::fromLatin1(iField), QString(), 0);
}

// Digits only, at most five of them.
QLineEdit* NewPortEdit(QWidget* iParent)
{
    auto* edit = new QLineEdit(iParent);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), edit));
    edit->setMaxLength(5);
    return edit;
}

// The ServerMode keys in the order of the mode list.
const QStringList& ServerModeKeys()
{
    static const QStringList keys{QStringLiteral("HTTP"), QStringLiteral("HTTPS"), QStringLiteral("Both")};
    return keys;
}

// An edit with its "..." button in one row.
QWidget* WithButton(QLineEdit* iEdit, QPushButton* iButton, QWidget* iParent)
{
    auto* row = new QWidget(iParent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(iEdit);
    layout->addWidget(iButton);
    return row;
}

QPushButton* NewEllipsisButton(QWidget* iParent)
{
    auto* button = new QPushButton(QStringLiteral("..."), iParent);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    return button;
}

} // namespace

// ---- TEditPermissionsDialog ----

TEditPermissionsDialog::TEditPermissionsDialog(QWidget* iOwner, const QList<TRESTPermissionChoice>& iChoices,
                                               const TRESTPermissions& iPermissions)
    : QDialog(iOwner)
    , fChoices(iChoices)
{
    setWindowTitle(Translated("Edit Permissions"));
    auto* layout = new QVBoxLayout(this);
    fList = new QListWidget(this);
    for (const TRESTPermissionChoice& choice : fChoices) {
        auto* item = new QListWidgetItem(choice.Caption, fList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(iPermissions.Allows(choice.ID) ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(fList);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QList<TRESTPermissionChoice> TEditPermissionsDialog::Choices(IInstanceData* iInstance)
{
    QList<TRESTPermissionChoice> choices{{QStringLiteral("FileServer"), Translated("File Server")}};
    const auto add = [&choices](const QString& iID, const QString& iDescription) {
        for (const TRESTPermissionChoice& choice : choices)
            if (choice.ID.compare(iID, Qt::CaseInsensitive) == 0)
                return;
        choices.append({iID, QStringLiteral("%1 (%2)").arg(iID, iDescription)});
    };
    for (const TRESTPluginDescription& plugin : CoreRESTPluginDescriptions())
        add(plugin.ClassID, plugin.Description);
    if (IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr)
        for (const TRef<IFactoryClass>& cls : factory->GetClasses(IRESTPlugin::InterfaceID()))
            add(cls->GetClassID(), cls->GetClassDescription());
    return choices;
}

QStringList TEditPermissionsDialog::CheckedIDs() const
{
    QStringList ids;
    for (int row = 0; row < fList->count(); ++row)
        if (fList->item(row)->checkState() == Qt::Checked)
            ids.append(fChoices.at(row).ID);
    return ids;
}

bool TEditPermissionsDialog::Execute(QWidget* iOwner, IInstanceData* iInstance, TRESTPermissions& ioPermissions)
{
    TEditPermissionsDialog dialog(iOwner, Choices(iInstance), ioPermissions);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ioPermissions.SetPlugins(dialog.CheckedIDs());
    return true;
}

// ---- TRESTRemoteConfigForm ----

KV_DEFINE_CLASS(TRESTRemoteConfigForm, [](TClassInfoBuilder<TRESTRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IRESTRemote::InterfaceID()));
    b.Field("fPortEdit", &TRESTRemoteConfigForm::fPortEdit, Link("Port"));
    b.Field("fSSLPortEdit", &TRESTRemoteConfigForm::fSSLPortEdit, Link("SSLPort"));
    b.Field("fBindIPEdit", &TRESTRemoteConfigForm::fBindIPEdit, Link("BindIP"));
    b.Field("fAllowedOriginsEdit", &TRESTRemoteConfigForm::fAllowedOriginsEdit, Link("AllowedOrigins"));
    b.Field("fAllowFileCommandsCheck", &TRESTRemoteConfigForm::fAllowFileCommandsCheck, Link("AllowFileCommands"));
    b.Field("fCertificateFileEdit", &TRESTRemoteConfigForm::fCertificateFileEdit, Link("SSLCertificateFile"));
    b.Field("fKeyFileEdit", &TRESTRemoteConfigForm::fKeyFileEdit, Link("SSLKeyFile"));
    b.Field("fRootCertificateFileEdit", &TRESTRemoteConfigForm::fRootCertificateFileEdit,
            Link("SSLRootCertificateFile"));
    b.Field("fFileServerEnabledCheck", &TRESTRemoteConfigForm::fFileServerEnabledCheck, Link("FileServerEnabled"));
    b.Field("fFileServerUnauthenticatedCheck", &TRESTRemoteConfigForm::fFileServerUnauthenticatedCheck,
            Link("FileServerUnauthenticated"));
    b.Field("fFileServerPrefixEdit", &TRESTRemoteConfigForm::fFileServerPrefixEdit, Link("FileServerPrefix"));
    b.Field("fFileServerDocumentRootEdit", &TRESTRemoteConfigForm::fFileServerDocumentRootEdit,
            Link("FileServerDocumentRoot"));
})

TRESTRemoteConfigForm::TRESTRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseRemoteConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("Configure REST Remote"));

    auto* general = new QWidget(MainTabs());
    auto* generalLayout = new QVBoxLayout(general);
    auto* server = new QGroupBox(Translated("Server Settings"), general);
    auto* serverLayout = new QFormLayout(server);
    fPortEdit = NewPortEdit(server);
    serverLayout->addRow(Translated("HTTP Port:"), fPortEdit);
    fSSLPortEdit = NewPortEdit(server);
    serverLayout->addRow(Translated("HTTPS Port:"), fSSLPortEdit);
    fModeCombo = new QComboBox(server);
    fModeCombo->addItems({Translated("HTTP only"), Translated("HTTPS only"), Translated("HTTP and HTTPS")});
    serverLayout->addRow(Translated("Mode:"), fModeCombo);
    fBindIPEdit = new QLineEdit(server);
    serverLayout->addRow(Translated("Bind IP:"), fBindIPEdit);
    fAllowedOriginsEdit = new QLineEdit(server);
    serverLayout->addRow(Translated("Allowed browser origins:"), fAllowedOriginsEdit);
    fAllowFileCommandsCheck = new QCheckBox(Translated("Allow commands that open files"), server);
    serverLayout->addRow(fAllowFileCommandsCheck);
    generalLayout->addWidget(server);

    auto* certificates = new QGroupBox(Translated("SSL Certificate Files"), general);
    auto* certificatesLayout = new QFormLayout(certificates);
    for (auto [edit, caption] : {std::pair{&fCertificateFileEdit, "Certificate:"}, std::pair{&fKeyFileEdit, "Key:"},
                                 std::pair{&fRootCertificateFileEdit, "Root Certificate:"}}) {
        *edit = new QLineEdit(certificates);
        certificatesLayout->addRow(Translated(caption), WithButton(*edit, NewFileButton(*edit, certificates), certificates));
    }
    generalLayout->addWidget(certificates);

    auto* users = new QGroupBox(Translated("User Management"), general);
    auto* usersLayout = new QFormLayout(users);
    fDatabaseCombo = new QComboBox(users);
    // Only SQL databases can hold users; none of the database list's kinds
    // hands out its SQL connection yet, so the local file is the one choice.
    fDatabaseCombo->addItem(Translated("Local configuration (auth.db file)"));
    fDatabaseIDs.append(QString());
    usersLayout->addRow(Translated("Database:"), fDatabaseCombo);
    fManageUsersButton = new QPushButton(Translated("Manage Users..."), users);
    // Offered once the user management window's library is loaded.
    fManageUsersButton->setEnabled(bool(UserManagementRunner()));
    connect(fManageUsersButton, &QPushButton::clicked, this, [this] { ManageUsers(); });
    usersLayout->addRow(QString(), fManageUsersButton);
    generalLayout->addWidget(users);
    generalLayout->addStretch();
    MainTabs()->insertTab(0, general, Translated("General"));

    auto* files = new QWidget(MainTabs());
    auto* filesLayout = new QVBoxLayout(files);
    auto* fileServer = new QGroupBox(Translated("File Server"), files);
    auto* fileServerLayout = new QFormLayout(fileServer);
    fFileServerEnabledCheck = new QCheckBox(Translated("Enable File Server"), fileServer);
    fileServerLayout->addRow(fFileServerEnabledCheck);
    fFileServerUnauthenticatedCheck = new QCheckBox(Translated("Allow unauthenticated access"), fileServer);
    fileServerLayout->addRow(fFileServerUnauthenticatedCheck);
    fFileServerPrefixEdit = new QLineEdit(fileServer);
    fileServerLayout->addRow(Translated("URL Prefix:"), fFileServerPrefixEdit);
    fFileServerDocumentRootEdit = new QLineEdit(fileServer);
    QPushButton* rootButton = NewEllipsisButton(fileServer);
    connect(rootButton, &QPushButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, Translated("Document Root"), fFileServerDocumentRootEdit->text());
        if (!folder.isEmpty())
            fFileServerDocumentRootEdit->setText(folder);
    });
    fileServerLayout->addRow(Translated("Document Root:"), WithButton(fFileServerDocumentRootEdit, rootButton, fileServer));
    filesLayout->addWidget(fileServer);
    filesLayout->addStretch();
    MainTabs()->insertTab(1, files, Translated("File Server"));
    MainTabs()->setCurrentIndex(0);
}

TRESTRemoteConfigForm::~TRESTRemoteConfigForm() = default;

QPushButton* TRESTRemoteConfigForm::NewFileButton(QLineEdit* iEdit, QWidget* iParent)
{
    QPushButton* button = NewEllipsisButton(iParent);
    connect(button, &QPushButton::clicked, this, [this, iEdit] {
        QFileDialog dialog(this, Translated("Select Certificate/Key File"), iEdit->text(),
                           Translated("Certificate/Key Files") +
                               QStringLiteral(" (*.pem *.crt *.cer *.cert *.key);;") + Translated("All Files") +
                               QStringLiteral(" (*)"));
        dialog.setDefaultSuffix(QStringLiteral("pem"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            iEdit->setText(dialog.selectedFiles().constFirst());
    });
    return button;
}

void TRESTRemoteConfigForm::ManageUsers()
{
    const TUserManagementRunner runner = UserManagementRunner();
    if (!runner)
        return;
    try {
        // The users of the database chosen here, even before OK stores the choice.
        TSimpleAuthManager manager(
            TRESTRemote::GetAuthSQLConnection(Instance(), fDatabaseIDs.value(fDatabaseCombo->currentIndex())),
            MakeRef<TRESTPermissions>(), QStringLiteral("RESTRemote"));
        IInstanceData* instance = Instance();
        runner(this, manager, [instance](QWidget* iSender, TRef<ISimpleAuthPermissions>& ioPermissions) {
            const auto* current = dynamic_cast<const TRESTPermissions*>(ioPermissions.Get());
            const TRef<TRESTPermissions> edited =
                MakeRef<TRESTPermissions>(current ? current->GetPlugins() : QStringList());
            if (TEditPermissionsDialog::Execute(iSender, instance, *edited))
                ioPermissions = TRef<ISimpleAuthPermissions>(edited.Get());
        });
    } catch (const Exception& error) {
        QMessageBox::critical(this, windowTitle(), error.Message());
    }
}

void TRESTRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoLoad(iObject);
    const TRef<TRESTRemote> remote = QueryForced<TRESTRemote>(iObject);
    fModeCombo->setCurrentIndex(std::max<int>(0, ServerModeKeys().indexOf(remote->GetField(QStringLiteral("ServerMode")).toString())));
    const QString database = remote->GetAuthDatabase();
    if (!fDatabaseIDs.contains(database)) {
        // A database the list does not offer (not loaded, or of another
        // kind) stays chosen until the user picks another, so opening and
        // confirming the dialog does not move the users elsewhere.
        fDatabaseCombo->addItem(database);
        fDatabaseIDs.append(database);
    }
    fDatabaseCombo->setCurrentIndex(int(fDatabaseIDs.indexOf(database)));
}

void TRESTRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoSave(iObject);
    const TRef<TRESTRemote> remote = QueryForced<TRESTRemote>(iObject);
    remote->SetField(QStringLiteral("ServerMode"), ServerModeKeys().value(fModeCombo->currentIndex(), ServerModeKeys().first()));
    remote->SetAuthDatabase(fDatabaseIDs.value(fDatabaseCombo->currentIndex()));
}
