/*
 * Edits which HID device a remote uses and, for the IO-Warrior, the commands of its pins. Loading
 * turns the numeric IDs into hexadecimal text and saving parses them back; in between, the edits
 * are the working copy, whether typed in or filled by TakeDevice from a picked device. The
 * IO-Warrior form listens to both ID edits and hides the rows of pins that the named model lacks.
 * Hidden rows keep their combo boxes, so loading and saving run over all pins whatever is visible.
 */
#include "Remotes/Forms/HIDRemoteConfigForms.h"

#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Pads to four lower-case digits: 18 gives "0012", while 0 gives an empty text, which IDFromText
// reads back as 0.
QString HexID(int iID)
{
    return iID == 0 ? QString() : QStringLiteral("%1").arg(iID, 4, 16, QChar(u'0'));
}

// Parses as hexadecimal with surrounding blanks ignored. Text that is no number or lies outside 16
// bits counts as no ID: "ffff" gives 65535, but "10000" would be 65536 and gives 0.
int IDFromText(const QString& iText)
{
    bool ok = false;
    const int value = iText.trimmed().toInt(&ok, 16);
    return ok && value >= 0 && value <= 0xFFFF ? value : 0;
}

QComboBox* CommandBox(QWidget* iParent, const QStringList& iCommands)
{
    auto* box = new QComboBox(iParent);
    box->setEditable(true);
    box->addItems(iCommands);
    // Adding items to an empty box selects the first one, so the text is cleared; otherwise an
    // unassigned pin would show, and save, the first command.
    box->setCurrentText(QString());
    return box;
}

QString CellCommand(const QTableWidget* iTable, int iRow, int iColumn)
{
    const auto* box = qobject_cast<QComboBox*>(iTable->cellWidget(iRow, iColumn));
    return box ? box->currentText() : QString();
}

} // namespace

// ---- TBaseHIDRemoteConfigForm ----

KV_DEFINE_CLASS(TBaseHIDRemoteConfigForm, [](TClassInfoBuilder<TBaseHIDRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IHIDRemote::InterfaceID()));
    // Serial and path are linked to attributes by name, so DoLoad and DoSave below carry only the
    // two IDs, whose text needs converting.
    b.Field("fSerialEdit", &TBaseHIDRemoteConfigForm::fSerialEdit, LinkToAttribute(QStringLiteral("Serial"), QString(), 0));
    b.Field("fPathEdit", &TBaseHIDRemoteConfigForm::fPathEdit, LinkToAttribute(QStringLiteral("Path"), QString(), 0));
})

TBaseHIDRemoteConfigForm::TBaseHIDRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseRemoteConfigForm(iOwner, iContext, iInstance)
{
    auto* page = new QWidget(MainTabs());
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(Translated("Device"), page);
    auto* form = new QFormLayout(group);
    auto* ids = new QWidget(group);
    auto* idsLayout = new QHBoxLayout(ids);
    idsLayout->setContentsMargins(0, 0, 0, 0);
    fVendorIDEdit = new QLineEdit(ids);
    fProductIDEdit = new QLineEdit(ids);
    idsLayout->addWidget(fVendorIDEdit);
    idsLayout->addWidget(fProductIDEdit);
    form->addRow(Translated("Vendor/Product ID:"), ids);
    fSerialEdit = new QLineEdit(group);
    form->addRow(Translated("Serial Number:"), fSerialEdit);
    fPathEdit = new QLineEdit(group);
    form->addRow(Translated("Path:"), fPathEdit);
    fSelectButton = new QPushButton(Translated("Select Device..."), group);
    form->addRow(QString(), fSelectButton);
    layout->addWidget(group);
    layout->addStretch();
    MainTabs()->insertTab(0, page, Translated("Device"));
    MainTabs()->setCurrentIndex(0);
    connect(fSelectButton, &QPushButton::clicked, this, [this] { SelectDevice(); });
}

TBaseHIDRemoteConfigForm::~TBaseHIDRemoteConfigForm() = default;

void TBaseHIDRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoLoad(iObject);
    const TRef<IHIDRemote> remote = QueryForced<IHIDRemote>(iObject);
    fVendorIDEdit->setText(HexID(remote->GetVendorID()));
    fProductIDEdit->setText(HexID(remote->GetProductID()));
}

void TBaseHIDRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoSave(iObject);
    const TRef<IHIDRemote> remote = QueryForced<IHIDRemote>(iObject);
    remote->SetVendorID(EditedVendorID());
    remote->SetProductID(EditedProductID());
}

int TBaseHIDRemoteConfigForm::EditedVendorID() const
{
    return IDFromText(fVendorIDEdit->text());
}

int TBaseHIDRemoteConfigForm::EditedProductID() const
{
    return IDFromText(fProductIDEdit->text());
}

QStringList TBaseHIDRemoteConfigForm::DeviceChoices(THIDDeviceInfos& oDevices) const
{
    // Both lists grow together, so the index of a text is also the index of its device in
    // oDevices; SelectDevice relies on that.
    oDevices.clear();
    QStringList choices;
    for (const THIDDeviceInfo& device : HIDLayer().Enumerate(VendorFilter(), ProductFilter())) {
        if (!DeviceFilter(device))
            continue;
        oDevices.append(device);
        // The three strings go in with one arg call, so a percent sign and digit inside a device's
        // own text is not taken for a place marker.
        choices.append(QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(device.VendorID, 4, 16, QChar(u'0'))
                           .arg(device.ProductID, 4, 16, QChar(u'0'))
                           .arg(device.ManufacturerString, device.ProductString, device.SerialNumber));
    }
    return choices;
}

void TBaseHIDRemoteConfigForm::TakeDevice(const THIDDeviceInfo& iDevice)
{
    fVendorIDEdit->setText(QStringLiteral("%1").arg(iDevice.VendorID, 4, 16, QChar(u'0')));
    fProductIDEdit->setText(QStringLiteral("%1").arg(iDevice.ProductID, 4, 16, QChar(u'0')));
    fSerialEdit->setText(iDevice.SerialNumber);
    fPathEdit->setText(iDevice.Path);
    // Runs last, when all four edits hold the new device, so an override can read them.
    AfterDeviceSelection();
}

void TBaseHIDRemoteConfigForm::SelectDevice()
{
    THIDDeviceInfos devices;
    const QStringList choices = DeviceChoices(devices);
    bool ok = false;
    // The single-item choice of the program's dialogs.
    const QString chosen =
        QInputDialog::getItem(this, Translated("Select Device"), QString(), choices, 0, false, &ok);
    // A cancelled dialog leaves ok false, and an empty device list leaves nothing to match and
    // gives -1; in both cases the edits stay as they were.
    const int index = choices.indexOf(chosen);
    if (ok && index >= 0)
        TakeDevice(devices.at(index));
}

// ---- TIOWarriorRemoteConfigForm ----

KV_DEFINE_CLASS(TIOWarriorRemoteConfigForm, [](TClassInfoBuilder<TIOWarriorRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IIOWarriorRemote::InterfaceID()));
})

TIOWarriorRemoteConfigForm::TIOWarriorRemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                       IInstanceData* iInstance)
    : TBaseHIDRemoteConfigForm(iOwner, iContext, iInstance)
{
    fCommands = new QTableWidget(cIOWarriorMaxPinCount, 3, MainTabs());
    fCommands->setHorizontalHeaderLabels({Translated("Pin"), Translated("On"), Translated("Off")});
    fCommands->setColumnWidth(0, 64);
    fCommands->setColumnWidth(1, 180);
    fCommands->setColumnWidth(2, 205);
    fCommands->verticalHeader()->hide();
    const QStringList commands = CommandList()->ToStringArray();
    for (int pin = 0; pin < cIOWarriorMaxPinCount; ++pin) {
        // Pins count from 0 in rows and data; the label shows the group of eight, the place in it
        // and the number from 1, so pin 10 becomes "P1.2 (11)".
        auto* name = new QTableWidgetItem(QStringLiteral("P%1.%2 (%3)").arg(pin / 8).arg(pin % 8).arg(pin + 1));
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        fCommands->setItem(pin, 0, name);
        fCommands->setCellWidget(pin, 1, CommandBox(fCommands, commands));
        fCommands->setCellWidget(pin, 2, CommandBox(fCommands, commands));
    }
    MainTabs()->insertTab(1, fCommands, Translated("Commands"));
    MainTabs()->setCurrentIndex(0);
    // Connected once the table exists, as UpdateVisibility uses it. Typing an ID and loading a
    // different one both change the text and so update the rows.
    connect(VendorIDEdit(), &QLineEdit::textChanged, this, [this] { UpdateVisibility(); });
    connect(ProductIDEdit(), &QLineEdit::textChanged, this, [this] { UpdateVisibility(); });
    UpdateVisibility();
}

TIOWarriorRemoteConfigForm::~TIOWarriorRemoteConfigForm() = default;

void TIOWarriorRemoteConfigForm::UpdateVisibility()
{
    const TIOWarriorPinSet pins = IOWarriorModelPins(IdentifyIOWarriorModel(EditedVendorID(), EditedProductID()));
    for (int pin = 0; pin < cIOWarriorMaxPinCount; ++pin)
        fCommands->setRowHidden(pin, !pins.test(static_cast<size_t>(pin)));
}

void TIOWarriorRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseHIDRemoteConfigForm::DoLoad(iObject);
    const TIOWarriorRemoteConfigData data = QueryForced<IIOWarriorRemote>(iObject)->GetConfigData();
    for (int pin = 0; pin < cIOWarriorMaxPinCount; ++pin) {
        // The second index is the pin's state: true belongs to the "On" column 1, false to the
        // "Off" column 2. The casts are used unchecked because the constructor put a combo box in
        // each of these cells.
        qobject_cast<QComboBox*>(fCommands->cellWidget(pin, 1))->setCurrentText(data.Commands[pin][true]);
        qobject_cast<QComboBox*>(fCommands->cellWidget(pin, 2))->setCurrentText(data.Commands[pin][false]);
    }
    UpdateVisibility();
}

void TIOWarriorRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseHIDRemoteConfigForm::DoSave(iObject);
    const TRef<IIOWarriorRemote> remote = QueryForced<IIOWarriorRemote>(iObject);
    // Filled for every pin, hidden ones included, so commands outlive a change of model.
    TIOWarriorRemoteConfigData data;
    for (int pin = 0; pin < cIOWarriorMaxPinCount; ++pin) {
        data.Commands[pin][true] = CellCommand(fCommands, pin, 1);
        data.Commands[pin][false] = CellCommand(fCommands, pin, 2);
    }
    remote->SetConfigData(data);
}
