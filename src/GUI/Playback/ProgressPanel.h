#pragma once

// TProgressPanel: one large progress bar, 32 pixels high, for whatever
// went on air last: the first player of the playout engine's list of
// active players (the most recently started one). With pboAutoHide it is
// visible only while a player plays. Idle, it is filled with the skin's
// Idle colour and outlined with its Border colour.
//
// Each tick reads the engine's list and the player's published snapshot
// (state, the frame heard); the item's cue points are read under the
// player's read lock only when another item plays. Painting draws what was
// read.
//
// Configuration: category "gui", section "ProgressBar": the options as
// on/off keys ("Enabled", "Ramp", "Split", "NearestRamp", "AutoHide";
// default Ramp and Split) and "UpdateInterval" (ms, default 100, at least
// 1). Skin: section "ProgressBar", colour keys without prefix; the owner
// calls LoadSkin after a skin change.
//
// GUI thread only.

#include "Foundation/Interface.h"
#include "GUI/Controls/ProgressBar.h"
#include "GUI/KestrovaGUITypes.h"

#include <QWidget>

class IInstanceData;
class IPlayerControl;
class IPlayoutEngine;
class QTimer;

class TProgressPanel : public QWidget
{
public:
    // Without iEngine the playout module's; raises EMessage "Engine not
    // found" when there is none.
    TProgressPanel(QWidget* iParent, IInstanceData* iInstance, IPlayoutEngine* iEngine = nullptr);
    ~TProgressPanel() override;

    TProgressBarOptions GetOptions() const { return fOptions; }
    int GetUpdateInterval() const;
    void LoadSkin();
    // The timer's work.
    void Tick();
    // The player shown; null while none plays.
    IPlayerControl* GetCurrentPlayer() const { return fPlayer.Get(); }
    const TProgressBarValues& GetValues() const { return fValues; }

protected:
    void paintEvent(QPaintEvent* iEvent) override;

private:
    IInstanceData* fInstance;
    TRef<IPlayoutEngine> fEngine;
    TProgressBarSkin fSkin;
    TProgressBarOptions fOptions;
    QTimer* fTimer = nullptr;
    TRef<IPlayerControl> fPlayer;
    quint64 fItemSerial = 0;
    TProgressBarValues fItemValues;
    TProgressBarValues fValues;
};
