/*
 * Builds the settings dialog of a MIDI remote and keeps its edits in a private command list.
 * DoLoad copies the remote's device and commands in, and DoSave writes copies back. Messages from
 * the module reach a queue callback, hop to the form's thread, and pass through MessageReceived
 * and AppendRow into the monitor. A double-click there feeds AddCommandFromMessage, which extends
 * the private list and refreshes the Commands page. fMonitorMessages and the tree rows share one
 * index, so they must be cleared and extended together.
 */
#include "modules/WindowsMidi/MidiRemoteConfigForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "modules/WindowsMidi/EditMidiCommandsForm.h"
#include "modules/WindowsMidi/MidiCommandConfigForm.h"
#include "modules/WindowsMidi/MidiRemote.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Runs in the constructor's initialiser list, so an error here ends construction before the queue
// exists or any device is acquired; the destructor is then not run.
TRef<IMidiModule> FindModule(IInstanceData* iInstance)
{
    IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr;
    if (!modules)
        throw EMessage(QStringLiteral("Module not found"));
    return modules->Find<IMidiModule>(true);
}

// Makes a separate object and carries the settings over through the configuration. Loading and
// saving both use it, so that the form's list and the remote's list never share a command object.
TRef<TMidiCommand> CopyOf(IInstanceData* iInstance, IMidiCommand* iCommand)
{
    const TRef<TMidiCommand> copy = MakeInstanceObject<TMidiCommand>(iInstance);
    copy->SetConfig(iCommand->GetConfig().Get());
    return copy;
}

} // namespace

// Ties the form to objects that offer IMidiRemote, the interface DoLoad and DoSave ask for.
KV_DEFINE_CLASS(TMidiRemoteConfigForm, [](TClassInfoBuilder<TMidiRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IMidiRemote::InterfaceID()));
})

TMidiRemoteConfigForm::TMidiRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseRemoteConfigForm(iOwner, iContext, iInstance)
    , fModule(FindModule(iInstance))
    , fClonedCommands(MakeInstanceObject<TMidiCommandList>(iInstance, true))
{
    setWindowTitle(Translated("MIDI Configuration"));
    auto* general = new QWidget(MainTabs());
    auto* layout = new QVBoxLayout(general);
    auto* device = new QGroupBox(Translated("Device"), general);
    fDeviceCombo = new QComboBox(device);
    // The names come in the module's device order, so a combo index is also the device number.
    // Sorting or filtering this list would make the form acquire and save the wrong device.
    fDeviceCombo->addItems(fModule->GetInputDevices()->ToStringArray());
    (new QVBoxLayout(device))->addWidget(fDeviceCombo);
    layout->addWidget(device);
    auto* monitor = new QGroupBox(Translated("Monitor"), general);
    auto* monitorLayout = new QVBoxLayout(monitor);
    fMonitorCheck = new QCheckBox(Translated("Enable Monitor"), monitor);
    monitorLayout->addWidget(fMonitorCheck);
    fMonitor = new QTreeWidget(monitor);
    fMonitor->setColumnCount(3);
    fMonitor->setHeaderLabels({Translated("Status/Channel"), Translated("Data1"), Translated("Data2")});
    fMonitor->setColumnWidth(0, 100);
    fMonitor->setColumnWidth(1, 90);
    fMonitor->setRootIsDecorated(false);
    fMonitor->setSelectionBehavior(QAbstractItemView::SelectRows);
    monitorLayout->addWidget(fMonitor);
    monitorLayout->addWidget(new QLabel(Translated("Double-click a message to add it to the command list."), monitor));
    layout->addWidget(monitor);
    MainTabs()->insertTab(0, general, Translated("General"));

    fCommandsEditForm = new TEditMidiCommandsForm(MainTabs(), iInstance);
    // The page edits this very list, not a copy. Code that changes the list from outside the page
    // calls Refresh afterwards.
    fCommandsEditForm->SetList(fClonedCommands.Get());
    MainTabs()->insertTab(1, fCommandsEditForm, Translated("Commands"));
    MainTabs()->setCurrentIndex(0);

    // Connected only now because filling the combo already changes its current index, and
    // DeviceChanged uses fMonitorCheck, which did not exist at that point.
    connect(fDeviceCombo, &QComboBox::currentIndexChanged, this, [this] { DeviceChanged(); });
    connect(fMonitorCheck, &QCheckBox::toggled, this, [this](bool iOn) { MonitorSwitched(iOn); });
    connect(fMonitor, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* iItem) { AddCommandFromMessage(fMonitor->indexOfTopLevelItem(iItem)); });

    // The module's messages come on its input thread; the form takes them on its own.
    IMessageDispatcher* bus = iInstance->GetMessageDispatcher();
    // The message is captured by value because the call runs later, when the callback's reference
    // is no longer valid. With the form as context object, Qt drops calls still pending when the
    // form is destroyed.
    fQueue = bus->CreateQueue(
        [this](const TMessageRec& iMessage) {
            if (iMessage.MessageType == MSG_MIDI_MESSAGE || iMessage.MessageType == MSG_MIDI_SYSEX)
                QMetaObject::invokeMethod(this, [this, iMessage] { MessageReceived(iMessage); }, Qt::QueuedConnection);
        },
        false);
    fModule->AddObserver(fQueue);
}

TMidiRemoteConfigForm::~TMidiRemoteConfigForm()
{
    // The order matters: the module must stop posting to the queue before the queue is deleted.
    // The device comes last and is given back only if the monitor itself acquired it.
    fModule->RemoveObserver(fQueue);
    Instance()->GetMessageDispatcher()->DeleteQueue(fQueue);
    ReleaseMonitorDevice();
}

void TMidiRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoLoad(iObject);
    const TRef<IMidiRemote> remote = QueryForced<IMidiRemote>(iObject);
    // A stored device beyond the present list falls back to the last one: 5 with two devices gives
    // index 1. Without devices the result is -1, which means no selection.
    fDeviceCombo->setCurrentIndex(std::min(remote->GetDevice(), fDeviceCombo->count() - 1));
    // Emptied first so that loading again does not append the commands a second time.
    fClonedCommands->Clear();
    const TRef<IMidiCommandList> commands = remote->GetCommands();
    for (int index = 0; index < commands->GetCount(); ++index)
        fClonedCommands->Add(CopyOf(Instance(), commands->GetItem(index).Get()).Get());
    fCommandsEditForm->Refresh();
    // MonitorSwitched and DeviceChanged both test this flag, and while it is set neither changes
    // anything. It is taken once per load and does not follow later changes of the remote.
    fActiveAndEnabled = remote->GetActive() && remote->GetEnabled();
    if (fActiveAndEnabled) {
        // The remote holds the device: the monitor shows its messages at once.
        const QSignalBlocker block(fMonitorCheck);
        // The combo is locked as well, since MessageReceived shows only messages of the selected
        // device and the remote holds just that one. The form acquires nothing here, so
        // fDeviceAcquired is left alone.
        fDeviceCombo->setEnabled(false);
        fMonitorCheck->setChecked(true);
        fMonitorCheck->setEnabled(false);
    } else {
        fMonitorCheck->setEnabled(fDeviceCombo->currentIndex() >= 0);
    }
}

// Replaces the remote's commands as a whole: its live list is emptied and refilled with copies in
// the form's order, which is also the order the remote runs them in.
void TMidiRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoSave(iObject);
    const TRef<IMidiRemote> remote = QueryForced<IMidiRemote>(iObject);
    remote->SetDevice(fDeviceCombo->currentIndex());
    const TRef<IMidiCommandList> commands = remote->GetCommands();
    commands->Clear();
    for (int index = 0; index < fClonedCommands->GetCount(); ++index)
        commands->Add(CopyOf(Instance(), fClonedCommands->GetItem(index).Get()).Get());
}

// Without a selected device there is nothing to monitor, so the box is greyed. While the remote
// runs, it keeps the state DoLoad gave it.
void TMidiRemoteConfigForm::DeviceChanged()
{
    if (!fActiveAndEnabled)
        fMonitorCheck->setEnabled(fDeviceCombo->currentIndex() >= 0);
}

void TMidiRemoteConfigForm::MonitorSwitched(bool iOn)
{
    // The remote holds the device in this case; acquiring or releasing it here would disturb the
    // module's use count.
    if (fActiveAndEnabled)
        return;
    if (!iOn) {
        ReleaseMonitorDevice();
        fDeviceCombo->setEnabled(true);
        return;
    }
    // Each monitoring session starts empty. Both containers are cleared together because a row
    // number is used as an index into fMonitorMessages.
    fMonitorMessages.clear();
    fMonitor->clear();
    try {
        fModule->AcquireInputDevice(fDeviceCombo->currentIndex());
    } catch (...) {
        // The box must not stay ticked without a device. Signals are blocked so that unticking
        // does not re-enter this method, and the error then goes on to the caller.
        const QSignalBlocker block(fMonitorCheck);
        fMonitorCheck->setChecked(false);
        throw;
    }
    // Noted only after a successful acquisition, so a failed one is never released. The combo
    // stays locked until the box is unticked, which keeps the selection equal to the device held.
    fDeviceAcquired = fDeviceCombo->currentIndex();
    fDeviceCombo->setEnabled(false);
}

void TMidiRemoteConfigForm::ReleaseMonitorDevice()
{
    if (fDeviceAcquired < 0)
        return;
    // The field is reset before the call, so even if the release raises, a later call, such as the
    // destructor's, does not release the device twice.
    const int device = fDeviceAcquired;
    fDeviceAcquired = -1;
    fModule->ReleaseInputDevice(device);
}

void TMidiRemoteConfigForm::MessageReceived(const TMessageRec& iMessage)
{
    const TVariantArray& data = iMessage.Data;
    // The module posts the messages of every open input, so those of other devices are dropped
    // here. The tick is tested too, because calls queued before the box was unticked can still
    // arrive.
    if (!fMonitorCheck->isChecked() || data.isEmpty() || data.at(0).toInt() != fDeviceCombo->currentIndex())
        return;
    TMidiMessage message;
    // Element 0 is the device, followed by the three bytes: {0, 144, 60, 127} gives Status 144,
    // Data1 60 and Data2 127. A SysEx message carries the device and one byte array; shorter data
    // is ignored.
    if (iMessage.MessageType == MSG_MIDI_MESSAGE && data.size() >= 4) {
        message.Status = quint8(data.at(1).toInt());
        message.Data1 = quint8(data.at(2).toInt());
        message.Data2 = quint8(data.at(3).toInt());
    } else if (iMessage.MessageType == MSG_MIDI_SYSEX && data.size() >= 2) {
        message.SysEx = true;
        message.SysExData = data.at(1).toByteArray();
    } else {
        return;
    }
    AppendRow(message);
}

void TMidiRemoteConfigForm::AppendRow(const TMidiMessage& iMessage)
{
    // Appended along with the row, so that both have the same index.
    fMonitorMessages.append(iMessage);
    auto* row = new QTreeWidgetItem(fMonitor);
    if (iMessage.SysEx) {
        row->setText(0, QStringLiteral("SYSEX"));
        // Shown as spaced upper-case hex: the bytes 240, 126, 247 become "F0 7E F7". The middle
        // column stays empty.
        row->setText(2, QString::fromLatin1(iMessage.SysExData.toHex(' ').toUpper()));
    } else {
        row->setText(0, MidiByteText(iMessage.Status));
        row->setText(1, MidiByteText(iMessage.Data1));
        row->setText(2, MidiByteText(iMessage.Data2));
    }
}

bool TMidiRemoteConfigForm::AddCommandFromMessage(int iRow, bool iConfigure)
{
    // Also catches the -1 that indexOfTopLevelItem returns for an item it does not find.
    if (iRow < 0 || iRow >= fMonitorMessages.size())
        return false;
    TMidiMessage& message = fMonitorMessages[iRow];
    // A command is built from a status and two data bytes, which a SysEx message does not have.
    // Without iConfigure the refusal is silent and shows only in the result.
    if (message.SysEx) {
        if (iConfigure)
            QMessageBox::information(this, windowTitle(), Translated("SYSEX messages cannot be used for commands."));
        return false;
    }
    const TRef<TMidiCommand> command = MakeInstanceObject<TMidiCommand>(Instance());
    command->SetStatus(message.Status);
    command->SetData1(message.Data1);
    command->SetData2(message.Data2);
    command->SetData2Condition(dcEquals);
    // With iConfigure false the dialog is not run at all. If it runs and returns false, the new
    // command is dropped, and both the list and the row stay as they were.
    if (iConfigure && !TBaseConfigForm::AutoRunForNewObject(this, Instance(), command.Get(), nullptr))
        return false;
    fClonedCommands->Add(command.Get());
    fCommandsEditForm->Refresh();
    message.WasAdded = true;
    // The tick of the row a command came from.
    fMonitor->topLevelItem(iRow)->setIcon(0, style()->standardIcon(QStyle::SP_DialogApplyButton));
    return true;
}
