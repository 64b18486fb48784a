/*
 * Shows and edits the settings of the JACK devices, one device at a time. The constructor lists
 * the devices, reads their stored settings into fDevicesSettings and fills the combo box in the
 * same order, so the box's index selects the list entry. DeviceSelected copies that entry into the
 * fields, and the fields' change handlers write edits straight back to it. fFilling separates the
 * two directions. SaveConfig then writes the whole list to the configuration, so edits to several
 * devices survive switching between them.
 */
#include "modules/BassAudio/Forms/BassASIOConfigPageForm.h"

#include "AudioLayer/AlLibraryVersions.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "GUI/Peakmeter.h"
#include "modules/BassAudio/ASIO/ASIODevices.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Forms/BassNativeConfigPageForm.h"
#include "modules/BassAudio/Forms/EditChannelGroupsForm.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

QString VersionText(quint32 iVersion)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(iVersion >> 24)
        .arg((iVersion >> 16) & 0xFF)
        .arg((iVersion >> 8) & 0xFF)
        .arg(iVersion & 0xFF);
}

quint32 JackVersion()
{
    for (const TAlLibraryVersion& library : AlLibraryVersions())
        if (library.Name == "JACK")
            return library.Version;
    return 0;
}

} // namespace

KV_DEFINE_CLASS(TBassASIOConfigPageForm, [](TClassInfoBuilder<TBassASIOConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Audio Settings\\ASIO")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TBassASIOConfigPageForm::TBassASIOConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    // fModule stays null without an instance, a module list or the module. The page still opens
    // then; DeviceSelected simply has no manager to ask for state and levels.
    if (IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr)
        fModule = modules->Find<IBassAudioModule>(false);
    // Default dialogs, set here so that they can be replaced once the page exists. EditGroups
    // changes ioGroups on OK and leaves it alone on Cancel.
    ShowInfo = [this](const QString& iText) { QMessageBox::information(this, windowTitle(), iText); };
    EditGroups = [this](const QStringList& iNames, QString& ioGroups) {
        TEditChannelGroupsForm dialog(this, iNames, ioGroups);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        ioGroups = dialog.GetGroups();
        return true;
    };
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    const int systemRate = iInstance ? iInstance->GetSystemSampleRate() : 44100;
    // The loop variable is a copy, so Read can complete it before it is stored. Without a
    // configuration the device keeps the values ListJackDevices gave it.
    for (TASIODeviceSettings device : ListJackDevices()) {
        if (config)
            device.Read(config, systemRate);
        fDevicesSettings.append(device);
    }

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    fDevices = new QComboBox(this);
    for (const TASIODeviceSettings& device : fDevicesSettings)
        fDevices->addItem(QStringLiteral("%1 (%2)").arg(device.DeviceName, device.DeviceDriver));
    form->addRow(Translated("Device:"), fDevices);
    fIgnored = new QLabel(Translated("The device is currently being ignored. In order to use this device, uncheck "
                                     "\"Ignore this device\" in the options list below, then restart the software."),
                          this);
    fIgnored->setWordWrap(true);
    form->addRow(fIgnored);
    fSampleRate = new QLineEdit(this);
    fBuffer = new QLineEdit(this);
    form->addRow(Translated("Sample rate:"), fSampleRate);
    form->addRow(Translated("Buffer size (samples, 0 = default):"), fBuffer);
    fOptions = new TOptionCheckList(this);
    fOptions->SetMembersOf<TBassASIODeviceOptions>();
    form->addRow(fOptions);
    // The tuples hold the addresses of the member pointers, so the loop body can create the
    // widgets and assign them to the members. Output and input rows thus stay alike.
    for (auto [edit, button, caption] : {std::tuple{&fOutputGroups, &fOutputGroupsButton, "Output channels:"},
                                         std::tuple{&fInputGroups, &fInputGroupsButton, "Input channels:"}}) {
        auto* row = new QHBoxLayout;
        *edit = new QLineEdit(this);
        (*edit)->setPlaceholderText(Translated("(all available stereo pairs)"));
        *button = new QPushButton(QStringLiteral("..."), this);
        row->addWidget(*edit, 1);
        row->addWidget(*button);
        form->addRow(Translated(caption), row);
    }
    auto* buttons = new QHBoxLayout;
    fInfoButton = new QPushButton(Translated("Info..."), this);
    fConfigButton = new QPushButton(Translated("Config..."), this);
    // JACK has no driver control panel.
    fConfigButton->setEnabled(false);
    buttons->addWidget(fInfoButton);
    buttons->addWidget(fConfigButton);
    buttons->addStretch(1);
    form->addRow(buttons);
    form->addRow(Translated("Output:"), NewDeviceMeterPanel(this, iInstance, fOutputMeter, fOutputMeterNote));
    form->addRow(Translated("Input:"), NewDeviceMeterPanel(this, iInstance, fInputMeter, fInputMeterNote));
    layout->addStretch(1);

    connect(fDevices, &QComboBox::currentIndexChanged, this, &TBassASIOConfigPageForm::DeviceSelected);
    // Text that gives no positive integer, such as "abc" or "0", leaves the stored rate as it is.
    connect(fSampleRate, &QLineEdit::textChanged, this, [this](const QString& iText) {
        if (TASIODeviceSettings* s = fFilling ? nullptr : Current())
            s->Samplerate = iText.toInt() > 0 ? iText.toInt() : s->Samplerate;
    });
    // Here 0 is a valid entry, so ok is needed to tell it from text that isn't a number, for which
    // toInt returns 0 as well. Negative values are ignored.
    connect(fBuffer, &QLineEdit::textChanged, this, [this](const QString& iText) {
        bool ok = false;
        const int value = iText.toInt(&ok);
        if (TASIODeviceSettings* s = fFilling || !ok || value < 0 ? nullptr : Current())
            s->BufferSize = value;
    });
    connect(fOutputGroups, &QLineEdit::textChanged, this, [this](const QString& iText) {
        if (TASIODeviceSettings* s = fFilling ? nullptr : Current())
            s->OutputChannelGroups = iText;
    });
    connect(fInputGroups, &QLineEdit::textChanged, this, [this](const QString& iText) {
        if (TASIODeviceSettings* s = fFilling ? nullptr : Current())
            s->InputChannelGroups = iText;
    });
    // The list delivers its options as one mask, so a change replaces the device's whole option
    // set.
    fOptions->SetOnChange([this] {
        if (TASIODeviceSettings* s = fFilling ? nullptr : Current())
            s->Options = TBassASIODeviceOptions::FromMask(fOptions->Mask());
    });
    connect(fOutputGroupsButton, &QPushButton::clicked, this, [this] { EditGroupsClicked(true); });
    connect(fInputGroupsButton, &QPushButton::clicked, this, [this] { EditGroupsClicked(false); });
    connect(fInfoButton, &QPushButton::clicked, this, &TBassASIOConfigPageForm::InfoClicked);
    // The combo box was filled before its signal was connected, so the first device has to be
    // shown by hand. With no devices this call disables the fields.
    DeviceSelected();
}

TBassASIOConfigPageForm::~TBassASIOConfigPageForm() = default;

// Returns null when no device is selected. The pointer leads into fDevicesSettings, so it must not
// be kept across a change to that list.
TASIODeviceSettings* TBassASIOConfigPageForm::Current()
{
    const int index = fDevices->currentIndex();
    return index >= 0 && index < fDevicesSettings.size() ? &fDevicesSettings[index] : nullptr;
}

// Runs at the end of the constructor and whenever the combo box changes its index. Without a
// device the fields are emptied and disabled.
void TBassASIOConfigPageForm::DeviceSelected()
{
    TASIODeviceSettings* s = Current();
    for (QWidget* control : std::initializer_list<QWidget*>{fSampleRate, fBuffer, fOptions, fOutputGroups,
                                                            fOutputGroupsButton, fInputGroups, fInputGroupsButton,
                                                            fInfoButton})
        control->setEnabled(s != nullptr);
    // setText emits textChanged just as typing does. The flag keeps the handlers from taking the
    // values shown here for edits by the user.
    fFilling = true;
    fSampleRate->setText(s ? QString::number(s->Samplerate) : QString());
    fBuffer->setText(s ? QString::number(s->BufferSize) : QString());
    fOptions->SetMask(s ? s->Options.Mask() : 0);
    fOutputGroups->setText(s ? s->OutputChannelGroups : QString());
    fInputGroups->setText(s ? s->InputChannelGroups : QString());
    fFilling = false;
    const TRef<IBassASIOManager> manager = fModule ? fModule->GetASIOManager() : nullptr;
    // The note follows what the manager reports, not the check box in the options list, so
    // unticking that box doesn't hide it. A missing manager counts as ignored.
    fIgnored->setVisible(s && !(manager && manager->IsDeviceEnabled(s->DeviceIndex)));
    // Without a device or a manager the meter gets a null level source.
    ShowDeviceMeter(fOutputMeter, fOutputMeterNote,
                    s && manager ? manager->GetPlaybackLevelInfo(s->DeviceIndex) : TRef<ILevelInfo>());
    ShowDeviceMeter(fInputMeter, fInputMeterNote,
                    s && manager ? manager->GetRecordLevelInfo(s->DeviceIndex) : TRef<ILevelInfo>());
}

// Public, so it can be called without the button; hence its own test for a missing device.
void TBassASIOConfigPageForm::InfoClicked()
{
    TASIODeviceSettings* s = Current();
    if (!s)
        return;
    // Has to come before the lines are put together, as they read the entry it is given.
    RetrieveJackDeviceInfo(*s);
    const QStringList lines = {
        Translated("Device name: %1").arg(s->DeviceName),
        Translated("Version: %1").arg(s->Version),
        Translated("Outputs: %1").arg(s->OutputChannels),
        Translated("Inputs: %1").arg(s->InputChannels),
        Translated("Minimum buffer length: %1 samples").arg(s->BufferMin),
        Translated("Maximum buffer length: %1 samples").arg(s->BufferMax),
        Translated("Default buffer length: %1 samples").arg(s->BufferDefault),
        QString(),
        QStringLiteral("JACK Version %1").arg(VersionText(JackVersion())),
    };
    ShowInfo(lines.join(u'\n'));
}

// Serves both "..." buttons; iOutputs chooses the names, the groups and the edit field.
void TBassASIOConfigPageForm::EditGroupsClicked(bool iOutputs)
{
    TASIODeviceSettings* s = Current();
    if (!s)
        return;
    RetrieveJackDeviceInfo(*s);
    // A copy, so the substitute names below go to the dialog and not into the device's settings.
    QStringList names = iOutputs ? s->OutputChannelNames : s->InputChannelNames;
    // Ports without a name are numbered from 1: an empty name at index 2 becomes "Channel 3".
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).isEmpty())
            names[i] = Translated("Channel %1").arg(i + 1);
    QString groups = iOutputs ? s->OutputChannelGroups : s->InputChannelGroups;
    // On Cancel nothing changes. On OK the text is put into the edit field, whose textChanged
    // handler stores it in the device's settings; no second assignment is needed.
    if (!EditGroups(names, groups))
        return;
    (iOutputs ? fOutputGroups : fInputGroups)->setText(groups);
}

// Writes the devices the user never selected as well, with the values read in the constructor.
// Without an instance or a configuration it does nothing.
void TBassASIOConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    for (const TASIODeviceSettings& s : fDevicesSettings)
        s.Write(config);
}
