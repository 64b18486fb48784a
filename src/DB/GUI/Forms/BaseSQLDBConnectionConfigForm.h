#pragma once

// TBaseSQLDBConnectionConfigForm: the connection page of the library
// connections that speak SQL themselves (the local file, the SQL server),
// with the schema check and upgrade, the index check, the full-text mode
// and its setup, extra connection options and the maintenance tasks. Every
// action runs the database setup on a new connection made from the values
// being edited, so a new database is set up before anything is saved.

#include "DB/Backend/SQLDBBackend.h"
#include "DB/GUI/Forms/BaseDBConfigForm.h"
#include "DB/SQL/SQLConnection.h"

#include <functional>

class QComboBox;
class QLabel;
class TDBSchemaSetup;
class TSimpleAuthChangePasswordForm;

class TBaseSQLDBConnectionConfigForm : public TBaseDBConfigForm
{
    KV_CLASS(TBaseSQLDBConnectionConfigForm, TBaseDBConfigForm)

public:
    TBaseSQLDBConnectionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseSQLDBConnectionConfigForm() override;

    // The change-password dialog (exec()); the real one when unset.
    std::function<int(TSimpleAuthChangePasswordForm& ioForm)> ShowChangePassword;

    virtual TDBSQLServerType GetServerTypeFromSettings() const = 0;
    // Raises when the edited values make none.
    virtual QString GetConnectionStringFromSettings() const = 0;
    TSQLDBBackendSettings MakeBackendSettings() const;
    virtual TRef<ISQLConnection> CreateSQLConnectionFromSettings() const;

    // The setup actions over the edited values; failures are shown.
    void CheckSchema();
    void UpgradeSchema();
    void CheckIndices();
    void SetupFullText();
    void DeleteOldPlaylists();
    void CleanUpHistory();
    void DeletePlaylistItemIcons();
    void ChangeAdminPassword();
    // The initial setup; the new database ID goes into its field.
    bool PerformInitialSetup();

    QLabel* RequiredVersionLabel() const { return lbRequiredVersion; }
    QLabel* CurrentVersionLabel() const { return lbCurrentVersion; }
    QPushButton* CheckSchemaButton() const { return btnCheckSchema; }
    QPushButton* UpgradeButton() const { return btnUpgrade; }
    QPushButton* CheckIndicesButton() const { return btnCheckIndices; }
    QComboBox* FTSModeBox() const { return cbFTSMode; }
    QPushButton* SetupFTSButton() const { return btnSetupFTS; }
    QLineEdit* ExtraConnectionOptionsEdit() const { return edExtraConnectionOptions; }
    QSpinBox* PlaylistAgeEdit() const { return edPlaylistAge; }
    QSpinBox* HistoryAgeEdit() const { return edHistoryAge; }
    QWidget* UpgradePage() const { return tsUpgrade; }
    QWidget* MaintenancePage() const { return tsMaintenance; }
    QWidget* AdvancedPage() const;

protected:
    void DoLoad(IInterface* iObject) override;
    TRef<IDBBackend> CreateBackendFromSettings() override;
    TRef<IDBAuthClient> CreateAuthClientFromSettings() override;

    // The setup over the edited values with the page's callbacks.
    TDBSchemaSetup MakeSetup();
    // "Upgrade"; the local page offers a file copy first.
    virtual bool DoUpgrade(TDBSchemaSetup& ioSetup);
    // Adds a group before the stretch of a page made by this form.
    void AddGroup(QWidget* iPage, QWidget* iGroup);
    // Adds a group to the inherited "Advanced" page.
    void AddAdvancedGroup(QWidget* iGroup);

    QWidget* tsUpgrade = nullptr;
    QWidget* tsMaintenance = nullptr;

private:
    void UpdateFTSButton();

    QLabel* lbRequiredVersion = nullptr;
    QLabel* lbCurrentVersion = nullptr;
    QPushButton* btnCheckSchema = nullptr;
    QPushButton* btnUpgrade = nullptr;
    QPushButton* btnCheckIndices = nullptr;
    QComboBox* cbFTSMode = nullptr;
    QPushButton* btnSetupFTS = nullptr;
    QLineEdit* edExtraConnectionOptions = nullptr;
    QSpinBox* edPlaylistAge = nullptr;
    QSpinBox* edHistoryAge = nullptr;
    QPushButton* btnDeletePlaylists = nullptr;
    QPushButton* btnCleanUpHistory = nullptr;
    QPushButton* btnDeleteIcons = nullptr;
    QPushButton* btnChangePassword = nullptr;
};
