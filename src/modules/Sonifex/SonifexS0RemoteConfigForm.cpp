/*
 * Adds a grid of commands to the serial port form, one row for each pair of channel and event. The
 * row number alone identifies the pair: ChannelOfRow and EventOfRow decode it for captions,
 * loading and saving, so the rows must keep their order. Edits reach the remote only in DoSave, as
 * one complete table.
 */
#include "modules/Sonifex/SonifexS0RemoteConfigForm.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/Sonifex/SonifexEnumerationTables.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

constexpr int cCommandColumn = 2;

// With seven events per channel, row 8 gives 8 / 7 + 1 = channel 2 and 8 % 7 = event 1,
// ceFaderStartOff; the last row, 62, gives channel 9 and event 6, ceStartButton.
int ChannelOfRow(int iRow)
{
    return iRow / cS0EventCount + 1;
}

TS0ChannelEvent EventOfRow(int iRow)
{
    return static_cast<TS0ChannelEvent>(iRow % cS0EventCount);
}

} // namespace

KV_DEFINE_CLASS(TSonifexS0RemoteConfigForm, [](TClassInfoBuilder<TSonifexS0RemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ISonifexS0Remote::InterfaceID()));
})

TSonifexS0RemoteConfigForm::TSonifexS0RemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                       IInstanceData* iInstance)
    : TBaseComPortRemoteConfigForm(iOwner, iContext, iInstance)
{
    // Must come before GetCaptions below, which reads the registered captions.
    RegisterSonifexEnumerationTables();
    auto* page = new QWidget(MainTabs());
    const int rows = cS0ChannelCount * cS0EventCount;
    fCommandGrid = new TCommandGrid(rows, {Translated("Ch."), Translated("Event"), Translated("Command")},
                                    {cCommandColumn}, CommandList(), page);
    const QStringList captions = TEnum<TS0ChannelEvent>::GetCaptions();
    for (int row = 0; row < rows; ++row) {
        fCommandGrid->SetFixed(row, 0, QString::number(ChannelOfRow(row)));
        fCommandGrid->SetFixed(row, 1, captions.value(int(EventOfRow(row))));
    }
    (new QVBoxLayout(page))->addWidget(fCommandGrid);
    MainTabs()->addTab(page, Translated("Commands"));
}

TSonifexS0RemoteConfigForm::~TSonifexS0RemoteConfigForm() = default;

void TSonifexS0RemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseComPortRemoteConfigForm::DoLoad(iObject);
    fData = QueryForced<ISonifexS0Remote>(iObject)->GetConfigData();
    for (int row = 0; row < fCommandGrid->rowCount(); ++row)
        fCommandGrid->SetCommand(row, cCommandColumn, fData.Command(ChannelOfRow(row), EventOfRow(row)));
}

void TSonifexS0RemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseComPortRemoteConfigForm::DoSave(iObject);
    // Commits a cell still being edited; otherwise the loop would read its old text.
    fCommandGrid->EndEdit();
    for (int row = 0; row < fCommandGrid->rowCount(); ++row)
        fData.Command(ChannelOfRow(row), EventOfRow(row)) = fCommandGrid->Command(row, cCommandColumn);
    QueryForced<ISonifexS0Remote>(iObject)->SetConfigData(fData);
}
