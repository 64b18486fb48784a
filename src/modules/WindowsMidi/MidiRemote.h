#pragma once

// TMidiRemote: listens to one MIDI input device of the MIDI module and runs
// the text of every command of its list that matches a received message,
// in list order. It holds the input device while it runs and sends nothing
// to MIDI.
//
// Configuration: "Device" and the commands as the sub-section "Command"
// ("Command0_Status=144" ...). The older form "Message%d" (SSDDVV in hex)
// with "Action%d" is read too, after the sub-section's commands.

#include "Remotes/Core/BaseRemote.h"
#include "modules/WindowsMidi/MidiCommand.h"
#include "modules/WindowsMidi/MidiModuleIntf.h"

class IMidiRemote : public virtual IRemote
{
    KV_INTERFACE_ID("{F191FD03-C549-4BE9-8F94-00A4BCDAB8BF}")
public:
    virtual int GetDevice() const = 0;
    // A configuration change: a running remote restarts.
    virtual void SetDevice(int iValue) = 0;
    // The live list.
    virtual TRef<IMidiCommandList> GetCommands() const = 0;

protected:
    ~IMidiRemote() override = default;
};

class TMidiRemote : public TBaseRemote, public virtual IMidiRemote
{
    KV_CLASS(TMidiRemote, TBaseRemote)

public:
    // Raises "Module not found" without a MIDI module.
    explicit TMidiRemote(IInstanceData* iInstance);

    int GetDevice() const override;
    void SetDevice(int iValue) override;
    TRef<IMidiCommandList> GetCommands() const override;

protected:
    ~TMidiRemote() override;

    void AfterConstruction() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoTurnOn() override;
    void DoTurnOff() override;

private:
    qint32 fDevice = 0;
    TRef<IMidiModule> fModule;
    TRef<TMidiCommandList> fCommands;
    // The device held, -1 while none is.
    int fAcquiredDevice = -1;
};
