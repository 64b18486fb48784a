#pragma once

// TOrdinaryPlayerControl: a player of a playlist. Player n (0-based) of
// playback control p reads section "Player<p>_<n>" of category "Kestrova",
// answers "PLAYER <p+1>-<n+1>" commands, routes through the device
// configuration IDs "Player<p>_<n>" and "Player<p>_<n>_PFL", shares the
// playback control's lock, and mirrors its state, PFL flag, title and
// artist into the logic engine under "Playlist/Playlist <p+1>/Players/Player
// <n+1>/", from where PFL can be switched too.

#include "Foundation/Mutex.h"
#include "Playout/PlayerControl.h"

class TOrdinaryPlayerControl : public TPlayerControl, public virtual IPlaylistPlayerControl
{
    KV_CLASS(TOrdinaryPlayerControl, TPlayerControl)

public:
    // iMutex: the playback control's lock (null: a lock of its own).
    TOrdinaryPlayerControl(IInstanceData* iInstance, TRef<IMutex> iMutex, int iIndex, int iPlaybackControlIndex);

    int GetPlaybackControlIndex() const override;
    TPlaylistItemTypes GetAutoLoadItemTypes() const override;
    void SetAutoLoadItemTypes(TPlaylistItemTypes iValue) override;
    QString GetLogicEnginePrefix() const { return fLogicEnginePrefix; }

protected:
    ~TOrdinaryPlayerControl() override = default;

    void AfterConstruction() override;
    QString DoGetDeviceConfigID() const override;
    // After the settings push: the logic values.
    void DoEndUpdate() override;
    void LogicParameterChanged(const TSetLogicParameterInfo& iInfo) override;

private:
    void ReadConfig();
    void DeclareParameters();
    void PublishLogicValues();

    TRef<IMutex> fSharedMutex;
    TPlaylistItemTypes fAutoLoadItemTypes;
    int fPlaybackControlIndex;
    QString fLogicEnginePrefix;
};

// "A".."Z" for players 0 to 25, the number for later ones.
QString DefaultPlayerCaption(int iIndex);
// "Red", "Blue", "Yellow", "Green" by iIndex mod 4.
QString DefaultPlayerColor(int iIndex);
