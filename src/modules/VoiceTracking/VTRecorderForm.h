#pragma once

// TVTRecorderForm: the "Voice Track Recorder" window. Item A plays out on
// the routing node "VT_PlayerA", the microphone ("VT_Mic") is recorded into
// memory and heard on its own node, two faders write envelope points into
// A ("VT_END") and B ("VT_BEGIN") every 100 ms, B is started once at the
// chosen moment. Each RECORD STOP makes a take; EDIT fine-tunes the focused
// take in the Mix Editor, SAVE hands its items to the caller. The window
// edits clones: the items handed in never change here. The VT text
// commands reach it through the remote controller.
//
// One recorder at a time: OpenVoiceTrackRecorder and RunVoiceTrackRecorder
// refuse while another exists. GUI thread only, but for the recording
// thread's feed of the microphone window.

#include "Cartwall/CartwallTypes.h"
#include "GUI/Controls/ProgressBar.h"
#include "GUI/VTModuleIntf.h"
#include "GUI/Waveform/WaveformSkin.h"
#include "GUI/Windows/BaseInstanceForm.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/VoiceTracking/VTCommands.h"
#include "modules/VoiceTracking/VTRecordPeakWindow.h"
#include "modules/VoiceTracking/VTTake.h"

#include <QBasicTimer>
#include <QList>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class IAudioSink;
class ICartwallControl;
class IAudioSource;
class IFileDataRecorder;
class IPlaylist;
class IRecordDevice;
class ISourceControl;
class IWritableFileData;
class QLabel;
class QPainter;
class QRect;
class QLineEdit;
class QTreeWidget;
class QWidget;
class TALButton;
class TALButtonSkin;
class TPeakmeter;
class TVolumeFader;
class TWaveformDisplay;

inline const QString cVTAlreadyActive = QStringLiteral("Voice tracking is already active, please close all dialogs first.");

class TVTRecorderForm : public TBaseInstanceForm
{
    KV_CLASS(TVTRecorderForm, TBaseInstanceForm)

public:
    // Either item may be null; one that cannot be cued counts as absent.
    TVTRecorderForm(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext, IPlaylistItem* iItemA,
                    IPlaylistItem* iItemB);
    ~TVTRecorderForm() override;

    // The recorder open now, or null.
    static TVTRecorderForm* Active();

    void ExecuteAction(TVTAction iAction);
    // Stores the level, sets it as the player's gain with option
    // vtoAdjustPlayerVolume, moves the fader and posts MSG_VT_VOLUME.
    void SetSlotVolume(TVTSlot iSlot, const QString& iSource, float iLevel);
    // The text commands; false for one that is not the recorder's.
    bool ExecuteCommand(const QString& iCommand);
    // The envelope timer's work, once.
    void SampleEnvelopes();

    void Edit();
    void Save();
    void CancelWindow();

    const QList<TVTTake>& Takes() const { return fTakes; }
    bool IsRecording() const { return fIsRecording; }
    float SlotVolume(TVTSlot iSlot) const { return fSlots[Index(iSlot)].Volume; }
    IEnvelope* RecorderEnvelope(TVTSlot iSlot) const { return fSlots[Index(iSlot)].VolumeEnvelope.Get(); }
    ISourceControl* SourceControl(TVTSlot iSlot) const { return fSlots[Index(iSlot)].SourceControl.Get(); }
    double RecordStartPos() const { return fTimes.RecordStartPos; }
    QTreeWidget* TakeList() const { return fTakeList; }
    QLineEdit* TitleEdit() const { return fTitle; }
    TALButton* Button(const QString& iCaption) const;
    TVTRecordPeakWindow& PeakWindow() { return fPeaks; }
    TWaveformDisplay* Waveform(TVTSlot iSlot) const { return fSlots[Index(iSlot)].Waveform; }
    TPeakmeter* Peakmeter(TVTSlot iSlot) const { return fSlots[Index(iSlot)].Peakmeter; }
    TPeakmeter* MicPeakmeter() const { return fPeakmeterMic; }
    QWidget* ProgressBar(TVTSlot iSlot) const { return fSlots[Index(iSlot)].ProgressBar; }
    QLabel* TimeLabel(TVTSlot iSlot) const { return fSlots[Index(iSlot)].Time; }
    QLabel* StatusPanel() const { return fStatus; }
    // The display timer's work, once.
    void UpdateDisplay();
    // The player position behind a waveform (-1 for none); seeking it,
    // refused while recording.
    double HandleGetPosition(const TWaveformDisplay* iDisplay) const;
    void HandleSetPosition(const TWaveformDisplay* iDisplay, double iPosition);

    // The result of SAVE; empty until then.
    TRef<IPlaylistItem> FinalItemA() const { return fFinalItemA; }
    TRef<IPlaylistItem> FinalItemB() const { return fFinalItemB; }
    TRef<IFilePlaylistItem> FinalItemMic() const { return fFinalItemMic; }
    TRef<IPlaylistItem> FinalItemVT() const { return fFinalItemVT; }

    // How the window reports an item it cannot open or a monitor it cannot
    // set up (default: a warning box); the window goes on either way.
    static std::function<void(QWidget* iWindow, const QString& iText)>& ErrorHandler();

    // Called by SAVE before the window closes.
    std::function<void()> OnSuccess;
    // The questions, replaceable for tests (default ConfirmYesNo).
    std::function<bool(const QString& iText, bool iYesIsDefault)> Confirm;
    // Shows EDIT's Mix Editor for iPlaylist (default: modal, owned here).
    std::function<void(IPlaylist* iPlaylist, double iLeft, double iRange, double iPlayFrom)> ShowMixEditor;

protected:
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void RestorePosition() override;
    void timerEvent(QTimerEvent* iEvent) override;
    void closeEvent(QCloseEvent* iEvent) override;
    void reject() override;

private:
    struct TSlotData
    {
        TRef<IPlaylistItem> ClonedItem;
        TRef<IPlaylistItem> OriginalItem;
        TRef<ISourceControl> SourceControl;
        float Volume = 0;
        TRef<IEnvelope> VolumeEnvelope;
        TVolumeFader* Fader = nullptr;
        TWaveformDisplay* Waveform = nullptr;
        TPeakmeter* Peakmeter = nullptr;
        QWidget* ProgressBar = nullptr;
        QLabel* Title = nullptr;
        QLabel* Time = nullptr;
        TALButton* Start = nullptr;
        TALButton* Stop = nullptr;
        TALButton* FadeOut = nullptr;
    };

    static int Index(TVTSlot iSlot) { return iSlot == TVTSlot::slotA ? 0 : 1; }
    void BuildWindow();
    void OpenSlot(TVTSlot iSlot, const QString& iNode);
    void StartMonitoring();
    void StartRecording();
    void StopRecording();
    void AwaitRecordedSamples();
    void MakeTake();
    void UpdateControls();
    void UpdateButtonLooks();
    void PaintProgressBar(TVTSlot iSlot, QPainter& iPainter, const QRect& iRect) const;
    int SlotOf(const TWaveformDisplay* iDisplay) const;
    void AddTakeRow(const TVTTake& iTake);
    const TVTTake* FocusedTake() const;
    void Finish(bool iSaved);
    bool MayClose();
    bool IsPlaying(TVTSlot iSlot) const;
    float MaxFaderLevel() const;
    TVTOptions Options() const;

    void TakeOverCartwall();
    void TrackCart(const TMessageRec& iMessage);

    TRef<IVTModule> fModule;
    std::array<TSlotData, 2> fSlots;
    TRef<ICartwallControl> fCartwallControl;
    TCartwallOnAirMode fCartwallLastOnAirMode = oamOnAir;
    double fPreroll = 10;
    double fItemAStartPos = 0;
    TRef<IRecordDevice> fRecordDevice;
    TRef<IAudioSink> fMonitorSink;
    TRef<IAudioSource> fMonitorSource;
    TRef<IWritableFileData> fSampleData;
    TRef<IFileDataRecorder> fRecorder;
    bool fIsRecording = false;
    bool fIsRecordingWithPlayback = false;
    TVTRecordingTimes fTimes;
    QList<TVTCartInfo> fCartItems;
    int fTakeCounter = 0;
    QList<TVTTake> fTakes;
    TVTRecordPeakWindow fPeaks;
    TPeakmeter* fPeakmeterMic = nullptr;
    TProgressBarOptions fProgressBarOptions{pboEnabled, pboRamp, pboSplit};
    TProgressBarSkin fProgressBarSkin = TProgressBarSkin::CreateDefault();
    TWaveformSkin fRecordWaveformSkin;
    std::unique_ptr<TALButtonSkin> fDefaultButtonSkin;
    std::unique_ptr<TALButtonSkin> fRecordButtonSkin;
    bool fClosing = false;

    TRef<IPlaylistItem> fFinalItemA;
    TRef<IPlaylistItem> fFinalItemB;
    TRef<IFilePlaylistItem> fFinalItemMic;
    TRef<IPlaylistItem> fFinalItemVT;

    QWidget* fMicBox = nullptr;
    QLabel* fMicTime = nullptr;
    TALButton* fRecordStart = nullptr;
    TALButton* fRecordStop = nullptr;
    TALButton* fRecordCancel = nullptr;
    QTreeWidget* fTakeList = nullptr;
    QLineEdit* fTitle = nullptr;
    TALButton* fEdit = nullptr;
    TALButton* fSave = nullptr;
    TALButton* fCancel = nullptr;
    QLabel* fStatus = nullptr;
    QBasicTimer fDisplayTimer;
    QBasicTimer fEnvelopeTimer;
};

// A new, not yet shown recorder for the two items, made the active one.
// Raises EMessage cVTAlreadyActive while a recorder exists.
TVTRecorderForm* OpenVoiceTrackRecorder(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext,
                                        IPlaylistItem* iItemA, IPlaylistItem* iItemB);
// Runs a recorder modally; on SAVE assigns A and B from the take, encodes
// the voice item into the output folder and inserts it after A (at 0 when
// A is not in the playlist). False when cancelled. Raises EMessage
// cVTAlreadyActive while another recorder exists. iShow runs the window
// (default: exec), replaceable for tests.
bool RunVoiceTrackRecorder(IInstanceData* iInstance, IInterface* iContext, IPlaylist* iPlaylist,
                           IPlaylistItem* iItemA, IPlaylistItem* iItemB, TRef<IFilePlaylistItem>& oVoiceItem,
                           const std::function<int(TVTRecorderForm&)>& iShow = {});

// Writes a saved take back into iPlaylist: iItemA and iItemB take the final
// items, the voice item is encoded into the output folder and the item to
// insert follows A (at 0 when A is not in the list).
void WriteBackVoiceTrack(IInstanceData* iInstance, IPlaylist* iPlaylist, IPlaylistItem* iItemA,
                         IPlaylistItem* iItemB, const TVTRecorderForm& iForm);
// The on-air window's "VT" entry: a recorder over the focused row of the
// last playlist view and the one after it. Unregister with false.
void RegisterVoiceTrackingWindow(bool iRegister);
