/*
 * Builds the pages for one remote and moves its settings between the widgets and the working copy
 * fConfigData. DoLoad fills the copy and then the widgets; DoSave reads the widgets back and hands
 * the copy to the remote. The player page works differently, because one set of widgets serves
 * whichever player is selected: DoPlayerTabChange shows that player's entry and PlayerEdited
 * stores an edit in it at once. fShowingPlayer keeps the first from setting off the second.
 */
#include "modules/DHD/Forms/RM2200DRemoteConfigForm.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Forms/OptionsCheckList.h"
#include "modules/DHD/DHDRemoteIntf.h"
#include "modules/DHD/Forms/DHDConfigPages.h"
#include "modules/DHD/Forms/DHDPacketMonitor.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Marks an element without an audio source. 0 cannot serve for that, since it counts as an ID when
// the faders are matched; for fixed faders 0 is the unassigned number.
constexpr qint32 cNoAudioID = -1;

// "Fixed fader number:" or "Audio Source ID:" on iParent's form.
void AddAssignment(QFormLayout* iForm, QWidget* iParent, QLineEdit*& oFader, QLineEdit*& oAudioID)
{
    // The out parameters are set inside the addRow arguments, so the caller's member points to the
    // edit once the row exists.
    iForm->addRow(Translated("Fixed fader number:"), oFader = NewDHDNumberEdit(iParent));
    iForm->addRow(Translated("Audio Source ID:"), oAudioID = NewDHDNumberEdit(iParent));
}

} // namespace

// Names the same interface that DoLoad and DoSave query the object for; keep the three in step.
KV_DEFINE_CLASS(TRM2200DRemoteConfigForm, [](TClassInfoBuilder<TRM2200DRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IRM2200DRemote::InterfaceID()));
})

TRM2200DRemoteConfigForm::TRM2200DRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseTCPRemoteConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("Configure DHD RM2200D Remote Control"));

    SetPlayersTabWanted(true);
    auto* player = new QWidget(PlayersTab());
    auto* playerLayout = new QVBoxLayout(player);
    auto* playerForm = new QFormLayout();
    AddAssignment(playerForm, player, fPlayerFader, fPlayerAudioID);
    playerLayout->addLayout(playerForm);
    fPlayerOptions = AddDHDOptionsGroup(player, playerLayout, TEnumSet<TRM2200DPlayerOptions>::GetCaptions());
    // The cast is unchecked and relies on the players tab having a QVBoxLayout as its layout.
    static_cast<QVBoxLayout*>(PlayersTab()->layout())->addWidget(player);
    // textEdited fires only for typing, not for setText, but itemChanged also fires when code
    // changes an item. That is why PlayerEdited needs the fShowingPlayer test.
    connect(fPlayerFader, &QLineEdit::textEdited, this, [this] { PlayerEdited(); });
    connect(fPlayerAudioID, &QLineEdit::textEdited, this, [this] { PlayerEdited(); });
    connect(fPlayerOptions, &QListWidget::itemChanged, this, [this] { PlayerEdited(); });

    auto* cartwall = new QWidget(MainTabs());
    auto* cartwallLayout = new QVBoxLayout(cartwall);
    auto* cartwallForm = new QFormLayout();
    AddAssignment(cartwallForm, cartwall, fCartwallFader, fCartwallAudioID);
    cartwallLayout->addLayout(cartwallForm);
    auto* cartPlayers = new QGroupBox(Translated("Player Logic IDs"), cartwall);
    // Without an instance there is no playout configuration to count from, so the grid is created
    // for 0 cart players.
    fCartPlayers = new TDHDCartPlayerGrid(
        iInstance ? ConfiguredCartPlayerCount(iInstance->GetPlayoutConfig()) : 0, {}, cartPlayers);
    (new QVBoxLayout(cartPlayers))->addWidget(fCartPlayers);
    cartwallLayout->addWidget(cartPlayers);
    MainTabs()->addTab(cartwall, Translated("Cartwall"));

    auto* vt = new QTabWidget(MainTabs());
    const QStringList vtCaptions = TEnum<TDHDVTChannel>::GetCaptions();
    // The page index is also the TDHDVTChannel value by which the header's accessors pick an edit,
    // so the order of pages must follow the enum. A missing caption gives an empty tab title.
    for (int channel = 0; channel < int(fVTFader.size()); ++channel) {
        auto* page = new QWidget(vt);
        auto* form = new QFormLayout(page);
        AddAssignment(form, page, fVTFader[std::size_t(channel)], fVTAudioID[std::size_t(channel)]);
        vt->addTab(page, vtCaptions.value(channel));
    }
    MainTabs()->addTab(vt, Translated("Voice Tracking"));

    // The console reports buttons 1 to 165; a row for button 0 would do nothing.
    fButtons = new TDHDNumberedCommandGrid(Translated("Button"), 1, cMaxRM2200DButton, CommandList(), MainTabs());
    MainTabs()->addTab(fButtons, Translated("Buttons"));

    auto* monitor = new QWidget(MainTabs());
    fMonitor = new TDHDPacketMonitor(iInstance, monitor);
    (new QVBoxLayout(monitor))->addWidget(fMonitor);
    MainTabs()->addTab(monitor, Translated("Monitor"));
}

// The widgets are Qt children within the form, so their parents delete them and the raw pointers
// need no cleanup.
TRM2200DRemoteConfigForm::~TRM2200DRemoteConfigForm() = default;

void TRM2200DRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseTCPRemoteConfigForm::DoLoad(iObject);
    const TRef<IRM2200DRemote> remote = QueryForced<IRM2200DRemote>(iObject);
    // Must come before any widget is filled, because all the pages below show values from this
    // copy.
    fConfigData = remote->GetConfigData();
    ShowDHDNumber(fCartwallFader, fConfigData.CartwallConfig.Fader);
    ShowDHDNumber(fCartwallAudioID, fConfigData.CartwallConfig.AudioID, cNoAudioID);
    for (int row = 0; row < fCartPlayers->rowCount(); ++row) {
        const TRM2200DCartPlayerConfig& cart = fConfigData.CartPlayerConfig[std::size_t(row)];
        ShowDHDNumberCell(fCartPlayers, row, TDHDCartPlayerGrid::cStartColumn, cart.StartButton);
        fCartPlayers->ShowType(row, cart.StartLogicType);
    }
    for (std::size_t channel = 0; channel < fVTFader.size(); ++channel) {
        ShowDHDNumber(fVTFader[channel], fConfigData.VTConfig[channel].Fader);
        ShowDHDNumber(fVTAudioID[channel], fConfigData.VTConfig[channel].AudioID, cNoAudioID);
    }
    fButtons->ShowCommands(fConfigData.ButtonCommands);
    // Shows the selected player's entry from the record just loaded; until then the page has only
    // the values of the default record or of an earlier load.
    DoPlayerTabChange();
    fMonitor->Observe(remote.Get());
}

void TRM2200DRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseTCPRemoteConfigForm::DoSave(iObject);
    fConfigData.CartwallConfig.Fader = DHDNumber(fCartwallFader);
    fConfigData.CartwallConfig.AudioID = DHDNumber(fCartwallAudioID, cNoAudioID);
    // Open cell edits count.
    fCartPlayers->setCurrentCell(-1, -1);
    // Runs over the grid's rows, not the record's array: entries for cart players beyond the last
    // row keep their loaded values and are saved back unchanged. The current cell is given up
    // first so that text still in a cell editor reaches the cell before it is read.
    for (int row = 0; row < fCartPlayers->rowCount(); ++row) {
        TRM2200DCartPlayerConfig& cart = fConfigData.CartPlayerConfig[std::size_t(row)];
        cart.StartButton = DHDNumberCell(fCartPlayers, row, TDHDCartPlayerGrid::cStartColumn);
        cart.StartLogicType = fCartPlayers->Type(row);
    }
    for (std::size_t channel = 0; channel < fVTFader.size(); ++channel) {
        fConfigData.VTConfig[channel].Fader = DHDNumber(fVTFader[channel]);
        fConfigData.VTConfig[channel].AudioID = DHDNumber(fVTAudioID[channel], cNoAudioID);
    }
    fButtons->ReadCommands(fConfigData.ButtonCommands);
    // The player entries are not read from widgets here, because PlayerEdited has already stored
    // them in the copy.
    QueryForced<IRM2200DRemote>(iObject)->SetConfigData(fConfigData);
}

void TRM2200DRemoteConfigForm::DoPlayerTabChange()
{
    // Without a valid playlist and player there is no entry to show, and At must not be called;
    // the page then stays as it is.
    if (!TPlayerConfigArray<TRM2200DPlayerConfig>::Holds(SelectedPlaylist(), SelectedPlayer()))
        return;
    // Set while the widgets change from one player to the next. Without it, the first option
    // ticked by code would call PlayerEdited and store a mix of the old and new player's options
    // in the new player's entry.
    fShowingPlayer = true;
    const TRM2200DPlayerConfig& config = fConfigData.PlayerConfig.At(SelectedPlaylist(), SelectedPlayer());
    ShowDHDNumber(fPlayerFader, config.Fader);
    ShowDHDNumber(fPlayerAudioID, config.AudioID, cNoAudioID);
    SetCheckedOptions(fPlayerOptions, config.Options.Mask());
    fShowingPlayer = false;
}

void TRM2200DRemoteConfigForm::PlayerEdited()
{
    if (fShowingPlayer || !TPlayerConfigArray<TRM2200DPlayerConfig>::Holds(SelectedPlaylist(), SelectedPlayer()))
        return;
    // A reference into the working copy, so the edit survives a switch to another player but
    // reaches the remote only through DoSave.
    TRM2200DPlayerConfig& config = fConfigData.PlayerConfig.At(SelectedPlaylist(), SelectedPlayer());
    // Whichever widget changed, the whole entry is read again, so the three widgets must all show
    // the selected player at this point.
    config.Fader = DHDNumber(fPlayerFader);
    config.AudioID = DHDNumber(fPlayerAudioID, cNoAudioID);
    config.Options = TRM2200DPlayerOptions::FromMask(CheckedOptions(fPlayerOptions));
}
