#include "Remotes/Forms/StreamDeckRemoteConfigForm.h"

#include "Foundation/KestrovaAttributes.h"
#include "Remotes/REST/StreamDeckRemote.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

const QString cPluginPackageName = QStringLiteral("Kestrova.streamDeckPlugin");

} // namespace

KV_DEFINE_CLASS(TStreamDeckRemoteConfigForm, [](TClassInfoBuilder<TStreamDeckRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IStreamDeckRemote::InterfaceID()));
    b.Field("fPortEdit", &TStreamDeckRemoteConfigForm::fPortEdit, LinkToAttribute(QStringLiteral("Port"), QString(), 0));
    b.Field("fAllowNetworkCheck", &TStreamDeckRemoteConfigForm::fAllowNetworkCheck,
            LinkToAttribute(QStringLiteral("AllowNetwork"), QString(), 0));
})

TStreamDeckRemoteConfigForm::TStreamDeckRemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                         IInstanceData* iInstance)
    : TBaseRemoteConfigForm(iOwner, iContext, iInstance)
{
    auto* general = new QWidget(MainTabs());
    auto* layout = new QVBoxLayout(general);
    fIntroLabel = new QLabel(
        Translated("In order to use Elgato Stream Deck for remote control, this remote must be added and enabled."),
        general);
    fIntroLabel->setWordWrap(true);
    layout->addWidget(fIntroLabel);
    fSoftwareLabel = new QLabel(Translated("Additionally, you must install the Stream Deck software from Elgato, "
                                           "and install the required plugin."),
                                general);
    fSoftwareLabel->setWordWrap(true);
    layout->addWidget(fSoftwareLabel);
    fInstallPluginButton = new QPushButton(Translated("Click here to install the plugin"), general);
    connect(fInstallPluginButton, &QPushButton::clicked, this, [this] { InstallPlugin(); });
    layout->addWidget(fInstallPluginButton);

    auto* advanced = new QGroupBox(Translated("Advanced Settings"), general);
    auto* form = new QFormLayout(advanced);
    fPortEdit = new QLineEdit(advanced);
    fPortEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), fPortEdit));
    fPortEdit->setMaxLength(5);
    form->addRow(Translated("HTTP Port:"), fPortEdit);
    fAllowNetworkCheck = new QCheckBox(Translated("Allow connections from other computers"), advanced);
    form->addRow(fAllowNetworkCheck);
    layout->addWidget(advanced);
    layout->addStretch();
    MainTabs()->insertTab(0, general, Translated("General"));
    MainTabs()->setCurrentIndex(0);
}

TStreamDeckRemoteConfigForm::~TStreamDeckRemoteConfigForm() = default;

QString TStreamDeckRemoteConfigForm::PluginPackageFile()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(cPluginPackageName);
}

void TStreamDeckRemoteConfigForm::InstallPlugin()
{
    const QString package = PluginPackageFile();
    // The desktop opens the package with the program registered for it:
    // the Stream Deck software, which installs it.
    if (!QFileInfo(package).isFile() || !QDesktopServices::openUrl(QUrl::fromLocalFile(package)))
        QMessageBox::warning(this, windowTitle(), Translated("Unable to open the plugin package %1").arg(package));
}
