/*
 * Builds the settings dialog shared by both console models and moves settings between its widgets
 * and a remote. Loading copies the remote's model and configuration into fModel and fData, fits
 * lists and grids to the model, then fills the widgets. Edits to a player go into fData at once,
 * while colours, commands and connection settings are gathered from their widgets only on saving,
 * which ends by handing fData back to the remote. The flag fShowing separates changes made by the
 * form from those made by the user.
 */
#include "modules/Airlite/AirliteRemoteConfigForm.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Forms/OptionsCheckList.h"
#include "modules/Airlite/AirliteEnumerationTables.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QVBoxLayout>

using namespace AirliteTypes;

namespace {

QString Translated(const char* iText)
{
    // All texts share one translation context; a text without a translation comes back unchanged.
    return QCoreApplication::translate("Kestrova", iText);
}

// Sets which states get a lamp row. A state left out, such as psOffAir, keeps its stored lamp
// setting, because saving overwrites only the entries that have a row.
const QList<TPlayerState> cColorStates{psEmpty, psLoading, psPlaying, psFading, psError, psPaused, psStopped};

QLineEdit* NewPortEdit(QWidget* iParent)
{
    auto* edit = new QLineEdit(iParent);
    // The edit is the validator's parent because setValidator takes no ownership. The range checks
    // typed input only, not text set by DoLoad.
    edit->setValidator(new QIntValidator(0, 65535, edit));
    return edit;
}

} // namespace

// Names the interface rather than a class, so one form serves both remotes derived from
// TBaseAirliteRemote; they differ here only through GetModelConfig.
KV_DEFINE_CLASS(TAirliteRemoteConfigForm, [](TClassInfoBuilder<TAirliteRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IAirliteRemote::InterfaceID()));
})

TAirliteRemoteConfigForm::TAirliteRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseRemoteConfigForm(iOwner, iContext, iInstance)
{
    // Has to precede the caption lookups below, which fill the option list, combo boxes and grids.
    RegisterAirliteEnumerationTables();
    setWindowTitle(Translated("D&R Airlite/Webstation Configuration"));
    SetPlayersTabWanted(true);
    const TChannelPlayerPage playerPage = AddChannelPlayerPage(
        PlayersTab(), Translated("USB channel used by this player:"), TEnumSet<TAirlitePlayerOptions>::GetCaptions());
    fUSBChannelBox = playerPage.ChannelBox;
    fOptionsList = playerPage.OptionsList;
    // Both signals also fire when the form itself changes the widgets, so StorePlayer checks
    // fShowing first.
    connect(fUSBChannelBox, &QComboBox::currentIndexChanged, this, [this] { StorePlayer(); });
    connect(fOptionsList, &QListWidget::itemChanged, this, [this] { StorePlayer(); });

    auto* cartwall = new QWidget(MainTabs());
    auto* cartwallLayout = new QVBoxLayout(cartwall);
    fCartwallEnabledBox = new QCheckBox(Translated("Use control switches for cartwall"), cartwall);
    cartwallLayout->addWidget(fCartwallEnabledBox);
    auto* cartwallForm = new QFormLayout;
    fCartwallButtonsBox = new QComboBox(cartwall);
    // DoLoad and DoSave cast between box index and enum value, so captions must stand in enum
    // order starting at 0. The colour and blink speed lists below rely on the same rule.
    fCartwallButtonsBox->addItems(TEnum<TAirliteCartwallButtons>::GetCaptions());
    cartwallForm->addRow(Translated("Buttons to use for Cartwall"), fCartwallButtonsBox);
    fCartwallUSBChannelBox = new QComboBox(cartwall);
    cartwallForm->addRow(Translated("USB channel used by cartwall:"), fCartwallUSBChannelBox);
    cartwallLayout->addLayout(cartwallForm);
    auto* colors = new QGroupBox(Translated("Color Settings"), cartwall);
    fColorGrid = new TLampColorGrid(cColorStates, TEnum<TAirliteColor>::GetCaptions(),
                                    {QColor(), QColor(Qt::red), QColor(Qt::green)},
                                    TEnum<TAirliteBlinkSpeed>::GetCaptions(), colors);
    (new QVBoxLayout(colors))->addWidget(fColorGrid);
    cartwallLayout->addWidget(colors);
    MainTabs()->addTab(cartwall, Translated("Cartwall"));

    auto* modules = new QWidget(MainTabs());
    // Sized for the largest console because the model is unknown until DoLoad; ShowModel then
    // hides the surplus. Rows run module by module: with 5 commands per module, row 7 would be
    // module 2 (7 / 5 = 1, counted from 0), command 2 (7 % 5).
    fModuleGrid = new TCommandGrid(cAirliteMaxModules * cAirliteModuleCommandCount,
                                   {QString(), Translated("On"), Translated("Off")}, {cOnColumn, cOffColumn},
                                   CommandList(), modules);
    for (int module = 1; module <= cAirliteMaxModules; ++module)
        for (int command = 0; command < cAirliteModuleCommandCount; ++command)
            fModuleGrid->SetFixed((module - 1) * cAirliteModuleCommandCount + command, 0,
                                  Translated("Module %1 %2")
                                      .arg(module)
                                      .arg(TEnum<TAirliteModuleCommand>::ToCaption(TAirliteModuleCommand(command))));
    (new QVBoxLayout(modules))->addWidget(fModuleGrid);
    MainTabs()->addTab(modules, Translated("Modules"));

    auto* switches = new QWidget(MainTabs());
    fSwitchGrid = new TCommandGrid(cAirliteSwitchCount, {Translated("Switch"), Translated("On"), Translated("Off")},
                                   {cOnColumn, cOffColumn}, CommandList(), switches);
    for (int sw = 0; sw < cAirliteSwitchCount; ++sw)
        fSwitchGrid->SetFixed(sw, 0, TEnum<TAirliteSwitch>::ToCaption(TAirliteSwitch(sw)));
    (new QVBoxLayout(switches))->addWidget(fSwitchGrid);
    MainTabs()->addTab(switches, Translated("Switches"));

    auto* advanced = new QWidget(MainTabs());
    auto* advancedForm = new QFormLayout(advanced);
    fSendPortEdit = NewPortEdit(advanced);
    advancedForm->addRow(Translated("UDP send port:"), fSendPortEdit);
    fReceivePortEdit = NewPortEdit(advanced);
    advancedForm->addRow(Translated("UDP receive port:"), fReceivePortEdit);
    fHostEdit = new QLineEdit(advanced);
    advancedForm->addRow(Translated("Host:"), fHostEdit);
    fLibraryEdit = new QLineEdit(advanced);
    advancedForm->addRow(Translated("Library:"), fLibraryEdit);
    MainTabs()->addTab(advanced, Translated("Advanced"));
}

TAirliteRemoteConfigForm::~TAirliteRemoteConfigForm() = default;

void TAirliteRemoteConfigForm::ShowModel()
{
    // Clearing and refilling moves the current index to -1 and then 0. DoLoad has already filled
    // fData by now, so without the flag StorePlayer would overwrite the selected player's channel
    // with "none".
    fShowing = true;
    for (QComboBox* box : {fUSBChannelBox, fCartwallUSBChannelBox}) {
        box->clear();
        box->addItem(Translated("none"));
        // The item index equals the stored channel: 0 is none, n the n-th USB module. Only the
        // label adds the offset, so with an offset of 2, channel 1 reads "Module 3 (USB 1)".
        for (int usb = 1; usb <= fModel.USBModuleCount; ++usb)
            box->addItem(Translated("Module %1 (USB %2)").arg(usb + fModel.USBModuleOffset).arg(usb));
    }
    fShowing = false;
    // Hidden rows are still loaded and saved, so commands for modules or switches the model lacks
    // survive a save.
    for (int row = 0; row < fModuleGrid->rowCount(); ++row)
        fModuleGrid->setRowHidden(row, row / cAirliteModuleCommandCount >= fModel.ModuleCount);
    for (int sw = 0; sw < cAirliteSwitchCount; ++sw)
        fSwitchGrid->setRowHidden(sw, !fModel.Switches.Contains(TAirliteSwitch(sw)));
}

void TAirliteRemoteConfigForm::DoLoad(IInterface* iObject)
{
    const TRef<IAirliteRemote> remote = QueryForced<IAirliteRemote>(iObject);
    fModel = remote->GetModelConfig();
    fData = remote->GetConfigData();
    // Must run before any channel is selected below, since it creates the items those indexes
    // refer to.
    ShowModel();
    // These settings are not part of IAirliteRemote, hence the cast to the implementing class; the
    // configuration data travels through the interface either way.
    if (auto* airlite = dynamic_cast<TBaseAirliteRemote*>(remote.Get())) {
        fCartwallEnabledBox->setChecked(airlite->GetCartwallEnabled());
        fCartwallButtonsBox->setCurrentIndex(int(airlite->GetCartwallButtons()));
        // A channel beyond the model's range shows as the last one: 5 on a model with 4 USB
        // modules selects 4, and the next save stores 4.
        fCartwallUSBChannelBox->setCurrentIndex(std::clamp(airlite->GetCartwallUSBChannel(), 0, fModel.USBModuleCount));
        fSendPortEdit->setText(QString::number(airlite->GetSendPort()));
        fReceivePortEdit->setText(QString::number(airlite->GetReceivePort()));
        fHostEdit->setText(airlite->GetHost());
        fLibraryEdit->setText(airlite->GetLibrary());
    }
    for (int row = 0; row < fColorGrid->rowCount(); ++row) {
        const TAirliteColorConfig& lamp = fData.CartwallLEDConfig[fColorGrid->State(row)];
        fColorGrid->SetRow(row, {int(lamp.Color), lamp.Blink, int(lamp.BlinkColor), int(lamp.BlinkSpeed)});
    }
    for (int row = 0; row < fModuleGrid->rowCount(); ++row) {
        const auto& commands = fData.ModuleCommands[std::size_t(row / cAirliteModuleCommandCount)]
                                                   [std::size_t(row % cAirliteModuleCommandCount)];
        // Index 1 holds the "on" command and 0 the "off" command; for switches, pressed and
        // released.
        fModuleGrid->SetCommand(row, cOnColumn, commands[1]);
        fModuleGrid->SetCommand(row, cOffColumn, commands[0]);
    }
    for (int sw = 0; sw < cAirliteSwitchCount; ++sw) {
        fSwitchGrid->SetCommand(sw, cOnColumn, fData.SwitchCommands[std::size_t(sw)][1]);
        fSwitchGrid->SetCommand(sw, cOffColumn, fData.SwitchCommands[std::size_t(sw)][0]);
    }
    // Runs last, once fModel and fData hold the new remote's values.
    TBaseRemoteConfigForm::DoLoad(iObject);
}

void TAirliteRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoSave(iObject);
    // Ends editing in both grids before their commands are read below.
    fModuleGrid->EndEdit();
    fSwitchGrid->EndEdit();
    for (int row = 0; row < fColorGrid->rowCount(); ++row) {
        const TLampColorRow value = fColorGrid->Row(row);
        TAirliteColorConfig& lamp = fData.CartwallLEDConfig[fColorGrid->State(row)];
        lamp.Color = TAirliteColor(value.Color);
        lamp.Blink = value.Blink;
        lamp.BlinkColor = TAirliteColor(value.BlinkColor);
        lamp.BlinkSpeed = TAirliteBlinkSpeed(value.BlinkSpeed);
    }
    for (int row = 0; row < fModuleGrid->rowCount(); ++row) {
        auto& commands = fData.ModuleCommands[std::size_t(row / cAirliteModuleCommandCount)]
                                             [std::size_t(row % cAirliteModuleCommandCount)];
        commands[1] = fModuleGrid->Command(row, cOnColumn);
        commands[0] = fModuleGrid->Command(row, cOffColumn);
    }
    for (int sw = 0; sw < cAirliteSwitchCount; ++sw) {
        fData.SwitchCommands[std::size_t(sw)][1] = fSwitchGrid->Command(sw, cOnColumn);
        fData.SwitchCommands[std::size_t(sw)][0] = fSwitchGrid->Command(sw, cOffColumn);
    }
    // Player settings need no gathering here, as StorePlayer has kept fData current.
    const TRef<IAirliteRemote> remote = QueryForced<IAirliteRemote>(iObject);
    if (auto* airlite = dynamic_cast<TBaseAirliteRemote*>(remote.Get())) {
        airlite->SetCartwallEnabled(fCartwallEnabledBox->isChecked());
        airlite->SetCartwallButtons(TAirliteCartwallButtons(fCartwallButtonsBox->currentIndex()));
        // An index of -1, meaning no selection, is stored as 0, none.
        airlite->SetCartwallUSBChannel(std::max(0, fCartwallUSBChannelBox->currentIndex()));
        // An empty port field converts to 0.
        airlite->SetSendPort(fSendPortEdit->text().toInt());
        airlite->SetReceivePort(fReceivePortEdit->text().toInt());
        airlite->SetHost(fHostEdit->text().trimmed());
        airlite->SetLibrary(fLibraryEdit->text().trimmed());
    }
    remote->SetConfigData(fData);
}

void TAirliteRemoteConfigForm::DoPlayerTabChange()
{
    if (!TPlayerConfigArray<TAirlitePlayerConfig>::Holds(SelectedPlaylist(), SelectedPlayer()))
        return;
    const TAirlitePlayerConfig& player = fData.PlayerConfig.At(SelectedPlaylist(), SelectedPlayer());
    // Setting the channel would otherwise trigger StorePlayer while the list still shows the
    // previous player's options, copying them to the newly selected player. The clamped channel is
    // likewise not written back until the user changes something.
    fShowing = true;
    fUSBChannelBox->setCurrentIndex(std::clamp(player.USBChannel, 0, fModel.USBModuleCount));
    SetCheckedOptions(fOptionsList, player.Options.Mask());
    fShowing = false;
}

void TAirliteRemoteConfigForm::StorePlayer()
{
    // Writes to fData alone; the remote sees the change only when DoSave passes it on.
    if (fShowing || !TPlayerConfigArray<TAirlitePlayerConfig>::Holds(SelectedPlaylist(), SelectedPlayer()))
        return;
    TAirlitePlayerConfig& player = fData.PlayerConfig.At(SelectedPlaylist(), SelectedPlayer());
    player.USBChannel = std::max(0, fUSBChannelBox->currentIndex());
    player.Options = TAirlitePlayerOptions::FromMask(CheckedOptions(fOptionsList));
}
