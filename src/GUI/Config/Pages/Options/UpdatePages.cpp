/*
 * Builds two pages that share nothing but this source: one shows the program version and stores an
 * on/off setting, the other starts a configuration import. The first reads its setting in the
 * constructor and writes it in SaveConfig. The second acts at once when its button is clicked:
 * ImportConfiguration calls RunImport and, only if that returns true, shows the message and asks
 * the dialog to close.
 */
#include "GUI/Config/Pages/Options/UpdatePages.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/ProgramIdentity.h"
#include "GUI/Config/ConfigProgram/MigrateConfigForm.h"
#include "GUI/Config/Pages/ConfigPageControls.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString cCategory = QStringLiteral("Kestrova");
const QString cAutoUpdate = QStringLiteral("AutoUpdate");
const QString cCheckForUpdates = QStringLiteral("CheckForUpdates");

} // namespace

QString ConfigImportedText()
{
    return PageText("Configuration files have been imported successfully. Please restart this application in order "
                    "to review the new configuration.");
}

KV_DEFINE_CLASS(TSoftwareUpdateConfigPageForm, [](TClassInfoBuilder<TSoftwareUpdateConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Advanced\\Software Update")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TSoftwareUpdateConfigPageForm::TSoftwareUpdateConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    fVersion = new QLabel(TProgramVersion::Current().ToString(true, true), this);
    form->addRow(PageText("Current version:"), fVersion);
    layout->addLayout(form);
    fAutomatic = new QCheckBox(PageText("Automatically check for updates"), this);
    // A missing key or a missing configuration counts as off, and any value other than 0 counts as
    // on. SaveConfig writes only 1 or 0, so a stored 3 shows as ticked and is saved as 1.
    fAutomatic->setChecked(config && config->ReadInteger(cCategory, cAutoUpdate, cCheckForUpdates, 0) != 0);
    layout->addWidget(fAutomatic);
    fCheckNow = new QPushButton(PageText("Check now..."), this);
    fCheckNow->setEnabled(false);
    layout->addWidget(fCheckNow, 0, Qt::AlignLeft);
    auto* note = new QLabel(PageText("Checking for updates is not available in this version."), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch(1);
}

void TSoftwareUpdateConfigPageForm::SaveConfig()
{
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr)
        config->WriteInteger(cCategory, cAutoUpdate, cCheckForUpdates, fAutomatic->isChecked() ? 1 : 0);
}

KV_DEFINE_CLASS(TUpgradeConfigPageForm, [](TClassInfoBuilder<TUpgradeConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Advanced\\Upgrade")));
})

TUpgradeConfigPageForm::TUpgradeConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(PageText("If you have an older version of the software installed, you can import the "
                                     "existing configuration into this new version."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    fImport = new QPushButton(PageText("Import configuration"), this);
    layout->addWidget(fImport, 0, Qt::AlignLeft);
    layout->addStretch(1);
    connect(fImport, &QPushButton::clicked, this, [this] { ImportConfiguration(); });
    // The lambda passes on the result of CheckConfigMigration, and ImportConfiguration treats
    // false as nothing imported.
    RunImport = [](const QString& iRootFolder) { return CheckConfigMigration(iRootFolder, true); };
    ShowInformation = [this](const QString& iText) { QMessageBox::information(this, QString(), iText); };
}

void TUpgradeConfigPageForm::ImportConfiguration()
{
    // The instance is tested first because the root folder is read through it. If RunImport
    // returns false, the page stays open and no message is shown from here.
    if (!Instance() || !RunImport(Instance()->GetRootFolder()))
        return;
    // With the default message box this call returns only once the user has dismissed it, so the
    // text is read before the dialog goes away.
    ShowInformation(ConfigImportedText());
    // Widgets loaded before the import still hold the earlier values, and saving them now could
    // overwrite what was just imported, hence a close request instead of a save.
    RequestClose();
}
