#pragma once

// TOrdinaryPlayerForm: the player panel of one player of a playlist. It
// adds to the base panel its configuration section "Player<playlist>_<player>"
// (category "gui"), the skin sections "Player", "PlaylistPlayer" and that
// section, its preset options, the runtime option menus, the GUIOPTION and
// PROGRESSBAR text commands (command ID + " GUIOPTION <key> ON|OFF|ON/OFF"),
// the lock of its buttons while the playlist runs in automation (their
// hints then say why they do nothing) and the
// rules for items dropped onto it: never the playlist's own items, one
// item as it is, several as one new container, with Shift a hook container.
//
// The EXTRAPFL commands and the PFL and Properties entries need the item
// editor and stay inert until it exists.
//
// GUI thread only.

#include "GUI/Playback/BasePlayerForm.h"

class IPlaybackControl;
class QMenu;

class TOrdinaryPlayerForm : public TBasePlayerForm
{
    KV_CLASS(TOrdinaryPlayerForm, TBasePlayerForm)

public:
    TOrdinaryPlayerForm(QWidget* iOwner, IPlaybackControl* iPlaybackControl, IPlayerControl* iPlayerControl,
                        IInterface* iContext, IInstanceData* iInstance);
    ~TOrdinaryPlayerForm() override;

    IPlaybackControl* GetPlaybackControl() const { return fPlaybackControl.Get(); }
    // The popup menu, its entries checked and shown for the current state.
    QMenu* PreparePopupMenu();
    // A text command as the remote controller delivers it; true when handled.
    bool ExecuteTextCommand(const QString& iCommand);
    // The items of a drop, as the panel opens them (a test seam for drops).
    void DropList(const TPlaylistDropInfo& iInfo) { DropItems(iInfo); }
    bool CanDropList(const TPlaylistDropInfo& iInfo) const { return CanDropItems(iInfo); }

protected:
    TPlayerButtons UpdateEnabledButtons(const TPlayerDisplayInput& iInput) const override;
    // In AUTO every button is disabled: the hint says so.
    QString DisabledButtonReason(TPlayerButton iButton, const TPlayerDisplayInput& iInput) const override;
    bool CanDropItems(const TPlaylistDropInfo& iInfo) const override;
    void DropItems(const TPlaylistDropInfo& iInfo) override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void contextMenuEvent(QContextMenuEvent* iEvent) override;

private:
    void CreateMenus();

    TRef<IPlaybackControl> fPlaybackControl;
    QMenu* fPopup = nullptr;
    QMenu* fPlayerControlOptions = nullptr;
    QMenu* fPlayerOptions = nullptr;
    QMenu* fProgressBarOptionsMenu = nullptr;
    QMenu* fWaveformOptionsMenu = nullptr;
    QMenu* fItemTypes = nullptr;
    // The playlist's automation as the last button update read it.
    mutable bool fInAutomation = false;
};

// The presets of a playlist's player panel.
TPlayerFormPresets OrdinaryPlayerPresets(int iPlaylistIndex, int iPlayerIndex);
