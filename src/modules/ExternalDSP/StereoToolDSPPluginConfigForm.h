#pragma once

// The Stereo Tool plug-in's form: the library's own editor on the tab
// "Settings" (embedded where the window system gives it an X11 window, a
// note otherwise, "Error loading %s" without the library), and on the tab
// "Configuration" the preset to load at start, the download of the
// library and the FM (MPX) output with its buffer size.

#include "modules/ExternalDSP/ExternalDSPPluginConfigForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QResizeEvent;
class QShowEvent;
class IStereoToolDSPPlugin;

class TStereoToolDSPPluginConfigForm : public TExternalDSPPluginConfigForm
{
    KV_CLASS(TStereoToolDSPPluginConfigForm, TExternalDSPPluginConfigForm)

public:
    TStereoToolDSPPluginConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TStereoToolDSPPluginConfigForm() override;

    QLabel* EditorPanel() const { return pnlST; }
    QCheckBox* LoadPresetBox() const { return cbLoadPreset; }
    QComboBox* BuiltInPresetCombo() const { return cbeBuiltInPreset; }
    QLineEdit* PresetFilenameEdit() const { return edPresetFilename; }
    QComboBox* PresetFileSettingsCombo() const { return cbPresetFileSettings; }
    QCheckBox* ProcessFMBox() const { return cbProcessFM; }
    QLineEdit* ProcessFMBufferSizeEdit() const { return edProcessFMBufferSize; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoLoadConfig(const IConfigValues* iConfig) override;
    void DoSaveConfig(IConfigValues* iConfig) override;
    void resizeEvent(QResizeEvent* iEvent) override;
    // Without the library the first show offers its download.
    void showEvent(QShowEvent* iEvent) override;
    // Asks whether to open the download page; tests answer.
    virtual bool AskDownload();
    void OpenDownloadPage();

private:
    void ResizeEditor();

    QLabel* pnlST = nullptr;
    QCheckBox* cbLoadPreset = nullptr;
    QComboBox* cbeBuiltInPreset = nullptr;
    QLineEdit* edPresetFilename = nullptr;
    QComboBox* cbPresetFileSettings = nullptr;
    QCheckBox* cbProcessFM = nullptr;
    QLineEdit* edProcessFMBufferSize = nullptr;
    void* fHandle = nullptr;
    void* fGUI = nullptr;
    bool fEditorShown = false;
    bool fOfferDownload = false;
    TRef<IStereoToolDSPPlugin> fStereoTool;
};
