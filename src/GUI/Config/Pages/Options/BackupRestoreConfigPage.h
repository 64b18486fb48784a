#pragma once

// TBackupRestoreConfigPageForm: the page "Advanced\Backup/Restore":
// "Backup..." writes the configuration's archive (ConfigBackup.h) under a
// name chosen in the save dialog, "Restore..." extracts one into the root
// folder after a confirmation and then asks the dialog to close without
// saving, so the restored files are not overwritten.

#include "GUI/BaseConfigForm.h"

#include <QDateTime>

#include <functional>

class QPushButton;

class TBackupRestoreConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TBackupRestoreConfigPageForm, TBaseConfigPageForm)

public:
    TBackupRestoreConfigPageForm(QWidget* iParent, IInstanceData* iInstance);

    void Backup();
    void Restore();

    QPushButton* BackupButton() const { return fBackup; }
    QPushButton* RestoreButton() const { return fRestore; }

    // The dialogs (tests answer them): the backup file (empty for Cancel)
    // given the proposed path, the restore file, the questions (Yes/No
    // with the default given), the messages and the error display.
    std::function<QString(const QString& iProposed)> SelectBackupFile;
    std::function<QString()> SelectRestoreFile;
    std::function<bool(const QString& iText, bool iYesIsDefault)> Confirm;
    std::function<void(const QString& iText)> ShowInformation;
    std::function<void(const QString& iText)> ShowError;
    // The clock of the proposed name.
    std::function<QDateTime()> Now;

private:
    QPushButton* fBackup = nullptr;
    QPushButton* fRestore = nullptr;
};
