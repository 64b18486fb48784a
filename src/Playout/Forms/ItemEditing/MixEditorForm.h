#pragma once

// TMixEditorForm: the "Mix Editor" window. It shows consecutive items in the
// multi-waveform editor so the user can shape their transitions, plays the
// result through a preview on the playback sink "MixEditor", and keeps an
// undo and a redo stack of whole-playlist clones. The items are edited in
// place: OK keeps the edits, Cancel gives every item back the state it had
// when the playlist was set. Restoring a state assigns the clone's
// properties to the same item objects, so callers keep their references.
//
// Hosts create the form once and reuse it: SetMode before SetPlaylist;
// closing hides the form and lets its items go. The MIXEDITOR text commands
// reach the open form through the remote controller.
//
// GUI thread only.

#include "GUI/Controls/ALButton.h"
#include "GUI/Controls/ALButtonToolbar.h"
#include "GUI/MixEditorToolbarButton.h"
#include "GUI/Tools/ListDragDrop.h"
#include "GUI/Waveform/MultiWaveformEditor.h"
#include "GUI/Waveform/WaveformDisplayTypes.h"
#include "GUI/Windows/BaseInstanceForm.h"

#include <QBasicTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class IMultiAudioSource;
class IPlaylist;
class ISourceControl;
class QGridLayout;
class QWidget;

// A cue button of the mix editor: shows a cue kind of the selected item;
// an unset kind can be dragged onto the selected row to set it there.
class TALGraphicCueButton : public TALButton, public ICueMarkerDragSource
{
public:
    TALGraphicCueButton(QWidget* iParent, TCuePositionType iType);

    // Owned by its parent widget, not counted.
    void AddRef() const noexcept override {}
    void Release() const noexcept override {}

    TCuePositionType PositionType() const { return fType; }
    bool GetSelectedPositionType(TCuePositionType& oType) override;
    bool IsDraggable() const { return fDraggable; }
    void SetDraggable(bool iValue) { fDraggable = iValue; }
    const QByteArray& DragToken() const { return fDragSource.Token(); }

protected:
    void mousePressEvent(QMouseEvent* iEvent) override;
    void mouseMoveEvent(QMouseEvent* iEvent) override;

private:
    const TCuePositionType fType;
    bool fDraggable = false;
    QPoint fPressPosition;
    bool fPressed = false;
    TDragSourceRegistration fDragSource;
};

class TMixEditorForm : public TBaseInstanceForm
{
    KV_CLASS(TMixEditorForm, TBaseInstanceForm)

public:
    TMixEditorForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TMixEditorForm() override;

    IPlaylist* GetPlaylist() const { return fPlaylist.Get(); }
    // A multi-playlist is edited as it is; any other list is replaced by a
    // new playlist of its cueable items (the same objects). Raises the
    // editor's "Cannot handle item %s" for entries that cannot be shown.
    void SetPlaylist(IPlaylist* iValue);
    TWaveformEditorMode GetMode() const { return fMode; }
    // Also allowed once the playlist was emptied by closing the form.
    void SetMode(TWaveformEditorMode iValue);
    TMultiWaveformEditor* WaveformEditor() const { return fWaveformEditor; }
    bool GetSetCustomizedFlag() const { return fSetCustomizedFlag; }
    void SetSetCustomizedFlag(bool iValue) { fSetCustomizedFlag = iValue; }
    bool GetEmbeddedMode() const { return fEmbeddedMode; }
    // Embedded: no OK and Cancel buttons.
    void SetEmbeddedMode(bool iValue);

    // iPosition: seconds on the preview's time line, which starts at the
    // first item's cue-in. Builds the preview when there is none.
    void PlayFrom(double iPosition);
    // Centres the view on the first transition.
    void ZoomToFirstMixPoint();
    // The toolbar's buttons; also reached by the commands and the space bar.
    void ToolbarButtonClick(QObject* iSender, TMixEditorToolbarButton iValue, Qt::KeyboardModifiers iShiftState);
    // Runs a MIXEDITOR command; false for a text that is none.
    bool ExecuteCommand(const QString& iCommand);

    void UpdateToolbarState();
    void UpdateCueButtons();

    int UndoCount() const { return int(fUndoList.size()); }
    int RedoCount() const { return int(fRedoList.size()); }
    ISourceControl* SourceControl() const { return fSourceControl.Get(); }
    IMultiAudioSource* Source() const { return fSource.Get(); }
    TALButtonToolbarController<TMixEditorToolbarButton>& Toolbar() const { return *fToolbar; }
    TALGraphicCueButton* CueButton(TCuePositionType iType) const { return fCueButton.at(std::size_t(iType)); }
    // The Elapsed and Total texts (the timer writes them).
    void UpdateTimes();

    // Asks "Discard all changes?" with No as the default; tests replace it.
    std::function<bool(const QString&)> Confirm;

protected:
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void LoadSkin() override;
    void RestorePosition() override;
    void showEvent(QShowEvent* iEvent) override;
    void hideEvent(QHideEvent* iEvent) override;
    void closeEvent(QCloseEvent* iEvent) override;
    void keyPressEvent(QKeyEvent* iEvent) override;
    void timerEvent(QTimerEvent* iEvent) override;
    void done(int iResult) override;

private:
    void EnsurePreview();
    void StopPreview();
    // A fresh multi-playlist over the form's items, as the preview plays them.
    TRef<IMultiPlaylist> BuildPreviewPlaylist() const;
    void HandleAfterOperation();
    void HandleReloadSource();
    void RestoreState(IPlaylist* iState);
    TRef<IPlaylist> CloneState() const;
    void Undo();
    void Redo();
    void CueButtonClicked(TCuePositionType iType);
    void Observe(IInterface* iObject, bool iOn);
    void ShowError(const QString& iMessage);
    // Closes the form: preview stopped, items let go, hidden.
    void CloseForm(int iResult);

    QWidget* pnlWaveform = nullptr;
    QWidget* gpCuePositions = nullptr;
    QWidget* pnlToolbar = nullptr;
    QBasicTimer timTimer;

    TRef<IPlaylist> fPlaylist;
    TRef<IPlaylist> fOriginalPlaylist;
    TRef<IPlaylist> fLastState;
    TWaveformEditorMode fMode = wemPlaylist;
    std::vector<TRef<IPlaylist>> fUndoList;
    std::vector<TRef<IPlaylist>> fRedoList;
    TMultiWaveformEditor* fWaveformEditor = nullptr;
    TRef<ISourceControl> fSourceControl;
    TRef<IMultiAudioSource> fSource;
    double fJumpBefore = 3.0;
    std::array<TALGraphicCueButton*, cCuePositionCount> fCueButton{};
    bool fSetCustomizedFlag = false;
    std::unique_ptr<TALButtonToolbarController<TMixEditorToolbarButton>> fToolbar;
    bool fEmbeddedMode = false;
    bool fClosing = false;
};

// Opens the shared mix editor window modally on iItems (a command item
// among them is left out); true when the user pressed OK. With
// iMarkCustomized the items are marked customized when an edit was made.
// A window already open is brought to the front instead (false).
bool RunMixEditor(QWidget* iOwner, IInstanceData* iInstance, IPlaylist* iItems, bool iMarkCustomized);
// Frees the shared window (at the module's end).
void ReleaseSharedMixEditor();
