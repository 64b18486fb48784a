/*
 * Edits the commands of a D.MAX remote: an on and an off command per key and channel, and one
 * volume command per channel. One grid serves all the keys, so fData keeps the texts of every key
 * and fShownKey tells which key the grid shows. StoreKey moves the grid into fData and ShowKey
 * moves fData into the grid; a tab change runs them in that order. DoLoad fills fData before it
 * shows a key, and DoSave stores the grid before it writes fData to the remote.
 */
#include "modules/DMAX/DMAXRemoteConfigForm.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/DMAX/DMAXEnumerationTables.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

constexpr int cRows = cDMAXInputMax - cDMAXInputMin + 1;
constexpr int cOnColumn = 1;
constexpr int cOffColumn = 2;

int ChannelOfRow(int iRow)
{
    // Rows count from 0 and channels from cDMAXInputMin: with channels 1 to 32, row 0 is channel 1
    // and row 31 is channel 32.
    return iRow + cDMAXInputMin;
}

} // namespace

KV_DEFINE_CLASS(TDMAXRemoteConfigForm, [](TClassInfoBuilder<TDMAXRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDMAXRemote::InterfaceID()));
})

TDMAXRemoteConfigForm::TDMAXRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseComPortRemoteConfigForm(iOwner, iContext, iInstance)
{
    RegisterDMAXEnumerationTables();
    setWindowTitle(Translated("D.MAX Interface Configuration"));

    auto* commands = new QWidget(MainTabs());
    auto* layout = new QVBoxLayout(commands);
    fKeyTabs = new QTabBar(commands);
    // ShowKey casts the tab index to TDMAXKey, so the tabs must stand in the order of the enum:
    // tab 1 is dkPFL.
    for (const QString& caption : TEnum<TDMAXKey>::GetCaptions())
        fKeyTabs->addTab(caption);
    layout->addWidget(fKeyTabs);
    fCommandGrid = new TCommandGrid(cRows, {Translated("Channel"), Translated("On"), Translated("Off")},
                                    {cOnColumn, cOffColumn}, CommandList(), commands);
    for (int row = 0; row < cRows; ++row)
        fCommandGrid->SetFixed(row, 0, QString::number(ChannelOfRow(row)));
    layout->addWidget(fCommandGrid);
    MainTabs()->addTab(commands, Translated("Commands"));
    // Connected after the tabs are in, since QTabBar already emits currentChanged for the first
    // tab added, when the grid did not exist yet. In the handler the bar is on the new tab while
    // fShownKey still names the old one, so StoreKey files the texts under the key they belong to.
    connect(fKeyTabs, &QTabBar::currentChanged, this, [this] {
        StoreKey();
        ShowKey();
    });

    auto* volume = new QWidget(MainTabs());
    fVolumeGrid = new TCommandGrid(cRows, {Translated("Channel"), Translated("Command")}, {1}, nullptr, volume);
    for (int row = 0; row < cRows; ++row)
        fVolumeGrid->SetFixed(row, 0, QString::number(ChannelOfRow(row)));
    (new QVBoxLayout(volume))->addWidget(fVolumeGrid);
    MainTabs()->addTab(volume, Translated("Volume"));
}

TDMAXRemoteConfigForm::~TDMAXRemoteConfigForm() = default;

void TDMAXRemoteConfigForm::StoreKey()
{
    fCommandGrid->EndEdit();
    for (int row = 0; row < cRows; ++row) {
        fData.Command(TDMAXKey(fShownKey), ChannelOfRow(row), true) = fCommandGrid->Command(row, cOnColumn);
        fData.Command(TDMAXKey(fShownKey), ChannelOfRow(row), false) = fCommandGrid->Command(row, cOffColumn);
    }
}

void TDMAXRemoteConfigForm::ShowKey()
{
    // currentIndex() is -1 for a bar without tabs; the first key is taken then.
    fShownKey = std::max(fKeyTabs->currentIndex(), 0);
    for (int row = 0; row < cRows; ++row) {
        fCommandGrid->SetCommand(row, cOnColumn, fData.Command(TDMAXKey(fShownKey), ChannelOfRow(row), true));
        fCommandGrid->SetCommand(row, cOffColumn, fData.Command(TDMAXKey(fShownKey), ChannelOfRow(row), false));
    }
}

void TDMAXRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseComPortRemoteConfigForm::DoLoad(iObject);
    const TRef<IDMAXRemote> remote = QueryForced<IDMAXRemote>(iObject);
    // The 4 is the number of TDMAXKey values; another key needs this bound and the one in DoSave
    // raised.
    for (int key = 0; key < 4; ++key)
        for (int channel = cDMAXInputMin; channel <= cDMAXInputMax; ++channel)
            for (const bool status : {true, false})
                fData.Command(TDMAXKey(key), channel, status) = remote->GetCommand(TDMAXKey(key), quint8(channel), status);
    for (int row = 0; row < cRows; ++row)
        fVolumeGrid->SetCommand(row, 1, remote->GetVolumeCommand(quint8(ChannelOfRow(row))));
    // StoreKey must not run here: it would overwrite the loaded commands with the grid's previous
    // texts.
    ShowKey();
}

void TDMAXRemoteConfigForm::DoSave(IInterface* iObject)
{
    // Edits of the shown key are only in the grid until now; the other keys were stored when their
    // tab was left.
    StoreKey();
    fVolumeGrid->EndEdit();
    const TRef<IDMAXRemote> remote = QueryForced<IDMAXRemote>(iObject);
    for (int key = 0; key < 4; ++key)
        for (int channel = cDMAXInputMin; channel <= cDMAXInputMax; ++channel)
            for (const bool status : {true, false})
                remote->SetCommand(TDMAXKey(key), quint8(channel), status, fData.Command(TDMAXKey(key), channel, status));
    for (int row = 0; row < cRows; ++row)
        remote->SetVolumeCommand(quint8(ChannelOfRow(row)), fVolumeGrid->Command(row, 1));
    TBaseComPortRemoteConfigForm::DoSave(iObject);
}
