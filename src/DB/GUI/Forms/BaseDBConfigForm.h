#pragma once

// TBaseDBConfigForm: the settings dialog every library database connection
// shares (the local file, the SQL server and the database server client):
// login method and credentials, playlist cache, database ID, default
// station, inbox folder, options and storage redirection. The descendants
// give it a back end and a token client made from the values being edited
// (CreateBackendFromSettings, CreateAuthClientFromSettings), so the page
// talks to the database before anything is saved.
//
// Passwords and tokens stay masked. Questions, messages, pickers and the
// small dialogs go through Prompts(), which tests answer; unset entries
// show the real dialogs. GUI thread only.

#include "DB/Backend/DBBackendIntf.h"
#include "DB/DBTypes.h"
#include "Foundation/PersistentStorage.h"
#include "GUI/BaseDatabaseConfigForm.h"
#include "Foundation/MessageDialogEx.h"

#include <QString>
#include <QStringList>

#include <functional>

class IDBAuthClient;
class IStrings;
class QCheckBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class TDBDBStorageOverrideEditForm;
class TSelectItemForm;

// What the connection pages ask the user, replaceable for tests.
struct TDBConfigFormPrompts
{
    // mrYes, mrNo or mrCancel (ConfirmYesNoCancel).
    std::function<TModalResult(const QString& iQuestion)> AskYesNoCancel;
    // Yes or No (ConfirmYesNo).
    std::function<bool(const QString& iQuestion, bool iYesIsDefault)> Confirm;
    // An information message.
    std::function<void(const QString& iMessage)> ShowMessage;
    // The GUI's error display.
    std::function<void(const QString& iMessage)> ShowError;
    // The station list's single-choice dialog (exec()).
    std::function<int(TSelectItemForm& ioForm)> ShowSelectStation;
    // The sign-in dialog; false for Cancel.
    std::function<bool(QString& oUser, QString& oPassword)> SignIn;
    // "Edit Storage" (exec()).
    std::function<int(TDBDBStorageOverrideEditForm& ioForm)> ShowStorageEditor;
    // A folder picker titled iTitle starting at iStart; empty for Cancel.
    std::function<QString(const QString& iTitle, const QString& iStart)> PickFolder;
    // A file dialog; empty for Cancel.
    std::function<QString(bool iSave, const QString& iTitle, const QString& iStart, const QString& iFilter,
                          const QString& iDefaultSuffix)>
        PickFile;
};

class TBaseDBConfigForm : public TBaseDatabaseConfigForm
{
    KV_CLASS(TBaseDBConfigForm, TBaseDatabaseConfigForm)

public:
    TBaseDBConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseDBConfigForm() override;

    TDBConfigFormPrompts& Prompts() { return fPrompts; }

    // The login of the page's own controls.
    TDBAuthData GetAuthDataFromSettings() const;

    // The save check, then the framework's OK.
    void accept() override;
    // The save check alone: false keeps the dialog open.
    bool CheckDatabaseIDBeforeSave();

    // The actions of the buttons; failures go to the error display.
    void RefreshDatabaseID();
    void TestLogin();
    void SignIn();
    void SelectStation();
    void SelectInboxFolder();
    void RetrieveStorages();
    void EditStorage(int iRow);

    // Runs iAction; a failure goes to the error display (EAbort silently).
    // False when it failed.
    bool RunReported(const std::function<void()>& iAction);
    void ShowMessage(const QString& iMessage);
    void ShowError(const QString& iMessage);
    bool Confirm(const QString& iQuestion, bool iYesIsDefault);

    QRadioButton* CredentialsRadio() const { return rbCredentials; }
    QRadioButton* TokenRadio() const { return rbToken; }
    QLineEdit* AuthUserEdit() const { return edAuthUser; }
    QLineEdit* AuthPasswordEdit() const { return edAuthPassword; }
    QLineEdit* AuthTokenEdit() const { return edAuthToken; }
    QPushButton* SignInButton() const { return btnSignIn; }
    QPushButton* TestLoginButton() const { return btnTestLogin; }
    QSpinBox* PlaylistCacheHoursEdit() const { return edPlaylistCacheHours; }
    QSpinBox* PlaylistCacheIntervalEdit() const { return edPlaylistCacheInterval; }
    QLineEdit* DatabaseIDEdit() const { return edDatabaseID; }
    QPushButton* RefreshDatabaseIDButton() const { return btnRefreshDatabaseID; }
    QLineEdit* StationEdit() const { return edStation; }
    QPushButton* SelectStationButton() const { return btnSelectStation; }
    QLineEdit* InboxFolderEdit() const { return edInboxFolder; }
    QListWidget* OptionsList() const { return lbOptions; }
    QPushButton* RetrieveStoragesButton() const { return btnRetrieveStorages; }
    QTreeWidget* StorageList() const { return vstStorages; }
    QWidget* ConnectionPage() const { return tsConnection; }
    QWidget* SettingsPage() const { return tsSettings; }
    QWidget* OptionsPage() const { return tsOptions; }
    QWidget* StorageRedirectionPage() const { return tsStorageRedirection; }
    // The storages retrieved; empty until then.
    int RetrievedStorageCount() const;
    TRef<IStrings> OverrideLocations() const { return fOverrideLocations; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

    // A back end for the edited values and the edited login.
    virtual TRef<IDBBackend> CreateBackendFromSettings() = 0;
    // A token client for the edited values.
    virtual TRef<IDBAuthClient> CreateAuthClientFromSettings() = 0;

    // The pages descendants add their groups to.
    QWidget* tsConnection = nullptr;
    QWidget* tsSettings = nullptr;
    QWidget* tsOptions = nullptr;
    QWidget* tsStorageRedirection = nullptr;

private:
    QWidget* BuildConnectionPage();
    QWidget* BuildSettingsPage();
    QWidget* BuildOptionsPage();
    QWidget* BuildStorageRedirectionPage();
    // Rows of the storage list from the retrieved list or the override entries.
    void ShowStorageRows();
    void UpdateStorageRow(int iRow);
    TRef<IPersistentStorage> Request(const QString& iMethod, const QString& iDocument,
                                     TRef<IPersistentStorage> iUpload = {});

    TDBConfigFormPrompts fPrompts;
    TRef<IStrings> fOverrideLocations;
    TRef<IStrings> fBackupLocations;
    TRef<IStrings> fCacheLocations;
    TRef<IPersistentArray> fStorages;

    QRadioButton* rbCredentials = nullptr;
    QRadioButton* rbToken = nullptr;
    QLineEdit* edAuthUser = nullptr;
    QLineEdit* edAuthPassword = nullptr;
    QLineEdit* edAuthToken = nullptr;
    QPushButton* btnSignIn = nullptr;
    QPushButton* btnTestLogin = nullptr;
    QSpinBox* edPlaylistCacheHours = nullptr;
    QSpinBox* edPlaylistCacheInterval = nullptr;
    QLineEdit* edDatabaseID = nullptr;
    QPushButton* btnRefreshDatabaseID = nullptr;
    QLineEdit* edStation = nullptr;
    QPushButton* btnSelectStation = nullptr;
    QLineEdit* edInboxFolder = nullptr;
    QPushButton* btnInboxFolder = nullptr;
    QListWidget* lbOptions = nullptr;
    QPushButton* btnRetrieveStorages = nullptr;
    QTreeWidget* vstStorages = nullptr;
};
