#pragma once

// TBaseRemoteConfigForm ("Configure Remote Control"): the base dialog of the
// remotes' forms: a page control whose pages the remotes' forms add, the
// instance's command catalogue for their command editors, and the sheet
// "Players" with one tab per playlist and one inner tab per player of it,
// shown only when there is a playlist.

#include "Classes/InstanceData.h"
#include "GUI/BaseConfigForm.h"

#include <QStringList>
#include <QTabBar>
#include <QTabWidget>

class TBaseRemoteConfigForm : public TBaseConfigForm
{
    KV_CLASS(TBaseRemoteConfigForm, TBaseConfigForm)

public:
    TBaseRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseRemoteConfigForm() override;

    QTabWidget* Pages() const { return fPages; }
    QWidget* PlayersSheet() const { return fPlayersSheet; }
    QTabBar* PlaylistTabs() const { return fPlaylistTabs; }
    QTabBar* PlayerTabs() const { return fPlayerTabs; }
    // The playlists and their players the sheet shows (none by default).
    void SetPlayoutConfig(const TPlayoutConfig& iConfig);

protected:
    void DoLoad(IInterface* iObject) override;
    // Another player tab became selected.
    virtual void DoPlayerTabChange() {}

    QStringList fCommandList;
    TPlayoutConfig fPlayoutConfig{};
    int fSelectedPlaylist = -1;
    int fSelectedPlayer = -1;

private:
    void RebuildPlaylistTabs();
    void PlaylistTabChange();
    void PlayerTabChange();

    QTabWidget* fPages = nullptr;
    QWidget* fPlayersSheet = nullptr;
    QTabBar* fPlaylistTabs = nullptr;
    QTabBar* fPlayerTabs = nullptr;
    bool fPlayersSheetWanted = true;
};
