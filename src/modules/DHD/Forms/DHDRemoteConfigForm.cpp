/*
 * Builds the pages of the dialog and moves values between their widgets and fConfigData, which
 * DoLoad fills from the remote and DoSave hands back. The player page is one set of widgets shared
 * by the players: DoPlayerTabChange shows the record of the selected player, and PlayerEdited
 * writes changes back into it as they happen. The cartwall, voice-tracking and logic pages are
 * read back on save. The three imported lists live in their memos, so the channel selection and
 * the logic descriptions work on the current memo text, saved or not.
 */
#include "modules/DHD/Forms/DHDRemoteConfigForm.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Remotes/Serial/SerialPortManagerIntf.h"
#include "Remotes/Forms/OptionsCheckList.h"
#include "modules/DHD/DHDChannelList.h"
#include "modules/DHD/DHDRemote.h"
#include "modules/DHD/DHDRemoteIntf.h"
#include "modules/DHD/Forms/DHDConfigPages.h"
#include "modules/DHD/Forms/DHDPacketMonitor.h"
#include "modules/DHD/Forms/DHDToolboxImport.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// Looks the text up in the "Kestrova" translation context; Qt returns iText itself when there is
// no translation.
QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// One list entry per memo line. Trailing empty lines are dropped but blank lines in between stay:
// "a\n\nb\n\n" gives "a", "", "b". An empty memo splits into one empty string, which the loop
// removes, so the result is an empty list.
QStringList MemoLines(const QPlainTextEdit* iMemo)
{
    QStringList lines = iMemo->toPlainText().split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void ShowLines(QPlainTextEdit* iMemo, const QStringList& iLines)
{
    iMemo->setPlainText(iLines.join(QLatin1Char('\n')));
}

// The group and the memo belong to the page through their Qt parents, so the returned pointer must
// not be deleted. Wrapping is off because each line is one list entry and should look like one.
QPlainTextEdit* Memo(QWidget* iPage, QVBoxLayout* iLayout, const char* iCaption)
{
    auto* group = new QGroupBox(Translated(iCaption), iPage);
    auto* memo = new QPlainTextEdit(group);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    (new QVBoxLayout(group))->addWidget(memo);
    iLayout->addWidget(group);
    return memo;
}

// "FaderStart logic:", the fader and the fader channel, and for players
// and the cartwall "PFL logic:".
TDHDFaderFields AddFaderFields(QFormLayout* iForm, QWidget* iParent, const TDHDLogicDescriptionSource& iDescriptions,
                               bool iVoiceTracking)
{
    TDHDFaderFields fields;
    iForm->addRow(Translated("FaderStart logic:"), fields.StartLogic = new TLogicEditLink(iParent, iDescriptions));
    iForm->addRow(Translated(iVoiceTracking ? "Fixed fader number:" : "or fader number:"),
                  fields.Fader = NewDHDNumberEdit(iParent));
    iForm->addRow(Translated("Fader channel number:"), fields.FaderChannel = NewDHDNumberEdit(iParent));
    // For voice tracking PFLLogic stays null, so code that works on any TDHDFaderFields has to
    // test it first, as SelectFaderChannel does.
    if (iVoiceTracking)
        iForm->addRow(QString(), new QLabel(Translated("(Firmware 06.xx.xx and up)"), iParent));
    else
        iForm->addRow(Translated("PFL logic:"), fields.PFLLogic = new TLogicEditLink(iParent, iDescriptions));
    return fields;
}

// One body serves the player, cartwall and voice-tracking records. Whether the record has a
// PFLLogic member is decided at compile time, so the branch vanishes for a record without one. For
// a record with one, iFields must have been made with iVoiceTracking false, or PFLLogic is null
// here.
template <class R>
void ShowFaderFields(const TDHDFaderFields& iFields, const R& iRecord)
{
    ShowDHDNumber(iFields.StartLogic->Edit(), iRecord.StartLogic);
    ShowDHDNumber(iFields.Fader, iRecord.Fader);
    ShowDHDNumber(iFields.FaderChannel, iRecord.FaderChannel);
    if constexpr (requires { iRecord.PFLLogic; })
        ShowDHDNumber(iFields.PFLLogic->Edit(), iRecord.PFLLogic);
}

// The reverse of ShowFaderFields, with the same rule for PFLLogic. It touches just these members;
// state logics and options are read by the callers.
template <class R>
void ReadFaderFields(const TDHDFaderFields& iFields, R& ioRecord)
{
    ioRecord.StartLogic = DHDNumber(iFields.StartLogic->Edit());
    ioRecord.Fader = DHDNumber(iFields.Fader);
    ioRecord.FaderChannel = DHDNumber(iFields.FaderChannel);
    if constexpr (requires { ioRecord.PFLLogic; })
        ioRecord.PFLLogic = DHDNumber(iFields.PFLLogic->Edit());
}

} // namespace

// The attribute carries the ID of IDHDRemote, the interface that DoLoad and DoSave query from the
// object they are given.
KV_DEFINE_CLASS(TDHDRemoteConfigForm, [](TClassInfoBuilder<TDHDRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDHDRemote::InterfaceID()));
})

TDHDRemoteConfigForm::TDHDRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseRemoteConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("Configure DHD Remote Control"));
    Choose = [this](const QString& iCaption, const QStringList& iItems) {
        return ChooseDHDItem(this, iCaption, iItems, 0);
    };
    ShowMessage = [this](const QString& iText) { QMessageBox::information(this, windowTitle(), iText); };
    // A cancelled file dialog returns an empty name, which the callers take as "no import".
    AskForFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(),
                                            Translated("Toolbox Ext. AudioID/LogicID Export (*.dpx);;"
                                                       "Toolbox XML Export (*.xp5);;Any file (*)"));
    };

    auto* general = new QWidget(MainTabs());
    auto* generalLayout = new QVBoxLayout(general);
    auto* link = new QGroupBox(general);
    auto* linkForm = new QFormLayout(link);
    fSerial = new QRadioButton(Translated("Serial Port:"), link);
    fSerialPort = new QComboBox(link);
    linkForm->addRow(fSerial, fSerialPort);
    fTCP = new QRadioButton(Translated("TCP/IP"), link);
    linkForm->addRow(fTCP);
    linkForm->addRow(Translated("Hostname or IP:"), fHostname = new QLineEdit(link));
    linkForm->addRow(Translated("Port:"), fPort = new QLineEdit(link));
    fPort->setValidator(new QIntValidator(0, 65535, fPort));
    generalLayout->addWidget(link);
    auto* console = new QFormLayout();
    fConsoleType = new QComboBox(general);
    // The captions must come in the order of the enum values, because DoLoad and DoSave convert
    // directly between the combo index and the enum. The same holds for the level notifications
    // below.
    fConsoleType->addItems(TEnum<TDHDConsoleType>::GetCaptions());
    console->addRow(Translated("Console/Core Type and Firmware Version"), fConsoleType);
    fLevelNotification = new QComboBox(general);
    fLevelNotification->addItems(TEnum<TDHDLevelNotification>::GetCaptions());
    console->addRow(Translated("Fader Level Notifications"), fLevelNotification);
    generalLayout->addLayout(console);
    generalLayout->addStretch();
    // One connection is enough: the radio buttons share a parent and so exclude each other, which
    // means that a switch in either direction toggles fSerial.
    connect(fSerial, &QRadioButton::toggled, this, [this] { UpdateLinkControls(); });
    MainTabs()->insertTab(0, general, Translated("General"));

    auto* toolbox = new QWidget(MainTabs());
    auto* toolboxLayout = new QVBoxLayout(toolbox);
    auto* hint = new QLabel(Translated("Import the logic, audio and fader channel names of the console from an "
                                       "\"extended\" export of the Toolbox configuration software."),
                            toolbox);
    hint->setWordWrap(true);
    toolboxLayout->addWidget(hint);
    auto* import = new QPushButton(Translated("Import Toolbox Data"), toolbox);
    connect(import, &QPushButton::clicked, this, [this] {
        const QString filename = AskForFile();
        if (!filename.isEmpty())
            ImportToolboxFile(filename);
    });
    toolboxLayout->addWidget(import);
    fLogicIDs = Memo(toolbox, toolboxLayout, "Logic IDs");
    fAudioIDs = Memo(toolbox, toolboxLayout, "Audio IDs");
    fFaderChannels = Memo(toolbox, toolboxLayout, "Fader Channels");
    // SelectFaderChannel opens this page by its index 1, so a tab inserted before it needs a
    // change there too.
    MainTabs()->insertTab(1, toolbox, Translated("Toolbox Import"));

    Select = [this](const QString& iCaption, const QStringList& iItems, int iCurrent) {
        return ChooseDHDItem(this, iCaption, iItems, iCurrent);
    };
    Confirm = [this](const QString& iQuestion) {
        return QMessageBox::question(this, windowTitle(), iQuestion) == QMessageBox::Yes;
    };
    // Each call reads the memo afresh, so the logic fields get the names of an import or edit that
    // has not been saved yet.
    const TDHDLogicDescriptionSource descriptions = [this] { return LogicDescriptions(); };

    SetPlayersTabWanted(true);
    auto* player = new QWidget(PlayersTab());
    auto* playerLayout = new QVBoxLayout(player);
    auto* playerForm = new QFormLayout();
    fPlayer = AddFaderFields(playerForm, player, descriptions, false);
    playerLayout->addLayout(playerForm);
    auto* stateLogics = new QGroupBox(Translated("State Indication Logics"), player);
    fPlayerStateLogics = new TDHDStateLogicsGrid(descriptions, stateLogics);
    (new QVBoxLayout(stateLogics))->addWidget(fPlayerStateLogics);
    playerLayout->addWidget(stateLogics);
    fPlayerOptions = AddDHDOptionsGroup(player, playerLayout, TEnumSet<TDHDPlayerOptions>::GetCaptions());
    playerLayout->addWidget(fPlayerSelect = new QPushButton(Translated("Select Fader Channel..."), player));
    // The cast is unchecked and relies on the players tab having a QVBoxLayout.
    static_cast<QVBoxLayout*>(PlayersTab()->layout())->addWidget(player);
    // The player widgets are reused for the next selected player, so an edit has to reach its
    // record at once. These signals also fire when code sets the values, which is why
    // fShowingPlayer exists.
    for (QLineEdit* edit : {fPlayer.StartLogic->Edit(), fPlayer.Fader, fPlayer.FaderChannel, fPlayer.PFLLogic->Edit()})
        connect(edit, &QLineEdit::textChanged, this, [this] { PlayerEdited(); });
    connect(fPlayerStateLogics, &QTableWidget::itemChanged, this, [this] { PlayerEdited(); });
    connect(fPlayerOptions, &QListWidget::itemChanged, this, [this] { PlayerEdited(); });
    // Filling the fields from a channel changes their text, so the result reaches the player's
    // record through PlayerEdited without a further step.
    connect(fPlayerSelect, &QPushButton::clicked, this, [this] { SelectFaderChannel(fPlayer); });

    auto* cartwall = new QWidget(MainTabs());
    auto* cartwallLayout = new QVBoxLayout(cartwall);
    auto* cartwallForm = new QFormLayout();
    fCartwall = AddFaderFields(cartwallForm, cartwall, descriptions, false);
    cartwallLayout->addLayout(cartwallForm);
    auto* cartPlayers = new QGroupBox(Translated("Player Logic IDs"), cartwall);
    // Without an instance there is no playout configuration to ask, and the grid is made for 0
    // cart players.
    fCartPlayers = new TDHDCartPlayerGrid(
        iInstance ? ConfiguredCartPlayerCount(iInstance->GetPlayoutConfig()) : 0, descriptions, cartPlayers);
    (new QVBoxLayout(cartPlayers))->addWidget(fCartPlayers);
    cartwallLayout->addWidget(cartPlayers);
    fCartwallOptions = AddDHDOptionsGroup(cartwall, cartwallLayout, TEnumSet<TDHDCartwallOptions>::GetCaptions());
    cartwallLayout->addWidget(fCartwallSelect = new QPushButton(Translated("Select Fader Channel..."), cartwall));
    connect(fCartwallSelect, &QPushButton::clicked, this, [this] { SelectFaderChannel(fCartwall); });
    MainTabs()->addTab(cartwall, Translated("Cartwall"));

    auto* vt = new QTabWidget(MainTabs());
    const QStringList vtCaptions = TEnum<TDHDVTChannel>::GetCaptions();
    // The index is the value of TDHDVTChannel, the same one that VTFields and the VTConfig records
    // are addressed with. A missing caption gives an empty tab title, since value() tolerates an
    // index out of range.
    for (std::size_t channel = 0; channel < fVT.size(); ++channel) {
        auto* page = new QWidget(vt);
        auto* layout = new QVBoxLayout(page);
        auto* form = new QFormLayout();
        fVT[channel] = AddFaderFields(form, page, descriptions, true);
        layout->addLayout(form);
        layout->addWidget(fVTSelect[channel] = new QPushButton(Translated("Select Fader Channel..."), page));
        layout->addStretch();
        // The index is captured by copy because the loop variable is gone by the time the button
        // is clicked.
        connect(fVTSelect[channel], &QPushButton::clicked, this, [this, channel] { SelectFaderChannel(fVT[channel]); });
        vt->addTab(page, vtCaptions.value(int(channel)));
    }
    MainTabs()->addTab(vt, Translated("Voice Tracking"));

    fLogicPage = new TDHDLogicPage(true, descriptions, CommandList(), MainTabs());
    MainTabs()->addTab(fLogicPage, Translated("Logic"));

    auto* monitor = new QWidget(MainTabs());
    fMonitor = new TDHDPacketMonitor(iInstance, monitor);
    (new QVBoxLayout(monitor))->addWidget(fMonitor);
    MainTabs()->addTab(monitor, Translated("Monitor"));
    MainTabs()->setCurrentIndex(0);
    fTCP->setChecked(true);
}

TDHDRemoteConfigForm::~TDHDRemoteConfigForm() = default;

// Fields of the link not in use are just disabled. They keep their contents and DoSave still
// stores them, so switching the link back later finds the old settings.
void TDHDRemoteConfigForm::UpdateLinkControls()
{
    fSerialPort->setEnabled(fSerial->isChecked());
    fHostname->setEnabled(!fSerial->isChecked());
    fPort->setEnabled(!fSerial->isChecked());
}

QStringList TDHDRemoteConfigForm::LogicDescriptions() const
{
    return MemoLines(fLogicIDs);
}

// Offers the channels parsed from the "Fader Channels" memo and copies the chosen one into
// iFields. The entries of items run parallel to channels, so the chosen index addresses both.
void TDHDRemoteConfigForm::SelectFaderChannel(const TDHDFaderFields& iFields)
{
    const QList<TDHDChannelInfo> channels =
        ParseDHDChannelList(MakeRef<TStringsAdapter>(MemoLines(fFaderChannels)).Get());
    if (channels.isEmpty()) {
        if (Confirm(Translated("In order to fill out the values automatically, you must first import Toolbox data "
                               "into the configuration. Do you want to do that now?"))) {
            // Shows the import page, so that the lists being filled are in view.
            MainTabs()->setCurrentIndex(1);
            const QString filename = AskForFile();
            if (!filename.isEmpty())
                ImportToolboxFile(filename);
        }
        // The selection ends here even after a successful import; the user presses the button
        // again to pick from the new list.
        return;
    }
    QStringList items;
    int current = -1;
    const qint32 faderChannel = DHDNumber(iFields.FaderChannel);
    for (const TDHDChannelInfo& channel : channels) {
        // Preselects the channel already entered; the first one wins if a number occurs twice.
        // With 12 in the field and channels 11, 12, 12, current becomes 1. Without a match it
        // stays -1.
        if (channel.Number == faderChannel && current < 0)
            current = int(items.size());
        items.append(QStringLiteral("%1 (%2)").arg(channel.Name).arg(channel.Number));
    }
    const int chosen = Select(Translated("Select Fader Channel"), items, current);
    if (chosen < 0 || chosen >= channels.size())
        return;
    const TDHDChannelInfo& channel = channels[chosen];
    ShowDHDNumber(iFields.FaderChannel, channel.Number);
    // An earlier fader number is overwritten with 0, so that it does not remain beside the values
    // of the newly picked channel.
    ShowDHDNumber(iFields.Fader, 0);
    ShowDHDNumber(iFields.StartLogic->Edit(), channel.FaderStartLogic);
    // Voice-tracking fields have no PFL logic edit.
    if (iFields.PFLLogic)
        ShowDHDNumber(iFields.PFLLogic->Edit(), channel.PFLLogic);
}

void TDHDRemoteConfigForm::DoPlayerTabChange()
{
    // Without a valid selection the widgets keep what they show. PlayerEdited makes the same test,
    // so edits made meanwhile are stored nowhere.
    if (!TPlayerConfigArray<TDHDPlayerConfig>::Holds(SelectedPlaylist(), SelectedPlayer()))
        return;
    // Setting a widget fires its change signal. Without the flag, going from a player with fader 3
    // to one with fader 5 could go wrong at the first field: the changed start logic would call
    // PlayerEdited, which would read the 3 still on screen into the new player's record, and the 5
    // would be lost before it was shown.
    fShowingPlayer = true;
    const TDHDPlayerConfig& config = fConfigData.PlayerConfig.At(SelectedPlaylist(), SelectedPlayer());
    ShowFaderFields(fPlayer, config);
    fPlayerStateLogics->Show(config.StateLogic);
    SetCheckedOptions(fPlayerOptions, config.Options.Mask());
    fShowingPlayer = false;
}

// Rereads the whole page on any change instead of tracking which widget changed. The target is the
// player selected at the time of the call, so the widgets must already show that player.
void TDHDRemoteConfigForm::PlayerEdited()
{
    if (fShowingPlayer || !TPlayerConfigArray<TDHDPlayerConfig>::Holds(SelectedPlaylist(), SelectedPlayer()))
        return;
    TDHDPlayerConfig& config = fConfigData.PlayerConfig.At(SelectedPlaylist(), SelectedPlayer());
    ReadFaderFields(fPlayer, config);
    config.StateLogic = fPlayerStateLogics->Logics();
    config.Options = TDHDPlayerOptions::FromMask(CheckedOptions(fPlayerOptions));
}

// Fills the memos in steps: read the file, settle on a device, take its logic and audio IDs,
// settle on a mixer, take its fader channels. The remote sees none of this until DoSave. A read
// error, a file without devices or a cancelled device choice leaves the memos as they were.
void TDHDRemoteConfigForm::ImportToolboxFile(const QString& iFilename)
{
    TDHDToolboxFile file;
    try {
        file = TDHDToolboxFile::Read(iFilename);
    } catch (const Exception& error) {
        ShowMessage(error.Message());
        return;
    }
    const QStringList devices = file.Devices();
    if (devices.isEmpty()) {
        ShowMessage(Translated("This does not appear to be a valid *.dpx file."));
        return;
    }
    // A single device is taken without asking; the same goes for a single mixer below.
    int device = 0;
    if (devices.size() > 1) {
        device = Choose(Translated("Select Device"), devices);
        if (device < 0 || device >= devices.size())
            return;
    }
    const QString name = devices[device];
    ShowLines(fLogicIDs, file.LogicIDs(name));
    ShowLines(fAudioIDs, file.AudioIDs(name));
    const QStringList mixers = file.Mixers(name);
    // The old fader channels are cleared in this case, since they would not belong to the logic
    // and audio IDs just imported.
    if (mixers.isEmpty()) {
        ShowMessage(Translated("No Fader Channel information found in *.dpx file. Please make sure you use the "
                               "\"extended\" export format in Toolbox."));
        fFaderChannels->clear();
        return;
    }
    int mixer = 0;
    if (mixers.size() > 1) {
        mixer = Choose(Translated("Select Mixer"), mixers);
        if (mixer < 0 || mixer >= mixers.size())
            return;
    }
    ShowLines(fFaderChannels, file.FaderChannels(name, mixers[mixer]));
}

void TDHDRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoLoad(iObject);
    const TRef<IDHDRemote> remote = QueryForced<IDHDRemote>(iObject);
    // Emptied first, so that a repeated load does not list the ports twice.
    fSerialPort->clear();
    if (ISerialPortManager* manager = Instance()->GetSerialPortManager())
        fSerialPort->addItems(manager->GetPortList()->ToStringArray());
    const int port = fSerialPort->findText(remote->GetSerialPort());
    // A stored port that is not in the list falls back to the first entry. With an empty list the
    // index is -1, and DoSave then leaves the remote's port alone.
    fSerialPort->setCurrentIndex(port >= 0 ? port : (fSerialPort->count() > 0 ? 0 : -1));
    (remote->GetCommunicationMode() == cmSerial ? fSerial : fTCP)->setChecked(true);
    // Called directly because setChecked emits nothing when the button already has that state. The
    // constructor checks TCP, so loading a TCP remote would otherwise leave the serial port combo
    // enabled.
    UpdateLinkControls();
    fHostname->setText(remote->GetHostname());
    fPort->setText(QString::number(remote->GetTCPPort()));
    fConsoleType->setCurrentIndex(int(remote->GetConsoleType()));
    fLevelNotification->setCurrentIndex(int(remote->GetLevelNotification()));
    ShowLines(fLogicIDs, remote->GetToolboxLogicIDs()->ToStringArray());
    ShowLines(fAudioIDs, remote->GetToolboxAudioIDs()->ToStringArray());
    ShowLines(fFaderChannels, remote->GetToolboxFaderChannels()->ToStringArray());
    // Has to come before the pages are filled, as the calls below, DoPlayerTabChange included,
    // read from fConfigData.
    fConfigData = remote->GetConfigData();
    ShowFaderFields(fCartwall, fConfigData.CartwallConfig);
    SetCheckedOptions(fCartwallOptions, fConfigData.CartwallConfig.Options.Mask());
    fCartPlayers->ShowCartPlayers(fConfigData.CartPlayerConfig);
    for (std::size_t channel = 0; channel < fVT.size(); ++channel)
        ShowFaderFields(fVT[channel], fConfigData.VTConfig[channel]);
    fLogicPage->Show(fConfigData.GlobalStateConfig, fConfigData.LogicCommands);
    DoPlayerTabChange();
    fMonitor->Observe(remote.Get());
}

void TDHDRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoSave(iObject);
    const TRef<IDHDRemote> remote = QueryForced<IDHDRemote>(iObject);
    remote->SetCommunicationMode(fSerial->isChecked() ? cmSerial : cmTCP);
    if (fSerialPort->currentIndex() >= 0)
        remote->SetSerialPort(fSerialPort->currentText());
    remote->SetHostname(fHostname->text().trimmed());
    // An empty port field is stored as 0, because toInt returns 0 for text that is not a number.
    remote->SetTCPPort(fPort->text().toInt());
    // A combo without a selection has index -1, which is raised to the first enum value.
    remote->SetConsoleType(TDHDConsoleType(std::max(0, fConsoleType->currentIndex())));
    remote->SetLevelNotification(TDHDLevelNotification(std::max(0, fLevelNotification->currentIndex())));
    // The lists are set through the concrete class, so a remote of another class is saved without
    // them.
    if (auto* dhd = dynamic_cast<TDHDRemote*>(remote.Get()))
        dhd->SetToolboxLists(MemoLines(fLogicIDs), MemoLines(fAudioIDs), MemoLines(fFaderChannels));
    // Open cell edits count.
    fPlayerStateLogics->setCurrentCell(-1, -1);
    // Called again after the grid has left its cell, so that the selected player's record matches
    // the widgets before the data is handed over.
    PlayerEdited();
    ReadFaderFields(fCartwall, fConfigData.CartwallConfig);
    fConfigData.CartwallConfig.Options = TDHDCartwallOptions::FromMask(CheckedOptions(fCartwallOptions));
    // Ends an open cell edit; it must precede the read, which would otherwise miss the value still
    // in the editor.
    fCartPlayers->setCurrentCell(-1, -1);
    fCartPlayers->ReadCartPlayers(fConfigData.CartPlayerConfig);
    for (std::size_t channel = 0; channel < fVT.size(); ++channel)
        ReadFaderFields(fVT[channel], fConfigData.VTConfig[channel]);
    fLogicPage->Read(fConfigData.GlobalStateConfig, fConfigData.LogicCommands);
    // Comes last, when the pages have been read back into fConfigData.
    remote->SetConfigData(fConfigData);
}
