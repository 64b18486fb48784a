#pragma once

// TVTConfigPageForm ("Voice Tracking"): the voice-tracking module's
// settings. Tab "General": the folder and file format of recorded tracks;
// "Options": the seven options; "Progress Bar": four of the progress-bar
// options (auto-hide is not offered); "Effects": the chain every recording
// goes through. Apply writes the controls into the module, Save the
// module's settings into category "VoiceTracking".
//
// GUI thread only.

#include "GUI/BaseConfigForm.h"

class IFileEncoderSettings;
class IVTModule;
class QLabel;
class QLineEdit;
class QListWidget;

class TVTConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TVTConfigPageForm, TBaseConfigPageForm)

public:
    TVTConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TVTConfigPageForm() override;

    void ApplyConfig() override;
    void SaveConfig() override;

    QLineEdit* FolderEdit() const { return fFolder; }
    QLabel* FormatLabel() const { return fFormat; }
    QListWidget* OptionList() const { return fOptions; }
    QListWidget* ProgressBarList() const { return fProgressBar; }

private:
    TRef<IVTModule> fModule;
    // The page's own copy, assigned into the module's on apply.
    TRef<IFileEncoderSettings> fEncoderSettings;
    QLineEdit* fFolder = nullptr;
    QLabel* fFormat = nullptr;
    QListWidget* fOptions = nullptr;
    QListWidget* fProgressBar = nullptr;
};
