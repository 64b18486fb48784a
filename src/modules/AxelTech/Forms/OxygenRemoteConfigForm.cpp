/*
 * Builds the Oxygen remote's settings pages and moves values between their widgets and one working
 * copy, fData. DoLoad fills the copy from the remote; DoSave collects the cartwall channel and the
 * commands into it and hands it over whole. Player settings take another path: their widgets show
 * one selected player at a time, so StorePlayer writes each edit into the copy at once, and
 * DoPlayerTabChange shows the newly selected player from it. fShowing keeps that display from
 * being stored as an edit.
 */
#include "modules/AxelTech/Forms/OxygenRemoteConfigForm.h"

#include "Remotes/Forms/OptionsCheckList.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Must match the number of TOxygenChannelCommand values and the inner size of ChannelCommands,
// because the grid's rows are split into channel and command with it.
constexpr int cCommandsPerChannel = 6;

// "none", then 1 to 16: the item index is the channel.
QComboBox* NewChannelBox(QWidget* iParent)
{
    auto* box = new QComboBox(iParent);
    box->addItem(Translated("none"));
    for (int channel = 1; channel <= cOxygenChannelCount; ++channel)
        box->addItem(QString::number(channel));
    return box;
}

QComboBox* AddAssignment(QWidget* iPage, QVBoxLayout* iLayout)
{
    auto* group = new QGroupBox(Translated("Assignment"), iPage);
    auto* form = new QFormLayout(group);
    QComboBox* box = NewChannelBox(group);
    form->addRow(Translated("Channel:"), box);
    iLayout->addWidget(group);
    return box;
}

} // namespace

KV_DEFINE_CLASS(TOxygenRemoteConfigForm, [](TClassInfoBuilder<TOxygenRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IOxygenRemote::InterfaceID()));
})

TOxygenRemoteConfigForm::TOxygenRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseTCPRemoteConfigForm(iOwner, iContext, iInstance)
{
    SetPlayersTabWanted(true);
    auto* playerPage = new QWidget(PlayersTab());
    auto* playerLayout = new QVBoxLayout(playerPage);
    fChannelBox = AddAssignment(playerPage, playerLayout);
    auto* options = new QGroupBox(Translated("Options"), playerPage);
    fOptionsList = NewOptionsCheckList(TEnumSet<TOxygenPlayerOptions>::GetCaptions(), options);
    (new QVBoxLayout(options))->addWidget(fOptionsList);
    playerLayout->addWidget(options);
    playerLayout->addStretch();
    static_cast<QVBoxLayout*>(PlayersTab()->layout())->addWidget(playerPage);
    // Connected only after both widgets have their items, so that building the page does not call
    // StorePlayer.
    connect(fChannelBox, &QComboBox::currentIndexChanged, this, [this] { StorePlayer(); });
    connect(fOptionsList, &QListWidget::itemChanged, this, [this] { StorePlayer(); });

    auto* cartwall = new QWidget(MainTabs());
    auto* cartwallLayout = new QVBoxLayout(cartwall);
    fCartwallChannelBox = AddAssignment(cartwall, cartwallLayout);
    cartwallLayout->addStretch();
    MainTabs()->addTab(cartwall, Translated("Cartwall"));

    auto* commands = new QWidget(MainTabs());
    const int rows = cOxygenChannelCount * cCommandsPerChannel;
    fCommandGrid =
        new TCommandGrid(rows, {Translated("Function"), Translated("Command")}, {1}, CommandList(), commands);
    const QStringList captions = TEnum<TOxygenChannelCommand>::GetCaptions();
    // Rows run channel by channel. Row 20 gives 20 / 6 + 1 = 4 and 20 % 6 = 2, which is channel 4
    // with occFaderstartOn. DoLoad and DoSave use the same arithmetic and must change with it.
    for (int row = 0; row < rows; ++row)
        fCommandGrid->SetFixed(row, 0,
                               Translated("Ch. %1 %2")
                                   .arg(row / cCommandsPerChannel + 1)
                                   .arg(captions.value(row % cCommandsPerChannel)));
    (new QVBoxLayout(commands))->addWidget(fCommandGrid);
    MainTabs()->addTab(commands, Translated("Commands"));
}

TOxygenRemoteConfigForm::~TOxygenRemoteConfigForm() = default;

void TOxygenRemoteConfigForm::DoLoad(IInterface* iObject)
{
    fData = QueryForced<IOxygenRemote>(iObject)->GetConfigData();
    // A stored channel outside 0 to 16, such as 20, shows as "none". Saving then writes 0, since
    // DoSave takes the box's index.
    fCartwallChannelBox->setCurrentIndex(
        fData.CartwallChannel >= 0 && fData.CartwallChannel <= cOxygenChannelCount ? fData.CartwallChannel : 0);
    for (int row = 0; row < fCommandGrid->rowCount(); ++row)
        fCommandGrid->SetCommand(row, 1,
                                 fData.Command(row / cCommandsPerChannel + 1,
                                               static_cast<TOxygenChannelCommand>(row % cCommandsPerChannel)));
    TBaseTCPRemoteConfigForm::DoLoad(iObject);
}

void TOxygenRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseTCPRemoteConfigForm::DoSave(iObject);
    // Text in an open cell editor has to reach the grid before the loop below reads the commands,
    // or the last entry would be lost.
    fCommandGrid->EndEdit();
    fData.CartwallChannel = fCartwallChannelBox->currentIndex();
    for (int row = 0; row < fCommandGrid->rowCount(); ++row)
        fData.Command(row / cCommandsPerChannel + 1, static_cast<TOxygenChannelCommand>(row % cCommandsPerChannel)) =
            fCommandGrid->Command(row, 1);
    // The player settings need no collecting here: StorePlayer has already put them into fData.
    QueryForced<IOxygenRemote>(iObject)->SetConfigData(fData);
}

void TOxygenRemoteConfigForm::DoPlayerTabChange()
{
    if (!TPlayerConfigArray<TOxygenPlayerConfig>::Holds(SelectedPlaylist(), SelectedPlayer()))
        return;
    const TOxygenPlayerConfig& player = fData.PlayerConfig.At(SelectedPlaylist(), SelectedPlayer());
    // Setting the widgets emits the signals that lead to StorePlayer. Without this flag the new
    // channel would be stored together with the options still checked for the previous player, and
    // since player refers into fData, the next line would then show those wrong options.
    fShowing = true;
    // An out-of-range channel shows as "none" here but stays in fData until this player is edited.
    // Any edit, even of an option, then stores 0.
    fChannelBox->setCurrentIndex(player.Channel >= 0 && player.Channel <= cOxygenChannelCount ? player.Channel : 0);
    SetCheckedOptions(fOptionsList, player.Options.Mask());
    fShowing = false;
}

void TOxygenRemoteConfigForm::StorePlayer()
{
    if (fShowing || !TPlayerConfigArray<TOxygenPlayerConfig>::Holds(SelectedPlaylist(), SelectedPlayer()))
        return;
    TOxygenPlayerConfig& player = fData.PlayerConfig.At(SelectedPlaylist(), SelectedPlayer());
    player.Channel = fChannelBox->currentIndex();
    player.Options = TOxygenPlayerOptions::FromMask(CheckedOptions(fOptionsList));
}
