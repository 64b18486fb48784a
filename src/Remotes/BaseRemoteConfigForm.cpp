#include "Remotes/BaseRemoteConfigForm.h"

#include "Classes/InstanceDataIntf.h"
#include "Foundation/StringsAdapter.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TBaseRemoteConfigForm, [](TClassInfoBuilder<TBaseRemoteConfigForm>&) {})

TBaseRemoteConfigForm::TBaseRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("Configure Remote Control"));
    if (iInstance) {
        if (const TRef<IStrings> commands = iInstance->GetCommandList())
            fCommandList = commands->ToStringArray();
    }
    auto* layout = new QVBoxLayout(this);
    fPages = new QTabWidget(this);
    layout->addWidget(fPages);
    fPlayersSheet = new QWidget(fPages);
    auto* players = new QVBoxLayout(fPlayersSheet);
    fPlaylistTabs = new QTabBar(fPlayersSheet);
    fPlayerTabs = new QTabBar(fPlayersSheet);
    players->addWidget(fPlaylistTabs);
    players->addWidget(fPlayerTabs);
    players->addStretch();
    fPages->addTab(fPlayersSheet, Translated("Players"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(fPlaylistTabs, &QTabBar::currentChanged, this, [this] { PlaylistTabChange(); });
    connect(fPlayerTabs, &QTabBar::currentChanged, this, [this] { PlayerTabChange(); });
}

TBaseRemoteConfigForm::~TBaseRemoteConfigForm() = default;

void TBaseRemoteConfigForm::SetPlayoutConfig(const TPlayoutConfig& iConfig)
{
    fPlayoutConfig = iConfig;
}

void TBaseRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    RebuildPlaylistTabs();
}

void TBaseRemoteConfigForm::RebuildPlaylistTabs()
{
    {
        const QSignalBlocker block(fPlaylistTabs);
        while (fPlaylistTabs->count() > 0)
            fPlaylistTabs->removeTab(0);
        const int count = std::clamp(fPlayoutConfig.PlaybackControlCount, 0, int(fPlayoutConfig.PlayerCount.size()));
        for (int playlist = 0; playlist < count; ++playlist)
            fPlaylistTabs->addTab(Translated("Playlist %1").arg(playlist + 1));
    }
    PlaylistTabChange();
    const int sheet = fPages->indexOf(fPlayersSheet);
    fPages->setTabVisible(sheet, fPlayersSheetWanted && fPlaylistTabs->count() > 0);
}

void TBaseRemoteConfigForm::PlaylistTabChange()
{
    fSelectedPlaylist = fPlaylistTabs->currentIndex();
    if (fSelectedPlaylist < 0)
        return;
    {
        const QSignalBlocker block(fPlayerTabs);
        while (fPlayerTabs->count() > 0)
            fPlayerTabs->removeTab(0);
        const int players = std::clamp(fPlayoutConfig.PlayerCount.at(fSelectedPlaylist), 0, 8);
        for (int player = 0; player < players; ++player)
            fPlayerTabs->addTab(Translated("Player %1").arg(player + 1));
    }
    PlayerTabChange();
}

void TBaseRemoteConfigForm::PlayerTabChange()
{
    fSelectedPlayer = fPlayerTabs->currentIndex();
    if (fSelectedPlayer >= 0)
        DoPlayerTabChange();
}
