#pragma once

// TBassNativeConfigPageForm: "Audio Settings\DirectSound", the settings of
// every native (ALSA) output and input: sample rate, mixer buffer and
// options, with a level meter while the device is open. Settings live in
// the page until SaveConfig writes them.
//
// GUI thread only.

#include "GUI/BaseConfigForm.h"
#include "modules/BassAudio/Forms/BassDeviceSettings.h"

#include <functional>

class IBassAudioModule;
class ILevelInfo;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TOptionCheckList;
class TPeakmeter;

class TBassNativeConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TBassNativeConfigPageForm, TBaseConfigPageForm)

public:
    TBassNativeConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TBassNativeConfigPageForm() override;

    void SaveConfig() override;

    // Shows the information text of Info... (tests catch it).
    std::function<void(const QString& iText)> ShowInfo;

    QComboBox* PlaybackDevices() const { return fPlaybackDevices; }
    QComboBox* RecordDevices() const { return fRecordDevices; }
    QLineEdit* PlaybackRateEdit() const { return fPlaybackRate; }
    QSpinBox* MixerBufferBox() const { return fMixerBuffer; }
    TOptionCheckList* PlaybackOptionsList() const { return fPlaybackOptions; }
    QLineEdit* RecordRateEdit() const { return fRecordRate; }
    TOptionCheckList* RecordOptionsList() const { return fRecordOptions; }
    QPushButton* PlaybackInfoButton() const { return fPlaybackInfo; }
    const QList<TPlaybackDeviceSettings>& PlaybackSettings() const { return fPlayback; }
    const QList<TRecordDeviceSettings>& RecordSettings() const { return fRecord; }

    void PlaybackInfoClicked();

private:
    void PlaybackSelected();
    void RecordSelected();
    TPlaybackDeviceSettings* CurrentPlayback();
    TRecordDeviceSettings* CurrentRecord();

    TRef<IBassAudioModule> fModule;
    QList<TPlaybackDeviceSettings> fPlayback;
    QList<TRecordDeviceSettings> fRecord;
    QList<TNativeDeviceInfo> fPlaybackInfo_;
    bool fFilling = false;
    QComboBox* fPlaybackDevices = nullptr;
    QLineEdit* fPlaybackRate = nullptr;
    QSpinBox* fMixerBuffer = nullptr;
    TOptionCheckList* fPlaybackOptions = nullptr;
    QPushButton* fPlaybackInfo = nullptr;
    TPeakmeter* fPlaybackMeter = nullptr;
    QLabel* fPlaybackMeterNote = nullptr;
    QComboBox* fRecordDevices = nullptr;
    QLineEdit* fRecordRate = nullptr;
    TOptionCheckList* fRecordOptions = nullptr;
    QPushButton* fRecordInfo = nullptr;
    TPeakmeter* fRecordMeter = nullptr;
    QLabel* fRecordMeterNote = nullptr;
};

// The meter shows iLevel when there is one, else the note saying why not.
void ShowDeviceMeter(TPeakmeter* iMeter, QLabel* iNote, TRef<ILevelInfo> iLevel);
// The meter panel of the device pages: the meter and its note.
QWidget* NewDeviceMeterPanel(QWidget* iParent, IInstanceData* iInstance, TPeakmeter*& oMeter, QLabel*& oNote);
