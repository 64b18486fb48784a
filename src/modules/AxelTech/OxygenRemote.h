#pragma once

// TOxygenRemote ("AxelTechOxygen"): an Axel Tech Oxygen 1000/2000/3000
// console over TCP. On every connect it subscribes the on, gain and PFL
// state of the channels it needs; each report changes the kept state of
// the channel and the changes become commands (TOxygenChannelMapper): the
// channel's free commands, the players on the channel, the cartwall's
// mode. It sends no playout state to the console.
//
// Threads: lines are read and mapped on the TCP client's read thread with
// the settings copied when the remote was turned on; the channel states
// live there and survive reconnects. The commands are posted.

#include "Remotes/Network/BoundedLineReader.h"
#include "Remotes/Network/NetworkClientRemote.h"
#include "modules/AxelTech/OxygenRemoteConfigData.h"

#include <mutex>

class IOxygenRemote : public virtual ITCPRemote
{
    KV_INTERFACE_ID("{0388C7F4-9D6E-4625-8943-E53DC45D4B3F}")
public:
    virtual TOxygenRemoteConfigData GetConfigData() const = 0;
    virtual void SetConfigData(const TOxygenRemoteConfigData& iValue) = 0;

protected:
    ~IOxygenRemote() override = default;
};

class TOxygenRemote final : public TBaseAsyncSimpleTCPClientRemote, public virtual IOxygenRemote
{
    KV_CLASS(TOxygenRemote, TBaseAsyncSimpleTCPClientRemote)

public:
    explicit TOxygenRemote(IInstanceData* iInstance);

    TOxygenRemoteConfigData GetConfigData() const override;
    void SetConfigData(const TOxygenRemoteConfigData& iValue) override;

protected:
    ~TOxygenRemote() override;

    void SetDefaults() override;
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void CaptureRunSettings() override;
    void DoAfterConnect(TBaseSimpleTCPClient* iSender) override;
    void DoReceive(TBaseSimpleTCPClient* iSender) override;

private:
    TOxygenRemoteConfigData fConfigData;
    mutable std::mutex fRunLock;
    TOxygenRemoteConfigData fRunConfig;
    // Read thread only.
    TBoundedLineReader fLines;
    TOxygenChannelMapper fMapper;
};
