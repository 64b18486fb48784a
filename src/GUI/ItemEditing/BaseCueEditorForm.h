#pragma once

// TBaseCueEditorForm: the cue editor without a waveform. It lists the cue
// points of one item (the favourite kinds, and all of them), edits its cue
// data on the "Other" tab and previews the item through a PFL source
// control that the host hands out on demand (OnGetPFLSourceControl): play,
// pause, play from the beginning, END MON and loop, with the elapsed,
// remaining and ramp times shown every 100 ms. It answers the text
// commands that begin with "PFL ", so a console or hot key can cue.
//
// Until the first playback action the editor keeps its own position (a
// point set from it then is where playback starts); from then on positions
// go to the source control's audio source. A new item drops the source
// control; the host supplies another on demand.
//
// Options live in configuration category "gui", section "CueEditor"
// ("Stutter", "FavoriteMarkers"); the top panel's height in "preferences".
//
// GUI thread only; commands arrive as MSG_EXECUTE on the form's queue.

#include "Foundation/CuePositionTypes.h"
#include "GUI/KestrovaGUITypes.h"
#include "GUI/Windows/BaseInstanceForm.h"

#include <functional>
#include <memory>

class IAudioSource;
class IDatabase;
class IPlaylistItem;
class ISourceControl;
class QLabel;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QWidget;
class TALButtonSkin;
class TALGraphicButtonEx;
class TCueMarkerTreeView;
class TEditCueDataForm;

class TBaseCueEditorForm : public TBaseInstanceForm
{
    KV_CLASS(TBaseCueEditorForm, TBaseInstanceForm)

public:
    using TGetSourceControlEvent = std::function<TRef<ISourceControl>()>;

    TBaseCueEditorForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseCueEditorForm() override;

    IPlaylistItem* GetItem() const { return fItem.Get(); }
    virtual void SetItem(IPlaylistItem* iItem);
    ISourceControl* GetSourceControl() const { return fSourceControl.Get(); }
    void SetSourceControl(ISourceControl* iValue);
    // Lets go of what holds the item's file open; forgets the own position.
    virtual void ReleaseFile();
    void SetExportButtons(bool iVisible);
    bool ExportButtons() const;
    // The caption without the item; the form appends " - " and the item.
    void SetBaseCaption(const QString& iValue);

    // The host's PFL source control, asked for on the first playback.
    TGetSourceControlEvent OnGetPFLSourceControl;
    // Shows an error of a button or command (a message box by default).
    std::function<void(const QString& iMessage)> ShowError;

    // The playback actions; each obtains a source control first.
    void Play();
    void Pause();
    void PlayFromBeginning();
    void EndMon();
    void SetLoopMode(bool iOn);
    bool LoopMode() const { return fLoopMode; }
    // Space: pause while playing, else play.
    void KeyPressed(QChar iKey);
    // A text command ("PFL ..."); true when it was one of the form's.
    bool ExecuteCommand(const QString& iCommand);

    double GetCurrentPosition() const;
    void SetCurrentPosition(double iPosition);
    void SelectCueMarker(TCuePositionType iType);
    // Refreshes the three time buttons (what the timer does).
    void UpdateTimeDisplay();

    TCueEditorOptions Options() const { return fOptions; }
    TCuePositionTypes FavoriteMarkers() const { return fFavoriteMarkers; }
    TCueMarkerTreeView* FavoritesList() const { return fFavoritesCueMarkerTreeView; }
    TCueMarkerTreeView* AllMarkersList() const { return fAllCueMarkerTreeView; }
    TEditCueDataForm* CueDataPage() const { return fEditCueDataForm; }
    QTabWidget* PageControl() const { return pcMain; }
    QWidget* TopPanel() const { return pnlTop; }
    QWidget* Toolbar() const { return pnlToolbar; }
    QWidget* ExportPanel() const { return pnlExport; }
    QPushButton* ExportTagButton() const { return btnExportTag; }
    QPushButton* ExportKMDButton() const { return btnExportKMD; }
    QPushButton* ExportDatabaseButton() const { return btnExportDatabase; }
    TALGraphicButtonEx* PlayButton() const { return btnPlay; }
    TALGraphicButtonEx* PauseButton() const { return btnPause; }
    TALGraphicButtonEx* ResetButton() const { return btnReset; }
    TALGraphicButtonEx* EndMonButton() const { return btnEndMon; }
    TALGraphicButtonEx* LoopButton() const { return btnLoopMode; }
    TALGraphicButtonEx* ElapsedButton() const { return btnElapsed; }
    TALGraphicButtonEx* RemainButton() const { return btnRemain; }
    TALGraphicButtonEx* RampButton() const { return btnRamp; }
    // Whether a toolbar button is drawn active.
    static bool IsDrawnActive(const TALGraphicButtonEx* iButton);

    // The exports; raise the writers' errors.
    void ExportToFileTag();
    void ExportToKMD();
    void ExportToDatabase();

protected:
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void keyPressEvent(QKeyEvent* iEvent) override;
    void showEvent(QShowEvent* iEvent) override;
    void hideEvent(QHideEvent* iEvent) override;

    // Runs a user's action; its error is shown, and the editor goes on.
    void RunGuarded(const std::function<void()>& iAction);
    // Adds a skinned button to the toolbar.
    TALGraphicButtonEx* AddToolbarButton(const QString& iName, const QString& iHint);
    // Obtains a source control from the host when none is attached.
    void EnsureSourceControl();
    void UpdatePlaybackButtons();

    void HandleSetPosition(double iPosition);
    void HandlePlayFromPosition(double iPosition);
    void HandleCueModeOn(double iPosition);

private:
    void CreateControls();
    void ReadOptions();
    void UpdateExportButtons();
    void StartPlay(double iStartPosition);

    QWidget* pnlTop = nullptr;
    QWidget* pnlToolbar = nullptr;
    QSplitter* fSplitter = nullptr;
    QTabWidget* pcMain = nullptr;
    QWidget* tsFavoriteMarkers = nullptr;
    QWidget* tsAllMarkers = nullptr;
    QWidget* tsOther = nullptr;
    QWidget* pnlExport = nullptr;
    QPushButton* btnExportTag = nullptr;
    QPushButton* btnExportKMD = nullptr;
    QPushButton* btnExportDatabase = nullptr;
    QTimer* timTimer = nullptr;
    TALGraphicButtonEx* btnPause = nullptr;
    TALGraphicButtonEx* btnPlay = nullptr;
    TALGraphicButtonEx* btnReset = nullptr;
    TALGraphicButtonEx* btnElapsed = nullptr;
    TALGraphicButtonEx* btnRemain = nullptr;
    TALGraphicButtonEx* btnEndMon = nullptr;
    TALGraphicButtonEx* btnRamp = nullptr;
    TALGraphicButtonEx* btnLoopMode = nullptr;

    TCueMarkerTreeView* fFavoritesCueMarkerTreeView = nullptr;
    TCueMarkerTreeView* fAllCueMarkerTreeView = nullptr;
    TEditCueDataForm* fEditCueDataForm = nullptr;
    TRef<IPlaylistItem> fItem;
    TRef<IDatabase> fDatabase;
    double fCurrentPosition = -1.0;
    TRef<ISourceControl> fSourceControl;
    TRef<IAudioSource> fSource;
    std::unique_ptr<TALButtonSkin> fButtonSkin;
    TCueEditorOptions fOptions;
    TCuePositionTypes fFavoriteMarkers;
    QString fBaseCaption;
    bool fLoopMode = false;
    int fDesignedTopHeight = 0;
};
