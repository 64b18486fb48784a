#pragma once

// The settings dialog of the local library file (TLocalSQLDBConnection):
// the file, chosen or created, the synchronous mode of the saved
// connection, VACUUM, and the SQL page's actions on the file being edited.
// The page's own connections always write with synchronous mode "FULL" and
// run with foreign keys off. A file on a network file system gets a
// warning (SQLite's locking is not safe there).

#include "DB/GUI/Forms/BaseSQLDBConnectionConfigForm.h"

#include <functional>

class TLocalSQLDBConnectionConfigForm : public TBaseSQLDBConnectionConfigForm
{
    KV_CLASS(TLocalSQLDBConnectionConfigForm, TBaseSQLDBConnectionConfigForm)

public:
    TLocalSQLDBConnectionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TLocalSQLDBConnectionConfigForm() override;

    // Whether the file (or, for a file not made yet, its folder) lies on a
    // network file system; tests replace it.
    std::function<bool(const QString& iFilename)> IsOnNetworkShare;
    // statfs: NFS, SMB/CIFS, AFS, Ceph, 9P, and FUSE mounts of a network type.
    static bool IsOnNetworkFileSystem(const QString& iFilename);

    TDBSQLServerType GetServerTypeFromSettings() const override { return stSQLite; }
    // "Please select a database file first." without a file.
    QString GetConnectionStringFromSettings() const override;
    // Foreign keys off on every connection the page opens.
    TRef<ISQLConnection> CreateSQLConnectionFromSettings() const override;

    void OpenExistingDatabase();
    void CreateNewDatabase();
    void CompactDatabase();
    // Warns when the file is on a network share.
    void CheckNetworkShare(const QString& iFilename);

    QLineEdit* FilenameEdit() const { return edFilename; }
    QComboBox* SynchronousModeBox() const { return cbSynchronousMode; }
    QPushButton* OpenExistingButton() const { return btnOpenExisting; }
    QPushButton* CreateNewButton() const { return btnCreateNew; }
    QPushButton* VacuumButton() const { return btnVacuum; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    bool DoUpgrade(TDBSchemaSetup& ioSetup) override;

private:
    void UpdateOKButton();
    QString PickFile(bool iSave, const QString& iTitle, const QString& iStart, const QString& iFilter,
                     const QString& iDefaultSuffix);

    QLineEdit* edFilename = nullptr;
    QPushButton* btnOpenExisting = nullptr;
    QPushButton* btnCreateNew = nullptr;
    QComboBox* cbSynchronousMode = nullptr;
    QPushButton* btnVacuum = nullptr;
};
