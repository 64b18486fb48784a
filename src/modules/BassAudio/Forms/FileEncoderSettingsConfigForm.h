#pragma once

// The form of the file encoder's settings: the format, the bitrate and
// stereo mode of the compressed formats, extra encoder options (the whole
// command of the custom formats) and the file extension. OK stores them in
// the settings object; Cancel leaves it untouched.

#include "GUI/BaseConfigForm.h"

class QComboBox;
class QLineEdit;
class QSpinBox;

class TBassFileEncoderSettingsConfigForm : public TBaseConfigForm
{
    KV_CLASS(TBassFileEncoderSettingsConfigForm, TBaseConfigForm)

public:
    TBassFileEncoderSettingsConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBassFileEncoderSettingsConfigForm() override;

    QComboBox* FormatCombo() const { return cbFormat; }
    QSpinBox* BitrateEdit() const { return edBitrate; }
    QComboBox* ModeCombo() const { return cbMode; }
    QLineEdit* OptionsEdit() const { return edOptions; }
    QLineEdit* ExtensionEdit() const { return edExtension; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QComboBox* cbFormat = nullptr;
    QSpinBox* edBitrate = nullptr;
    QComboBox* cbMode = nullptr;
    QLineEdit* edOptions = nullptr;
    QLineEdit* edExtension = nullptr;
};
