/*
 * Assigns commands to the buttons of one chosen controller or of the first available one. The
 * constructor lists the attached devices once, and an entry's position in fDevices equals its
 * position in the combo box, with entry 0 standing for no particular device. Choosing an entry
 * only hides or shows rows; the grid holds a row for each possible button throughout, so commands
 * survive switching between controllers. Loading maps the stored ID to an entry, and saving maps
 * the entry back to an ID.
 */
#include "Remotes/Forms/JoystickRemoteConfigForm.h"

#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Devices/JoystickRemote.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

QComboBox* Cell(const QTableWidget* iTable, int iRow, int iColumn)
{
    return qobject_cast<QComboBox*>(iTable->cellWidget(iRow, iColumn));
}

} // namespace

KV_DEFINE_CLASS(TJoystickRemoteConfigForm, [](TClassInfoBuilder<TJoystickRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IJoystickRemote::InterfaceID()));
})

TJoystickRemoteConfigForm::TJoystickRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseRemoteConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("Joystick/Gamepad Configuration"));
    // Has to be the first entry: DoLoad and DoSave treat index 0 as the choice without an ID.
    fDevices.append({QString(), Translated("(First available device)"), cMaxJoystickButton});
    IJoystickLayer& layer = JoystickLayer();
    for (const TJoystickInfo& info : layer.GetDevices()) {
        TDeviceEntry entry{info.ID, info.InstanceName, cMaxJoystickButton};
        try {
            // The clamp keeps the count within the rows of the grid. If opening the device or
            // asking it throws, the entry keeps the maximum it was created with.
            entry.ButtonCount = std::clamp(layer.Open(info.ID)->GetButtonCount(), 0, cMaxJoystickButton);
        } catch (const Exception&) {
            // Shown with every button it might have.
        }
        fDevices.append(entry);
    }

    auto* page = new QWidget(MainTabs());
    auto* layout = new QVBoxLayout(page);
    auto* device = new QGroupBox(Translated("Device"), page);
    fJoystickCombo = new QComboBox(device);
    for (const TDeviceEntry& entry : fDevices)
        fJoystickCombo->addItem(entry.Name);
    (new QVBoxLayout(device))->addWidget(fJoystickCombo);
    layout->addWidget(device);
    fCommands = new QTableWidget(cMaxJoystickButton, 3, page);
    fCommands->setHorizontalHeaderLabels({Translated("Button"), Translated("Pressed"), Translated("Released")});
    fCommands->setColumnWidth(1, 180);
    fCommands->setColumnWidth(2, 219);
    fCommands->verticalHeader()->hide();
    const QStringList commands = CommandList()->ToStringArray();
    for (int button = 0; button < cMaxJoystickButton; ++button) {
        auto* number = new QTableWidgetItem(QString::number(button + 1));
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        fCommands->setItem(button, 0, number);
        for (const int column : {1, 2}) {
            auto* box = new QComboBox(fCommands);
            box->setEditable(true);
            box->addItems(commands);
            // Undoes the selection of the first command that filling an empty box makes.
            box->setCurrentText(QString());
            fCommands->setCellWidget(button, column, box);
        }
    }
    layout->addWidget(fCommands);
    MainTabs()->insertTab(0, page, Translated("General"));
    MainTabs()->setCurrentIndex(0);
    // Connected only now because filling the box above changes its index while fCommands is still
    // null; the direct call then sets the rows for the initial entry.
    connect(fJoystickCombo, &QComboBox::currentIndexChanged, this, [this] { DeviceChanged(); });
    DeviceChanged();
}

TJoystickRemoteConfigForm::~TJoystickRemoteConfigForm() = default;

int TJoystickRemoteConfigForm::VisibleButtons() const
{
    // Counts the rows DeviceChanged left unhidden, whether or not they are scrolled into view.
    int count = 0;
    for (int row = 0; row < fCommands->rowCount(); ++row)
        count += fCommands->isRowHidden(row) ? 0 : 1;
    return count;
}

void TJoystickRemoteConfigForm::DeviceChanged()
{
    const int index = fJoystickCombo->currentIndex();
    // Without a valid entry every row shows. A count of 10 keeps rows 0 to 9, labelled 1 to 10.
    const int buttons = index >= 0 && index < fDevices.size() ? fDevices.at(index).ButtonCount : cMaxJoystickButton;
    for (int row = 0; row < fCommands->rowCount(); ++row)
        fCommands->setRowHidden(row, row >= buttons);
}

void TJoystickRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoLoad(iObject);
    const TRef<IJoystickRemote> remote = QueryForced<IJoystickRemote>(iObject);
    const QString id = remote->GetGUID();
    // An ID that is empty or matches no listed device leaves the selection at entry 0.
    int selected = 0;
    for (int index = 1; index < fDevices.size(); ++index) {
        if (fDevices.at(index).ID == id) {
            selected = index;
            break;
        }
    }
    fJoystickCombo->setCurrentIndex(selected);
    // setCurrentIndex signals only a change, so the rows are brought up to date here as well.
    DeviceChanged();
    const TJoystickRemoteConfigData data = remote->GetConfigData();
    for (int button = 0; button < cMaxJoystickButton; ++button) {
        // Column 1 is the pressed state (true), column 2 the released one (false).
        Cell(fCommands, button, 1)->setCurrentText(data.Commands[button][true]);
        Cell(fCommands, button, 2)->setCurrentText(data.Commands[button][false]);
    }
}

void TJoystickRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoSave(iObject);
    const TRef<IJoystickRemote> remote = QueryForced<IJoystickRemote>(iObject);
    const int index = fJoystickCombo->currentIndex();
    // Index 0, and -1 for no selection, both store an empty ID.
    remote->SetGUID(index > 0 && index < fDevices.size() ? fDevices.at(index).ID : QString());
    // Filled from all rows, including those hidden for the chosen controller.
    TJoystickRemoteConfigData data;
    for (int button = 0; button < cMaxJoystickButton; ++button) {
        data.Commands[button][true] = Cell(fCommands, button, 1)->currentText();
        data.Commands[button][false] = Cell(fCommands, button, 2)->currentText();
    }
    remote->SetConfigData(data);
}
