/*
 * Lets the user pick an audio device by type and edit the DSP chain that device holds. The
 * constructor takes a snapshot of the engine's devices for each type, TypeChanged fills the combo
 * from it, and DeviceChanged hands the selected device's chain to the embedded list page. A combo
 * row is used directly as an index into the sorted snapshot, so both must keep the same order.
 * SaveConfig walks the snapshot rather than the widgets and so does not depend on the selection.
 */
#include "modules/BassAudio/Forms/BassAudioDeviceDSPPluginsConfigPageForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/TextTools.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceListIntf.h"
#include "modules/BassAudio/Forms/ParameterizedDSPPluginConfigForm.h"

#include <QComboBox>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

KV_DEFINE_CLASS(TBassAudioDeviceDSPPluginsConfigPageForm,
                [](TClassInfoBuilder<TBassAudioDeviceDSPPluginsConfigPageForm>& b) {
                    b.Attribute(ConfigPathAttribute(QStringLiteral("Audio Settings\\Sound Processing")));
                    b.Attribute(RuntimeConfigPageAttribute());
                })

TBassAudioDeviceDSPPluginsConfigPageForm::TBassAudioDeviceDSPPluginsConfigPageForm(QWidget* iParent,
                                                                                   IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    fTabs = new QTabBar(this);
    fDevice = new QComboBox(this);
    fDevice->setMaxVisibleItems(32);
    fListPage = new TBassDSPPluginsConfigPageForm(this, iInstance);
    layout->addWidget(fTabs);
    layout->addWidget(fDevice);
    layout->addWidget(fListPage, 1);
    IModuleList* modules = iInstance->GetModules();
    const TRef<IBassAudioModule> engine = modules ? modules->Find<IBassAudioModule>(false) : TRef<IBassAudioModule>();
    // The enum value serves as tab index and as index into fDevices, which has two slots, so a
    // further device type would need a larger array.
    for (int type = 0; type < TEnum<TAudioDeviceType>::Table().Count(); ++type) {
        fTabs->addTab(TEnum<TAudioDeviceType>::ToCaption(static_cast<TAudioDeviceType>(type)));
        TRef<IAudioDeviceList> list;
        // Without an engine the list stays null and the loop below ends at once: the tabs appear,
        // but their device combos are empty.
        if (engine)
            list = type == adtPlayback ? TRef<IAudioDeviceList>(engine->GetPlaybackDevices())
                                       : TRef<IAudioDeviceList>(engine->GetRecordDevices());
        for (int index = 0; list && index < list->GetCount(); ++index)
            fDevices[size_t(type)].append(list->GetAudioDevice(index));
        SortDevices(fDevices[size_t(type)]);
    }
    // Connected only after the tabs exist, because the first addTab moves the current index from
    // -1 to 0 and would run TypeChanged on unfilled lists. The explicit call below does the first
    // fill.
    connect(fTabs, &QTabBar::currentChanged, this, [this] { TypeChanged(); });
    connect(fDevice, &QComboBox::currentIndexChanged, this, [this] { DeviceChanged(); });
    TypeChanged();
}

TBassAudioDeviceDSPPluginsConfigPageForm::~TBassAudioDeviceDSPPluginsConfigPageForm() = default;

void TBassAudioDeviceDSPPluginsConfigPageForm::SortDevices(QList<TRef<IAudioDevice>>& ioDevices)
{
    std::stable_sort(ioDevices.begin(), ioDevices.end(), [](const TRef<IAudioDevice>& iA, const TRef<IAudioDevice>& iB) {
        if (iA->GetSortOrder() != iB->GetSortOrder())
            return iA->GetSortOrder() < iB->GetSortOrder();
        return CompareTextNatural(iA->GetDisplayName(), iB->GetDisplayName()) < 0;
    });
}

void TBassAudioDeviceDSPPluginsConfigPageForm::TypeChanged()
{
    // clear and addItem would each fire DeviceChanged. It is called once by hand at the end, which
    // also covers row 0 being followed by row 0 of another type.
    const QSignalBlocker blocker(fDevice);
    fDevice->clear();
    const int type = qMax(0, fTabs->currentIndex());
    for (const TRef<IAudioDevice>& device : fDevices[size_t(type)])
        fDevice->addItem(device->GetDisplayName());
    fDevice->setCurrentIndex(fDevice->count() > 0 ? 0 : -1);
    DeviceChanged();
}

void TBassAudioDeviceDSPPluginsConfigPageForm::DeviceChanged()
{
    const int type = qMax(0, fTabs->currentIndex());
    const int index = fDevice->currentIndex();
    TRef<IStreamDSPPluginList> chain;
    // The range check catches the -1 of an empty combo. In that case, or when the device does not
    // offer the interface, chain stays null and the list page is given no list.
    if (index >= 0 && index < fDevices[size_t(type)].size())
        if (const TRef<IAudioDeviceDSPPlugins> device = Query<IAudioDeviceDSPPlugins>(fDevices[size_t(type)][index].Get()))
            chain = device->GetDSPPlugins();
    fListPage->SetList(chain.Get());
}

void TBassAudioDeviceDSPPluginsConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance()->GetConfig();
    if (!config)
        return;
    for (int type = 0; type < int(fDevices.size()); ++type)
        for (const TRef<IAudioDevice>& device : fDevices[size_t(type)])
            if (const TRef<IAudioDeviceDSPPlugins> chained = Query<IAudioDeviceDSPPlugins>(device.Get()))
                config->WriteMultiSectionValues(
                    QStringLiteral("bass"),
                    QStringLiteral("%1_%2_DSPPlugin")
                        .arg(TEnum<TAudioDeviceType>::ToKey(static_cast<TAudioDeviceType>(type)), device->GetID()),
                    chained->GetDSPPlugins()->GetConfig().Get());
}
