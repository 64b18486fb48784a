/*
 * Shows the native playback and record devices with their settings and level meters, and keeps
 * edits in memory until SaveConfig. The constructor lists the devices, reads their settings into
 * fPlayback and fRecord and fills the combos in the same order, so a combo row is an index into
 * these lists. Selecting a device copies its entry into the controls while fFilling is set;
 * otherwise the change handlers write each edit straight into the selected entry. Edits therefore
 * survive switching between devices.
 */
#include "modules/BassAudio/Forms/BassNativeConfigPageForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "GUI/Peakmeter.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"
#include "modules/BassAudio/NativeAudio/NativeDevices.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

} // namespace

// Both out parameters are owned by the panel through Qt parenting, so callers keep plain pointers
// and must not delete them. The panel starts in the inactive state, showing the note instead of
// the meter.
QWidget* NewDeviceMeterPanel(QWidget* iParent, IInstanceData* iInstance, TPeakmeter*& oMeter, QLabel*& oNote)
{
    auto* panel = new QWidget(iParent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    oMeter = new TPeakmeter(panel, iInstance, poHorizontal);
    oMeter->setMinimumHeight(16);
    oNote = new QLabel(Translated("Peakmeter is only available when the device is active."), panel);
    layout->addWidget(oMeter);
    layout->addWidget(oNote);
    ShowDeviceMeter(oMeter, oNote, nullptr);
    return panel;
}

void ShowDeviceMeter(TPeakmeter* iMeter, QLabel* iNote, TRef<ILevelInfo> iLevel)
{
    // Tested before the move below, which may leave iLevel empty. A null level is passed on as
    // well, so the meter lets go of the previous device.
    const bool active = static_cast<bool>(iLevel);
    iMeter->SetLevelInfo(std::move(iLevel));
    iMeter->setVisible(active);
    iNote->setVisible(!active);
}

KV_DEFINE_CLASS(TBassNativeConfigPageForm, [](TClassInfoBuilder<TBassNativeConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Audio Settings\\DirectSound")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TBassNativeConfigPageForm::TBassNativeConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    // The engine is optional: without it the settings can still be edited, but no level is ever
    // shown.
    if (IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr)
        fModule = modules->Find<IBassAudioModule>(false);
    ShowInfo = [this](const QString& iText) { QMessageBox::information(this, windowTitle(), iText); };
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    // The 44100 applies only without an instance, and then config is null too, so Read is skipped
    // and the entries keep their struct defaults, a rate of 0 and a mixer buffer of 100.
    const int systemRate = iInstance ? iInstance->GetSystemSampleRate() : 44100;
    // Kept beside fPlayback, row for row, because the info button needs the channel count and
    // default rate, which the settings do not hold.
    fPlaybackInfo_ = ListNativeDevices(false);
    for (const TNativeDeviceInfo& info : fPlaybackInfo_) {
        TPlaybackDeviceSettings settings;
        settings.DeviceIndex = info.Number;
        settings.DeviceName = info.Name;
        if (config)
            settings.Read(config, systemRate);
        fPlayback.append(settings);
    }
    for (const TNativeDeviceInfo& info : ListNativeDevices(true)) {
        TRecordDeviceSettings settings;
        settings.DeviceIndex = info.Number;
        settings.DeviceName = info.Name;
        if (config)
            settings.Read(config, systemRate);
        fRecord.append(settings);
    }

    auto* layout = new QVBoxLayout(this);
    auto* playback = new QGroupBox(Translated("Playback Devices"), this);
    auto* playbackForm = new QFormLayout(playback);
    fPlaybackDevices = new QComboBox(playback);
    fPlaybackRate = new QLineEdit(playback);
    fMixerBuffer = new QSpinBox(playback);
    fMixerBuffer->setRange(0, 32767);
    fMixerBuffer->setSingleStep(10);
    fPlaybackOptions = new TOptionCheckList(playback);
    fPlaybackOptions->SetMembersOf<TBassNativePlaybackDeviceOptions>();
    fPlaybackInfo = new QPushButton(Translated("Info..."), playback);
    playbackForm->addRow(Translated("Device:"), fPlaybackDevices);
    playbackForm->addRow(Translated("Sample rate:"), fPlaybackRate);
    playbackForm->addRow(Translated("Mixer buffer (ms):"), fMixerBuffer);
    playbackForm->addRow(fPlaybackOptions);
    playbackForm->addRow(fPlaybackInfo);
    playbackForm->addRow(NewDeviceMeterPanel(playback, iInstance, fPlaybackMeter, fPlaybackMeterNote));
    layout->addWidget(playback);

    auto* record = new QGroupBox(Translated("Record Devices"), this);
    auto* recordForm = new QFormLayout(record);
    fRecordDevices = new QComboBox(record);
    fRecordRate = new QLineEdit(record);
    fRecordOptions = new TOptionCheckList(record);
    fRecordOptions->SetMembersOf<TBassNativeRecordDeviceOptions>();
    fRecordInfo = new QPushButton(Translated("Info..."), record);
    recordForm->addRow(Translated("Device:"), fRecordDevices);
    recordForm->addRow(Translated("Sample rate:"), fRecordRate);
    recordForm->addRow(fRecordOptions);
    recordForm->addRow(fRecordInfo);
    recordForm->addRow(NewDeviceMeterPanel(record, iInstance, fRecordMeter, fRecordMeterNote));
    layout->addWidget(record);

    // Filled before the signals are connected: the first addItem selects row 0 and would otherwise
    // run the selection handlers early.
    for (const TPlaybackDeviceSettings& settings : fPlayback)
        fPlaybackDevices->addItem(settings.DeviceName);
    for (const TRecordDeviceSettings& settings : fRecord)
        fRecordDevices->addItem(settings.DeviceName);

    connect(fPlaybackDevices, &QComboBox::currentIndexChanged, this, &TBassNativeConfigPageForm::PlaybackSelected);
    connect(fRecordDevices, &QComboBox::currentIndexChanged, this, &TBassNativeConfigPageForm::RecordSelected);
    // Runs on every keystroke. toInt gives 0 for empty or malformed text, and only positive
    // numbers are taken over: typing "48000x" leaves the entry at 48000.
    connect(fPlaybackRate, &QLineEdit::textChanged, this, [this](const QString& iText) {
        if (TPlaybackDeviceSettings* s = fFilling ? nullptr : CurrentPlayback())
            s->Samplerate = iText.toInt(nullptr) > 0 ? iText.toInt() : s->Samplerate;
    });
    connect(fMixerBuffer, &QSpinBox::valueChanged, this, [this](int iValue) {
        if (TPlaybackDeviceSettings* s = fFilling ? nullptr : CurrentPlayback())
            s->MixerBufferSize = iValue;
    });
    // The mask is only meaningful for the enum given to SetMembersOf, so the set type here must
    // match the one used there.
    fPlaybackOptions->SetOnChange([this] {
        if (TPlaybackDeviceSettings* s = fFilling ? nullptr : CurrentPlayback())
            s->Options = TBassNativePlaybackDeviceOptions::FromMask(fPlaybackOptions->Mask());
    });
    connect(fRecordRate, &QLineEdit::textChanged, this, [this](const QString& iText) {
        if (TRecordDeviceSettings* s = fFilling ? nullptr : CurrentRecord())
            s->Samplerate = iText.toInt(nullptr) > 0 ? iText.toInt() : s->Samplerate;
    });
    fRecordOptions->SetOnChange([this] {
        if (TRecordDeviceSettings* s = fFilling ? nullptr : CurrentRecord())
            s->Options = TBassNativeRecordDeviceOptions::FromMask(fRecordOptions->Mask());
    });
    connect(fPlaybackInfo, &QPushButton::clicked, this, &TBassNativeConfigPageForm::PlaybackInfoClicked);
    // The first fill, by hand because the combos were filled before connecting. With no devices it
    // disables the controls.
    PlaybackSelected();
    RecordSelected();
}

TBassNativeConfigPageForm::~TBassNativeConfigPageForm() = default;

// Points into the list, so the result must not be kept across a change to fPlayback. Null means
// nothing is selected, as with an empty combo.
TPlaybackDeviceSettings* TBassNativeConfigPageForm::CurrentPlayback()
{
    const int index = fPlaybackDevices->currentIndex();
    return index >= 0 && index < fPlayback.size() ? &fPlayback[index] : nullptr;
}

TRecordDeviceSettings* TBassNativeConfigPageForm::CurrentRecord()
{
    const int index = fRecordDevices->currentIndex();
    return index >= 0 && index < fRecord.size() ? &fRecord[index] : nullptr;
}

void TBassNativeConfigPageForm::PlaybackSelected()
{
    TPlaybackDeviceSettings* s = CurrentPlayback();
    for (QWidget* control : std::initializer_list<QWidget*>{fPlaybackRate, fMixerBuffer, fPlaybackOptions, fPlaybackInfo})
        control->setEnabled(s != nullptr);
    // Without the flag the setters would run the change handlers, and a value limited by a control
    // would replace the stored one: a mixer buffer of 40000 shows as 32767 in the spin box, but
    // the entry keeps 40000 until the user edits it.
    fFilling = true;
    fPlaybackRate->setText(s ? QString::number(s->Samplerate) : QString());
    fMixerBuffer->setValue(s ? s->MixerBufferSize : 0);
    fPlaybackOptions->SetMask(s ? s->Options.Mask() : 0);
    fFilling = false;
    // The level is fetched on each selection and looked up by device number, not by row: row 0 is
    // playback device 1. An empty result brings up the note.
    const TRef<IBassNativeAudioManager> manager = fModule ? fModule->GetNativeAudioManager() : nullptr;
    ShowDeviceMeter(fPlaybackMeter, fPlaybackMeterNote,
                    s && manager ? manager->GetPlaybackLevelInfo(s->DeviceIndex) : TRef<ILevelInfo>());
}

void TBassNativeConfigPageForm::RecordSelected()
{
    TRecordDeviceSettings* s = CurrentRecord();
    for (QWidget* control : std::initializer_list<QWidget*>{fRecordRate, fRecordOptions, fRecordInfo})
        control->setEnabled(s != nullptr);
    fFilling = true;
    fRecordRate->setText(s ? QString::number(s->Samplerate) : QString());
    fRecordOptions->SetMask(s ? s->Options.Mask() : 0);
    fFilling = false;
    // Record devices count from 0, so here row and device number agree, but the number from the
    // entry is still the one to use.
    const TRef<IBassNativeAudioManager> manager = fModule ? fModule->GetNativeAudioManager() : nullptr;
    ShowDeviceMeter(fRecordMeter, fRecordMeterNote,
                    s && manager ? manager->GetRecordLevelInfo(s->DeviceIndex) : TRef<ILevelInfo>());
}

void TBassNativeConfigPageForm::PlaybackInfoClicked()
{
    const TPlaybackDeviceSettings* s = CurrentPlayback();
    if (!s)
        return;
    const int index = fPlaybackDevices->currentIndex();
    // value returns a default-constructed entry for a row out of range instead of asserting.
    const TNativeDeviceInfo info = fPlaybackInfo_.value(index);
    const TRef<IBassNativeAudioManager> manager = fModule ? fModule->GetNativeAudioManager() : nullptr;
    // The device is opened for the look and always released again.
    bool opened = false;
    try {
        if (manager) {
            // The flag is set only after this call returns, so a device that fails to open is not
            // freed in the catch block.
            manager->InitPlaybackDevice(s->DeviceIndex);
            opened = true;
        }
        QStringList lines;
        lines.append(Translated("Emulated: %1").arg(Translated("no")));
        lines.append(Translated("Supported DirectSound version: %1").arg(0));
        lines.append(Translated("Speakers: %1").arg(info.Channels));
        // The device listing supplies a single default rate, so minimum and maximum show the same
        // number, for example 48000 for both.
        lines.append(Translated("Minimum sample rate: %1").arg(info.DefaultRate));
        lines.append(Translated("Maximum sample rate: %1").arg(info.DefaultRate));
        lines.append(Translated("Continuous sample rate: %1").arg(Translated("no")));
        // Taken from the entry in memory, so an edit that has not been saved yet is already shown.
        lines.append(Translated("Minimum recommended buffer size: %1 ms").arg(s->MixerBufferSize));
        lines.append(Translated("Latency: %1 ms").arg(s->MixerBufferSize));
        // Freed before ShowInfo, whose message box blocks until it is closed and would keep the
        // device open that long. Clearing the flag afterwards prevents a second release if
        // ShowInfo throws.
        if (opened)
            manager->FreePlaybackDevice(s->DeviceIndex);
        opened = false;
        ShowInfo(lines.join(u'\n'));
    } catch (...) {
        if (opened)
            manager->FreePlaybackDevice(s->DeviceIndex);
        // Passed on after the release, so the caller still learns why the device could not be
        // opened.
        throw;
    }
}

void TBassNativeConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    // Every entry is written, not just edited ones, so defaults such as the system rate become
    // stored values on the first save. The section names come from the Read calls in the
    // constructor.
    for (const TPlaybackDeviceSettings& s : fPlayback)
        s.Write(config);
    for (const TRecordDeviceSettings& s : fRecord)
        s.Write(config);
}
