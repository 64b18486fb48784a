/*
 * Builds the tabbed settings dialog of a Control API remote and moves values between its widgets
 * and one working record, fConfigData. Loading copies the remote's record into fConfigData and
 * from there into the fields; saving reads the fields back and hands over the whole record. The
 * player page shows one selected player at a time, so its edits go into the record at once, while
 * the other pages are read on save. Retrieve, the logic descriptions and the channel picker share
 * CoreData, which waits for an HTTP reply and afterwards answers from its cache while the URL
 * stays the same.
 */
#include "modules/DHD/Forms/DHDControlAPIRemoteConfigForm.h"

#include "Classes/FileAccess/IdHTTPEx.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/EnumHelpers.h"
#include "Remotes/Forms/OptionsCheckList.h"
#include "modules/DHD/DHDRemoteIntf.h"
#include "modules/DHD/Forms/DHDConfigPages.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QMessageBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Looks a text up in the context "Kestrova"; one without a translation comes back as it was passed
// in.
QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

constexpr qint32 cCoreDataTimeout = 10000;

// "Mixer:", "Fader channel number:" and the fader, on iForm.
TDHDMixerFields AddMixerFields(QFormLayout* iForm, QWidget* iParent, const char* iFaderCaption)
{
    TDHDMixerFields fields;
    iForm->addRow(Translated("Mixer:"), fields.Mixer = NewDHDNumberEdit(iParent));
    iForm->addRow(Translated("Fader channel number:"), fields.FaderChannel = NewDHDNumberEdit(iParent));
    iForm->addRow(Translated(iFaderCaption), fields.Fader = NewDHDNumberEdit(iParent));
    return fields;
}

// A record only needs the members Mixer, FaderChannel and Fader, so players, the cartwall and the
// voice-tracking channels share this code.
template <class R>
void ShowMixerFields(const TDHDMixerFields& iFields, const R& iRecord)
{
    ShowDHDNumber(iFields.Mixer, iRecord.Mixer);
    ShowDHDNumber(iFields.FaderChannel, iRecord.FaderChannel);
    ShowDHDNumber(iFields.Fader, iRecord.Fader);
}

// Overwrites just these three members; options, logics and the button list are left to the caller.
template <class R>
void ReadMixerFields(const TDHDMixerFields& iFields, R& ioRecord)
{
    ioRecord.Mixer = DHDNumber(iFields.Mixer);
    ioRecord.FaderChannel = DHDNumber(iFields.FaderChannel);
    ioRecord.Fader = DHDNumber(iFields.Fader);
}

} // namespace

// The attribute names the interface that DoLoad and DoSave query from the object they are given.
KV_DEFINE_CLASS(TDHDControlAPIRemoteConfigForm, [](TClassInfoBuilder<TDHDControlAPIRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDHDControlAPIRemote::InterfaceID()));
})

TDHDControlAPIRemoteConfigForm::TDHDControlAPIRemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                               IInstanceData* iInstance)
    : TBaseRemoteConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("Configure DHD Remote Control"));
    // Messages and choices go through the public members ShowMessage and Select, so a caller can
    // replace the modal dialogs. Code in this class should use them too and not open boxes
    // directly.
    ShowMessage = [this](const QString& iText) { QMessageBox::warning(this, windowTitle(), iText); };
    auto* general = new QWidget(MainTabs());
    auto* layout = new QVBoxLayout(general);
    auto* core = new QGroupBox(Translated("Core Communication"), general);
    auto* coreForm = new QFormLayout(core);
    coreForm->addRow(Translated("URL:"), fURL = new QLineEdit(core));
    coreForm->addRow(Translated("Token:"), fToken = new QLineEdit(core));
    fToken->setEchoMode(QLineEdit::Password);
    layout->addWidget(core);
    auto* faders = new QGroupBox(Translated("Number of Faders of Virtual Mixers"), general);
    auto* faderForm = new QFormLayout(faders);
    for (int mixer = 0; mixer < cDHDControlAPIMixerCount; ++mixer) {
        auto* edit = new QSpinBox(faders);
        // The special text below stands for the minimum of the range, so it marks 0 only while the
        // range starts at 0. A loaded count outside the range is clamped by setValue and would be
        // saved that way.
        edit->setRange(0, cMaxDHDCoreDataFaders);
        // 0 shows as an empty field.
        edit->setSpecialValueText(QStringLiteral(" "));
        faderForm->addRow(Translated("Virtual Mixer") + QStringLiteral(" %1").arg(mixer + 1), edit);
        // Labels count from 1, the array from 0: "Virtual Mixer 1" is fFaderCounts[0].
        fFaderCounts[std::size_t(mixer)] = edit;
    }
    fRetrieve = new QPushButton(Translated("Retrieve"), faders);
    faderForm->addRow(fRetrieve);
    layout->addWidget(faders);
    layout->addStretch();
    connect(fRetrieve, &QPushButton::clicked, this, [this] { Retrieve(); });
    MainTabs()->insertTab(0, general, Translated("General"));
    Select = [this](const QString& iCaption, const QStringList& iItems, int iCurrent) {
        return ChooseDHDItem(this, iCaption, iItems, iCurrent);
    };
    // Handed on as a function and not as a list, so defining it fetches nothing. A call uses the
    // URL and token that are in the fields at that moment.
    const TDHDLogicDescriptionSource descriptions = [this] { return LogicDescriptions(); };

    SetPlayersTabWanted(true);
    auto* player = new QWidget(PlayersTab());
    auto* playerLayout = new QVBoxLayout(player);
    auto* playerForm = new QFormLayout();
    fPlayer = AddMixerFields(playerForm, player, "or fader number:");
    playerLayout->addLayout(playerForm);
    auto* stateLogics = new QGroupBox(Translated("State Indication Logics"), player);
    fPlayerStateLogics = new TDHDStateLogicsGrid(descriptions, stateLogics);
    (new QVBoxLayout(stateLogics))->addWidget(fPlayerStateLogics);
    playerLayout->addWidget(stateLogics);
    fPlayerOptions = AddDHDOptionsGroup(player, playerLayout, TEnumSet<TDHDPlayerOptions>::GetCaptions());
    playerLayout->addWidget(fPlayerSelect = new QPushButton(Translated("Select Fader Channel..."), player));
    // The cast is unchecked, so the players tab must already carry a QVBoxLayout.
    static_cast<QVBoxLayout*>(PlayersTab()->layout())->addWidget(player);
    // Changes on this page are stored under the player selected at that moment. Without these
    // connections, showing another player would overwrite edits that had not been stored yet.
    for (QLineEdit* edit : {fPlayer.Mixer, fPlayer.FaderChannel, fPlayer.Fader})
        connect(edit, &QLineEdit::textChanged, this, [this] { PlayerEdited(); });
    connect(fPlayerStateLogics, &QTableWidget::itemChanged, this, [this] { PlayerEdited(); });
    connect(fPlayerOptions, &QListWidget::itemChanged, this, [this] { PlayerEdited(); });
    connect(fPlayerSelect, &QPushButton::clicked, this, [this] { DoSelectMixerAndFaderChannelForEdits(fPlayer); });

    // Nothing on this page is connected to a change signal; DoSave reads its fields in one go.
    auto* cartwall = new QWidget(MainTabs());
    auto* cartwallLayout = new QVBoxLayout(cartwall);
    auto* cartwallForm = new QFormLayout();
    fCartwall = AddMixerFields(cartwallForm, cartwall, "or fader number:");
    cartwallLayout->addLayout(cartwallForm);
    auto* cartPlayers = new QGroupBox(Translated("Player Logic IDs"), cartwall);
    // Without an instance there is no playout configuration to take the number of cart players
    // from, so the grid gets 0.
    fCartPlayers = new TDHDCartPlayerGrid(
        iInstance ? ConfiguredCartPlayerCount(iInstance->GetPlayoutConfig()) : 0, descriptions, cartPlayers);
    (new QVBoxLayout(cartPlayers))->addWidget(fCartPlayers);
    cartwallLayout->addWidget(cartPlayers);
    fCartwallOptions = AddDHDOptionsGroup(cartwall, cartwallLayout, TEnumSet<TDHDCartwallOptions>::GetCaptions());
    auto* buttons = new QGroupBox(Translated("External Button List for Cart Players"), cartwall);
    (new QFormLayout(buttons))->addRow(Translated("List ID:"), fButtonList = NewDHDNumberEdit(buttons));
    cartwallLayout->addWidget(buttons);
    MainTabs()->addTab(cartwall, Translated("Cartwall"));

    auto* vt = new QTabWidget(MainTabs());
    const QStringList vtCaptions = TEnum<TDHDVTChannel>::GetCaptions();
    // The index ties everything together: page n takes caption n, edits fVT[n] and belongs to
    // VTConfig[n]. The captions must therefore keep the order of the records.
    for (std::size_t channel = 0; channel < fVT.size(); ++channel) {
        auto* page = new QWidget(vt);
        fVT[channel] = AddMixerFields(new QFormLayout(page), page, "Fixed fader number:");
        vt->addTab(page, vtCaptions.value(int(channel)));
    }
    MainTabs()->addTab(vt, Translated("Voice Tracking"));

    fLogicPage = new TDHDLogicPage(false, descriptions, CommandList(), MainTabs());
    MainTabs()->addTab(fLogicPage, Translated("Logic"));
    // Inserting a page at index 0 does not make it current when another page already was, so the
    // General page is selected explicitly.
    MainTabs()->setCurrentIndex(0);
}

TDHDControlAPIRemoteConfigForm::~TDHDControlAPIRemoteConfigForm() = default;

// The trimmed URL alone is the cache key, so a changed token does not cause a new request while
// the URL stays the same. The call blocks the GUI thread until the reply or an error arrives.
TRef<IPersistentObject> TDHDControlAPIRemoteConfigForm::CoreData()
{
    const QString url = fURL->text().trimmed();
    if (fCoreData && fCoreDataURL == url)
        return fCoreData;
    TIdHTTPEx client(Instance(), true, cCoreDataTimeout);
    const QString reply = client.Get(DHDCoreDataURL(url, fToken->text()));
    TRef<IPersistentObject> data = JSONToPersistentStorage(reply)->AsObject();
    if (!data)
        throw EMessage(Translated("The console's core data is no JSON object."));
    // Data and URL are set together, after the last point that can raise. A failed request thus
    // leaves the earlier pair intact, and going back to the earlier URL still finds its data.
    fCoreData = data;
    fCoreDataURL = url;
    return fCoreData;
}

// Also serves as the source given to the grids and the logic page. Errors end here as a message
// and an empty list, because exceptions must not travel through Qt's event handling.
QStringList TDHDControlAPIRemoteConfigForm::LogicDescriptions()
{
    try {
        return DHDCoreDataLogicDescriptions(CoreData().Get());
    } catch (const Exception& error) {
        ShowMessage(error.Message());
        return {};
    }
}

void TDHDControlAPIRemoteConfigForm::DoSelectMixerAndFaderChannelForEdits(const TDHDMixerFields& iFields)
{
    QList<TDHDMixerChannel> choices;
    try {
        choices = DHDCoreDataMixerChannels(CoreData().Get());
    } catch (const Exception& error) {
        ShowMessage(error.Message());
        return;
    }
    QStringList items;
    int current = -1;
    // Only the two numbers are compared below; the empty name plays no part.
    const TDHDMixerChannel shown{DHDNumber(iFields.Mixer), DHDNumber(iFields.FaderChannel), QString()};
    for (const TDHDMixerChannel& choice : choices) {
        // The first match wins if a mixer lists the same channel twice; with no match, current
        // stays -1 and nothing is preselected.
        if (choice.Mixer == shown.Mixer && choice.Channel == shown.Channel && current < 0)
            current = int(items.size());
        // The name goes in last, since a "%1" inside it would otherwise be filled by a following
        // arg. Mixer 2, channel 17, named "Mic" reads "Mixer 2, Channel 17: Mic".
        items.append(Translated("Mixer %1, Channel %2: %3").arg(choice.Mixer).arg(choice.Channel).arg(choice.Name));
    }
    const int chosen = Select(Translated("Select Fader Channel"), items, current);
    // Items and choices run in parallel, so one index fits both. A cancel gives -1, and the upper
    // bound covers a replaced Select.
    if (chosen < 0 || chosen >= choices.size())
        return;
    // The fader number field keeps its value; only the mixer and the channel are filled in.
    ShowDHDNumber(iFields.Mixer, choices[chosen].Mixer);
    ShowDHDNumber(iFields.FaderChannel, choices[chosen].Channel);
}

void TDHDControlAPIRemoteConfigForm::DoPlayerTabChange()
{
    // At is asked only for a pair that Holds accepts; otherwise the fields stay as they are.
    if (!TPlayerConfigArray<TDHDControlAPIPlayerConfig>::Holds(SelectedPlaylist(), SelectedPlayer()))
        return;
    // Filling the fields fires the change signals that lead to PlayerEdited. Without the flag,
    // setting the mixer would store the previous player's channel and fader in this player's
    // record, and config, being a reference, would then show those wrong values.
    fShowingPlayer = true;
    const TDHDControlAPIPlayerConfig& config = fConfigData.PlayerConfig.At(SelectedPlaylist(), SelectedPlayer());
    ShowMixerFields(fPlayer, config);
    fPlayerStateLogics->Show(config.StateLogic);
    SetCheckedOptions(fPlayerOptions, config.Options.Mask());
    fShowingPlayer = false;
}

// Reads the whole page whichever field changed, so running it again does no harm; DoSave relies on
// that.
void TDHDControlAPIRemoteConfigForm::PlayerEdited()
{
    if (fShowingPlayer ||
        !TPlayerConfigArray<TDHDControlAPIPlayerConfig>::Holds(SelectedPlaylist(), SelectedPlayer()))
        return;
    TDHDControlAPIPlayerConfig& config = fConfigData.PlayerConfig.At(SelectedPlaylist(), SelectedPlayer());
    ReadMixerFields(fPlayer, config);
    config.StateLogic = fPlayerStateLogics->Logics();
    config.Options = TDHDPlayerOptions::FromMask(CheckedOptions(fPlayerOptions));
}

void TDHDControlAPIRemoteConfigForm::Retrieve()
{
    // Cleared before the request, so that after a failure the fields do not pass old counts off as
    // retrieved ones.
    for (QSpinBox* edit : fFaderCounts)
        edit->setValue(0);
    try {
        const TRef<IPersistentObject> data = CoreData();
        // A count is at most 9999, from fader key 9998, which is also the upper limit of the spin
        // boxes, so none is clamped.
        const auto counts = DHDCoreDataFaderCounts(data.Get());
        for (int mixer = 0; mixer < cDHDControlAPIMixerCount; ++mixer)
            fFaderCounts[std::size_t(mixer)]->setValue(counts[std::size_t(mixer)]);
    } catch (const Exception& error) {
        ShowMessage(error.Message());
    }
}

void TDHDControlAPIRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoLoad(iObject);
    // The whole record is taken over, so values without a field in the dialog return unchanged
    // when DoSave hands it back.
    fConfigData = QueryForced<IDHDControlAPIRemote>(iObject)->GetConfigData();
    fURL->setText(fConfigData.URL);
    fToken->setText(fConfigData.Token);
    for (int mixer = 0; mixer < cDHDControlAPIMixerCount; ++mixer)
        fFaderCounts[std::size_t(mixer)]->setValue(fConfigData.FaderCount[std::size_t(mixer)]);
    ShowMixerFields(fCartwall, fConfigData.CartwallConfig);
    SetCheckedOptions(fCartwallOptions, fConfigData.CartwallConfig.Options.Mask());
    ShowDHDNumber(fButtonList, fConfigData.CartwallConfig.ButtonList);
    fCartPlayers->ShowCartPlayers(fConfigData.CartPlayerConfig);
    for (std::size_t channel = 0; channel < fVT.size(); ++channel)
        ShowMixerFields(fVT[channel], fConfigData.VTConfig[channel]);
    fLogicPage->Show(fConfigData.GlobalStateConfig, fConfigData.LogicCommands);
    // Must follow the assignment of fConfigData, as it reads the selected player's record from
    // there.
    DoPlayerTabChange();
}

void TDHDControlAPIRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoSave(iObject);
    // Trimmed just as in CoreData; the token is kept exactly as typed.
    fConfigData.URL = fURL->text().trimmed();
    fConfigData.Token = fToken->text();
    for (int mixer = 0; mixer < cDHDControlAPIMixerCount; ++mixer)
        fConfigData.FaderCount[std::size_t(mixer)] = fFaderCounts[std::size_t(mixer)]->value();
    // Open cell edits count.
    fPlayerStateLogics->setCurrentCell(-1, -1);
    // Leaving the current cell commits an open editor, and this call then reads the page once
    // more, so the last entry is included.
    PlayerEdited();
    ReadMixerFields(fCartwall, fConfigData.CartwallConfig);
    fConfigData.CartwallConfig.Options = TDHDCartwallOptions::FromMask(CheckedOptions(fCartwallOptions));
    fConfigData.CartwallConfig.ButtonList = DHDNumber(fButtonList);
    // Commits an open editor here too, and has to come before the grid is read.
    fCartPlayers->setCurrentCell(-1, -1);
    fCartPlayers->ReadCartPlayers(fConfigData.CartPlayerConfig);
    for (std::size_t channel = 0; channel < fVT.size(); ++channel)
        ReadMixerFields(fVT[channel], fConfigData.VTConfig[channel]);
    fLogicPage->Read(fConfigData.GlobalStateConfig, fConfigData.LogicCommands);
    // Comes last: if a step above raises, the remote keeps its previous record.
    QueryForced<IDHDControlAPIRemote>(iObject)->SetConfigData(fConfigData);
}
