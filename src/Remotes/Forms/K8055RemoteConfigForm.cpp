/*
 * Edits a board's address, its update interval and two commands per digital input, one for going
 * on and one for going off. The address and interval boxes are linked to attributes, while the
 * commands sit in two tables of the same shape, built by NewCommandList and copied by DoLoad and
 * DoSave. Inputs count from 1 in the configuration data and from 0 in the table rows, so each copy
 * shifts by one.
 */
#include "Remotes/Forms/K8055RemoteConfigForm.h"

#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Devices/K8055Remote.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Takes a row counted from 0. Callers use the result unchecked, relying on NewCommandList to have
// put a combo box into column 1 of each row.
QComboBox* CommandBox(QTableWidget* iList, int iRow)
{
    return qobject_cast<QComboBox*>(iList->cellWidget(iRow, 1));
}

} // namespace

KV_DEFINE_CLASS(TK8055RemoteConfigForm, [](TClassInfoBuilder<TK8055RemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IK8055Remote::InterfaceID()));
    // Linked by attribute name, so neither box needs a line in DoLoad or DoSave.
    b.Field("fAddressEdit", &TK8055RemoteConfigForm::fAddressEdit,
            LinkToAttribute(QStringLiteral("DeviceAddress"), QString(), 0));
    b.Field("fIntervalEdit", &TK8055RemoteConfigForm::fIntervalEdit,
            LinkToAttribute(QStringLiteral("UpdateInterval"), QString(), 0));
})

TK8055RemoteConfigForm::TK8055RemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseRemoteConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("Configure K8055 Remote"));
    auto* device = new QWidget(MainTabs());
    auto* deviceLayout = new QVBoxLayout(device);
    auto* general = new QGroupBox(Translated("General"), device);
    auto* form = new QFormLayout(general);
    fAddressEdit = new QSpinBox(general);
    fAddressEdit->setRange(0, 3);
    form->addRow(Translated("Device address:"), fAddressEdit);
    fIntervalEdit = new QSpinBox(general);
    fIntervalEdit->setRange(0, 1000);
    // The arrows move in tens; a value in between can still be typed.
    fIntervalEdit->setSingleStep(10);
    form->addRow(Translated("Update interval:"), fIntervalEdit);
    deviceLayout->addWidget(general);
    deviceLayout->addStretch();
    MainTabs()->insertTab(0, device, Translated("Device"));

    auto* commands = new QWidget(MainTabs());
    auto* commandsLayout = new QVBoxLayout(commands);
    // Both tables are stored in their fields within the addWidget calls. They look alike, and only
    // the field tells DoLoad and DoSave which one holds the commands for going on.
    auto* on = new QGroupBox(Translated("Command when Digital Input Goes ON"), commands);
    (new QVBoxLayout(on))->addWidget(fOnList = NewCommandList(on));
    auto* off = new QGroupBox(Translated("Command when Digital Input Goes OFF"), commands);
    (new QVBoxLayout(off))->addWidget(fOffList = NewCommandList(off));
    commandsLayout->addWidget(on);
    commandsLayout->addWidget(off);
    MainTabs()->insertTab(1, commands, Translated("Commands"));
    MainTabs()->setCurrentIndex(0);
}

TK8055RemoteConfigForm::~TK8055RemoteConfigForm() = default;

// The returned table belongs to iParent.
QTableWidget* TK8055RemoteConfigForm::NewCommandList(QWidget* iParent) const
{
    auto* list = new QTableWidget(cK8055InputCount, 2, iParent);
    list->setHorizontalHeaderLabels({Translated("Port"), Translated("Command")});
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < cK8055InputCount; ++row) {
        // The text is translated with its marker still in place, so one translation serves every
        // input; row 0 reads "Input 1".
        auto* port = new QTableWidgetItem(Translated("Input %1").arg(row + 1));
        port->setFlags(port->flags() & ~Qt::ItemIsEditable);
        list->setItem(row, 0, port);
        auto* command = new QComboBox(list);
        command->setEditable(true);
        command->setMaxVisibleItems(16);
        command->addItems(CommandList()->ToStringArray());
        // Without this the first catalogue command would show, and be saved, for an input without
        // a command.
        command->setCurrentText(QString());
        list->setCellWidget(row, 1, command);
    }
    return list;
}

void TK8055RemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoLoad(iObject);
    const TK8055RemoteConfigData data = QueryForced<IK8055Remote>(iObject)->GetConfigData();
    for (int input = 1; input <= cK8055InputCount; ++input) {
        // Input 1 goes to row 0; the state picks the table, true for on and false for off.
        CommandBox(fOnList, input - 1)->setCurrentText(data.Commands[input][true]);
        CommandBox(fOffList, input - 1)->setCurrentText(data.Commands[input][false]);
    }
}

void TK8055RemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoSave(iObject);
    const TRef<IK8055Remote> remote = QueryForced<IK8055Remote>(iObject);
    // Starts from the remote's present data instead of a blank one, so whatever the loop does not
    // write, such as index 0, goes back unchanged.
    TK8055RemoteConfigData data = remote->GetConfigData();
    for (int input = 1; input <= cK8055InputCount; ++input) {
        data.Commands[input][true] = CommandBox(fOnList, input - 1)->currentText();
        data.Commands[input][false] = CommandBox(fOffList, input - 1)->currentText();
    }
    remote->SetConfigData(data);
}
