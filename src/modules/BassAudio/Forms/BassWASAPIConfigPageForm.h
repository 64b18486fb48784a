#pragma once

// TBassWASAPIConfigPageForm: "Audio Settings\WASAPI", the settings of
// every sound-server (PulseAudio) sink and source: mode, sample rate,
// channels, buffer, update period and options, on the tabs "Playback
// Devices" and "Record Devices". Shared mode shows the endpoint's own
// format read-only (and takes it as the endpoint's values); exclusive mode
// edits rate and channels, starting from the shared format.
//
// GUI thread only.

#include "GUI/BaseConfigForm.h"
#include "modules/BassAudio/Forms/BassDeviceSettings.h"

class IBassAudioModule;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabBar;
class TOptionCheckList;
class TPeakmeter;

class TBassWASAPIConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TBassWASAPIConfigPageForm, TBaseConfigPageForm)

public:
    TBassWASAPIConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TBassWASAPIConfigPageForm() override;

    void SaveConfig() override;

    QTabBar* KindTabs() const { return fKinds; }
    QComboBox* Devices() const { return fDevices; }
    QComboBox* ModeBox() const { return fMode; }
    QLineEdit* SampleRateEdit() const { return fSampleRate; }
    QSpinBox* ChannelsBox() const { return fChannels; }
    QSpinBox* BufferBox() const { return fBuffer; }
    QSpinBox* UpdatePeriodBox() const { return fUpdatePeriod; }
    TOptionCheckList* OptionsList() const { return fOptions; }
    const QList<TWASAPIEndpointSettings>& PlaybackSettings() const { return fPlayback; }
    const QList<TWASAPIEndpointSettings>& RecordSettings() const { return fRecord; }
    // Why the server listed nothing; empty when it answered.
    const QString& ServerError() const { return fServerError; }

private:
    QList<TWASAPIEndpointSettings>& CurrentList() { return fKinds && fKindIndex == 1 ? fRecord : fPlayback; }
    TWASAPIEndpointSettings* Current();
    void FillDevices();
    void DeviceSelected();
    void ShowMode();

    TRef<IBassAudioModule> fModule;
    QList<TWASAPIEndpointSettings> fPlayback;
    QList<TWASAPIEndpointSettings> fRecord;
    QString fServerError;
    int fKindIndex = 0;
    bool fFilling = false;
    QTabBar* fKinds = nullptr;
    QComboBox* fDevices = nullptr;
    QComboBox* fMode = nullptr;
    QLineEdit* fSampleRate = nullptr;
    QSpinBox* fChannels = nullptr;
    QSpinBox* fBuffer = nullptr;
    QSpinBox* fUpdatePeriod = nullptr;
    TOptionCheckList* fOptions = nullptr;
    TPeakmeter* fMeter = nullptr;
    QLabel* fMeterNote = nullptr;
};
