#pragma once

// "Configure Output File Format": the format, the bitrate and stereo mode
// of the compressed formats, extra encoder options (the whole command of the
// custom formats), the file extension and the content type. The bit rate is
// open to MP3, MP2, Ogg Vorbis and Opus only, the options to those and to
// "Custom". OK stores them in the settings object; Cancel leaves it untouched.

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
    QLineEdit* MimeTypeEdit() const { return edMimeType; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void FormatChanged();

    QComboBox* cbFormat = nullptr;
    QSpinBox* edBitrate = nullptr;
    QComboBox* cbMode = nullptr;
    QLineEdit* edOptions = nullptr;
    QLineEdit* edExtension = nullptr;
    QLineEdit* edMimeType = nullptr;
};
