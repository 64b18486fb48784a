/*
 * Edits a MambaNet remote on two tabs: the connection settings and a grid with the on and off
 * command of each actuator. DoLoad copies the remote's values into the controls and its commands
 * into fData; DoSave goes the other way and hands the commands over in one SetConfigData call. The
 * connection settings are reached through the concrete TMambaNetRemote, because IMambaNetRemote
 * has no methods for them. FillDevices asks the library for Ethernet interfaces and serves both
 * loading and the Refresh button.
 */
#include "modules/MambaNet/MambaNetRemoteConfigForm.h"

#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace MambaNetTypes;

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TMambaNetRemoteConfigForm, [](TClassInfoBuilder<TMambaNetRemoteConfigForm>& b) {
    // The form is offered by interface, so it must also cope with an object that is not a
    // TMambaNetRemote; the casts in DoLoad and DoSave do that.
    b.Attribute(SupportsObjectAttribute(IMambaNetRemote::InterfaceID()));
})

TMambaNetRemoteConfigForm::TMambaNetRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseRemoteConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("MambaNet Configuration"));
    auto* general = new QWidget(MainTabs());
    auto* generalLayout = new QVBoxLayout(general);
    auto* communication = new QGroupBox(Translated("Communication"), general);
    auto* form = new QFormLayout(communication);
    auto* modes = new QHBoxLayout;
    // The order must follow TCommunicationMode: DoLoad uses the mode as the button's index and
    // DoSave turns the index back into the mode.
    const char* captions[] = {"TCP", "UDP", "Ethernet"};
    for (int mode = 0; mode < 3; ++mode) {
        fModeButtons[std::size_t(mode)] = new QRadioButton(Translated(captions[mode]), communication);
        modes->addWidget(fModeButtons[std::size_t(mode)]);
    }
    form->addRow(modes);
    fIPEdit = new QLineEdit(communication);
    form->addRow(Translated("IP:"), fIPEdit);
    fPortBox = new QSpinBox(communication);
    fPortBox->setRange(0, 65535);
    form->addRow(Translated("Port:"), fPortBox);
    fDeviceBox = new QComboBox(communication);
    // Editable so that an interface name can be typed when the library cannot list any.
    fDeviceBox->setEditable(true);
    auto* devices = new QHBoxLayout;
    devices->addWidget(fDeviceBox, 1);
    auto* refresh = new QPushButton(Translated("Refresh"), communication);
    devices->addWidget(refresh);
    form->addRow(Translated("Device:"), devices);
    fAddressBox = new QSpinBox(communication);
    // The upper limit is the largest int, the type in which the remote keeps the address.
    fAddressBox->setRange(0, 0x7FFFFFFF);
    form->addRow(Translated("Address:"), fAddressBox);
    fUniqueIDBox = new QSpinBox(communication);
    // The same range that NodeInfo accepts, so a value entered here does not make turning on fail.
    fUniqueIDBox->setRange(0, 65535);
    form->addRow(Translated("Unique ID:"), fUniqueIDBox);
    fLibraryEdit = new QLineEdit(communication);
    form->addRow(Translated("Library:"), fLibraryEdit);
    generalLayout->addWidget(communication);
    generalLayout->addStretch();
    MainTabs()->addTab(general, Translated("General"));
    connect(refresh, &QPushButton::clicked, this, [this] {
        // An error is shown only on request. DoLoad ignores the returned text, so opening the form
        // without the library brings no warning.
        if (const QString error = FillDevices(); !error.isEmpty())
            QMessageBox::warning(this, windowTitle(), error);
    });

    auto* commands = new QWidget(MainTabs());
    // One row per actuator, with the row number equal to the actuator's index. The commands typed
    // in row 5 are stored as "ActuatorOn5" and "ActuatorOff5".
    fCommandGrid = new TCommandGrid(cMambaNetActuatorCount, {Translated("Actuator"), Translated("On"), Translated("Off")},
                                    {cOnColumn, cOffColumn}, CommandList(), commands);
    for (int row = 0; row < cMambaNetActuatorCount; ++row)
        fCommandGrid->SetFixed(row, 0, QString::number(row));
    (new QVBoxLayout(commands))->addWidget(fCommandGrid);
    MainTabs()->addTab(commands, Translated("Commands"));
}

TMambaNetRemoteConfigForm::~TMambaNetRemoteConfigForm() = default;

QString TMambaNetRemoteConfigForm::FillDevices()
{
    const QString current = fDeviceBox->currentData().isValid() ? fDeviceBox->currentData().toString()
                                                                : fDeviceBox->currentText();
    QList<TMambaNetEthernetInterface> interfaces;
    QString error;
    // A library that fails to load or lists nothing raises. The exception becomes the returned
    // text, and the device list is left empty.
    try {
        interfaces = MambaNetEthernetInterfaces(fLibraryEdit->text().trimmed());
    } catch (const Exception& e) {
        error = e.Message();
    }
    fDeviceBox->clear();
    // The user sees the MAC address, while the item's data holds the name, which is what the
    // remote stores and mbnEthernetOpen receives.
    for (const TMambaNetEthernetInterface& item : interfaces)
        fDeviceBox->addItem(item.Address, item.Name);
    // The list was rebuilt, so the earlier choice is looked up by name. A name that is no longer
    // reported is kept as typed text instead of being dropped.
    const int index = fDeviceBox->findData(current);
    if (index >= 0)
        fDeviceBox->setCurrentIndex(index);
    else
        fDeviceBox->setEditText(current);
    return error;
}

void TMambaNetRemoteConfigForm::DoLoad(IInterface* iObject)
{
    const TRef<IMambaNetRemote> remote = QueryForced<IMambaNetRemote>(iObject);
    // Kept as a member because DoSave updates this copy and sends it back whole.
    fData = remote->GetConfigData();
    if (auto* node = dynamic_cast<TMambaNetRemote*>(remote.Get())) {
        // The buttons share a parent and so exclude each other; checking one clears the rest.
        fModeButtons[std::size_t(node->GetCommunicationMode())]->setChecked(true);
        fIPEdit->setText(node->GetIP());
        fPortBox->setValue(node->GetPort());
        fAddressBox->setValue(node->GetAddress());
        // A stored value outside 16 bits is shown at the nearest limit, 70000 as 65535, and saving
        // then writes that limit back.
        fUniqueIDBox->setValue(std::clamp(node->GetUniqueID(), 0, 65535));
        fLibraryEdit->setText(node->GetLibrary());
        // The library name and the device must be in their controls before FillDevices runs,
        // because it reads both from there.
        fDeviceBox->setEditText(node->GetEthernetDevice());
        // The list is filled when the library is there; without it the
        // name is typed.
        FillDevices();
    }
    for (int row = 0; row < cMambaNetActuatorCount; ++row) {
        fCommandGrid->SetCommand(row, cOnColumn, fData.ActuatorCommands[std::size_t(row)][1]);
        fCommandGrid->SetCommand(row, cOffColumn, fData.ActuatorCommands[std::size_t(row)][0]);
    }
    TBaseRemoteConfigForm::DoLoad(iObject);
}

void TMambaNetRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoSave(iObject);
    // Closes a cell still being edited, so that its text is included when the grid is read below.
    fCommandGrid->EndEdit();
    for (int row = 0; row < cMambaNetActuatorCount; ++row) {
        fData.ActuatorCommands[std::size_t(row)][1] = fCommandGrid->Command(row, cOnColumn);
        fData.ActuatorCommands[std::size_t(row)][0] = fCommandGrid->Command(row, cOffColumn);
    }
    const TRef<IMambaNetRemote> remote = QueryForced<IMambaNetRemote>(iObject);
    if (auto* node = dynamic_cast<TMambaNetRemote*>(remote.Get())) {
        for (int mode = 0; mode < 3; ++mode)
            if (fModeButtons[std::size_t(mode)]->isChecked())
                node->SetCommunicationMode(TCommunicationMode(mode));
        node->SetIP(fIPEdit->text().trimmed());
        node->SetPort(fPortBox->value());
        // An item may be current while the edit line holds other text. Only when both agree is the
        // item's name saved; with an address selected but "eth0" typed, "eth0" is saved.
        const int index = fDeviceBox->currentIndex();
        node->SetEthernetDevice(index >= 0 && fDeviceBox->itemText(index) == fDeviceBox->currentText()
                                    ? fDeviceBox->itemData(index).toString()
                                    : fDeviceBox->currentText().trimmed());
        node->SetAddress(fAddressBox->value());
        node->SetUniqueID(fUniqueIDBox->value());
        node->SetLibrary(fLibraryEdit->text().trimmed());
    }
    // Outside the cast, so the commands are saved for any object with the interface.
    remote->SetConfigData(fData);
}
