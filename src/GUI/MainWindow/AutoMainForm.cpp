/*
 * Turns the engine's playlist and player counts and the window's options into a plan, builds empty
 * panels from it, and fills them as the Place methods receive the forms. PrepareLayout must run
 * first, since the others use the hosts and layouts it creates; AfterBuild runs last, as it needs
 * to know what landed on the right side. Later resizes and appearance changes lead to
 * UpdatePlayerHeights and FitCartwall, which share fLastMaxPlayerHeight: the players' row gets its
 * height and the cartwall takes from what remains. The destructor stores the values that
 * AfterBuild reads.
 */
#include "GUI/MainWindow/AutoMainForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "GUI/Cartwall/CartwallForm.h"
#include "GUI/Playback/OrdinaryPlayerForm.h"
#include "GUI/Playback/PlaybackForm.h"
#include "GUI/Playback/ProgressPanel.h"
#include "Playout/PlayoutEngineIntf.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

const QString cGUICategory = QStringLiteral("gui");
const QString cPreferencesCategory = QStringLiteral("preferences");
constexpr int cDefaultBrowserWidth = 300;

// Equal shares in per cent: 4 columns give four times 25. A count of 0 gives an empty list, so the
// division never sees a zero.
std::vector<double> EqualColumns(int iCount)
{
    return iCount > 0 ? std::vector<double>(std::size_t(iCount), 100.0 / iCount) : std::vector<double>();
}

// Gives iWidget a vertical layout without gaps, which the widget then owns. Other methods cast
// layout() of such panels back to QVBoxLayout, so a panel made here has to keep this layout type.
QVBoxLayout* ColumnLayout(QWidget* iWidget, int iMargin = 0)
{
    auto* layout = new QVBoxLayout(iWidget);
    layout->setContentsMargins(iMargin, iMargin, iMargin, iMargin);
    layout->setSpacing(0);
    return layout;
}

} // namespace

// Tabs win over side by side, and neither applies below two playlists. Players go on tabs only if
// the playlists do, so at most one of the two column lists is filled. Players {2, 1} with both tab
// options give tab grids of {50, 50} and {100}; without player tabs they give one common grid of
// three columns of about 33.3.
TAutoLayoutPlan PlanAutoLayout(const std::vector<int>& iPlayersPerPlaylist, TMainFormOptions iOptions)
{
    TAutoLayoutPlan plan;
    const int playlists = int(iPlayersPerPlaylist.size());
    const int players = std::accumulate(iPlayersPerPlaylist.begin(), iPlayersPerPlaylist.end(), 0);
    plan.PlaylistTabs = playlists > 1 && iOptions.Contains(mfoPlaylistTabs);
    plan.PlayersInTabs = plan.PlaylistTabs && iOptions.Contains(mfoPlayerTabs);
    plan.SideBySide = playlists > 1 && !plan.PlaylistTabs && iOptions.Contains(mfoPlaylistsSideBySide);
    if (!plan.PlayersInTabs)
        plan.CommonGridColumns = EqualColumns(players);
    else
        for (const int count : iPlayersPerPlaylist)
            plan.TabGridColumns.push_back(EqualColumns(count));
    return plan;
}

TAutoMainForm::TAutoMainForm(IInstanceData* iInstance, IPlayoutEngine* iEngine, QWidget* iParent)
    : TMainForm(iInstance, iEngine, iParent)
{
}

// The window's child widgets still exist here, because the base class destructors that delete them
// run after this body.
TAutoMainForm::~TAutoMainForm()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    // An exception leaving a destructor would end the program, so a failed write has to stop here.
    try {
        // isHidden reports the cartwall's own state; isVisible would also be false when merely the
        // window around it is closed.
        if (CartwallForm() && !Settings().CartwallOwnWindow)
            config->WriteOnOff(cPreferencesCategory, QStringLiteral("Cartwall"), QStringLiteral("Visible"),
                               !CartwallForm()->isHidden());
        // Without a browser side the right panel is hidden, and its width must not replace the
        // stored one.
        if (fRight && fHasBrowserSide)
            config->WriteInteger(cPreferencesCategory, QStringLiteral("MainForm"), QStringLiteral("BrowserWidth"),
                                 fRight->width());
    } catch (const Exception&) {
        // The window goes anyway; the next start takes the old values.
    }
}

// Null for an index out of range, which covers every index when the players are not on tabs, as
// the list is then empty.
QWidget* TAutoMainForm::TabPlayersPanel(int iIndex) const
{
    return iIndex >= 0 && iIndex < int(fTabPlayerPanels.size()) ? fTabPlayerPanels[std::size_t(iIndex)] : nullptr;
}

void TAutoMainForm::PrepareLayout()
{
    std::vector<int> players;
    if (IPlayoutEngine* engine = Engine())
        for (int index = 0; index < engine->GetPlaybackControlCount(); ++index) {
            const TRef<IPlaybackControl> control = engine->GetPlaybackControl(index);
            // A null control still counts as a playlist, with no players, so positions in this
            // list match the engine's control indexes.
            players.push_back(control ? control->GetPlayerCount() : 0);
        }
    fPlan = PlanAutoLayout(players, Options());
    const int playlists = int(players.size());

    QVBoxLayout* clientLayout = ColumnLayout(ClientArea());
    fLeftRight = new QSplitter(Qt::Horizontal, ClientArea());
    fLeftRight->setObjectName(QStringLiteral("spLeftRight"));
    fLeftRight->setHandleWidth(cSplitterWidth);
    clientLayout->addWidget(fLeftRight);

    // A widget created with a splitter as its parent joins it at once. Creating fLeft before
    // fRight makes them index 0 and 1, which the sizes and stretch factors in AfterBuild rely on.
    fLeft = new QWidget(fLeftRight);
    fLeft->setObjectName(QStringLiteral("pnlLeft"));
    QVBoxLayout* leftLayout = ColumnLayout(fLeft);
    fPlaylistsCartwall = new QWidget(fLeft);
    fPlaylistsCartwall->setObjectName(QStringLiteral("pnlPlaylistsCartwall"));
    // Its height decides the cartwall's.
    fLeft->installEventFilter(this);
    ColumnLayout(fPlaylistsCartwall);
    leftLayout->addWidget(fPlaylistsCartwall, 1);
    fPlaylists = new QWidget(fPlaylistsCartwall);
    fPlaylists->setObjectName(QStringLiteral("pnlPlaylists"));
    QVBoxLayout* playlistsLayout = ColumnLayout(fPlaylists);
    fPlaylistsCartwall->layout()->addWidget(fPlaylists);
    // Spare height goes to the playlists; a cartwall or progress panel added below them gets no
    // stretch.
    static_cast<QVBoxLayout*>(fPlaylistsCartwall->layout())->setStretchFactor(fPlaylists, 1);

    fPlayersPanel = new QWidget(fLeft);
    fPlayersPanel->setObjectName(QStringLiteral("gpPlayers"));
    fPlayersGrid = new QGridLayout(fPlayersPanel);
    fPlayersGrid->setContentsMargins(0, 0, 0, 0);
    fPlayersGrid->setSpacing(0);
    for (std::size_t column = 0; column < fPlan.CommonGridColumns.size(); ++column)
        fPlayersGrid->setColumnStretch(int(column), 1);
    leftLayout->addWidget(fPlayersPanel);
    // Hidden when there are no players or they sit on the tabs. FitCartwall checks this to decide
    // whether the row takes any height.
    fPlayersPanel->setVisible(!fPlan.CommonGridColumns.empty());

    fRight = new QWidget(fLeftRight);
    fRight->setObjectName(QStringLiteral("pnlRight"));
    ColumnLayout(fRight);

    // No hosts are created in this case, and PlaceCartwall lets the cartwall fill the free area.
    if (playlists == 0) {
        fPlaylists->hide();
        fPlayersPanel->hide();
    } else if (fPlan.PlaylistTabs) {
        fTabs = new QTabWidget(fPlaylists);
        fTabs->setObjectName(QStringLiteral("pcPlaylists"));
        playlistsLayout->addWidget(fTabs);
        IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
        for (int index = 0; index < playlists; ++index) {
            auto* sheet = new QWidget(fTabs);
            sheet->setObjectName(QStringLiteral("tsPlaylist%1").arg(index));
            QVBoxLayout* sheetLayout = ColumnLayout(sheet);
            const QString fallback = QCoreApplication::translate("TAutoMainForm", "Playlist %1").arg(index + 1);
            const QString caption =
                config ? config->ReadString(cGUICategory, QStringLiteral("Playlist%1").arg(index),
                                            QStringLiteral("TabCaption"), fallback)
                       : fallback;
            fTabs->addTab(sheet, caption);
            // Hosts are added in playlist order in each arrangement, so PlacePlaybackForm can look
            // them up by playlist index.
            fPlaylistHosts.push_back(sheet);
            if (fPlan.PlayersInTabs) {
                auto* grid = new QWidget(sheet);
                grid->setObjectName(QStringLiteral("gpTabPlayers%1").arg(index));
                auto* gridLayout = new QGridLayout(grid);
                gridLayout->setContentsMargins(0, 0, 0, 0);
                gridLayout->setSpacing(0);
                for (std::size_t column = 0; column < fPlan.TabGridColumns[std::size_t(index)].size(); ++column)
                    gridLayout->setColumnStretch(int(column), 1);
                // A starting height, used until UpdatePlayerHeights gets a positive one from the
                // tab's players.
                grid->setFixedHeight(cTabPlayerGridHeight);
                sheetLayout->addStretch(0);
                sheetLayout->addWidget(grid);
                fTabPlayerPanels.push_back(grid);
                // No measured height equals -1, so the first positive one is applied. This list
                // and fTabPlayerPanels grow together and share the tab's index.
                fTabPlayerHeights.push_back(-1);
            }
        }
    } else if (playlists == 1) {
        // A single playlist needs no panel of its own. PlacePlaybackForm recognises this host by
        // its pointer and gives it a margin.
        fPlaylistHosts.push_back(fPlaylists);
    } else {
        fPlaylistSplitter = new QSplitter(fPlan.SideBySide ? Qt::Horizontal : Qt::Vertical, fPlaylists);
        fPlaylistSplitter->setObjectName(QStringLiteral("spPlaylists"));
        fPlaylistSplitter->setHandleWidth(cSplitterWidth);
        // The panels take their new size when the handle is released, not at every step of the
        // drag.
        fPlaylistSplitter->setOpaqueResize(false);
        fPlaylistSplitter->setChildrenCollapsible(false);
        playlistsLayout->addWidget(fPlaylistSplitter);
        for (int index = 0; index < playlists; ++index) {
            auto* panel = new QWidget(fPlaylistSplitter);
            panel->setObjectName(QStringLiteral("pnlPlaylist%1").arg(index));
            ColumnLayout(panel);
            fPlaylistSplitter->addWidget(panel);
            fPlaylistHosts.push_back(panel);
        }
    }
}

void TAutoMainForm::PlacePlaybackForm(int iIndex, TPlaybackForm* iForm)
{
    // at() throws for an index without a host, so PrepareLayout must have counted this playlist.
    QWidget* host = fPlaylistHosts.at(std::size_t(iIndex));
    iForm->setParent(host);
    auto* layout = static_cast<QVBoxLayout*>(host->layout());
    if (host == fPlaylists)
        layout->setContentsMargins(3, 3, 3, 3);
    // On a tab the panel goes above the tab's player grid.
    layout->insertWidget(0, iForm, 1);
}

// Columns follow the order of the calls, not the player number. In the common grid two playlists
// with 2 and 1 players, placed in order, take columns 0, 1 and 2.
void TAutoMainForm::PlacePlayerForm(int iPlaylist, int /*iPlayer*/, TOrdinaryPlayerForm* iForm)
{
    if (fPlan.PlayersInTabs) {
        QWidget* grid = fTabPlayerPanels.at(std::size_t(iPlaylist));
        auto* layout = static_cast<QGridLayout*>(grid->layout());
        iForm->setParent(grid);
        // Each form adds one item to row 0, so the item count is the next free column.
        layout->addWidget(iForm, 0, layout->count());
    } else {
        iForm->setParent(fPlayersPanel);
        fPlayersGrid->addWidget(iForm, 0, fPlayerColumn++);
    }
    iForm->OnAppearanceChanged = [this](TBasePlayerForm*) { UpdatePlayerHeights(); };
}

void TAutoMainForm::PlaceCartwall(TCartwallForm* iForm)
{
    iForm->setParent(fPlaylistsCartwall);
    auto* layout = static_cast<QVBoxLayout*>(fPlaylistsCartwall->layout());
    // With no playlists the cartwall stretches over the whole area. Otherwise it starts at its
    // smallest height and FitCartwall, enabled by fCartwallBelowPlaylists, lets it grow.
    const bool fills = Engine() && Engine()->GetPlaybackControlCount() == 0;
    if (fills) {
        layout->addWidget(iForm, 1);
    } else {
        // Its full height where the window has the room (FitCartwall).
        iForm->setFixedHeight(cCartwallMinHeight);
        layout->addWidget(iForm);
        fCartwallBelowPlaylists = true;
    }
    layout->setContentsMargins(0, 0, 0, 0);
}

void TAutoMainForm::PlaceProgressPanel(TProgressPanel* iPanel)
{
    // Appended below whatever is already there, so it lies under the cartwall only if that was
    // placed earlier.
    iPanel->setParent(fPlaylistsCartwall);
    fPlaylistsCartwall->layout()->addWidget(iPanel);
}

void TAutoMainForm::PlaceBrowser(QWidget* iBrowser)
{
    // A browser in its own window leaves fHasBrowserSide alone; without tool windows on the right,
    // AfterBuild then removes that side.
    if (Settings().BrowserOptions.Contains(boSeparateWindow))
        return;
    iBrowser->setParent(fRight);
    fRight->layout()->addWidget(iBrowser);
    fHasBrowserSide = true;
}

void TAutoMainForm::PlaceToolWindowForm(int /*iIndex*/, QWidget* iForm, TToolWindowPlacement iPlacement)
{
    iForm->setParent(fRight);
    auto* layout = static_cast<QVBoxLayout*>(fRight->layout());
    // Top ones stack in creation order above the browser, bottom ones below it.
    if (iPlacement == twcBrowserTop) {
        // Counts the marked widgets at the start of the layout and inserts after them. With T1 and
        // the browser present, T2 goes to position 1, giving T1, T2, browser. The mark has to be
        // set on each top form, or the next one would be placed above it.
        int top = 0;
        while (top < layout->count() && layout->itemAt(top)->widget() &&
               layout->itemAt(top)->widget()->property("kestrovaTopObject").toBool())
            ++top;
        iForm->setProperty("kestrovaTopObject", true);
        layout->insertWidget(top, iForm);
    } else {
        layout->addWidget(iForm);
    }
    fHasBrowserSide = true;
}

void TAutoMainForm::AfterBuild()
{
    if (TCartwallForm* cartwall = CartwallForm(); cartwall && !Settings().CartwallOwnWindow) {
        IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
        const bool visible =
            !config || config->ReadOnOff(cPreferencesCategory, QStringLiteral("Cartwall"), QStringLiteral("Visible"), true);
        // Comes before FitCartwall, which skips a hidden cartwall.
        cartwall->setVisible(visible);
        FitCartwall();
    }
    // No browser side (no browser host, no screen objects on it): the right
    // panel and its splitter go.
    if (!fHasBrowserSide) {
        fRight->hide();
        fLeftRight->setHandleWidth(0);
    } else {
        IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
        const int width = config ? config->ReadInteger(cPreferencesCategory, QStringLiteral("MainForm"),
                                                       QStringLiteral("BrowserWidth"), cDefaultBrowserWidth)
                                 : cDefaultBrowserWidth;
        // In a 1000 pixel window a stored width of 300 gives 700 and 300. The stored value is held
        // within 50 to 4000 and the left side asks for at least 100, so an odd setting cannot
        // squeeze out either side.
        fLeftRight->setSizes({std::max(100, this->width() - width), std::clamp(width, 50, 4000)});
        // A growing or shrinking window changes the playlists' width, not
        // the browser's (the window is built before it has its final size).
        fLeftRight->setStretchFactor(0, 1);
        fLeftRight->setStretchFactor(1, 0);
    }
    if (Settings().BrowserOptions.Contains(boFullHeight)) {
        // The player grid runs under the playlists only (the browser takes the full height).
    }
    UpdatePlayerHeights();
}

// Shares the space equally among the playlists once, the first time there is any. While the extent
// is still 0 the flag stays set and a later call tries again; after success, sizes the user has
// dragged are kept.
void TAutoMainForm::InitializeSplitters()
{
    if (!fPlaylistSplitter || !fMustInitializeSplitters)
        return;
    const int count = fPlaylistSplitter->count();
    const int extent = fPlan.SideBySide ? fPlaylists->width() : fPlaylists->height();
    if (count == 0 || extent <= 0)
        return;
    fMustInitializeSplitters = false;
    QList<int> sizes;
    // Three playlists over 900 pixels get 900 / 3 - 2 = 298 each, which leaves room for the
    // handles; the lower bound of 1 keeps a panel from getting no size.
    for (int index = 0; index < count; ++index)
        sizes.append(std::max(1, extent / count - cSplitterWidth));
    fPlaylistSplitter->setSizes(sizes);
}

void TAutoMainForm::LayoutChanged()
{
    InitializeSplitters();
    UpdatePlayerHeights();
    // Called directly as well, since UpdatePlayerHeights refits the cartwall only when the common
    // row's height changes, not when just the window does.
    FitCartwall();
}

bool TAutoMainForm::eventFilter(QObject* iWatched, QEvent* iEvent)
{
    // The panel already has its new size when the event arrives, so FitCartwall can use fLeft's
    // height. The event is passed on, not consumed.
    if (iWatched == fLeft && iEvent->type() == QEvent::Resize)
        FitCartwall();
    return TMainForm::eventFilter(iWatched, iEvent);
}

void TAutoMainForm::FitCartwall()
{
    TCartwallForm* cartwall = CartwallForm();
    if (!fCartwallBelowPlaylists || !cartwall || cartwall->isHidden())
        return;
    // The left side's height less the players' row (the height it is
    // given, which may not be laid out yet), what the playlists need at
    // least and the progress panel: the rest, up to its own height, is the
    // cartwall's. So the cartwall never makes the window grow.
    int room = fLeft->height() - fPlaylists->minimumSizeHint().height();
    // The height is -1 until the first measurement, and subtracting that would add a pixel of
    // room.
    if (!fPlayersPanel->isHidden())
        room -= std::max(0, fLastMaxPlayerHeight);
    if (TProgressPanel* progress = ProgressPanel(); progress && !progress->isHidden())
        room -= progress->height();
    // With 600 pixels on the left, 200 for the playlists, 180 for the players and 30 for progress,
    // 190 remain and are used. With 900 the remainder of 490 is cut to 300; with 500 the remainder
    // of 90 is raised to 150.
    const int height = std::clamp(room, cCartwallMinHeight, cCartwallHeight);
    // Setting an unchanged height is skipped, so repeated resize events cause no needless layout
    // work.
    if (height != cartwall->height())
        cartwall->setFixedHeight(height);
}

// Makes a row as high as its tallest player wants: per tab when the players are on tabs, otherwise
// across all playlists. A result of 0, as with no players, leaves the old height in place.
void TAutoMainForm::UpdatePlayerHeights()
{
    if (fPlan.PlayersInTabs) {
        for (int index = 0; index < int(fTabPlayerPanels.size()); ++index) {
            int height = 0;
            for (int player = 0; player < PlayerFormCount(index); ++player)
                height = std::max(height, PlayerForm(index, player)->GetOptimalHeight());
            if (height > 0 && height != fTabPlayerHeights[std::size_t(index)]) {
                fTabPlayerHeights[std::size_t(index)] = height;
                fTabPlayerPanels[std::size_t(index)]->setFixedHeight(height);
            }
        }
        return;
    }
    int height = 0;
    for (int playlist = 0; playlist < PlaybackFormCount(); ++playlist)
        for (int player = 0; player < PlayerFormCount(playlist); ++player)
            height = std::max(height, PlayerForm(playlist, player)->GetOptimalHeight());
    if (height > 0 && height != fLastMaxPlayerHeight) {
        // Stored before FitCartwall runs, because that method subtracts this value and not the
        // panel's current height.
        fLastMaxPlayerHeight = height;
        // The cartwall first makes room for a taller row.
        FitCartwall();
        fPlayersPanel->setFixedHeight(height);
    }
}
