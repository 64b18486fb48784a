#pragma once

// TMidiRemoteConfigForm ("MIDI Configuration"): the input device, a live
// monitor of the messages it receives, and the command list, edited as a
// working copy that reaches the remote only when the form is saved. A
// double-click on a monitored message makes a new command of it (MIDI
// learn). The monitor holds the input device while its box is ticked,
// unless the remote itself runs and holds it already; then the box is
// ticked and greyed from the start.

#include "Remotes/Forms/BaseRemoteConfigForm.h"
#include "modules/WindowsMidi/MidiCommand.h"
#include "modules/WindowsMidi/MidiModuleIntf.h"

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QList>
#include <QTreeWidget>

class TEditMidiCommandsForm;

struct TMidiMessage
{
    quint8 Status = 0;
    quint8 Data1 = 0;
    quint8 Data2 = 0;
    bool SysEx = false;
    QByteArray SysExData;
    bool WasAdded = false;
};

class TMidiRemoteConfigForm : public TBaseRemoteConfigForm
{
    KV_CLASS(TMidiRemoteConfigForm, TBaseRemoteConfigForm)

public:
    // Raises "Module not found" without the MIDI module.
    TMidiRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TMidiRemoteConfigForm() override;

    QComboBox* DeviceCombo() const { return fDeviceCombo; }
    QCheckBox* MonitorCheck() const { return fMonitorCheck; }
    QTreeWidget* Monitor() const { return fMonitor; }
    IMidiCommandList* WorkingCommands() const { return fClonedCommands.Get(); }
    TEditMidiCommandsForm* CommandsPage() const { return fCommandsEditForm; }
    // What a double-click on the row does; without iConfigure the command's
    // dialog is skipped. False when no command was added.
    bool AddCommandFromMessage(int iRow, bool iConfigure = true);

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void DeviceChanged();
    void MonitorSwitched(bool iOn);
    void ReleaseMonitorDevice();
    void MessageReceived(const TMessageRec& iMessage);
    void AppendRow(const TMidiMessage& iMessage);

    TRef<IMidiModule> fModule;
    bool fActiveAndEnabled = false;
    int fDeviceAcquired = -1;
    TRef<TMidiCommandList> fClonedCommands;
    QList<TMidiMessage> fMonitorMessages;
    TMessageHandle fQueue = 0;
    QComboBox* fDeviceCombo = nullptr;
    QCheckBox* fMonitorCheck = nullptr;
    QTreeWidget* fMonitor = nullptr;
    TEditMidiCommandsForm* fCommandsEditForm = nullptr;
};
