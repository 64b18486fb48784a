#pragma once

// TBassASIOConfigPageForm: "Audio Settings\ASIO", the settings of the
// multi-channel device kind, here the JACK server: sample rate, buffer,
// options and the output and input channel groups ("1,2;5,6"; empty = all
// stereo pairs), with "..." opening the channel dialog on the server's
// port names. The device is ignored until "Ignore this device" is
// unchecked. JACK has no driver control panel: "Config..." is disabled.
//
// GUI thread only.

#include "GUI/BaseConfigForm.h"
#include "modules/BassAudio/Forms/BassDeviceSettings.h"

#include <functional>

class IBassAudioModule;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TOptionCheckList;
class TPeakmeter;

class TBassASIOConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TBassASIOConfigPageForm, TBaseConfigPageForm)

public:
    TBassASIOConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TBassASIOConfigPageForm() override;

    void SaveConfig() override;

    // The information text of Info... and the channel dialog (tests answer them).
    std::function<void(const QString& iText)> ShowInfo;
    std::function<bool(const QStringList& iChannelNames, QString& ioGroups)> EditGroups;

    QComboBox* Devices() const { return fDevices; }
    QLineEdit* SampleRateEdit() const { return fSampleRate; }
    QLineEdit* BufferEdit() const { return fBuffer; }
    QLineEdit* OutputGroupsEdit() const { return fOutputGroups; }
    QLineEdit* InputGroupsEdit() const { return fInputGroups; }
    QPushButton* OutputGroupsButton() const { return fOutputGroupsButton; }
    QPushButton* ConfigButton() const { return fConfigButton; }
    QLabel* IgnoredLabel() const { return fIgnored; }
    TOptionCheckList* OptionsList() const { return fOptions; }
    const QList<TASIODeviceSettings>& Settings() const { return fDevicesSettings; }

    void InfoClicked();
    void EditGroupsClicked(bool iOutputs);

private:
    TASIODeviceSettings* Current();
    void DeviceSelected();

    TRef<IBassAudioModule> fModule;
    QList<TASIODeviceSettings> fDevicesSettings;
    bool fFilling = false;
    QComboBox* fDevices = nullptr;
    QLabel* fIgnored = nullptr;
    QLineEdit* fSampleRate = nullptr;
    QLineEdit* fBuffer = nullptr;
    TOptionCheckList* fOptions = nullptr;
    QLineEdit* fOutputGroups = nullptr;
    QPushButton* fOutputGroupsButton = nullptr;
    QLineEdit* fInputGroups = nullptr;
    QPushButton* fInputGroupsButton = nullptr;
    QPushButton* fInfoButton = nullptr;
    QPushButton* fConfigButton = nullptr;
    TPeakmeter* fOutputMeter = nullptr;
    QLabel* fOutputMeterNote = nullptr;
    TPeakmeter* fInputMeter = nullptr;
    QLabel* fInputMeterNote = nullptr;
};
