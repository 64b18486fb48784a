/*
 * Builds the tabbed frame shared by the external DSP forms and moves settings between it and the
 * plug-in. DoLoad keeps the plug-in, remembers its enabled state and passes the configuration
 * section on to DoLoadConfig; DoSave lets DoSaveConfig fill the section before handing it back.
 * The enable box stays outside that path and acts on the plug-in at once, which is why Cancel
 * needs the remembered state.
 */
#include "modules/ExternalDSP/ExternalDSPPluginConfigForm.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TExternalDSPPluginConfigForm, [](TClassInfoBuilder<TExternalDSPPluginConfigForm>&) {})

TExternalDSPPluginConfigForm::TExternalDSPPluginConfigForm(QWidget* iOwner, IInterface* iContext,
                                                           IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    fTabs = new QTabWidget(this);
    tsSettings = new QWidget(fTabs);
    tsSettings->setObjectName(QStringLiteral("tsSettings"));
    fSettingsLayout = new QVBoxLayout(tsSettings);
    cbEnabled = new QCheckBox(Tr("Enable (uncheck to bypass)"), tsSettings);
    cbEnabled->setObjectName(QStringLiteral("cbEnabled"));
    fSettingsLayout->addWidget(cbEnabled);
    fTabs->addTab(tsSettings, Tr("Settings"));
    auto* advanced = new QWidget(fTabs);
    advanced->setObjectName(QStringLiteral("tsAdvanced"));
    auto* advancedLayout = new QFormLayout(advanced);
    edChannels = new QLineEdit(advanced);
    edChannels->setPlaceholderText(Tr("all"));
    advancedLayout->addRow(Tr("Channels (e.g. 1,2):"), edChannels);
    fTabs->addTab(advanced, Tr("Advanced"));
    layout->addWidget(fTabs, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        Cancel();
        reject();
    });
    QObject::connect(cbEnabled, &QCheckBox::toggled, this, [this](bool iOn) {
        // The signal toggled also fires when code changes the box. Without the fLoading test,
        // DoLoad would switch the plug-in merely by showing its state.
        if (!fPlugin || fLoading)
            return;
        fPlugin->SetEnabled(iOn);
        EnabledChanged();
    });
}

TExternalDSPPluginConfigForm::~TExternalDSPPluginConfigForm() = default;

void TExternalDSPPluginConfigForm::Cancel()
{
    // Before the first load there is no plug-in and nothing to put back.
    if (fPlugin)
        fPlugin->SetEnabled(fOriginalEnabled);
}

void TExternalDSPPluginConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    fPlugin = QueryForced<IDSPPlugin>(iObject);
    // A title set earlier is kept; the caption only fills an empty one.
    if (windowTitle().isEmpty())
        setWindowTitle(fPlugin->GetCaption());
    fOriginalEnabled = fPlugin->GetEnabled();
    fLoading = true;
    cbEnabled->setChecked(fOriginalEnabled);
    fLoading = false;
    const TRef<IConfigValues> config = fPlugin->GetConfig();
    edChannels->setText(config->ReadString(QStringLiteral("Channels"), QString()));
    // Runs last, so subclasses find the plug-in and the common fields already set.
    DoLoadConfig(config.Get());
}

void TExternalDSPPluginConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    const TRef<IDSPPlugin> plugin = QueryForced<IDSPPlugin>(iObject);
    const TRef<IConfigValues> config = plugin->GetConfig();
    // Outer blanks are dropped, so " 1,2 " is stored as "1,2"; the list itself is not checked
    // here.
    config->WriteString(QStringLiteral("Channels"), edChannels->text().trimmed());
    DoSaveConfig(config.Get());
    // Follows both writes, so the section handed over holds the channels and the subclass's keys
    // together.
    plugin->SetConfig(config.Get());
}
