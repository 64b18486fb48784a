/*
 * Builds the configuration pages and moves settings between the widgets, a private copy of the
 * configuration and the remote. DoLoad fills the copy, player edits are written into it as they
 * happen, and DoSave hands it back whole; ticks in the fader state table bypass the copy and go
 * straight to the remote. Qt signals also fire when the code itself fills a widget, so fShowing is
 * set around such steps and the handlers ignore what arrives meanwhile. Change messages of the
 * remote reach the table through fQueue.
 */
#include "modules/Rodecaster/RodecasterRemoteConfigForm.h"

#include "Remotes/Forms/OptionsCheckList.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/Rodecaster/RodecasterEnumerationTables.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Must agree with the order of the header labels in the constructor; FaderStateTicked decides by
// it which value to set.
constexpr int cPFLColumn = 0;
constexpr int cMuteColumn = 1;

QLabel* NewText(const QString& iText, QWidget* iParent)
{
    auto* label = new QLabel(iText, iParent);
    label->setWordWrap(true);
    return label;
}

void FillFaderBox(QComboBox* iBox, int iFaderCount)
{
    // Clearing and refilling emits currentIndexChanged, so DoLoad wraps the calls in fShowing. An
    // entry's index equals the fader number, with 0 for "none", which lets the index be stored as
    // it is.
    iBox->clear();
    iBox->addItem(Translated("none"));
    for (int fader = 1; fader <= iFaderCount; ++fader)
        iBox->addItem(Translated("Fader %1").arg(fader));
}

} // namespace

KV_DEFINE_CLASS(TBaseRodecasterRemoteConfigForm, [](TClassInfoBuilder<TBaseRodecasterRemoteConfigForm>& b) {
    // Asks for the common interface, so one form fits the three models; DoLoad gets the differing
    // fader count from the remote.
    b.Attribute(SupportsObjectAttribute(IRodecasterRemote::InterfaceID()));
})

TBaseRodecasterRemoteConfigForm::TBaseRodecasterRemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                 IInstanceData* iInstance)
    : TBaseMidiInputRemoteConfigForm(iOwner, iContext, iInstance)
{
    // Comes before GetCaptions below, which needs the registered caption of the option.
    RegisterRodecasterEnumerationTables();
    SetPlayersTabWanted(true);
    auto* playerPage = new QWidget(PlayersTab());
    auto* playerLayout = new QVBoxLayout(playerPage);
    auto* assignment = new QFormLayout();
    fPlayerFaderBox = new QComboBox(playerPage);
    assignment->addRow(Translated("Fader used for this player:"), fPlayerFaderBox);
    playerLayout->addLayout(assignment);
    auto* options = new QGroupBox(Translated("Options"), playerPage);
    fOptionsList = NewOptionsCheckList(TEnumSet<TRodecasterPlayerOptions>::GetCaptions(), options);
    (new QVBoxLayout(options))->addWidget(fOptionsList);
    playerLayout->addWidget(options);
    playerLayout->addStretch();
    // The cast holds only while the base class gives the players tab a QVBoxLayout.
    static_cast<QVBoxLayout*>(PlayersTab()->layout())->addWidget(playerPage);
    connect(fPlayerFaderBox, &QComboBox::currentIndexChanged, this, [this] { StorePlayer(); });
    connect(fOptionsList, &QListWidget::itemChanged, this, [this] { StorePlayer(); });

    auto* cartwall = new QWidget(MainTabs());
    auto* cartwallLayout = new QVBoxLayout(cartwall);
    auto* cartwallForm = new QFormLayout();
    fCartwallFaderBox = new QComboBox(cartwall);
    cartwallForm->addRow(Translated("Fader used for the cartwall:"), fCartwallFaderBox);
    cartwallLayout->addLayout(cartwallForm);
    auto* pads = new QGroupBox(Translated("SMART Pads"), cartwall);
    auto* padsLayout = new QFormLayout(pads);
    padsLayout->addRow(NewText(Translated("In order to use SMART Pads to control the cart players, you must configure "
                                          "them as MIDI triggers in the RODE Central software, set them to") +
                                   QStringLiteral(" \"") + Translated("Custom") + QStringLiteral("\"") +
                                   Translated(", and adjust their configuration as follows:"),
                               pads));
    padsLayout->addRow(Translated("Mode:"), new QLabel(Translated("Latching"), pads));
    padsLayout->addRow(Translated("Type:"), new QLabel(Translated("CC"), pads));
    // The control number counts from 0, matching the mapping, which adds 1: cart player 5 needs
    // control 4. Channel 16 and the value 127 below are what it tests for as well.
    padsLayout->addRow(Translated("Control:"), new QLabel(Translated("(player number minus 1)"), pads));
    padsLayout->addRow(Translated("Channel:"), new QLabel(QStringLiteral("16"), pads));
    padsLayout->addRow(Translated("On/Off values:"), new QLabel(QStringLiteral("127 / 0"), pads));
    cartwallLayout->addWidget(pads);
    cartwallLayout->addStretch();
    MainTabs()->addTab(cartwall, Translated("Cartwall"));

    auto* faderState = new QWidget(MainTabs());
    auto* faderStateLayout = new QVBoxLayout(faderState);
    faderStateLayout->addWidget(NewText(
        Translated("The device only reports that the MUTE or PFL button has been pressed on a channel, but not if the "
                   "function is currently on and off. The remote control tries to reconstruct the state by recording "
                   "all messages. If the recorded state should be out of sync, you can adjust it here to match the "
                   "actual state of the faders."),
        faderState));
    // The rows follow in DoLoad, when the model's fader count is known.
    fFaderStateList = new QTableWidget(0, 2, faderState);
    fFaderStateList->setHorizontalHeaderLabels({Translated("PFL"), Translated("Mute")});
    // Stops text editing only; the check boxes still react, as they depend on the item flags.
    fFaderStateList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    faderStateLayout->addWidget(fFaderStateList);
    fSaveAsDefaultButton = new QPushButton(Translated("Save as Default"), faderState);
    faderStateLayout->addWidget(fSaveAsDefaultButton);
    faderStateLayout->addWidget(NewText(Translated("Click") + QStringLiteral(" \"") + Translated("Save as Default") +
                                            QStringLiteral("\" ") +
                                            Translated("to store the current state as the default state when then "
                                                       "software starts."),
                                        faderState));
    MainTabs()->addTab(faderState, Translated("Fader State"));
    connect(fFaderStateList, &QTableWidget::cellChanged, this,
            [this](int iRow, int iColumn) { FaderStateTicked(iRow, iColumn); });
    // Changes the form's copy only; the remote takes the new default when DoSave runs.
    connect(fSaveAsDefaultButton, &QPushButton::clicked, this, [this] { fData.DefaultFaderState = fFaderState; });

    // Without a message dispatcher there is no queue. Ticks still work then, because
    // FaderStateTicked refreshes the table itself, but changes made by the remote do not show up.
    if (iInstance && iInstance->GetMessageDispatcher())
        fQueue = std::make_unique<TVCLMessageQueue>(
            iInstance, QStringLiteral("TBaseRodecasterRemoteConfigForm"), false, false,
            [this](const TMessageRec& iMessage) {
                if (iMessage.MessageType == MSG_RODECASTER_FADERSTATE_CHANGE)
                    RefreshFaderState();
            },
            TMessageExEvent());
}

TBaseRodecasterRemoteConfigForm::~TBaseRodecasterRemoteConfigForm()
{
    // Observation ends only if DoLoad began it, and while the queue still exists: members are
    // destroyed after this body.
    if (fQueue && fObserving)
        if (const TRef<IObservable> observable = Query<IObservable>(fRemote))
            fQueue->EndObserve(observable.Get());
}

void TBaseRodecasterRemoteConfigForm::DoLoad(IInterface* iObject)
{
    fRemote = QueryForced<IRodecasterRemote>(iObject);
    const int faders = fRemote->GetFaderCount();
    // Without the flag, StorePlayer would take the refilling for an edit and write fader 0 into
    // the selected player's record.
    fShowing = true;
    FillFaderBox(fPlayerFaderBox, faders);
    FillFaderBox(fCartwallFaderBox, faders);
    fShowing = false;
    fData = fRemote->GetConfigData();
    fFaderStateList->setRowCount(faders);
    QStringList rows;
    for (int fader = 1; fader <= faders; ++fader)
        rows.append(Translated("Fader %1").arg(fader));
    fFaderStateList->setVerticalHeaderLabels(rows);
    RefreshFaderState();
    const int cartwall = fData.CartwallConfig.Fader;
    // A stored fader the model lacks, such as 7 on one with 6 faders, shows as "none".
    fCartwallFaderBox->setCurrentIndex(cartwall >= 0 && cartwall <= faders ? cartwall : 0);
    // A second load must not begin a second observation, as the destructor ends just one.
    if (fQueue && !fObserving)
        if (const TRef<IObservable> observable = Query<IObservable>(iObject)) {
            fQueue->BeginObserve(observable.Get());
            fObserving = true;
        }
    TBaseMidiInputRemoteConfigForm::DoLoad(iObject);
}

void TBaseRodecasterRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseMidiInputRemoteConfigForm::DoSave(iObject);
    // Player edits are already in fData through StorePlayer, so the cartwall box is the last value
    // to fetch; its index is the fader number.
    fData.CartwallConfig.Fader = fCartwallFaderBox->currentIndex();
    QueryForced<IRodecasterRemote>(iObject)->SetConfigData(fData);
}

void TBaseRodecasterRemoteConfigForm::RefreshFaderState()
{
    if (!fRemote)
        return;
    fFaderState = fRemote->GetFaderState();
    // Otherwise a setCheckState that changes an item would come back through cellChanged as a tick
    // and be written to the remote.
    fShowing = true;
    for (int row = 0; row < fFaderStateList->rowCount() && row < cRodecasterTrackedFaders; ++row) {
        const TRodecasterFaderState& state = fFaderState[std::size_t(row)];
        for (const int column : {cPFLColumn, cMuteColumn}) {
            QTableWidgetItem* item = fFaderStateList->item(row, column);
            if (!item) {
                item = new QTableWidgetItem();
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                fFaderStateList->setItem(row, column, item);
            }
            const bool on = column == cPFLColumn ? state.PFL : state.Mute;
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    }
    fShowing = false;
}

void TBaseRodecasterRemoteConfigForm::FaderStateTicked(int iRow, int iColumn)
{
    if (fShowing || !fRemote)
        return;
    const QTableWidgetItem* item = fFaderStateList->item(iRow, iColumn);
    if (!item)
        return;
    // Row 0 is channel 1. The check state is read before the refresh below, which overwrites the
    // table with the remote's state.
    const bool on = item->checkState() == Qt::Checked;
    if (iColumn == cPFLColumn)
        fRemote->SetFaderStatePFL(iRow + 1, on);
    else
        fRemote->SetFaderStateMute(iRow + 1, on);
    // Shows what the remote holds now, also when no queue delivers its change message.
    RefreshFaderState();
}

void TBaseRodecasterRemoteConfigForm::DoPlayerTabChange()
{
    if (!TPlayerConfigArray<TRodecasterProRemotePlayerConfig>::Holds(SelectedPlaylist(), SelectedPlayer()))
        return;
    const TRodecasterProRemotePlayerConfig& player = fData.PlayerConfig.At(SelectedPlaylist(), SelectedPlayer());
    fShowing = true;
    // An unknown fader number shows as "none" but stays in fData until an edit of this player.
    fPlayerFaderBox->setCurrentIndex(player.Fader >= 0 && player.Fader < fPlayerFaderBox->count() ? player.Fader : 0);
    SetCheckedOptions(fOptionsList, player.Options.Mask());
    fShowing = false;
}

void TBaseRodecasterRemoteConfigForm::StorePlayer()
{
    if (fShowing || !TPlayerConfigArray<TRodecasterProRemotePlayerConfig>::Holds(SelectedPlaylist(), SelectedPlayer()))
        return;
    TRodecasterProRemotePlayerConfig& player = fData.PlayerConfig.At(SelectedPlaylist(), SelectedPlayer());
    // An empty box reports index -1, which is stored as 0, "none".
    player.Fader = std::max(fPlayerFaderBox->currentIndex(), 0);
    player.Options = TRodecasterPlayerOptions::FromMask(CheckedOptions(fOptionsList));
}
