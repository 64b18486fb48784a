/*
 * Lists the sound server's endpoints in the constructor, sorts them into a playback and a record
 * list, and edits those copies through one shared set of controls. The tab picks the list and the
 * device box picks the entry, so a row in the box has to equal the index in the current list.
 * Selecting a device loads its entry into the controls, and the controls' handlers write each edit
 * straight back into that entry. fFilling mutes those handlers while DeviceSelected loads values.
 * SaveConfig is what finally writes both lists to the configuration.
 */
#include "modules/BassAudio/Forms/BassWASAPIConfigPageForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "GUI/Peakmeter.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Forms/BassNativeConfigPageForm.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"
#include "modules/BassAudio/WASAPI/WASAPIDevices.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

} // namespace

KV_DEFINE_CLASS(TBassWASAPIConfigPageForm, [](TClassInfoBuilder<TBassWASAPIConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Audio Settings\\WASAPI")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TBassWASAPIConfigPageForm::TBassWASAPIConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    // The instance and its module list may both be missing. fModule then stays empty, which costs
    // the page its level meter but not the settings.
    if (IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr)
        fModule = modules->Find<IBassAudioModule>(false);
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    // Each endpoint is taken by value so that Read can lay the stored settings over it before it
    // is filed. Without a configuration it keeps what the listing gave.
    for (TWASAPIEndpointSettings endpoint : ListSoundServerEndpoints(&fServerError)) {
        if (config)
            endpoint.Read(config);
        (endpoint.IsInput ? fRecord : fPlayback).append(endpoint);
    }

    auto* layout = new QVBoxLayout(this);
    fKinds = new QTabBar(this);
    fKinds->addTab(Translated("Playback Devices"));
    fKinds->addTab(Translated("Record Devices"));
    layout->addWidget(fKinds);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    fDevices = new QComboBox(this);
    fMode = new QComboBox(this);
    // The mode handler casts the row number to TWASAPIMode and DeviceSelected does the reverse, so
    // the captions have to come in value order, starting at 0.
    fMode->addItems(TEnum<TWASAPIMode>::GetCaptions());
    fSampleRate = new QLineEdit(this);
    fChannels = new QSpinBox(this);
    fChannels->setRange(1, 64);
    fChannels->setSingleStep(2);
    fBuffer = new QSpinBox(this);
    fBuffer->setRange(0, 32767);
    fBuffer->setSingleStep(10);
    fUpdatePeriod = new QSpinBox(this);
    fUpdatePeriod->setRange(0, 32767);
    fUpdatePeriod->setSingleStep(100);
    fOptions = new TOptionCheckList(this);
    fOptions->SetMembersOf<TWASAPIOptions>();
    form->addRow(Translated("Device:"), fDevices);
    form->addRow(Translated("Mode:"), fMode);
    form->addRow(Translated("Sample rate:"), fSampleRate);
    form->addRow(Translated("Channels:"), fChannels);
    form->addRow(Translated("Buffer (ms):"), fBuffer);
    form->addRow(Translated("Update period (ms):"), fUpdatePeriod);
    form->addRow(fOptions);
    form->addRow(NewDeviceMeterPanel(this, iInstance, fMeter, fMeterNote));
    layout->addStretch(1);

    // Connected after the tabs are added, so adding them does not trigger a fill; fKindIndex
    // starts at 0 to match the first tab. The index has to be stored before FillDevices, because
    // CurrentList chooses the list by it.
    connect(fKinds, &QTabBar::currentChanged, this, [this](int iIndex) {
        fKindIndex = iIndex;
        FillDevices();
    });
    connect(fDevices, &QComboBox::currentIndexChanged, this, &TBassWASAPIConfigPageForm::DeviceSelected);
    connect(fMode, &QComboBox::currentIndexChanged, this, [this](int iIndex) {
        if (TWASAPIEndpointSettings* s = fFilling || iIndex < 0 ? nullptr : Current()) {
            s->Mode = static_cast<TWASAPIMode>(iIndex);
            ShowMode();
        }
    });
    connect(fSampleRate, &QLineEdit::textChanged, this, [this](const QString& iText) {
        // toInt gives 0 for text that is not a number, so an empty field or "48k" leaves the last
        // good rate in place. Typing 44100 stores 4, 44, 441 and so on along the way.
        if (TWASAPIEndpointSettings* s = fFilling ? nullptr : Current())
            s->SampleRate = iText.toInt() > 0 ? iText.toInt() : s->SampleRate;
    });
    connect(fChannels, &QSpinBox::valueChanged, this, [this](int iValue) {
        if (TWASAPIEndpointSettings* s = fFilling ? nullptr : Current())
            s->Channels = iValue;
    });
    connect(fBuffer, &QSpinBox::valueChanged, this, [this](int iValue) {
        if (TWASAPIEndpointSettings* s = fFilling ? nullptr : Current())
            s->BufferSize = iValue;
    });
    connect(fUpdatePeriod, &QSpinBox::valueChanged, this, [this](int iValue) {
        if (TWASAPIEndpointSettings* s = fFilling ? nullptr : Current())
            s->UpdatePeriod = iValue;
    });
    fOptions->SetOnChange([this] {
        if (TWASAPIEndpointSettings* s = fFilling ? nullptr : Current())
            s->Options = TWASAPIOptions::FromMask(fOptions->Mask());
    });
    FillDevices();
}

TBassWASAPIConfigPageForm::~TBassWASAPIConfigPageForm() = default;

// Returns a pointer into the list, not a copy, so writes through it are the edit itself. It is
// null when no device is selected; the lists are not resized after construction, which keeps the
// pointer usable.
TWASAPIEndpointSettings* TBassWASAPIConfigPageForm::Current()
{
    QList<TWASAPIEndpointSettings>& list = CurrentList();
    const int index = fDevices->currentIndex();
    return index >= 0 && index < list.size() ? &list[index] : nullptr;
}

void TBassWASAPIConfigPageForm::FillDevices()
{
    fFilling = true;
    fDevices->clear();
    for (const TWASAPIEndpointSettings& s : CurrentList())
        fDevices->addItem(s.DeviceName);
    fFilling = false;
    // Called directly because an empty box that stays empty reports no index change, and the
    // controls would then be neither cleared nor disabled.
    DeviceSelected();
}

void TBassWASAPIConfigPageForm::DeviceSelected()
{
    TWASAPIEndpointSettings* s = fFilling ? nullptr : Current();
    for (QWidget* control : std::initializer_list<QWidget*>{fMode, fBuffer, fUpdatePeriod, fOptions})
        control->setEnabled(s != nullptr);
    // With the handlers muted, a value the spin box has to clamp does not flow back: a stored
    // buffer of 40000 shows as 32767, but the entry keeps 40000 until the user edits it.
    fFilling = true;
    fMode->setCurrentIndex(s ? int(s->Mode) : -1);
    fBuffer->setValue(s ? s->BufferSize : 0);
    fUpdatePeriod->setValue(s ? s->UpdatePeriod : 0);
    fOptions->SetMask(s ? s->Options.Mask() : 0);
    fFilling = false;
    // Runs after the guard is lifted, since the rate and channel handlers are meant to react to
    // what ShowMode displays.
    ShowMode();
    const TRef<IBassWASAPIManager> manager = fModule ? fModule->GetWASAPIManager() : nullptr;
    ShowDeviceMeter(fMeter, fMeterNote, s && manager ? manager->GetLevelInfo(s->DeviceIndex) : TRef<ILevelInfo>());
}

void TBassWASAPIConfigPageForm::ShowMode()
{
    TWASAPIEndpointSettings* s = Current();
    const bool exclusive = s && s->Mode == wmExclusive;
    fSampleRate->setEnabled(exclusive);
    fChannels->setEnabled(exclusive);
    if (!s) {
        // Clearing fires the rate handler, which finds no current entry and stores nothing.
        fSampleRate->clear();
        return;
    }
    // The edits' own handlers store what is shown, so shared mode takes
    // the endpoint's format as its values.
    if (exclusive) {
        fSampleRate->setText(QString::number(s->SampleRate));
        fChannels->setValue(s->Channels);
    } else {
        fSampleRate->setText(QString::number(s->SharedSampleRate));
        fChannels->setValue(s->SharedChannels);
        // Assigned here as well because a control that already shows the value sends no signal,
        // for example when both devices have 2 channels. A device set to 96000 in exclusive mode
        // and then switched to shared at 48000 starts from 48000 when switched back.
        s->SampleRate = s->SharedSampleRate;
        s->Channels = s->SharedChannels;
    }
}

void TBassWASAPIConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    // Both lists are written whichever tab is showing, including entries that were never selected.
    for (const QList<TWASAPIEndpointSettings>* list : {&fPlayback, &fRecord})
        for (const TWASAPIEndpointSettings& s : *list)
            s.Write(config);
}
