/*
 * Adds a configuration button to the external DSP form and keeps its enabled state in step with
 * the plug-in's library handle. A new plug-in passes through PreConfigureObject, where closing the
 * dialog without a file returns false and leaves the filename unset. Loading the form and toggling
 * the enable box both end in EnabledChanged, which reads the handle afresh.
 */
#include "modules/ExternalDSP/BassWADSPPluginConfigForm.h"

#include "Foundation/Exceptions.h"
#include "modules/BassAudio/DSP/BassWADSPPlugin.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TBassWADSPPluginConfigForm, [](TClassInfoBuilder<TBassWADSPPluginConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IBassWADSPPlugin::InterfaceID()));
})

TBassWADSPPluginConfigForm::TBassWADSPPluginConfigForm(QWidget* iOwner, IInterface* iContext,
                                                       IInstanceData* iInstance)
    : TExternalDSPPluginConfigForm(iOwner, iContext, iInstance)
{
    btnConfig = new QPushButton(Tr("Show Plugin Configuration"), SettingsPage());
    btnConfig->setEnabled(false);
    SettingsLayout()->addWidget(btnConfig);
    SettingsLayout()->addStretch(1);
    // The library's own window would open here; no library runs on this system.
    QObject::connect(btnConfig, &QPushButton::clicked, this, [] {});
}

TBassWADSPPluginConfigForm::~TBassWADSPPluginConfigForm() = default;

bool TBassWADSPPluginConfigForm::PreConfigureObject(IInstanceData*, IInterface*, IInterface* iObject)
{
    const TRef<IBassWADSPPlugin> plugin = QueryForced<IBassWADSPPlugin>(iObject);
    const QString name = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      Tr("Winamp DSP plugins (*.dll)") + QStringLiteral(";;*.dll"));
    if (name.isEmpty())
        return false;
    plugin->SetFilename(name);
    return true;
}

void TBassWADSPPluginConfigForm::DoLoad(IInterface* iObject)
{
    // The base load comes first because it sets the plug-in that Plugin() returns. It fills the
    // enable box with the toggle handler held off, so EnabledChanged has to be called here.
    TExternalDSPPluginConfigForm::DoLoad(iObject);
    EnabledChanged();
}

void TBassWADSPPluginConfigForm::EnabledChanged()
{
    const TRef<IBassWADSPPlugin> plugin = Query<IBassWADSPPlugin>(Plugin());
    // Without a plug-in the handle counts as 0, which disables the button.
    fDSPHandle = plugin ? plugin->GetHandle() : 0;
    btnConfig->setEnabled(fDSPHandle != 0);
}
