/*
 * Builds the configuration form of an Airlab remote on the tabs of its base form: it retitles the
 * first page and adds one command grid for the channels and one for the on-air signals. fData
 * carries the remote's configuration between DoLoad, which fills it and the grids, and DoSave,
 * which writes the grid texts back into it and hands it to the remote. DoSave therefore counts on
 * an earlier DoLoad.
 */
#include "modules/Airlab/AirlabRemoteConfigForm.h"

#include "Foundation/KestrovaAttributes.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Column 1 is "On", column 2 "Off".
constexpr int cOnColumn = 1;
constexpr int cOffColumn = 2;

} // namespace

KV_DEFINE_CLASS(TAirlabRemoteConfigForm, [](TClassInfoBuilder<TAirlabRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IAirlabRemote::InterfaceID()));
})

TAirlabRemoteConfigForm::TAirlabRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseComPortRemoteConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("D&R Airlab Configuration"));
    MainTabs()->setTabText(0, Translated("Communication"));
    // The group box is looked up inside the base form's page; if the page has none, nothing is
    // retitled.
    if (auto* group = MainTabs()->widget(0)->findChild<QGroupBox*>())
        group->setTitle(Translated("Serial Port Setup"));

    auto* channels = new QWidget(MainTabs());
    fChannelGrid = new TCommandGrid(cAirlabChannelCount, {Translated("Ch #"), Translated("On"), Translated("Off")},
                                    {cOnColumn, cOffColumn}, CommandList(), channels);
    // Row 0 is channel 1: the fixed first column shows row + 1, while the grid and fData count
    // from 0.
    for (int row = 0; row < cAirlabChannelCount; ++row)
        fChannelGrid->SetFixed(row, 0, QString::number(row + 1));
    (new QVBoxLayout(channels))->addWidget(fChannelGrid);
    MainTabs()->addTab(channels, Translated("Channels"));

    auto* onAir = new QWidget(MainTabs());
    fOnAirGrid = new TCommandGrid(cAirlabOnAirCount, {QString(), Translated("On"), Translated("Off")},
                                  {cOnColumn, cOffColumn}, CommandList(), onAir);
    for (int row = 0; row < cAirlabOnAirCount; ++row)
        fOnAirGrid->SetFixed(row, 0, Translated("ON AIR ") + QString::number(row + 1));
    (new QVBoxLayout(onAir))->addWidget(fOnAirGrid);
    MainTabs()->addTab(onAir, Translated("On Air"));
}

TAirlabRemoteConfigForm::~TAirlabRemoteConfigForm() = default;

void TAirlabRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseComPortRemoteConfigForm::DoLoad(iObject);
    // The whole record is kept, so anything in it that the grids do not show goes back unchanged
    // in DoSave.
    fData = QueryForced<IAirlabRemote>(iObject)->GetConfigData();
    for (int row = 0; row < cAirlabChannelCount; ++row) {
        // A command pair is indexed by state, 1 for on and 0 for off, whereas the grid has On in
        // column 1 and Off in column 2.
        fChannelGrid->SetCommand(row, cOnColumn, fData.ChannelCommands[std::size_t(row)][1]);
        fChannelGrid->SetCommand(row, cOffColumn, fData.ChannelCommands[std::size_t(row)][0]);
    }
    for (int row = 0; row < cAirlabOnAirCount; ++row) {
        fOnAirGrid->SetCommand(row, cOnColumn, fData.OnAirCommands[std::size_t(row)][1]);
        fOnAirGrid->SetCommand(row, cOffColumn, fData.OnAirCommands[std::size_t(row)][0]);
    }
}

void TAirlabRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseComPortRemoteConfigForm::DoSave(iObject);
    // Both edits must end before Command() is read below, or text still being typed would not
    // reach fData.
    fChannelGrid->EndEdit();
    fOnAirGrid->EndEdit();
    for (int row = 0; row < cAirlabChannelCount; ++row) {
        fData.ChannelCommands[std::size_t(row)][1] = fChannelGrid->Command(row, cOnColumn);
        fData.ChannelCommands[std::size_t(row)][0] = fChannelGrid->Command(row, cOffColumn);
    }
    for (int row = 0; row < cAirlabOnAirCount; ++row) {
        fData.OnAirCommands[std::size_t(row)][1] = fOnAirGrid->Command(row, cOnColumn);
        fData.OnAirCommands[std::size_t(row)][0] = fOnAirGrid->Command(row, cOffColumn);
    }
    QueryForced<IAirlabRemote>(iObject)->SetConfigData(fData);
}
