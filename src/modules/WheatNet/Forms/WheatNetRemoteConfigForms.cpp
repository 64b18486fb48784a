/*
 * Two remote settings pages, each a command grid whose row and column positions stand for fields
 * of the config data. The constructors size the grid and fill its fixed cells; DoLoad copies a
 * remote's data into the command cells and DoSave builds a fresh data object from them. Both
 * directions rely on the same row arithmetic, so a change to the layout has to be made in
 * constructor, load and save together.
 */
#include "modules/WheatNet/Forms/WheatNetRemoteConfigForms.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/WheatNet/WheatNetRemoteIntf.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Rows per input, one for each TWheatstoneInputCommand. It has to equal the inner array size of
// TWheatstoneInputCommandConfig, as row % cFunctions becomes the index into it.
constexpr int cFunctions = 4;

// Hands the new grid to the caller through oGrid and gives it to the page, which then owns it as
// its Qt parent. iCaption is the untranslated text.
QWidget* AddGridPage(QTabWidget* iTabs, TCommandGrid*& oGrid, TCommandGrid* iGrid, const char* iCaption)
{
    auto* page = new QWidget(iTabs);
    oGrid = iGrid;
    oGrid->setParent(page);
    (new QVBoxLayout(page))->addWidget(oGrid);
    iTabs->addTab(page, Translated(iCaption));
    return page;
}

} // namespace

// ---- TWheatNetMixerRemoteConfigForm ----

KV_DEFINE_CLASS(TWheatNetMixerRemoteConfigForm, [](TClassInfoBuilder<TWheatNetMixerRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IWheatNetMixerRemote::InterfaceID()));
})

TWheatNetMixerRemoteConfigForm::TWheatNetMixerRemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                               IInstanceData* iInstance)
    : TBaseTCPRemoteConfigForm(iOwner, iContext, iInstance)
{
    // 64 inputs times 4 functions make 256 rows.
    const int rows = WHEATSTONE_MIXER_MAX_INPUT * cFunctions;
    AddGridPage(MainTabs(), fGrid,
                new TCommandGrid(rows, {Translated("Input"), Translated("Function"), Translated("Command")}, {2},
                                 CommandList(), nullptr),
                "Input Commands");
    const QStringList captions = TEnum<TWheatstoneInputCommand>::GetCaptions();
    for (int row = 0; row < rows; ++row) {
        // Row 5 gives 5 / 4 + 1 = input 2 and 5 % 4 = function 1, the second caption.
        fGrid->SetFixed(row, 0, QString::number(row / cFunctions + 1));
        fGrid->SetFixed(row, 1, captions.value(row % cFunctions));
    }
}

TWheatNetMixerRemoteConfigForm::~TWheatNetMixerRemoteConfigForm() = default;

void TWheatNetMixerRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseTCPRemoteConfigForm::DoLoad(iObject);
    const TWheatNetMixerRemoteConfigData data = QueryForced<IWheatNetMixerRemote>(iObject)->GetConfigData();
    for (int row = 0; row < fGrid->rowCount(); ++row)
        fGrid->SetCommand(row, 2,
                          data.Command(row / cFunctions + 1, static_cast<TWheatstoneInputCommand>(row % cFunctions)));
}

void TWheatNetMixerRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseTCPRemoteConfigForm::DoSave(iObject);
    // An open cell editor can hold text the grid does not have yet, so the edit ends before the
    // cells are read.
    fGrid->EndEdit();
    TWheatNetMixerRemoteConfigData data;
    for (int row = 0; row < fGrid->rowCount(); ++row)
        data.Command(row / cFunctions + 1, static_cast<TWheatstoneInputCommand>(row % cFunctions)) =
            fGrid->Command(row, 2);
    QueryForced<IWheatNetMixerRemote>(iObject)->SetConfigData(data);
}

// ---- TWheatNetBladeRemoteConfigForm ----

KV_DEFINE_CLASS(TWheatNetBladeRemoteConfigForm, [](TClassInfoBuilder<TWheatNetBladeRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IWheatNetBladeRemote::InterfaceID()));
})

TWheatNetBladeRemoteConfigForm::TWheatNetBladeRemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                               IInstanceData* iInstance)
    : TBaseTCPRemoteConfigForm(iOwner, iContext, iInstance)
{
    AddGridPage(MainTabs(), fGrid,
                new TCommandGrid(WHEATSTONE_BLADE_MAX_SLIO, {Translated("SLIO"), Translated("ON"), Translated("OFF")},
                                 {1, 2}, CommandList(), nullptr),
                "SLIO");
    for (int row = 0; row < WHEATSTONE_BLADE_MAX_SLIO; ++row)
        fGrid->SetFixed(row, 0, QString::number(row + 1));
}

TWheatNetBladeRemoteConfigForm::~TWheatNetBladeRemoteConfigForm() = default;

void TWheatNetBladeRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseTCPRemoteConfigForm::DoLoad(iObject);
    const TWheatNetBladeRemoteConfigData data = QueryForced<IWheatNetBladeRemote>(iObject)->GetConfigData();
    for (int row = 0; row < WHEATSTONE_BLADE_MAX_SLIO; ++row) {
        // Column 1 is ON and column 2 is OFF, as in the headings set by the constructor.
        fGrid->SetCommand(row, 1, data.SLIOCommands[std::size_t(row)].On);
        fGrid->SetCommand(row, 2, data.SLIOCommands[std::size_t(row)].Off);
    }
}

void TWheatNetBladeRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseTCPRemoteConfigForm::DoSave(iObject);
    fGrid->EndEdit();
    TWheatNetBladeRemoteConfigData data;
    // The struct declares Off before On, so the braces take column 2 first and column 1 second;
    // swapping them would exchange the two commands without a compile error.
    for (int row = 0; row < WHEATSTONE_BLADE_MAX_SLIO; ++row)
        data.SLIOCommands[std::size_t(row)] = {fGrid->Command(row, 2), fGrid->Command(row, 1)};
    QueryForced<IWheatNetBladeRemote>(iObject)->SetConfigData(data);
}
