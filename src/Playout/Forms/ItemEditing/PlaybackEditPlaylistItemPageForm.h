#pragma once

// TPlaybackEditPlaylistItemPageForm ("Playback"): timing with fixed time,
// "hourly" and time frame; fade duration, amplification, tempo and pitch
// of playable items; the item options; the actions run when the item
// starts and stops. The fixed time and "hourly" apply to hard and soft
// fixed time, the time frame to soft fixed time only. Amplification,
// tempo and pitch go into the dialog's clone as soon as they are left or
// stepped; the arrows of the amplification step whole dB.
//
// GUI thread only.

#include "GUI/ItemEditing/BaseEditPlaylistItemPageForm.h"

class ILoudnessAnalyzer;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTimeEdit;
class QToolButton;
class TEditActionListForm;

class TPlaybackEditPlaylistItemPageForm : public TBaseEditPlaylistItemPageForm
{
    KV_CLASS(TPlaybackEditPlaylistItemPageForm, TBaseEditPlaylistItemPageForm)

public:
    TPlaybackEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TPlaybackEditPlaylistItemPageForm() override;

    bool SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const override;
    void ItemChange(quint32 iDetails) override;

    // The arrows: iDelta +1 or -1.
    void StepAmplification(int iDelta);
    void StepTempo(int iDelta);
    void StepPitch(int iDelta);
    // Leaving the edits.
    void AmplificationEditingFinished();
    void TempoEditingFinished();
    void PitchEditingFinished();
    void Normalize();

    QComboBox* TimingCombo() const { return cbTiming; }
    QTimeEdit* FixTimeEdit() const { return dtpFixTime; }
    QCheckBox* HourlyCheck() const { return cbHourly; }
    QLineEdit* TimeFrameEdit() const { return edTimeFrame; }
    QGroupBox* SettingsGroup() const { return gbSettings; }
    QSpinBox* FadeDurationSpin() const { return udFadeDuration; }
    QLineEdit* AmplificationEdit() const { return edAmplification; }
    QLineEdit* TempoEdit() const { return edTempo; }
    QLineEdit* PitchEdit() const { return edPitch; }
    QPushButton* NormalizeButton() const { return btnNormalize; }
    QListWidget* OptionsList() const { return lbOptions; }
    TEditActionListForm* StartActionsEditor() const { return fStartActions; }
    TEditActionListForm* StopActionsEditor() const { return fStopActions; }
    QWidget* BottomPanel() const { return pnlBottom; }

protected:
    void DoLoadItem() override;
    void DoSaveItem() override;
    void DoReleaseItem() override;

private:
    void UpdateTimingControls();
    void ShowAmplification();
    void ShowTempoPitch();

    QComboBox* cbTiming = nullptr;
    QTimeEdit* dtpFixTime = nullptr;
    QCheckBox* cbHourly = nullptr;
    QLineEdit* edTimeFrame = nullptr;
    QGroupBox* gbSettings = nullptr;
    QSpinBox* udFadeDuration = nullptr;
    QLineEdit* edAmplification = nullptr;
    QLineEdit* edTempo = nullptr;
    QLineEdit* edPitch = nullptr;
    QPushButton* btnNormalize = nullptr;
    QListWidget* lbOptions = nullptr;
    QSplitter* fSplitter = nullptr;
    QWidget* pnlBottom = nullptr;
    TEditActionListForm* fStartActions = nullptr;
    TEditActionListForm* fStopActions = nullptr;
    TRef<ILoudnessAnalyzer> fLoudnessAnalyzer;
    // The option of each row of the options list.
    QList<int> fOptionOfRow;
};
