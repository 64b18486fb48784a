#pragma once

// The mixdown dialog: output file and format, sample rate, the regions to
// include, the cue sheet and its item types, and a DSP chain for the mix.
// Start renders under a progress window (which can cancel); the settings
// are read from category "preferences", section "Mixdown" (and the chain
// from the multi-section "MixdownDSPPlugin") when the dialog is made and
// written back when it goes, whether it was cancelled or not.
//
// GUI thread only.

#include "GUI/Windows/BaseInstanceForm.h"
#include "modules/Mixdown/MixdownInterfaces.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class TBassDSPPluginsConfigPageForm;

class TBassMixdownForm : public TBaseInstanceForm
{
    KV_CLASS(TBassMixdownForm, TBaseInstanceForm)

public:
    TBassMixdownForm(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext, IPlaylist* iPlaylist);
    ~TBassMixdownForm() override;

    const TMixdownOptions& Options() const { return fMixdownOptions; }

    QLabel* FormatLabel() const { return lblFormat; }
    QLineEdit* FilenameEdit() const { return edFilename; }
    QLineEdit* SampleRateEdit() const { return edSampleRate; }
    QListWidget* RegionList() const { return clbRegions; }
    QCheckBox* CueSheetBox() const { return cbCueSheet; }
    QListWidget* CueSheetItemTypeList() const { return clbCueSheetItemTypes; }
    QPushButton* StartButton() const { return btnStart; }
    QPushButton* CancelButton() const { return btnCancel; }

    // The buttons' handlers.
    void ChangeFormat();
    void SelectFile();
    void Start();

protected:
    // The encoder settings' own dialog; true when it closed with OK.
    virtual bool RunEncoderSettingsForm();
    // The save dialog; true with the chosen name in ioFilename.
    virtual bool RunSaveDialog(const QString& iFilter, const QString& iDefaultSuffix, QString& ioFilename);
    virtual void ShowMessage(const QString& iText);
    // The first show opens the save dialog in place of restoring a position.
    void RestorePosition() override;
    void closeEvent(QCloseEvent* iEvent) override;

public:
    // Closes only while Cancel is enabled (not while rendering).
    void reject() override;

private:
    void LoadSettings();
    void SaveSettings();
    void RegionsChanged();
    void ItemTypesChanged();

    QTabWidget* fPages = nullptr;
    QLabel* lblFormat = nullptr;
    QLineEdit* edFilename = nullptr;
    QLineEdit* edSampleRate = nullptr;
    QListWidget* clbRegions = nullptr;
    QCheckBox* cbCueSheet = nullptr;
    QListWidget* clbCueSheetItemTypes = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnCancel = nullptr;

    TMixdownOptions fMixdownOptions;
    TRef<IPlaylist> fPlaylist;
    TBassDSPPluginsConfigPageForm* fDSPPluginsConfigPage = nullptr;
    bool fLoading = false;
};
