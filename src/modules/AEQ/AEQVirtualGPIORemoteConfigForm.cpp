/*
 * Builds the settings form of the AEQ remote and moves the GPI commands between the remote and a
 * grid. DoLoad fetches a copy of the commands into fData and fills the grid; DoSave reads the grid
 * back into fData and hands the whole set to SetConfigData. The allowed sender takes another way,
 * through the link declared for its edit field.
 */
#include "modules/AEQ/AEQVirtualGPIORemoteConfigForm.h"

#include "Foundation/KestrovaAttributes.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Column 0 holds the GPI number. The columns run ON, OFF, while the data is indexed 0 = off, 1 =
// on, so column 2 belongs to index 0.
constexpr int cOnColumn = 1;
constexpr int cOffColumn = 2;

} // namespace

KV_DEFINE_CLASS(TAEQVirtualGPIORemoteConfigForm, [](TClassInfoBuilder<TAEQVirtualGPIORemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IAEQVirtualGPIORemote::InterfaceID()));
    b.Field("fAllowedSenderEdit", &TAEQVirtualGPIORemoteConfigForm::fAllowedSenderEdit,
            LinkToAttribute(QStringLiteral("AllowedSender"), QString(), 0));
})

TAEQVirtualGPIORemoteConfigForm::TAEQVirtualGPIORemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                 IInstanceData* iInstance)
    : TUDPServerRemoteConfigForm(iOwner, iContext, iInstance)
{
    // The sender's row joins the form layout that holds the port. If that layout is not a
    // QFormLayout, no edit is made and AllowedSenderEdit() returns null.
    if (auto* settings = qobject_cast<QFormLayout*>(PortEdit()->parentWidget()->layout())) {
        fAllowedSenderEdit = new QLineEdit(PortEdit()->parentWidget());
        fAllowedSenderEdit->setPlaceholderText(Translated("any"));
        settings->addRow(Translated("Allowed sender:"), fAllowedSenderEdit);
    }

    auto* page = new QWidget(MainTabs());
    fGPIGrid = new TCommandGrid(cAEQGPICount, {Translated("GPI"), Translated("ON"), Translated("OFF")},
                                {cOnColumn, cOffColumn}, CommandList(), page);
    for (int gpi = 0; gpi < cAEQGPICount; ++gpi)
        fGPIGrid->SetFixed(gpi, 0, QString::number(gpi));
    (new QVBoxLayout(page))->addWidget(fGPIGrid);
    MainTabs()->addTab(page, Translated("GPI"));
}

TAEQVirtualGPIORemoteConfigForm::~TAEQVirtualGPIORemoteConfigForm() = default;

void TAEQVirtualGPIORemoteConfigForm::DoLoad(IInterface* iObject)
{
    TUDPServerRemoteConfigForm::DoLoad(iObject);
    fData = QueryForced<IAEQVirtualGPIORemote>(iObject)->GetConfigData();
    for (int gpi = 0; gpi < cAEQGPICount; ++gpi) {
        fGPIGrid->SetCommand(gpi, cOnColumn, fData.GPICommands[std::size_t(gpi)][1]);
        fGPIGrid->SetCommand(gpi, cOffColumn, fData.GPICommands[std::size_t(gpi)][0]);
    }
}

void TAEQVirtualGPIORemoteConfigForm::DoSave(IInterface* iObject)
{
    TUDPServerRemoteConfigForm::DoSave(iObject);
    // Must come before the cells are read, so that text still being typed is part of what Command
    // returns.
    fGPIGrid->EndEdit();
    for (int gpi = 0; gpi < cAEQGPICount; ++gpi) {
        fData.GPICommands[std::size_t(gpi)][1] = fGPIGrid->Command(gpi, cOnColumn);
        fData.GPICommands[std::size_t(gpi)][0] = fGPIGrid->Command(gpi, cOffColumn);
    }
    // The remote ignores a set equal to its own, so saving unchanged commands marks nothing as
    // changed.
    QueryForced<IAEQVirtualGPIORemote>(iObject)->SetConfigData(fData);
}
