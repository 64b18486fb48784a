/*
 * Builds the common frame of the remote forms: main tabs, OK and Cancel, and a players page with
 * one row of tabs for playlists and one for the players of the chosen playlist. DoLoad rebuilds
 * the playlist tabs from the playout layout, and the change then runs down a chain:
 * PlaylistTabChange rebuilds the player tabs and calls PlayerTabChange, which calls
 * DoPlayerTabChange for a valid player. User clicks enter the same chain through the tab signals.
 */
#include "Remotes/Forms/BaseRemoteConfigForm.h"

#include "Remotes/Core/RemoteControllerIntf.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TBaseRemoteConfigForm, [](TClassInfoBuilder<TBaseRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IRemote::InterfaceID()));
})

TBaseRemoteConfigForm::TBaseRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    // The same copy of the playout layout the remotes take.
    if (iInstance)
        fPlayoutConfig = iInstance->GetPlayoutConfig();
    fCommandList = iInstance ? iInstance->GetCommandList() : TRef<IStrings>();
    // Guarantees a non-null command list, empty if need be, even without an instance.
    if (!fCommandList)
        fCommandList = MakeRef<TStringsAdapter>();

    setWindowTitle(Translated("Configure Remote Control"));
    auto* layout = new QVBoxLayout(this);
    fMainTabs = new QTabWidget(this);
    layout->addWidget(fMainTabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    fPlayersTab = new QWidget(fMainTabs);
    auto* playersLayout = new QVBoxLayout(fPlayersTab);
    fPlaylistTabs = new QTabWidget(fPlayersTab);
    fPlayerTabs = new QTabWidget(fPlaylistTabs);
    playersLayout->addWidget(fPlaylistTabs);
    playersLayout->addWidget(fPlayerTabs);
    connect(fPlaylistTabs, &QTabWidget::currentChanged, this, [this] { PlaylistTabChange(); });
    connect(fPlayerTabs, &QTabWidget::currentChanged, this, [this] { PlayerTabChange(); });
}

TBaseRemoteConfigForm::~TBaseRemoteConfigForm() = default;

void TBaseRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    {
        // Removing and adding tabs would emit currentChanged for half-built states. Signals stay
        // blocked during the rebuild, and one explicit call afterwards updates the players.
        const QSignalBlocker blocker(fPlaylistTabs);
        while (fPlaylistTabs->count() > 0)
            fPlaylistTabs->removeTab(0);
        for (int playlist = 0; playlist < fPlayoutConfig.PlaybackControlCount; ++playlist)
            fPlaylistTabs->addTab(new QWidget(fPlaylistTabs), Translated("Playlist %1").arg(playlist + 1));
    }
    PlaylistTabChange();
    // Looking up the page first keeps repeated loads from adding it twice. removeTab does not
    // delete the page, so a later load can show it again.
    const int index = fMainTabs->indexOf(fPlayersTab);
    const bool shown = fPlayersTabWanted && fPlayoutConfig.PlaybackControlCount > 0;
    if (shown && index < 0)
        fMainTabs->addTab(fPlayersTab, Translated("Players"));
    else if (!shown && index >= 0)
        fMainTabs->removeTab(index);
}

void TBaseRemoteConfigForm::PlaylistTabChange()
{
    fSelectedPlaylist = fPlaylistTabs->currentIndex();
    // Without a playlist the chain stops here, and the player tabs and fSelectedPlayer keep their
    // former state.
    if (fSelectedPlaylist < 0)
        return;
    {
        const QSignalBlocker blocker(fPlayerTabs);
        while (fPlayerTabs->count() > 0)
            fPlayerTabs->removeTab(0);
        // A playlist beyond the end of PlayerCount gets no players. With counts {2, 1}, playlist
        // index 1 gets one tab and index 2 none.
        const int players = fSelectedPlaylist < static_cast<int>(fPlayoutConfig.PlayerCount.size())
                                ? fPlayoutConfig.PlayerCount[static_cast<size_t>(fSelectedPlaylist)]
                                : 0;
        for (int player = 0; player < players; ++player)
            fPlayerTabs->addTab(new QWidget(fPlayerTabs), Translated("Player %1").arg(player + 1));
    }
    // Called even when no player tab was made, so that fSelectedPlayer becomes -1 instead of
    // keeping an index of the previous playlist. Otherwise the first player is current again.
    PlayerTabChange();
}

void TBaseRemoteConfigForm::PlayerTabChange()
{
    fSelectedPlayer = fPlayerTabs->currentIndex();
    if (fSelectedPlayer >= 0)
        DoPlayerTabChange();
}
