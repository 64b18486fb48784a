#pragma once

// TAutoMainForm: the main window arranged from the number of playlists and
// players and the main-window options: playlists stacked, side by side or
// on tabs, one row of player panels (or one per playlist tab), the
// embedded cartwall and the progress panel below the playlists, the
// browser side on the right. The cartwall is 300 pixels high where the
// window has the room; a shorter window takes it down to 150 before
// anything is cut.

#include "GUI/MainWindow/MainForm.h"

#include <vector>

class QGridLayout;
class QSplitter;
class QTabWidget;

// The arrangement, computed before any panel exists.
struct TAutoLayoutPlan
{
    bool PlayersInTabs = false;
    bool PlaylistTabs = false;
    bool SideBySide = false;
    // The common player grid: one column per player, each of the given per
    // cent; hidden when empty.
    std::vector<double> CommonGridColumns;
    // Per playlist on tabs: the columns of its own grid.
    std::vector<std::vector<double>> TabGridColumns;
};
TAutoLayoutPlan PlanAutoLayout(const std::vector<int>& iPlayersPerPlaylist, TMainFormOptions iOptions);

class TAutoMainForm : public TMainForm
{
public:
    static constexpr int cSplitterWidth = 2;
    static constexpr int cTabPlayerGridHeight = 150;
    static constexpr int cCartwallHeight = 300;
    // A window too short for the playlists, the players and the cartwall's
    // full height takes the cartwall down to this height first.
    static constexpr int cCartwallMinHeight = 150;

    TAutoMainForm(IInstanceData* iInstance, IPlayoutEngine* iEngine, QWidget* iParent = nullptr);
    ~TAutoMainForm() override;

    const TAutoLayoutPlan& Plan() const { return fPlan; }
    QWidget* PlayersPanel() const { return fPlayersPanel; }
    QWidget* PlaylistsPanel() const { return fPlaylists; }
    QWidget* RightPanel() const { return fRight; }
    QTabWidget* PlaylistTabs() const { return fTabs; }
    QSplitter* PlaylistSplitter() const { return fPlaylistSplitter; }
    // The player grid of playlist tab iIndex; null without players on tabs.
    QWidget* TabPlayersPanel(int iIndex) const;

protected:
    void PrepareLayout() override;
    void PlacePlaybackForm(int iIndex, TPlaybackForm* iForm) override;
    void PlacePlayerForm(int iPlaylist, int iPlayer, TOrdinaryPlayerForm* iForm) override;
    void PlaceCartwall(TCartwallForm* iForm) override;
    void PlaceProgressPanel(TProgressPanel* iPanel) override;
    void PlaceBrowser(QWidget* iBrowser) override;
    void PlaceToolWindowForm(int iIndex, QWidget* iForm, TToolWindowPlacement iPlacement) override;
    void AfterBuild() override;
    void LayoutChanged() override;
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override;

private:
    void UpdatePlayerHeights();
    void InitializeSplitters();
    // The embedded cartwall's height for the room left below the playlists.
    void FitCartwall();

    TAutoLayoutPlan fPlan;
    QSplitter* fLeftRight = nullptr;
    QWidget* fLeft = nullptr;
    QWidget* fPlaylistsCartwall = nullptr;
    QWidget* fPlaylists = nullptr;
    QWidget* fPlayersPanel = nullptr;
    QGridLayout* fPlayersGrid = nullptr;
    QWidget* fRight = nullptr;
    QTabWidget* fTabs = nullptr;
    QSplitter* fPlaylistSplitter = nullptr;
    std::vector<QWidget*> fPlaylistHosts;
    std::vector<QWidget*> fTabPlayerPanels;
    std::vector<int> fTabPlayerHeights;
    int fPlayerColumn = 0;
    int fLastMaxPlayerHeight = -1;
    bool fMustInitializeSplitters = true;
    bool fHasBrowserSide = false;
    bool fCartwallBelowPlaylists = false;
};
