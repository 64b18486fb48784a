#pragma once

// TAxiaRemote ("AxiaTCPClient"): the GPIO service of an Axia Livewire node
// or console over TCP (LWRP). After every connect it sends "LOGIN" and
// "ADD GPO"; the device then reports its logic ports as "GPO" lines, which
// the remote turns into the configured event commands and the player
// commands of the players on the port (AxiaGPOCommands). It sends no
// playout state; the Set GPI action and scripts set the device's pins with
// WriteLine.
//
// Threads: lines are read and mapped on the TCP client's read thread with
// the settings copied when the remote was turned on; the commands are
// posted (ExecuteCommand). Lines beyond 64 KiB are dropped unread.

#include "Remotes/Network/BoundedLineReader.h"
#include "Remotes/Network/NetworkClientRemote.h"
#include "modules/Axia/AxiaRemoteIntf.h"

#include <mutex>

class TAxiaRemote final : public TBaseAsyncSimpleTCPClientRemote, public virtual IAxiaRemote
{
    KV_CLASS(TAxiaRemote, TBaseAsyncSimpleTCPClientRemote)

public:
    explicit TAxiaRemote(IInstanceData* iInstance);

    TAxiaRemoteConfigData GetConfigData() const override;
    void SetConfigData(const TAxiaRemoteConfigData& iValue) override;

protected:
    ~TAxiaRemote() override;

    void SetDefaults() override;
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void CaptureRunSettings() override;
    void DoAfterConnect(TBaseSimpleTCPClient* iSender) override;
    void DoReceive(TBaseSimpleTCPClient* iSender) override;

private:
    TAxiaRemoteConfigData fConfigData;

    mutable std::mutex fRunLock;
    TAxiaRemoteConfigData fRunConfig;
    // Read thread only.
    TBoundedLineReader fLines;
};
