#pragma once

// The settings dialog of the read-only sources in another program's SQL
// database: page "Database Connection" with the driver (any driver of the
// SQL layer), host, database, user and password, each linked to the
// object's stored setting of that name.

#include "GUI/BaseDatabaseConfigForm.h"

class QComboBox;
class QLineEdit;

class TBaseConfigurableSQLDatabaseConfigForm : public TBaseDatabaseConfigForm
{
    KV_CLASS(TBaseConfigurableSQLDatabaseConfigForm, TBaseDatabaseConfigForm)

public:
    TBaseConfigurableSQLDatabaseConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseConfigurableSQLDatabaseConfigForm() override;

    QComboBox* ProtocolBox() const { return cbProtocol; }
    QLineEdit* HostEdit() const { return edHost; }
    QLineEdit* PasswordEdit() const { return edPassword; }

private:
    QComboBox* cbProtocol = nullptr;
    QLineEdit* edHost = nullptr;
    QLineEdit* edDatabase = nullptr;
    QLineEdit* edUser = nullptr;
    QLineEdit* edPassword = nullptr;
};
