/*
 * Provides two connection dialogs, one for recording to files and one for output on a playback
 * device. The file dialog links simple widgets to properties in its registration, but edits the
 * encoder settings on an object of its own, copied in by DoLoad and out by DoSave, with a label
 * that must be refreshed after each change. The device dialog keeps a list of device IDs in step
 * with its combo box and translates between index and ID on load and save. Both put their pages in
 * front of those of the base class and call its load and save first.
 */
#include "modules/Encoder/Forms/AircheckEncoderConnectionConfigForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceListIntf.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/Encoder/AircheckEncoderConnection.h"
#include "modules/Encoder/LocalAudioEncoderConnection.h"
#include "modules/Encoder/Recorders/RecorderFormTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using RecorderForms::Translated;

namespace {

// The streaming encoder's own playback devices feed the encoder: an output
// on one of them would loop back into it.
const QString cEncoderDeviceClass = QStringLiteral("Encoder");

} // namespace

// ---- TAircheckEncoderConnectionConfigForm ----

KV_DEFINE_CLASS(TAircheckEncoderConnectionConfigForm, [](TClassInfoBuilder<TAircheckEncoderConnectionConfigForm>& b) {
    // Ties the form to the interface that its load and save methods query for.
    b.Attribute(SupportsObjectAttribute(IAircheckEncoderConnection::InterfaceID()));
    using F = TAircheckEncoderConnectionConfigForm;
    // Only values that a single widget holds completely are linked. The file format and the item
    // types of the cue sheet are moved by DoLoad and DoSave.
    b.Field("edDirectory", &F::edDirectory, LinkToAttribute(QStringLiteral("Directory"), QString(), 0));
    b.Field("edFilenameFormat", &F::edFilenameFormat, LinkToAttribute(QStringLiteral("FilenameFormat"), QString(), 0));
    b.Field("udSplitDuration", &F::udSplitDuration, LinkToAttribute(QStringLiteral("SplitDuration"), QString(), 0));
    b.Field("cbCueSheet", &F::cbCueSheet, LinkToAttribute(QStringLiteral("CueSheetEnabled"), QString(), 0));
})

TAircheckEncoderConnectionConfigForm::TAircheckEncoderConnectionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                           IInstanceData* iInstance)
    : TBaseEncoderConnectionConfigForm(iOwner, iContext, iInstance)
    , fEncoderSettings(MakeInstanceObject<TBassFileEncoderSettings>(iInstance))
{
    auto* general = new QWidget(Pages());
    auto* layout = new QVBoxLayout(general);
    auto* filename = new QGroupBox(Translated("Filename"), general);
    auto* filenameLayout = new QFormLayout(filename);
    auto* folder = new QWidget(filename);
    auto* folderLayout = new QHBoxLayout(folder);
    // The inner layout would otherwise add its own margins and set this row off from the other
    // rows of the form.
    folderLayout->setContentsMargins(0, 0, 0, 0);
    edDirectory = new QLineEdit(folder);
    auto* browse = new QPushButton(QStringLiteral("..."), folder);
    folderLayout->addWidget(edDirectory, 1);
    folderLayout->addWidget(browse);
    filenameLayout->addRow(Translated("Output folder:"), folder);
    edFilenameFormat = new QLineEdit(filename);
    filenameLayout->addRow(Translated("Filename format:"), edFilenameFormat);
    // The empty label puts the note into the field column, directly below the format it refers to.
    filenameLayout->addRow(QString(), new QLabel(Translated("(extension will be added automatically)"), filename));
    layout->addWidget(filename);
    auto* format = new QGroupBox(Translated("File Format"), general);
    auto* formatLayout = new QHBoxLayout(format);
    lblFormat = new QLabel(format);
    auto* change = new QPushButton(Translated("Change..."), format);
    formatLayout->addWidget(lblFormat, 1);
    formatLayout->addWidget(change);
    layout->addWidget(format);
    auto* settings = new QGroupBox(Translated("Settings"), general);
    auto* settingsLayout = new QFormLayout(settings);
    udSplitDuration = new QSpinBox(settings);
    // The unit is minutes, so the maximum of 3600 equals 60 hours. The minimum has to stay 0,
    // because that value switches splitting off.
    udSplitDuration->setRange(0, 3600);
    settingsLayout->addRow(Translated("Number of minutes after which a new file is started (0=disable):"),
                           udSplitDuration);
    layout->addWidget(settings);
    layout->addStretch();
    Pages()->insertTab(0, general, Translated("General"));

    auto* cue = new QWidget(Pages());
    auto* cueLayout = new QVBoxLayout(cue);
    cbCueSheet = new QCheckBox(Translated("Create a cue sheet file including the following item types"), cue);
    cueLayout->addWidget(cbCueSheet);
    // The same list is passed to CheckItemTypes on load and to CheckedItemTypes on save, so its
    // rows should come from this helper alone.
    clbItemTypes = RecorderForms::NewItemTypeCheckList(iInstance, cue);
    cueLayout->addWidget(clbItemTypes, 1);
    Pages()->insertTab(1, cue, Translated("Cue Sheet"));
    // The base class's first page is still the current one after the insertions, now at index 2,
    // so the dialog would open there without this call.
    Pages()->setCurrentIndex(0);

    connect(change, &QPushButton::clicked, this, [this] {
        // The settings dialog works on the form's own object, so a changed format reaches the
        // connection only through DoSave. The label is rebuilt only when the call returns true.
        if (AutoRunForExistingObject(this, Instance(), static_cast<IFileEncoderSettings*>(fEncoderSettings.Get()), nullptr))
            FormatChanged();
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        // Creates the typed folder first, so the selection dialog can open in it. The folder
        // remains even if the selection is cancelled.
        if (!edDirectory->text().isEmpty())
            QDir().mkpath(edDirectory->text());
        const QString chosen = QFileDialog::getExistingDirectory(this, Translated("Select directory"), edDirectory->text());
        // A cancelled dialog returns an empty string, and the path entered before is kept.
        if (!chosen.isEmpty())
            edDirectory->setText(chosen);
    });
}

// Defined here because the header only declares TBassFileEncoderSettings, and releasing the
// reference to it needs the complete type.
TAircheckEncoderConnectionConfigForm::~TAircheckEncoderConnectionConfigForm() = default;

// The label does not follow the settings object by itself. Call this after every change to
// fEncoderSettings, as DoLoad and the "Change..." button do.
void TAircheckEncoderConnectionConfigForm::FormatChanged()
{
    lblFormat->setText(fEncoderSettings->GetSummary());
}

void TAircheckEncoderConnectionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseEncoderConnectionConfigForm::DoLoad(iObject);
    const TRef<IAircheckEncoderConnection> connection = QueryForced<IAircheckEncoderConnection>(iObject);
    // Copies the contents instead of sharing the object, which keeps edits away from the
    // connection until saving. If the connection's settings do not offer ISerializable, the form's
    // object stays as it was.
    if (const TRef<ISerializable> settings = Query<ISerializable>(connection->GetEncoderSettings().Get()))
        fEncoderSettings->Assign(settings.Get());
    RecorderForms::CheckItemTypes(clbItemTypes, connection->GetCueSheetItemTypes());
    // Has to come after the Assign above, or the label would describe the former settings.
    FormatChanged();
}

void TAircheckEncoderConnectionConfigForm::DoSave(IInterface* iObject)
{
    TBaseEncoderConnectionConfigForm::DoSave(iObject);
    const TRef<IAircheckEncoderConnection> connection = QueryForced<IAircheckEncoderConnection>(iObject);
    // The opposite direction: the connection keeps its own settings object and only receives new
    // contents. The cast picks the ISerializable side of the class for Assign.
    if (const TRef<ISerializable> settings = Query<ISerializable>(connection->GetEncoderSettings().Get()))
        settings->Assign(static_cast<ISerializable*>(fEncoderSettings.Get()));
    connection->SetCueSheetItemTypes(RecorderForms::CheckedItemTypes(clbItemTypes));
}

// ---- TLocalAudioEncoderConnectionConfigForm ----

KV_DEFINE_CLASS(TLocalAudioEncoderConnectionConfigForm, [](TClassInfoBuilder<TLocalAudioEncoderConnectionConfigForm>& b) {
    // No field is linked, because the combo box only knows an index while the connection stores a
    // device ID.
    b.Attribute(SupportsObjectAttribute(ILocalAudioEncoderConnection::InterfaceID()));
})

TLocalAudioEncoderConnectionConfigForm::TLocalAudioEncoderConnectionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                               IInstanceData* iInstance)
    : TBaseEncoderConnectionConfigForm(iOwner, iContext, iInstance)
{
    auto* general = new QWidget(Pages());
    auto* layout = new QVBoxLayout(general);
    auto* group = new QGroupBox(Translated("Playback Device"), general);
    auto* groupLayout = new QVBoxLayout(group);
    cbDevice = new QComboBox(group);
    groupLayout->addWidget(cbDevice);
    layout->addWidget(group);
    layout->addStretch();
    Pages()->insertTab(0, general, Translated("General"));
    Pages()->setCurrentIndex(0);
    // The module list may be null and the audio module may not be found. Either case gives an
    // empty reference here, then an empty device list, and the combo box simply stays empty.
    const TRef<IBassAudioModule> engine =
        iInstance->GetModules() ? iInstance->GetModules()->Find<IBassAudioModule>(false) : TRef<IBassAudioModule>();
    const TRef<IPlaybackDeviceList> devices = engine ? engine->GetPlaybackDevices() : TRef<IPlaybackDeviceList>();
    for (int index = 0; devices && index < devices->GetCount(); ++index) {
        const TRef<IAudioDevice> device = devices->GetAudioDevice(index);
        // Skipping a device shifts the later ones, so a combo index is not an index into the
        // device list. With devices A, B and C, where B is of the encoder class, the combo holds A
        // and C, and index 1 means C.
        if (device->GetDeviceClass() == cEncoderDeviceClass)
            continue;
        // Name and ID must be appended together, because DoLoad and DoSave use the combo index
        // directly in fDeviceIDs.
        cbDevice->addItem(device->GetDisplayName());
        fDeviceIDs.append(device->GetID());
    }
}

TLocalAudioEncoderConnectionConfigForm::~TLocalAudioEncoderConnectionConfigForm() = default;

void TLocalAudioEncoderConnectionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseEncoderConnectionConfigForm::DoLoad(iObject);
    const QString id = QueryForced<ILocalAudioEncoderConnection>(iObject)->GetPlaybackDevice();
    // Without devices nothing is selected. Otherwise an ID that is not found gives -1 and is
    // raised to 0, and saving then stores the device shown.
    cbDevice->setCurrentIndex(fDeviceIDs.isEmpty() ? -1 : qMax(0, int(fDeviceIDs.indexOf(id))));
}

void TLocalAudioEncoderConnectionConfigForm::DoSave(IInterface* iObject)
{
    TBaseEncoderConnectionConfigForm::DoSave(iObject);
    const int index = cbDevice->currentIndex();
    // With an empty combo the index is -1, and the device stored in the connection is left alone.
    if (index >= 0 && index < fDeviceIDs.size())
        QueryForced<ILocalAudioEncoderConnection>(iObject)->SetPlaybackDevice(fDeviceIDs.at(index));
}
