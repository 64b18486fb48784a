#pragma once

// The settings dialog of a library on an SQL server
// (TNetworkSQLDBConnection): server type, host, port, database and
// credentials (the password masked), the connection test and the initial
// setup, besides the SQL page's actions. The values reach the connection
// string through the access layer's builder, which quotes each one, so no
// typed value can add options.

#include "DB/GUI/Forms/BaseSQLDBConnectionConfigForm.h"

class TNetworkSQLDBConnectionConfigForm : public TBaseSQLDBConnectionConfigForm
{
    KV_CLASS(TNetworkSQLDBConnectionConfigForm, TBaseSQLDBConnectionConfigForm)

public:
    TNetworkSQLDBConnectionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TNetworkSQLDBConnectionConfigForm() override;

    TDBSQLServerType GetServerTypeFromSettings() const override;
    QString GetConnectionStringFromSettings() const override;

    // "Test SQL Connection".
    void TestSQLConnection();

    QComboBox* ServerTypeBox() const { return cbServerType; }
    QLineEdit* HostEdit() const { return edHost; }
    QLineEdit* PortEdit() const { return edPort; }
    QLineEdit* DatabaseEdit() const { return edDatabase; }
    QLineEdit* UserEdit() const { return edUser; }
    QLineEdit* PasswordEdit() const { return edPassword; }
    QPushButton* TestSQLConnectionButton() const { return btnTestSQLConnection; }
    QPushButton* InitialSetupButton() const { return btnInitialSetup; }
    QWidget* SetupPage() const { return tsSetup; }

private:
    QComboBox* cbServerType = nullptr;
    QLineEdit* edHost = nullptr;
    QLineEdit* edPort = nullptr;
    QLineEdit* edDatabase = nullptr;
    QLineEdit* edUser = nullptr;
    QLineEdit* edPassword = nullptr;
    QPushButton* btnTestSQLConnection = nullptr;
    QPushButton* btnInitialSetup = nullptr;
    QWidget* tsSetup = nullptr;
};
