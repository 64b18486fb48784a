#include "DB/GUI/Forms/BaseDBConfigForm.h"

#include "DB/BaseDBConnection.h"
#include "DB/DBExceptions.h"
#include "DB/GUI/Forms/DBDBStorageOverrideEditForm.h"
#include "DB/GUI/Forms/DBDialogTools.h"
#include "Foundation/ClassInfo.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/Tools/SelectItemForm.h"
#include "GUI/Tools/SignInForm.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TBaseDBConfigForm, [](TClassInfoBuilder<TBaseDBConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDBConnection::InterfaceID()));
    using F = TBaseDBConfigForm;
    b.Field("edPlaylistCacheHours", &F::edPlaylistCacheHours,
            LinkToAttribute(QStringLiteral("PlaylistCacheHours"), QString(), 0));
    b.Field("edPlaylistCacheInterval", &F::edPlaylistCacheInterval,
            LinkToAttribute(QStringLiteral("PlaylistCacheInterval"), QString(), 0));
    b.Field("edDatabaseID", &F::edDatabaseID, LinkToAttribute(QStringLiteral("DatabaseID"), QString(), 0));
    b.Field("edStation", &F::edStation, LinkToAttribute(QStringLiteral("Station"), QString(), 0));
    b.Field("edInboxFolder", &F::edInboxFolder, LinkToAttribute(QStringLiteral("InboxFolder"), QString(), 0));
    b.Field("edAuthUser", &F::edAuthUser, LinkToAttribute(QStringLiteral("AuthUser"), QString(), 0));
    b.Field("edAuthPassword", &F::edAuthPassword, LinkToAttribute(QStringLiteral("AuthPassword"), QString(), 0));
    b.Field("edAuthToken", &F::edAuthToken, LinkToAttribute(QStringLiteral("AuthToken"), QString(), 0));
})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

QSpinBox* CountEdit(int iDefault, int iMinimum, QWidget* iParent)
{
    auto* spin = new QSpinBox(iParent);
    spin->setRange(iMinimum, 100000);
    spin->setValue(iDefault);
    return spin;
}

} // namespace

TBaseDBConfigForm::TBaseDBConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseDatabaseConfigForm(iOwner, iContext, iInstance)
    , fOverrideLocations(MakeRef<TStringsAdapter>())
    , fBackupLocations(MakeRef<TStringsAdapter>())
    , fCacheLocations(MakeRef<TStringsAdapter>())
{
    AddPage(BuildConnectionPage(), Tr("Connection"));
    AddPage(BuildSettingsPage(), Tr("Settings"));
    AddPage(BuildOptionsPage(), Tr("Options"));
    AddPage(BuildStorageRedirectionPage(), Tr("Storage Redirection"));
    Pages()->setCurrentIndex(0);

    // Typing a secret picks the login method it belongs to.
    connect(edAuthUser, &QLineEdit::textEdited, this, [this] { rbCredentials->setChecked(true); });
    connect(edAuthPassword, &QLineEdit::textEdited, this, [this] { rbCredentials->setChecked(true); });
    connect(edAuthToken, &QLineEdit::textEdited, this, [this] { rbToken->setChecked(true); });
    connect(btnSignIn, &QPushButton::clicked, this, [this] { SignIn(); });
    connect(btnTestLogin, &QPushButton::clicked, this, [this] { TestLogin(); });
    connect(btnRefreshDatabaseID, &QPushButton::clicked, this, [this] { RefreshDatabaseID(); });
    connect(btnSelectStation, &QPushButton::clicked, this, [this] { SelectStation(); });
    connect(btnInboxFolder, &QPushButton::clicked, this, [this] { SelectInboxFolder(); });
    connect(btnRetrieveStorages, &QPushButton::clicked, this, [this] { RetrieveStorages(); });
    connect(vstStorages, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* iItem, int) { EditStorage(vstStorages->indexOfTopLevelItem(iItem)); });
}

TBaseDBConfigForm::~TBaseDBConfigForm() = default;

QWidget* TBaseDBConfigForm::BuildConnectionPage()
{
    tsConnection = new QWidget(this);
    auto* layout = new QVBoxLayout(tsConnection);
    auto* login = new QGroupBox(Tr("Database Login"), tsConnection);
    auto* loginLayout = new QVBoxLayout(login);
    rbCredentials = new QRadioButton(Tr("Authenticate with username/password"), login);
    loginLayout->addWidget(rbCredentials);
    auto* credentials = new QFormLayout;
    edAuthUser = new QLineEdit(login);
    credentials->addRow(Tr("User:"), edAuthUser);
    edAuthPassword = new QLineEdit(login);
    edAuthPassword->setEchoMode(QLineEdit::Password);
    credentials->addRow(Tr("Password:"), edAuthPassword);
    loginLayout->addLayout(credentials);
    rbToken = new QRadioButton(Tr("Authenticate with token"), login);
    loginLayout->addWidget(rbToken);
    auto* tokenRow = new QHBoxLayout;
    tokenRow->addWidget(new QLabel(Tr("Token:"), login));
    edAuthToken = new QLineEdit(login);
    edAuthToken->setEchoMode(QLineEdit::Password);
    tokenRow->addWidget(edAuthToken, 1);
    btnSignIn = new QPushButton(Tr("Sign In..."), login);
    tokenRow->addWidget(btnSignIn);
    loginLayout->addLayout(tokenRow);
    btnTestLogin = new QPushButton(Tr("Test Login"), login);
    loginLayout->addWidget(btnTestLogin, 0, Qt::AlignLeft);
    rbCredentials->setChecked(true);
    layout->addWidget(login);
    layout->addStretch();
    return tsConnection;
}

QWidget* TBaseDBConfigForm::BuildSettingsPage()
{
    tsSettings = new QWidget(this);
    auto* layout = new QVBoxLayout(tsSettings);

    auto* cache = new QGroupBox(Tr("Playlist Cache"), tsSettings);
    auto* cacheForm = new QFormLayout(cache);
    edPlaylistCacheHours = CountEdit(0, 0, cache);
    cacheForm->addRow(Tr("Number of future playlists to keep in local cache:"), edPlaylistCacheHours);
    edPlaylistCacheInterval = CountEdit(1, 1, cache);
    cacheForm->addRow(Tr("Playlist cache update interval (minutes):"), edPlaylistCacheInterval);
    layout->addWidget(cache);

    auto* id = new QGroupBox(Tr("Database ID"), tsSettings);
    auto* idLayout = new QVBoxLayout(id);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(new QLabel(Tr("Database ID:"), id));
    edDatabaseID = new QLineEdit(id);
    idRow->addWidget(edDatabaseID, 1);
    btnRefreshDatabaseID = new QPushButton(id);
    btnRefreshDatabaseID->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    btnRefreshDatabaseID->setToolTip(Tr("Retrieve"));
    idRow->addWidget(btnRefreshDatabaseID);
    idLayout->addLayout(idRow);
    idLayout->addWidget(WrappedNote(Tr("The database ID is created automatically when you set up the database. It should "
                                "not be changed manually."),
                             id));
    layout->addWidget(id);

    auto* station = new QGroupBox(Tr("Default Station"), tsSettings);
    auto* stationLayout = new QVBoxLayout(station);
    auto* stationRow = new QHBoxLayout;
    stationRow->addWidget(new QLabel(Tr("Station ID:"), station));
    edStation = new QLineEdit(station);
    stationRow->addWidget(edStation, 1);
    btnSelectStation = new QPushButton(Tr("Select..."), station);
    stationRow->addWidget(btnSelectStation);
    stationLayout->addLayout(stationRow);
    stationLayout->addWidget(
        WrappedNote(Tr("If you have configured multiple stations, enter the ID of the station that should be the default "
                "station. The default station will also be used by the playout module when loading playlists etc."),
             station));
    layout->addWidget(station);

    auto* inbox = new QGroupBox(Tr("Audio File Inbox"), tsSettings);
    auto* inboxLayout = new QVBoxLayout(inbox);
    auto* inboxRow = new QHBoxLayout;
    inboxRow->addWidget(new QLabel(Tr("Folder:"), inbox));
    edInboxFolder = new QLineEdit(inbox);
    inboxRow->addWidget(edInboxFolder, 1);
    btnInboxFolder = new QPushButton(QStringLiteral("..."), inbox);
    inboxRow->addWidget(btnInboxFolder);
    inboxLayout->addLayout(inboxRow);
    inboxLayout->addWidget(WrappedNote(Tr("The Database app will check this folder periodically for new files. Click the "
                                   "Inbox button in the toolbar to import and delete them,"),
                                inbox));
    layout->addWidget(inbox);
    layout->addStretch();
    return tsSettings;
}

QWidget* TBaseDBConfigForm::BuildOptionsPage()
{
    tsOptions = new QWidget(this);
    auto* layout = new QVBoxLayout(tsOptions);
    auto* options = new QGroupBox(Tr("Options"), tsOptions);
    auto* optionsLayout = new QVBoxLayout(options);
    lbOptions = new QListWidget(options);
    for (const QString& caption : EnumTable(EnumTypeInfo<TDBOption>()).Captions({})) {
        auto* item = new QListWidgetItem(caption, lbOptions);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    optionsLayout->addWidget(lbOptions);
    layout->addWidget(options);
    return tsOptions;
}

QWidget* TBaseDBConfigForm::BuildStorageRedirectionPage()
{
    tsStorageRedirection = new QWidget(this);
    auto* layout = new QVBoxLayout(tsStorageRedirection);
    layout->addWidget(WrappedNote(Tr("If you have a local mirror of any storage, this function allows you to redirect all "
                              "file accesses to that local directory."),
                           tsStorageRedirection));
    layout->addWidget(WrappedNote(Tr("Before you can configure storage redirection, click the button below to retrieve the "
                              "list of available storages."),
                           tsStorageRedirection));
    btnRetrieveStorages = new QPushButton(Tr("Retrieve storage names"), tsStorageRedirection);
    layout->addWidget(btnRetrieveStorages, 0, Qt::AlignLeft);
    vstStorages = new QTreeWidget(tsStorageRedirection);
    vstStorages->setColumnCount(2);
    vstStorages->setHeaderLabels({Tr("Storage"), Tr("Redirect to")});
    vstStorages->setRootIsDecorated(false);
    vstStorages->header()->setStretchLastSection(true);
    layout->addWidget(vstStorages, 1);
    return tsStorageRedirection;
}

TDBAuthData TBaseDBConfigForm::GetAuthDataFromSettings() const
{
    TDBAuthData data;
    data.Method = rbCredentials->isChecked() ? amCredentials : amToken;
    data.User = edAuthUser->text();
    data.Password = edAuthPassword->text();
    data.Token = edAuthToken->text();
    return data;
}

void TBaseDBConfigForm::DoLoad(IInterface* iObject)
{
    TBaseDatabaseConfigForm::DoLoad(iObject);
    const TRef<TBaseDBConnection> connection = QueryForced<TBaseDBConnection>(iObject);
    setWindowTitle(connection->GetObjectClassDescription() + u' ' + Tr("Configuration"));
    (connection->GetAuthMethod() == amToken ? rbToken : rbCredentials)->setChecked(true);
    const bool disconnected = connection->GetState() == dsDisconnected;
    edStation->setEnabled(disconnected);
    btnSelectStation->setEnabled(disconnected);
    const TDBOptions options = connection->GetOptions();
    for (int i = 0; i < lbOptions->count(); ++i)
        lbOptions->item(i)->setCheckState(options.Contains(TDBOption(i)) ? Qt::Checked : Qt::Unchecked);
    fOverrideLocations = connection->GetOverrideLocations();
    fBackupLocations = connection->GetBackupLocations();
    fCacheLocations = connection->GetCacheLocations();
    fStorages = nullptr;
    ShowStorageRows();
}

void TBaseDBConfigForm::DoSave(IInterface* iObject)
{
    TBaseDatabaseConfigForm::DoSave(iObject);
    const TRef<TBaseDBConnection> connection = QueryForced<TBaseDBConnection>(iObject);
    connection->SetAuthMethod(rbToken->isChecked() ? amToken : amCredentials);
    TDBOptions options;
    for (int i = 0; i < lbOptions->count(); ++i)
        if (lbOptions->item(i)->checkState() == Qt::Checked)
            options.Include(TDBOption(i));
    connection->SetOptions(options);
    connection->SetOverrideLocations(fOverrideLocations.Get());
    connection->SetBackupLocations(fBackupLocations.Get());
    connection->SetCacheLocations(fCacheLocations.Get());
}

void TBaseDBConfigForm::accept()
{
    if (!CanSave() || !CheckDatabaseIDBeforeSave())
        return;
    TBaseDatabaseConfigForm::accept();
}

bool TBaseDBConfigForm::CheckDatabaseIDBeforeSave()
{
    if (!edDatabaseID->text().isEmpty())
        return true;
    const QString question = Tr("Database ID has not yet been retrieved. Do you want to retrieve it now?");
    const TModalResult answer = fPrompts.AskYesNoCancel ? fPrompts.AskYesNoCancel(question) : ConfirmYesNoCancel(question);
    if (answer == mrNo)
        return true;
    if (answer != mrYes)
        return false;
    // A failed retrieval keeps the dialog open with the error shown.
    return RunReported([this] { RefreshDatabaseID(); }) && !edDatabaseID->text().isEmpty();
}

TRef<IPersistentStorage> TBaseDBConfigForm::Request(const QString& iMethod, const QString& iDocument,
                                                    TRef<IPersistentStorage> iUpload)
{
    const TRef<IDBBackend> backend = CreateBackendFromSettings();
    TDBRequest request;
    request.APIVersion = 1;
    request.Method = iMethod;
    request.Document = iDocument;
    request.Station = edStation->text();
    request.UploadDocument = std::move(iUpload);
    return backend->ProcessRequest(request, nullptr);
}

void TBaseDBConfigForm::RefreshDatabaseID()
{
    RunReported([this] {
        const TRef<IPersistentStorage> reply = Request(QStringLiteral("GET"), QStringLiteral("/config/dbid"));
        const TRef<IPersistentString> text = reply ? reply->AsString() : TRef<IPersistentString>();
        edDatabaseID->setText(text ? text->GetValue() : QString());
    });
}

void TBaseDBConfigForm::TestLogin()
{
    RunReported([this] {
        CreateBackendFromSettings()->ProcessRequest2(QStringLiteral("GET"), QStringLiteral("/ping"),
                                                     QStringLiteral("1"));
        ShowMessage(Tr("Database login OK."));
    });
}

void TBaseDBConfigForm::SignIn()
{
    QString user = edAuthUser->text();
    QString password;
    if (fPrompts.SignIn) {
        if (!fPrompts.SignIn(user, password))
            return;
    } else {
        TSignInForm form(this);
        form.SetUser(user);
        if (form.exec() != QDialog::Accepted)
            return;
        user = form.GetUser();
        password = form.GetPassword();
    }
    RunReported([&] {
        QString token;
        QString refreshToken;
        CreateAuthClientFromSettings()->RequestToken(user, password, token, refreshToken);
        edAuthToken->setText(token);
        rbToken->setChecked(true);
    });
}

void TBaseDBConfigForm::SelectStation()
{
    RunReported([this] {
        for (;;) {
            const TRef<IPersistentStorage> reply = Request(QStringLiteral("GET"), QStringLiteral("/stations"));
            const TRef<IPersistentArray> stations = reply ? reply->AsArray() : TRef<IPersistentArray>();
            QStringList lines;
            QStringList ids;
            int selected = 0;
            for (int i = 0; stations && i < stations->GetCount(); ++i) {
                const TRef<IPersistentObject> station = stations->GetItem(i)->AsObject();
                if (!station)
                    continue;
                const QString id = station->FindString(QStringLiteral("ID"), QString());
                if (id == edStation->text())
                    selected = int(ids.size());
                ids.append(id);
                lines.append(QStringLiteral("%1=%2").arg(id, station->FindString(QStringLiteral("Name"), QString())));
            }
            if (!lines.isEmpty()) {
                int chosen = -1;
                if (SelectSingleItem(Tr("Select Station"), lines, chosen, selected, this, fPrompts.ShowSelectStation)
                    && chosen >= 0 && chosen < ids.size())
                    edStation->setText(ids[chosen]);
                return;
            }
            if (!Confirm(Tr("There are currently no stations defined. Do you want to create one?"), true))
                return;
            const TRef<IPersistentObject> document = CreatePersistentObject();
            document->SetString(QStringLiteral("Name"), Tr("Default"));
            Request(QStringLiteral("POST"), QStringLiteral("/stations"), TRef<IPersistentStorage>(document.Get()));
        }
    });
}

void TBaseDBConfigForm::SelectInboxFolder()
{
    const QString title = Tr("Audio File Inbox");
    const QString chosen = fPrompts.PickFolder ? fPrompts.PickFolder(title, edInboxFolder->text())
                                               : QFileDialog::getExistingDirectory(this, title, edInboxFolder->text());
    if (!chosen.isEmpty())
        edInboxFolder->setText(chosen);
}

int TBaseDBConfigForm::RetrievedStorageCount() const
{
    return fStorages ? fStorages->GetCount() : 0;
}

void TBaseDBConfigForm::RetrieveStorages()
{
    fStorages = nullptr;
    const bool retrieved = RunReported([this] {
        const TRef<IPersistentStorage> reply = Request(QStringLiteral("GET"), QStringLiteral("/storages"));
        const TRef<IPersistentArray> storages = reply ? reply->AsArray() : TRef<IPersistentArray>();
        if (!storages)
            throw EDBBackendException(Tr("Invalid storage list"));
        fStorages = storages;
    });
    if (!retrieved)
        fStorages = nullptr;
    ShowStorageRows();
}

void TBaseDBConfigForm::ShowStorageRows()
{
    vstStorages->clear();
    const int rows = fStorages ? fStorages->GetCount() : fOverrideLocations->GetCount();
    for (int row = 0; row < rows; ++row) {
        new QTreeWidgetItem(vstStorages);
        UpdateStorageRow(row);
    }
}

void TBaseDBConfigForm::UpdateStorageRow(int iRow)
{
    QTreeWidgetItem* item = vstStorages->topLevelItem(iRow);
    if (!item)
        return;
    if (fStorages) {
        const TRef<IPersistentObject> storage = fStorages->GetItem(iRow)->AsObject();
        const QString id = storage ? storage->FindString(QStringLiteral("ID"), QString()) : QString();
        item->setText(0, storage ? storage->FindString(QStringLiteral("Name"), QString()) : QString());
        item->setText(1, fOverrideLocations->GetValue(id));
    } else {
        item->setText(0, fOverrideLocations->GetName(iRow));
        item->setText(1, fOverrideLocations->GetValueFromIndex(iRow));
    }
}

void TBaseDBConfigForm::EditStorage(int iRow)
{
    TRef<IPersistentObject> storage;
    if (fStorages) {
        if (iRow < 0 || iRow >= fStorages->GetCount())
            return;
        storage = fStorages->GetItem(iRow)->AsObject();
    } else {
        if (iRow < 0 || iRow >= fOverrideLocations->GetCount())
            return;
        storage = CreatePersistentObject();
        storage->SetString(QStringLiteral("ID"), fOverrideLocations->GetName(iRow));
    }
    if (!storage)
        return;
    const QString id = storage->FindString(QStringLiteral("ID"), QString());
    TDBDBStorageOverrideEditForm form(storage.Get(), Instance(), this);
    form.PickFolder = fPrompts.PickFolder;
    form.SetOverrideLocation(fOverrideLocations->GetValue(id));
    form.SetBackupLocation(fBackupLocations->GetValue(id));
    form.SetCacheLocation(fCacheLocations->GetValue(id));
    const int result = fPrompts.ShowStorageEditor ? fPrompts.ShowStorageEditor(form) : form.exec();
    if (result != QDialog::Accepted)
        return;
    // An empty text removes the entry.
    fOverrideLocations->SetValue(id, form.GetOverrideLocation());
    fBackupLocations->SetValue(id, form.GetBackupLocation());
    fCacheLocations->SetValue(id, form.GetCacheLocation());
    if (!fStorages)
        ShowStorageRows();
    else
        UpdateStorageRow(iRow);
}

bool TBaseDBConfigForm::RunReported(const std::function<void()>& iAction)
{
    try {
        iAction();
        return true;
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        ShowError(error.Message());
    } catch (const std::exception& error) {
        ShowError(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

void TBaseDBConfigForm::ShowMessage(const QString& iMessage)
{
    if (fPrompts.ShowMessage)
        fPrompts.ShowMessage(iMessage);
    else
        QMessageBox::information(this, windowTitle(), iMessage);
}

void TBaseDBConfigForm::ShowError(const QString& iMessage)
{
    if (fPrompts.ShowError)
        fPrompts.ShowError(iMessage);
    else
        QMessageBox::critical(this, windowTitle(), iMessage);
}

bool TBaseDBConfigForm::Confirm(const QString& iQuestion, bool iYesIsDefault)
{
    return fPrompts.Confirm ? fPrompts.Confirm(iQuestion, iYesIsDefault) : ConfirmYesNo(iQuestion, iYesIsDefault);
}
