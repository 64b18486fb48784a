/*
 * Builds the form's two additions to its base class: a message panel on the settings page and a
 * tab with one ID field. The plug-in object supplies the file name, while the ID travels
 * separately through the config values. PreConfigureObject writes the chosen path to the plug-in,
 * and DoLoad later copies it into fFilename, from which the preferences section is named.
 */
#include "modules/ExternalDSP/BassVSTPluginConfigForm.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Foundation/Exceptions.h"
#include "modules/BassAudio/DSP/BassVSTPlugin.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TBassVSTPluginConfigForm, [](TClassInfoBuilder<TBassVSTPluginConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IBassVSTPlugin::InterfaceID()));
})

TBassVSTPluginConfigForm::TBassVSTPluginConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TExternalDSPPluginConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Tr("VST Plugin Configuration"));
    pnlVST = new QLabel(SettingsPage());
    pnlVST->setObjectName(QStringLiteral("pnlVST"));
    pnlVST->setWordWrap(true);
    pnlVST->setAlignment(Qt::AlignCenter);
    pnlVST->setMinimumSize(200, 100);
    SettingsLayout()->addWidget(pnlVST, 1);

    auto* screen = new QWidget(Tabs());
    screen->setObjectName(QStringLiteral("TabSheet1"));
    auto* layout = new QVBoxLayout(screen);
    auto* help = new QLabel(Tr("You can permanently display the editor GUI of the plugin inside the playout window by "
                               "adding a VST Plugin GUI to the Screen Objects configuration, and entering the same "
                               "Remote Control ID both here and in the screen object settings."),
                            screen);
    help->setWordWrap(true);
    layout->addWidget(help);
    auto* group = new QGroupBox(Tr("Remote Control ID of Screen Object"), screen);
    auto* groupLayout = new QVBoxLayout(group);
    edScreenObjectRemoteID = new QLineEdit(group);
    groupLayout->addWidget(edScreenObjectRemoteID);
    layout->addWidget(group);
    layout->addStretch(1);
    // Index 1 puts the page directly after the first tab; Qt appends it instead if the index is
    // out of range.
    Tabs()->insertTab(1, screen, Tr("Screen Object"));
}

// Nothing is deleted by hand: the widgets have Qt parents, which destroy them.
TBassVSTPluginConfigForm::~TBassVSTPluginConfigForm() = default;

QString TBassVSTPluginConfigForm::GetPreferencesSection() const
{
    // Empty until DoLoad has stored a path; with "C:/fx/echo.dll" the result is "VSTPluginConfig
    // C:/fx/echo.dll", so each path has its own section.
    return fFilename.isEmpty() ? QString() : QStringLiteral("VSTPluginConfig ") + fFilename;
}

bool TBassVSTPluginConfigForm::PreConfigureObject(IInstanceData*, IInterface*, IInterface* iObject)
{
    const TRef<IBassVSTPlugin> plugin = QueryForced<IBassVSTPlugin>(iObject);
    const QString name = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      Tr("VST effect plugins (*.dll)") + QStringLiteral(";;*.dll"));
    // Qt returns an empty name when the dialog is cancelled; the plug-in then keeps its file name
    // and the caller gets false.
    if (name.isEmpty())
        return false;
    plugin->SetFilename(name);
    return true;
}

void TBassVSTPluginConfigForm::DoLoad(IInterface* iObject)
{
    const TRef<IBassVSTPlugin> plugin = QueryForced<IBassVSTPlugin>(iObject);
    fFilename = plugin->GetFilename();
    // Set on every load, whatever the file name, because no load is attempted here.
    pnlVST->setText(Tr("Error loading VST plugin.") + u' ' + Tr("VST plug-ins cannot run on this system."));
    TExternalDSPPluginConfigForm::DoLoad(iObject);
}

void TBassVSTPluginConfigForm::DoLoadConfig(const IConfigValues* iConfig)
{
    edScreenObjectRemoteID->setText(iConfig->ReadString(QStringLiteral("ScreenObjectRemoteID"), QString()));
}

void TBassVSTPluginConfigForm::DoSaveConfig(IConfigValues* iConfig)
{
    // The key must match the one in DoLoadConfig; the text is stored as typed, without trimming.
    iConfig->WriteString(QStringLiteral("ScreenObjectRemoteID"), edScreenObjectRemoteID->text());
}
