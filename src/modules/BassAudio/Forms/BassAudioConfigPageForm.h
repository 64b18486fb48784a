#pragma once

// TBassAudioConfigPageForm: "Audio Settings\General", the audio engine's
// global settings: the layer's buffers and time-outs (shown in seconds and
// kB, kept in ms and bytes), the engine options, the no-audio clock, the
// recording pre-buffer, the silence threshold and the default recording
// format; the Info tab lists the versions of the layer's libraries and the
// decoder plug-ins. ApplyConfig pushes the values into the running engine,
// SaveConfig writes category "bass".
//
// GUI thread only.

#include "GUI/BaseConfigForm.h"

class IBassAudioModule;
class IFileEncoderSettings;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TOptionCheckList;

// One line per library ("%s Version %d.%d.%d.%d"), then the plug-ins.
QString AudioLibraryInfoText(const QStringList& iPlugins);

class TBassAudioConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TBassAudioConfigPageForm, TBaseConfigPageForm)

public:
    TBassAudioConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TBassAudioConfigPageForm() override;

    void ApplyConfig() override;
    void SaveConfig() override;

    QSpinBox* UpdatePeriodBox() const { return fUpdatePeriod; }
    QSpinBox* NetworkBufferBox() const { return fNetworkBuffer; }
    QSpinBox* PreBufferBox() const { return fPreBuffer; }
    QSpinBox* ConnectionTimeoutBox() const { return fConnectionTimeout; }
    QSpinBox* ReadTimeoutBox() const { return fReadTimeout; }
    QSpinBox* AsyncBufferBox() const { return fAsyncBuffer; }
    QSpinBox* RecordingPrebufferBox() const { return fRecordingPrebuffer; }
    QSpinBox* SilenceThresholdBox() const { return fSilenceThreshold; }
    QComboBox* ClockSourceBox() const { return fClockSource; }
    TOptionCheckList* OptionsList() const { return fOptions; }
    QLineEdit* FileFormatSummary() const { return fFileFormat; }
    QPlainTextEdit* InfoText() const { return fInfo; }

private:
    TRef<IBassAudioModule> fModule;
    TRef<IFileEncoderSettings> fFileFormat_;
    QSpinBox* fUpdatePeriod = nullptr;
    QSpinBox* fNetworkBuffer = nullptr;
    QSpinBox* fPreBuffer = nullptr;
    QSpinBox* fConnectionTimeout = nullptr;
    QSpinBox* fReadTimeout = nullptr;
    QSpinBox* fAsyncBuffer = nullptr;
    QSpinBox* fRecordingPrebuffer = nullptr;
    QSpinBox* fSilenceThreshold = nullptr;
    QComboBox* fClockSource = nullptr;
    TOptionCheckList* fOptions = nullptr;
    QLineEdit* fFileFormat = nullptr;
    QPushButton* fFileFormatButton = nullptr;
    QPlainTextEdit* fInfo = nullptr;
};
