#pragma once

// The PFL player screen object ("PFLPlayer", "PFL Player"): items dropped
// onto it play on the PFL routing node "PFLScreenObject" as an external
// PFL (counted by the instance, announced as it starts and stops). One item
// plays as a copy of itself, several as one container item holding copies
// of them all, and with Shift held as one hook container over them. A new
// drop replaces what played before.
//
// Controls: the position bar (0 to 1001, which seeks to the end; a stream
// leaves it disabled), "Start playback" and "Pause playback", "Jump to the
// end of the item" (plays the End Mon time before the effective end), the
// time panel ("position / remaining", "---" for a stream, "Drag item here"
// when empty) and "Close item". A 100 ms timer follows the position.
//
// It stores nothing of its own and has no dialog page.
//
// GUI thread only.

#include "GUI/Windows/BaseToolWindowConfigObject.h"
#include "GUI/Windows/BaseToolWindowForm.h"

class IPlaylist;
class ISourceControl;
class QLabel;
class QSlider;
class QTimer;
class QToolButton;
class TPlaylistDropTarget;
struct TPlaylistDropInfo;

inline const QString cPFLScreenObjectRoutingID = QStringLiteral("PFLScreenObject");

class IPFLToolWindow : public virtual IToolWindow
{
    KV_INTERFACE_ID("{9F4A2C68-E3B1-4D75-8A06-B1C59E27D4F3}")
protected:
    ~IPFLToolWindow() override = default;
};

class TPFLToolWindowConfigObject : public TBaseToolWindowConfigObject, public virtual IPFLToolWindow
{
    KV_CLASS(TPFLToolWindowConfigObject, TBaseToolWindowConfigObject)

public:
    explicit TPFLToolWindowConfigObject(IInstanceData* iInstance);

protected:
    ~TPFLToolWindowConfigObject() override;
};

class TPFLToolWindowForm : public TBaseToolWindowForm
{
    KV_CLASS(TPFLToolWindowForm, TBaseToolWindowForm)

public:
    static constexpr int cBarMaximum = 1001;

    TPFLToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext, IInstanceData* iInstance);
    ~TPFLToolWindowForm() override;

    // Whether a drop of iItems is taken: its first item must be playable.
    static bool CanDrop(IPlaylist* iItems);
    // What a drop does; an empty or unplayable list changes nothing. Raises
    // when the item has no audio or the routing node no sink.
    void Drop(IPlaylist* iItems, bool iShift);

    void StartPlayback();
    void PausePlayback();
    void JumpToEnd();
    void CloseItem();
    // What the timer does every 100 ms.
    void Tick();
    // Null while empty.
    ISourceControl* SourceControl() const { return fPFLSourceControl.Get(); }

    QSlider* PositionBar() const { return fPositionBar; }
    QToolButton* StartButton() const { return fStartButton; }
    QToolButton* PauseButton() const { return fPauseButton; }
    QToolButton* EndButton() const { return fEndButton; }
    QToolButton* CloseButton() const { return fCloseButton; }
    QLabel* TimePanel() const { return fTimePanel; }
    QTimer* UpdateTimer() const { return fTimer; }

protected:
    void showEvent(QShowEvent* iEvent) override;

private:
    void UpdateControls();
    void HandleDrop(const TPlaylistDropInfo& iInfo);
    void PositionBarChanged(int iValue);

    TRef<ISourceControl> fPFLSourceControl;
    bool fDontSeek = false;
    bool fFirstShow = true;
    TPlaylistDropTarget* fDropTarget = nullptr;
    QSlider* fPositionBar = nullptr;
    QToolButton* fStartButton = nullptr;
    QToolButton* fPauseButton = nullptr;
    QToolButton* fEndButton = nullptr;
    QToolButton* fCloseButton = nullptr;
    QLabel* fTimePanel = nullptr;
    QTimer* fTimer = nullptr;
};
