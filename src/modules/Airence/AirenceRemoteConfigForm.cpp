/*
 * Builds the settings pages and moves values between their controls and a remote, with fData as
 * the working record. DoLoad copies the remote's record into fData and fills the color and switch
 * grids; DoSave reads the grids back and hands the whole record over. Player settings take another
 * path: DoPlayerTabChange shows the selected player from fData, and StorePlayer writes each edit
 * into fData at once, so DoSave has nothing to collect for them. The cartwall switch and layout,
 * read timeout, logging and library bypass fData and go through TAirenceRemote's own getters and
 * setters.
 */
#include "modules/Airence/AirenceRemoteConfigForm.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Forms/OptionsCheckList.h"
#include "modules/Airence/AirenceEnumerationTables.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

using namespace AirenceTypes;

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Row order of the color grid. DoLoad and DoSave find a row's state through State(row), so the
// lamp settings of a player state not listed here stay in fData as loaded and are written back
// unchanged.
const QList<TPlayerState> cColorStates{psEmpty, psLoading, psPlaying, psFading, psError, psPaused, psStopped};

} // namespace

KV_DEFINE_CLASS(TAirenceRemoteConfigForm, [](TClassInfoBuilder<TAirenceRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IAirenceRemote::InterfaceID()));
})

TAirenceRemoteConfigForm::TAirenceRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseRemoteConfigForm(iOwner, iContext, iInstance)
{
    RegisterAirenceEnumerationTables();
    setWindowTitle(Translated("D&R Airence Configuration"));
    SetPlayersTabWanted(true);
    const TChannelPlayerPage playerPage = AddChannelPlayerPage(
        PlayersTab(), Translated("USB channel used by this player:"), TEnumSet<TAirencePlayerOptions>::GetCaptions());
    fUSBChannelBox = playerPage.ChannelBox;
    fOptionsList = playerPage.OptionsList;
    // The position in the box is the channel number: 0 is none, 1 is USB 1. DoPlayerTabChange and
    // StorePlayer use the index unconverted, so an entry inserted in between would shift the
    // stored channels.
    fUSBChannelBox->addItem(Translated("none"));
    for (int channel = 1; channel <= cAirenceUSBChannelCount; ++channel)
        fUSBChannelBox->addItem(Translated("USB %1").arg(channel));
    // Connected after the box is filled, since adding the first item to an empty combo box already
    // changes its current index and would call StorePlayer.
    connect(fUSBChannelBox, &QComboBox::currentIndexChanged, this, [this] { StorePlayer(); });
    connect(fOptionsList, &QListWidget::itemChanged, this, [this] { StorePlayer(); });

    auto* cartwall = new QWidget(MainTabs());
    auto* cartwallLayout = new QVBoxLayout(cartwall);
    fCartwallEnabledBox = new QCheckBox(Translated("Use control switches for cartwall"), cartwall);
    cartwallLayout->addWidget(fCartwallEnabledBox);
    auto* buttonsForm = new QFormLayout;
    fCartwallButtonsBox = new QComboBox(cartwall);
    // The captions must stand in enumeration order, because DoLoad and DoSave cast between the
    // index and TAirenceCartwallButtons.
    fCartwallButtonsBox->addItems(TEnum<TAirenceCartwallButtons>::GetCaptions());
    buttonsForm->addRow(Translated("Buttons to use for Cartwall"), fCartwallButtonsBox);
    cartwallLayout->addLayout(buttonsForm);
    auto* colors = new QGroupBox(Translated("Color Settings"), cartwall);
    // The colors follow the order of TAirenceColor: an invalid QColor for acNone (0), then red,
    // green and yellow for 1 to 3. DoLoad and DoSave exchange colors with the grid as these
    // ordinals.
    fColorGrid = new TLampColorGrid(cColorStates, TEnum<TAirenceColor>::GetCaptions(),
                                    {QColor(), QColor(Qt::red), QColor(Qt::green), QColor(Qt::yellow)},
                                    TEnum<TAirenceBlinkSpeed>::GetCaptions(), colors);
    (new QVBoxLayout(colors))->addWidget(fColorGrid);
    cartwallLayout->addWidget(colors);
    MainTabs()->addTab(cartwall, Translated("Cartwall"));

    auto* switches = new QWidget(MainTabs());
    fSwitchGrid = new TCommandGrid(cAirenceSwitchMax, {Translated("SW #"), Translated("On"), Translated("Off")},
                                   {cOnColumn, cOffColumn}, CommandList(), switches);
    for (int row = 0; row < cAirenceSwitchMax; ++row)
        fSwitchGrid->SetFixed(row, 0, QString::number(row + 1));
    (new QVBoxLayout(switches))->addWidget(fSwitchGrid);
    MainTabs()->addTab(switches, Translated("Switches"));

    auto* advanced = new QWidget(MainTabs());
    auto* advancedForm = new QFormLayout(advanced);
    fReadModeBox = new QSpinBox(advanced);
    // A spin box clamps what it is given, so a stored timeout above 600000 ms (ten minutes) shows
    // as 600000 and is saved as that.
    fReadModeBox->setRange(0, 600000);
    advancedForm->addRow(Translated("Read timeout (ms):"), fReadModeBox);
    fLoggingBox = new QCheckBox(Translated("Enable debug log file"), advanced);
    advancedForm->addRow(fLoggingBox);
    fLibraryEdit = new QLineEdit(advanced);
    advancedForm->addRow(Translated("Library:"), fLibraryEdit);
    MainTabs()->addTab(advanced, Translated("Advanced"));
}

TAirenceRemoteConfigForm::~TAirenceRemoteConfigForm() = default;

void TAirenceRemoteConfigForm::DoLoad(IInterface* iObject)
{
    auto* remote = dynamic_cast<TAirenceRemote*>(QueryForced<IAirenceRemote>(iObject).Get());
    fData = QueryForced<IAirenceRemote>(iObject)->GetConfigData();
    // Null for an IAirenceRemote that is not a TAirenceRemote; these five controls then keep what
    // they show, while the record below is still loaded.
    if (remote) {
        fCartwallEnabledBox->setChecked(remote->GetCartwallEnabled());
        fCartwallButtonsBox->setCurrentIndex(int(remote->GetCartwallButtons()));
        fReadModeBox->setValue(remote->GetReadMode());
        fLoggingBox->setChecked(remote->GetEnableLogging());
        fLibraryEdit->setText(remote->GetLibrary());
    }
    for (int row = 0; row < fColorGrid->rowCount(); ++row) {
        const TAirenceColorConfig& lamp = fData.CartwallLEDConfig[fColorGrid->State(row)];
        fColorGrid->SetRow(row, {int(lamp.Color), lamp.Blink, int(lamp.BlinkColor), int(lamp.BlinkSpeed)});
    }
    for (int row = 0; row < cAirenceSwitchMax; ++row) {
        // Grid column and record index differ: On is column 1 and index 1, but Off is column 2 and
        // index 0. Row 0 is switch 1.
        fSwitchGrid->SetCommand(row, cOnColumn, fData.SwitchCommands[std::size_t(row)][1]);
        fSwitchGrid->SetCommand(row, cOffColumn, fData.SwitchCommands[std::size_t(row)][0]);
    }
    // Called last, so that fData already holds this remote's record when the base class loads;
    // DoPlayerTabChange takes the players from it.
    TBaseRemoteConfigForm::DoLoad(iObject);
}

void TAirenceRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoSave(iObject);
    // Comes before the Command() calls below, so that a cell still being edited is settled when
    // they read it.
    fSwitchGrid->EndEdit();
    for (int row = 0; row < fColorGrid->rowCount(); ++row) {
        const TLampColorRow value = fColorGrid->Row(row);
        TAirenceColorConfig& lamp = fData.CartwallLEDConfig[fColorGrid->State(row)];
        lamp.Color = TAirenceColor(value.Color);
        lamp.Blink = value.Blink;
        lamp.BlinkColor = TAirenceColor(value.BlinkColor);
        lamp.BlinkSpeed = TAirenceBlinkSpeed(value.BlinkSpeed);
    }
    for (int row = 0; row < cAirenceSwitchMax; ++row) {
        fData.SwitchCommands[std::size_t(row)][1] = fSwitchGrid->Command(row, cOnColumn);
        fData.SwitchCommands[std::size_t(row)][0] = fSwitchGrid->Command(row, cOffColumn);
    }
    const TRef<IAirenceRemote> remote = QueryForced<IAirenceRemote>(iObject);
    if (auto* airence = dynamic_cast<TAirenceRemote*>(remote.Get())) {
        airence->SetCartwallEnabled(fCartwallEnabledBox->isChecked());
        airence->SetCartwallButtons(TAirenceCartwallButtons(fCartwallButtonsBox->currentIndex()));
        airence->SetReadMode(fReadModeBox->value());
        airence->SetEnableLogging(fLoggingBox->isChecked());
        airence->SetLibrary(fLibraryEdit->text().trimmed());
    }
    remote->SetConfigData(fData);
}

void TAirenceRemoteConfigForm::DoPlayerTabChange()
{
    // With no valid player selected there is no entry for At() to return, so the controls stay as
    // they are.
    if (!TPlayerConfigArray<TAirencePlayerConfig>::Holds(SelectedPlaylist(), SelectedPlayer()))
        return;
    const TAirencePlayerConfig& player = fData.PlayerConfig.At(SelectedPlaylist(), SelectedPlayer());
    // Setting the controls fires the signals connected to StorePlayer. Without the flag,
    // setCurrentIndex() would make it store the check marks still shown for the previous player
    // into the newly selected one.
    fShowing = true;
    // A channel outside the list shows as the nearest entry, for example -1 as none. fData keeps
    // the -1 until this player is edited, when StorePlayer writes the index shown.
    fUSBChannelBox->setCurrentIndex(std::clamp(player.USBChannel, 0, cAirenceUSBChannelCount));
    SetCheckedOptions(fOptionsList, player.Options.Mask());
    fShowing = false;
}

void TAirenceRemoteConfigForm::StorePlayer()
{
    if (fShowing || !TPlayerConfigArray<TAirencePlayerConfig>::Holds(SelectedPlaylist(), SelectedPlayer()))
        return;
    TAirencePlayerConfig& player = fData.PlayerConfig.At(SelectedPlaylist(), SelectedPlayer());
    player.USBChannel = fUSBChannelBox->currentIndex();
    player.Options = TAirencePlayerOptions::FromMask(CheckedOptions(fOptionsList));
}
