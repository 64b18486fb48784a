#pragma once

// The page "Audio Settings\Sound Processing" (also in the running
// instance's Control Panel): a tab per device type, the type's devices
// (sorted by their sort order, then by name with digit runs as numbers) and
// the chosen device's live DSP chain. A device without a chain of its own,
// or no device, shows no list. Save writes the chain of every device of
// both types to category "bass" ("Playback_<ID>_DSPPlugin<n>",
// "Recording_<ID>_DSPPlugin<n>").
//
// GUI thread only.

#include "GUI/BaseConfigForm.h"

#include <QList>

#include <array>

class IAudioDevice;
class QComboBox;
class QTabBar;
class TBassDSPPluginsConfigPageForm;

class TBassAudioDeviceDSPPluginsConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TBassAudioDeviceDSPPluginsConfigPageForm, TBaseConfigPageForm)

public:
    TBassAudioDeviceDSPPluginsConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TBassAudioDeviceDSPPluginsConfigPageForm() override;

    void SaveConfig() override;

    // By sort order, then by display name in natural order.
    static void SortDevices(QList<TRef<IAudioDevice>>& ioDevices);

    QTabBar* TypeTabs() const { return fTabs; }
    QComboBox* DeviceCombo() const { return fDevice; }
    TBassDSPPluginsConfigPageForm* ListPage() const { return fListPage; }
    const QList<TRef<IAudioDevice>>& Devices(int iType) const { return fDevices[size_t(iType)]; }

private:
    void TypeChanged();
    void DeviceChanged();

    QTabBar* fTabs = nullptr;
    QComboBox* fDevice = nullptr;
    TBassDSPPluginsConfigPageForm* fListPage = nullptr;
    std::array<QList<TRef<IAudioDevice>>, 2> fDevices;
};
