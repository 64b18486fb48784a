/*
 * Lets the user write the configuration to an archive or replace it from one. Backup and Restore
 * follow the same path: choose a file, ask where something would be overwritten, prepare the open
 * configuration, then call the archive function and show any Exception as an error. Dialogs,
 * messages and the clock go through std::function members that the constructor sets; they are
 * called without a check, so a replacement must not be empty. Without an instance both methods do
 * nothing.
 */
#include "GUI/Config/Pages/Options/BackupRestoreConfigPage.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/MessageDialogEx.h"
#include "GUI/Config/Pages/ConfigPageControls.h"
#include "GUI/Config/Pages/Options/ConfigBackup.h"
#include "GUI/Config/Pages/Options/UpdatePages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString ZipFilter() { return PageText("Zip files (*.zip);;Any file (*)"); }

} // namespace

KV_DEFINE_CLASS(TBackupRestoreConfigPageForm, [](TClassInfoBuilder<TBackupRestoreConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Advanced\\Backup/Restore")));
})

TBackupRestoreConfigPageForm::TBackupRestoreConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    auto* backupGroup = new QGroupBox(PageText("Backup"), this);
    auto* backupLayout = new QVBoxLayout(backupGroup);
    backupLayout->addWidget(new QLabel(PageText("Save the configuration files into a ZIP archive."), backupGroup));
    fBackup = new QPushButton(PageText("Backup..."), backupGroup);
    backupLayout->addWidget(fBackup, 0, Qt::AlignLeft);
    layout->addWidget(backupGroup);
    auto* restoreGroup = new QGroupBox(PageText("Restore"), this);
    auto* restoreLayout = new QVBoxLayout(restoreGroup);
    restoreLayout->addWidget(
        new QLabel(PageText("Replace the configuration files by those of a ZIP archive."), restoreGroup));
    fRestore = new QPushButton(PageText("Restore..."), restoreGroup);
    restoreLayout->addWidget(fRestore, 0, Qt::AlignLeft);
    layout->addWidget(restoreGroup);
    layout->addStretch(1);
    connect(fBackup, &QPushButton::clicked, this, [this] { Backup(); });
    connect(fRestore, &QPushButton::clicked, this, [this] { Restore(); });

    // The page asks before overwriting itself, so the file dialog does not.
    SelectBackupFile = [this](const QString& iProposed) {
        QString file = QFileDialog::getSaveFileName(this, PageText("Backup Configuration"), iProposed, ZipFilter(),
                                                    nullptr, QFileDialog::DontConfirmOverwrite);
        // Only a name without a suffix is completed: "backup" becomes "backup.zip", while
        // "backup.old" stays. A cancelled dialog returns an empty name, which must stay empty for
        // Backup to recognise it.
        if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".zip");
        return file;
    };
    SelectRestoreFile = [this] {
        return QFileDialog::getOpenFileName(this, PageText("Restore Configuration"), QString(), ZipFilter());
    };
    Confirm = [](const QString& iText, bool iYesIsDefault) { return ConfirmYesNo(iText, iYesIsDefault); };
    ShowInformation = [this](const QString& iText) { QMessageBox::information(this, QString(), iText); };
    ShowError = [this](const QString& iText) { QMessageBox::critical(this, QString(), iText); };
    Now = [] { return QDateTime::currentDateTime(); };
}

void TBackupRestoreConfigPageForm::Backup()
{
    if (!Instance())
        return;
    const QString root = Instance()->GetRootFolder();
    // Proposes a name built from the current time in the root folder, the same folder that is
    // backed up.
    const QString file = SelectBackupFile(QDir(root).filePath(DefaultBackupFileName(Now())));
    if (file.isEmpty())
        return;
    // Checked after the dialog has returned because ".zip" may have been added since, and the file
    // to be replaced is the one with the completed name. No is the default answer.
    if (QFileInfo::exists(file) &&
        !Confirm(PageText("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(file)), false))
        return;
    try {
        // The archive is made from the files under the root folder, so changes still held in
        // memory have to be written out first.
        if (IConfiguration* config = Instance()->GetConfig())
            config->Flush();
        WriteConfigBackup(root, file);
    } catch (const Exception& e) {
        // Success brings no message; the user hears only of a failure.
        ShowError(e.Message());
    }
}

void TBackupRestoreConfigPageForm::Restore()
{
    if (!Instance())
        return;
    const QString file = SelectRestoreFile();
    if (file.isEmpty())
        return;
    // Asked before the configuration's files are released, so answering No leaves everything
    // untouched.
    if (!Confirm(PageText("Are you sure that you want to import the configuration from %1? This will overwrite the "
                          "current configuration.")
                     .arg(QDir::toNativeSeparators(file)),
                 false))
        return;
    try {
        // Files the configuration holds open must not be written back over the restored ones.
        if (IConfiguration* config = Instance()->GetConfig())
            config->ReleaseAllFiles();
        const TConfigRestoreResult result = RestoreConfigBackup(Instance()->GetRootFolder(), file);
        // Refused entries do not end the restore: they are listed in one message, one per line,
        // and the method goes on to report the import and close.
        if (!result.Refused.isEmpty())
            ShowError(PageText("These entries of the archive were not restored, as they would lead outside the "
                               "program's folder or are links:\n%1")
                          .arg(result.Refused.join(u'\n')));
    } catch (const Exception& e) {
        // After an exception the page stays open, with neither the import message nor the request
        // to close.
        ShowError(e.Message());
        return;
    }
    // The message box has this page as its parent and blocks until it is dismissed, so it comes
    // before the request to close the dialog.
    ShowInformation(ConfigImportedText());
    RequestClose();
}
