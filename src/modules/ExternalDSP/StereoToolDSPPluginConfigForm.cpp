/*
 * Shows the processing library's editor inside a label and edits the preset and FM output settings
 * beside it. DoLoad takes the library handle and editor from the plug-in, fills the preset list
 * and then runs the base load, which calls back into DoLoadConfig. If the handle is missing,
 * DoLoad only sets a flag, and the next show event turns it into a download question. The editor's
 * size follows the label after loading and on each resize, as long as fEditorShown says it was
 * embedded.
 */
#include "modules/ExternalDSP/StereoToolDSPPluginConfigForm.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/MessageDialogEx.h"
#include "modules/BassAudio/DSP/StereoToolDSPPlugin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TStereoToolDSPPluginConfigForm, [](TClassInfoBuilder<TStereoToolDSPPluginConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IStereoToolDSPPlugin::InterfaceID()));
    // Names the preferences section that belongs to this form class.
    b.Attribute(PreferencesSectionAttribute(QStringLiteral("StereoToolDSPPluginConfig")));
})

TStereoToolDSPPluginConfigForm::TStereoToolDSPPluginConfigForm(QWidget* iOwner, IInterface* iContext,
                                                               IInstanceData* iInstance)
    : TExternalDSPPluginConfigForm(iOwner, iContext, iInstance)
{
    resize(862, 583);
    setSizeGripEnabled(true);
    pnlST = new QLabel(SettingsPage());
    pnlST->setObjectName(QStringLiteral("pnlST"));
    pnlST->setAlignment(Qt::AlignCenter);
    pnlST->setWordWrap(true);
    pnlST->setMinimumSize(200, 150);
    // The stretch factor gives the panel the spare height of the tab, and with it the embedded
    // editor.
    SettingsLayout()->addWidget(pnlST, 1);

    auto* configuration = new QWidget(Tabs());
    configuration->setObjectName(QStringLiteral("tsConfiguration"));
    auto* layout = new QVBoxLayout(configuration);
    auto* presets = new QGroupBox(Tr("Presets"), configuration);
    auto* presetsLayout = new QFormLayout(presets);
    cbLoadPreset = new QCheckBox(Tr("Load a specific preset at startup"), presets);
    presetsLayout->addRow(cbLoadPreset);
    cbeBuiltInPreset = new QComboBox(presets);
    cbeBuiltInPreset->setMaxVisibleItems(24);
    presetsLayout->addRow(Tr("Built-in preset:"), cbeBuiltInPreset);
    presetsLayout->addRow(new QLabel(Tr("or"), presets));
    auto* fileRow = new QHBoxLayout();
    edPresetFilename = new QLineEdit(presets);
    auto* select = new QPushButton(QStringLiteral("..."), presets);
    fileRow->addWidget(edPresetFilename, 1);
    fileRow->addWidget(select);
    presetsLayout->addRow(Tr("Settings file:"), fileRow);
    cbPresetFileSettings = new QComboBox(presets);
    // The captions in the order of the values.
    cbPresetFileSettings->addItems(TEnum<TStereoToolSettingsType>::GetCaptions());
    // The combo's index is used as the ordinal of TStereoToolSettingsType when loading and saving,
    // so its entries must keep the order of the enumeration.
    presetsLayout->addRow(Tr("Settings to load:"), cbPresetFileSettings);
    layout->addWidget(presets);
    auto* download = new QGroupBox(Tr("Download Plugin"), configuration);
    auto* downloadLayout = new QHBoxLayout(download);
    downloadLayout->addWidget(new QLabel(Tr("Download the most recent version of the plugin."), download), 1);
    auto* downloadButton = new QPushButton(Tr("Download"), download);
    downloadLayout->addWidget(downloadButton);
    layout->addWidget(download);
    auto* options = new QGroupBox(Tr("Options"), configuration);
    auto* optionsLayout = new QFormLayout(options);
    cbProcessFM = new QCheckBox(Tr("Use FM output (MPX)"), options);
    optionsLayout->addRow(cbProcessFM);
    edProcessFMBufferSize = new QLineEdit(QStringLiteral("0"), options);
    // Limits typing to 0 up to cMaxFMBufferSize. Text set by code does not pass through the
    // validator, so DoLoadConfig does its own check for negative values.
    edProcessFMBufferSize->setValidator(
        new QIntValidator(0, TStereoToolDSPPlugin::cMaxFMBufferSize, edProcessFMBufferSize));
    optionsLayout->addRow(Tr("Buffer size:"), edProcessFMBufferSize);
    layout->addWidget(options);
    layout->addStretch(1);
    // The base form has already added Settings at index 0 and Advanced at index 1; inserting at 1
    // puts this tab between them.
    Tabs()->insertTab(1, configuration, Tr("Configuration"));

    QObject::connect(select, &QPushButton::clicked, this, [this] {
        // The dialog starts from the file now in the field, and cancelling it leaves that text
        // alone.
        const QString name = QFileDialog::getOpenFileName(this, QString(), edPresetFilename->text(),
                                                          Tr("Stereo Tool Settings (*.sts);;All files (*)"));
        if (!name.isEmpty())
            edPresetFilename->setText(name);
    });
    QObject::connect(downloadButton, &QPushButton::clicked, this, [this] { OpenDownloadPage(); });
}

TStereoToolDSPPluginConfigForm::~TStereoToolDSPPluginConfigForm()
{
    // The editor stays with the plug-in; the form only hides it.
    if (fGUI && fEditorShown && fStereoTool) {
        // The base destructors delete the child widgets after this body, so the panel's window
        // still exists while the editor is being hidden. The entry points are looked up anew, and
        // either the table or GUIHide may be missing.
        if (const TStereoToolEntryPoints* entry = LoadStereoToolLibrary(Instance()); entry && entry->GUIHide)
            entry->GUIHide(fGUI);
    }
}

void TStereoToolDSPPluginConfigForm::DoLoad(IInterface* iObject)
{
    // All of this comes before the base load because that load calls DoLoadConfig, which can
    // select a stored preset only once the list has been filled.
    fStereoTool = QueryForced<IStereoToolDSPPlugin>(iObject);
    fHandle = fStereoTool->GetHandle();
    fGUI = fStereoTool->GetGUI();
    // A repeated load would otherwise append the presets a second time.
    cbeBuiltInPreset->clear();
    // A handle without an editor enters neither branch: the panel text is left as it is and the
    // preset list stays empty.
    if (!fHandle) {
        pnlST->setText(Tr("Error loading %1").arg(StereoToolLibraryNames(Instance())));
        // The question is put off until showEvent, so loading the form does not open a dialog.
        fOfferDownload = true;
    } else if (fGUI) {
        const TStereoToolEntryPoints* entry = LoadStereoToolLibrary(Instance());
        // The library is given a native window ID, which is an X11 window only on Qt's "xcb"
        // platform. On another platform, or without GUIShow, a note takes the editor's place.
        if (QGuiApplication::platformName() == QLatin1String("xcb") && entry && entry->GUIShow) {
            pnlST->setText(QString());
            // Calling winId() makes Qt create a native window for the label if it has none yet.
            entry->GUIShow(fGUI, reinterpret_cast<void*>(pnlST->winId()));
            fEditorShown = true;
        } else {
            pnlST->setText(Tr("The editor of the processing library needs an X11 display."));
        }
        // The preset list is read through the concrete class, so another implementation of the
        // interface leaves the combo empty.
        if (auto* plugin = dynamic_cast<TStereoToolDSPPlugin*>(fStereoTool.Get())) {
            // The second member is the nesting depth, shown as two blanks per level: depth 2 puts
            // four blanks before the name. The entries keep the plug-in's order, since the
            // configuration stores a position and not a name.
            for (const auto& preset : plugin->GetBuiltInPresets())
                cbeBuiltInPreset->addItem(QString(preset.second * 2, u' ') + preset.first);
        }
    }
    TExternalDSPPluginConfigForm::DoLoad(iObject);
    // Gives a newly shown editor the label's present size without waiting for a resize event.
    ResizeEditor();
}

void TStereoToolDSPPluginConfigForm::DoLoadConfig(const IConfigValues* iConfig)
{
    cbLoadPreset->setChecked(iConfig->ReadOnOff(QStringLiteral("LoadPreset"), false));
    const int preset = iConfig->ReadInteger(QStringLiteral("BuiltInPreset"), 0);
    // An index beyond the list selects nothing. With 10 presets a stored 12 becomes -1, and
    // DoSaveConfig then leaves the 12 in place.
    cbeBuiltInPreset->setCurrentIndex(preset < cbeBuiltInPreset->count() ? preset : -1);
    edPresetFilename->setText(iConfig->ReadString(QStringLiteral("PresetFilename"), QString()));
    const int settings = TEnum<TStereoToolSettingsType>::Table().OrdinalOfKey(
        iConfig->ReadString(QStringLiteral("PresetFileSettings"), QStringLiteral("Audio")));
    // A negative ordinal for the stored key falls back to the first entry.
    cbPresetFileSettings->setCurrentIndex(qMax(0, settings));
    cbProcessFM->setChecked(iConfig->ReadOnOff(QStringLiteral("ProcessFM"), false));
    // A stored -5 is shown as 0.
    edProcessFMBufferSize->setText(
        QString::number(qMax(0, iConfig->ReadInteger(QStringLiteral("ProcessFMBufferSize"), 0))));
}

void TStereoToolDSPPluginConfigForm::DoSaveConfig(IConfigValues* iConfig)
{
    iConfig->WriteOnOff(QStringLiteral("LoadPreset"), cbLoadPreset->isChecked());
    // Without the library the list is empty: the stored index stays.
    if (cbeBuiltInPreset->currentIndex() >= 0)
        iConfig->WriteInteger(QStringLiteral("BuiltInPreset"), cbeBuiltInPreset->currentIndex());
    iConfig->WriteString(QStringLiteral("PresetFilename"), edPresetFilename->text());
    // The setting is stored by its key, not by its index; with no selection, the first entry's key
    // is written.
    iConfig->WriteString(QStringLiteral("PresetFileSettings"),
                         TEnum<TStereoToolSettingsType>::Table().Item(qMax(0, cbPresetFileSettings->currentIndex())).Key);
    iConfig->WriteOnOff(QStringLiteral("ProcessFM"), cbProcessFM->isChecked());
    // Empty or unreadable text converts to 0.
    iConfig->WriteInteger(QStringLiteral("ProcessFMBufferSize"), qMax(0, edProcessFMBufferSize->text().toInt()));
}

void TStereoToolDSPPluginConfigForm::resizeEvent(QResizeEvent* iEvent)
{
    TExternalDSPPluginConfigForm::resizeEvent(iEvent);
    ResizeEditor();
}

void TStereoToolDSPPluginConfigForm::showEvent(QShowEvent* iEvent)
{
    TExternalDSPPluginConfigForm::showEvent(iEvent);
    if (!fOfferDownload)
        return;
    // Cleared before asking, so a show event that arrives while the question is open, or a later
    // one, does not ask again.
    fOfferDownload = false;
    if (AskDownload())
        OpenDownloadPage();
}

void TStereoToolDSPPluginConfigForm::ResizeEditor()
{
    if (!fGUI || !fEditorShown)
        return;
    if (const TStereoToolEntryPoints* entry = LoadStereoToolLibrary(Instance()); entry && entry->GUISetSize)
        entry->GUISetSize(fGUI, pnlST->width(), pnlST->height());
}

bool TStereoToolDSPPluginConfigForm::AskDownload()
{
    return ConfirmYesNo(Tr("Unable to load Stereo Tool plugin. Do you want to download it now?"), true);
}

void TStereoToolDSPPluginConfigForm::OpenDownloadPage()
{
    // Without an instance or a configuration the address stays empty and the user gets the message
    // below.
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    const QString address =
        config ? config->ReadString(QStringLiteral("bass"), QStringLiteral("StereoTool"), QStringLiteral("DownloadURL"),
                                    QString())
               : QString();
    // Strict parsing rejects a malformed address where the tolerant mode would try to repair it.
    // The scheme test then lets only web addresses through to the desktop; an "ftp" address ends
    // in the message instead.
    const QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty() || !url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        QMessageBox::information(this, windowTitle(), Tr("No download address is set (\"bass\", section \"StereoTool\", key \"DownloadURL\")."));
        return;
    }
    QDesktopServices::openUrl(url);
}
