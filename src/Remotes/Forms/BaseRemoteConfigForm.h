#pragma once

// TBaseRemoteConfigForm ("Configure Remote Control"): the base dialog of
// every remote's configuration. Descendants add their tabs to MainTabs and
// link their controls to the remote's fields; the base keeps the instance's
// command catalogue for command editors and a "Players" tab with one tab per
// playlist and, inside, one tab per player of that playlist, on which
// descendants show per-player settings (DoPlayerTabChange). The "Players"
// tab shows only when a descendant made it visible and there is a playlist.
//
// A GUI object: create and use it on the GUI thread.

#include "Classes/Instance/InstanceData.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/BaseConfigForm.h"

#include <QTabWidget>

class TBaseRemoteConfigForm : public TBaseConfigForm
{
    KV_CLASS(TBaseRemoteConfigForm, TBaseConfigForm)

public:
    TBaseRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseRemoteConfigForm() override;

    QTabWidget* MainTabs() const { return fMainTabs; }
    QWidget* PlayersTab() const { return fPlayersTab; }
    QTabWidget* PlaylistTabs() const { return fPlaylistTabs; }
    QTabWidget* PlayerTabs() const { return fPlayerTabs; }
    // -1 when none.
    int SelectedPlaylist() const { return fSelectedPlaylist; }
    int SelectedPlayer() const { return fSelectedPlayer; }
    // The instance's command catalogue (empty without an instance).
    IStrings* CommandList() const { return fCommandList.Get(); }

protected:
    // Then builds the playlist tabs.
    void DoLoad(IInterface* iObject) override;
    // When another player tab becomes selected; nothing here.
    virtual void DoPlayerTabChange() {}
    // A descendant with per-player settings shows the tab (before loading).
    void SetPlayersTabWanted(bool iValue) { fPlayersTabWanted = iValue; }

private:
    void PlaylistTabChange();
    void PlayerTabChange();

    TPlayoutConfig fPlayoutConfig;
    TRef<IStrings> fCommandList;
    QTabWidget* fMainTabs = nullptr;
    QWidget* fPlayersTab = nullptr;
    QTabWidget* fPlaylistTabs = nullptr;
    QTabWidget* fPlayerTabs = nullptr;
    bool fPlayersTabWanted = false;
    int fSelectedPlaylist = -1;
    int fSelectedPlayer = -1;
};
