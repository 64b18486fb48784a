/*
 * Edits a private copy of the remote's settings. DoLoad fetches the copy, edits in the player
 * widgets go into it at once through StorePlayer, and DoSave adds the event grid's commands and
 * hands the whole copy back. Changing the selected player only refills the widgets, and fShowing
 * keeps that refill from being stored as an edit.
 */
#include "modules/Axia/Forms/AxiaRemoteConfigForm.h"

#include "Remotes/Forms/OptionsCheckList.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace AxiaTypes;

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

constexpr int cHighColumn = 2;
constexpr int cLowColumn = 3;

} // namespace

KV_DEFINE_CLASS(TAxiaRemoteConfigForm, [](TClassInfoBuilder<TAxiaRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IAxiaRemote::InterfaceID()));
})

TAxiaRemoteConfigForm::TAxiaRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseTCPRemoteConfigForm(iOwner, iContext, iInstance)
{
    SetPlayersTabWanted(true);
    auto* playerPage = new QWidget(PlayerTabs());
    auto* playerLayout = new QVBoxLayout(playerPage);
    auto* assignment = new QGroupBox(Translated("Assignment"), playerPage);
    auto* form = new QFormLayout(assignment);
    fGPIOEdit = new QLineEdit(assignment);
    // Nine digits at most: 999999999 still fits a qint32, so the toInt in StorePlayer can't
    // overflow.
    fGPIOEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), fGPIOEdit));
    form->addRow(Translated("GPIO Number:"), fGPIOEdit);
    playerLayout->addWidget(assignment);
    auto* options = new QGroupBox(Translated("Options"), playerPage);
    fOptionsList = NewOptionsCheckList(TEnumSet<TAxiaPlayerOptions>::GetCaptions(), options);
    (new QVBoxLayout(options))->addWidget(fOptionsList);
    playerLayout->addWidget(options);
    playerLayout->addStretch();
    static_cast<QVBoxLayout*>(PlayersTab()->layout())->addWidget(playerPage);
    // textEdited comes only from the user's typing, but itemChanged also follows changes made by
    // code, which is why StorePlayer tests fShowing.
    connect(fGPIOEdit, &QLineEdit::textEdited, this, [this] { StorePlayer(); });
    connect(fOptionsList, &QListWidget::itemChanged, this, [this] { StorePlayer(); });

    auto* events = new QWidget(MainTabs());
    fEventGrid = new TCommandGrid(AXIA_MAX_PORT * AXIA_MAX_PIN,
                                  {Translated("#"), Translated("Pin"), Translated("High"), Translated("Low")},
                                  {cHighColumn, cLowColumn}, CommandList(), events);
    for (int row = 0; row < AXIA_MAX_PORT * AXIA_MAX_PIN; ++row) {
        // Row 7, for example, is port 7 / 5 + 1 = 2 and pin 7 % 5 + 1 = 3. DoLoad and DoSave use
        // the same mapping and must change with it.
        fEventGrid->SetFixed(row, 0, QString::number(row / AXIA_MAX_PIN + 1));
        fEventGrid->SetFixed(row, 1, AxiaPinName(row % AXIA_MAX_PIN + 1));
    }
    (new QVBoxLayout(events))->addWidget(fEventGrid);
    MainTabs()->addTab(events, Translated("GPO Events"));
}

TAxiaRemoteConfigForm::~TAxiaRemoteConfigForm() = default;

void TAxiaRemoteConfigForm::DoLoad(IInterface* iObject)
{
    fData = QueryForced<IAxiaRemote>(iObject)->GetConfigData();
    for (int row = 0; row < AXIA_MAX_PORT * AXIA_MAX_PIN; ++row) {
        const int port = row / AXIA_MAX_PIN + 1;
        const int pin = row % AXIA_MAX_PIN + 1;
        fEventGrid->SetCommand(row, cHighColumn, fData.Event(port, pin, true));
        fEventGrid->SetCommand(row, cLowColumn, fData.Event(port, pin, false));
    }
    // Comes after fData is filled, so a DoPlayerTabChange during the base class's load finds the
    // new settings and not the previous ones.
    TBaseTCPRemoteConfigForm::DoLoad(iObject);
}

void TAxiaRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseTCPRemoteConfigForm::DoSave(iObject);
    // Has to precede the loop, which would otherwise read a cell without the text still in its
    // editor.
    fEventGrid->EndEdit();
    for (int row = 0; row < AXIA_MAX_PORT * AXIA_MAX_PIN; ++row) {
        const int port = row / AXIA_MAX_PIN + 1;
        const int pin = row % AXIA_MAX_PIN + 1;
        fData.Event(port, pin, true) = fEventGrid->Command(row, cHighColumn);
        fData.Event(port, pin, false) = fEventGrid->Command(row, cLowColumn);
    }
    // The player settings are already in fData through StorePlayer, so only the events had to be
    // collected above.
    QueryForced<IAxiaRemote>(iObject)->SetConfigData(fData);
}

void TAxiaRemoteConfigForm::DoPlayerTabChange()
{
    // At needs a valid selection; without one the widgets stay as they are.
    if (!TPlayerConfigArray<TAxiaPlayerConfig>::Holds(SelectedPlaylist(), SelectedPlayer()))
        return;
    const TAxiaPlayerConfig& player = fData.PlayerConfig.At(SelectedPlaylist(), SelectedPlayer());
    // Checking the options one after another raises itemChanged, and StorePlayer would then write
    // a half-updated option set back into fData.
    fShowing = true;
    // 0 is shown as an empty edit, which StorePlayer reads back as 0.
    fGPIOEdit->setText(player.GPIO == 0 ? QString() : QString::number(player.GPIO));
    SetCheckedOptions(fOptionsList, player.Options.Mask());
    fShowing = false;
}

// Writes both the number and the options of the selected player, whichever of the two was edited.
void TAxiaRemoteConfigForm::StorePlayer()
{
    if (fShowing || !TPlayerConfigArray<TAxiaPlayerConfig>::Holds(SelectedPlaylist(), SelectedPlayer()))
        return;
    TAxiaPlayerConfig& player = fData.PlayerConfig.At(SelectedPlaylist(), SelectedPlayer());
    // An empty or non-numeric text is 0.
    player.GPIO = fGPIOEdit->text().toInt();
    player.Options = TAxiaPlayerOptions::FromMask(CheckedOptions(fOptionsList));
}
