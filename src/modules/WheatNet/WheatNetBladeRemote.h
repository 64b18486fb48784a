#pragma once

// TWheatNetBladeRemote ("WheatNetBlade"): a WheatNet-IP blade (I/O unit).
// On every connect it subscribes the SLIOs that have commands; the first
// "<SLIOEVENT:n|LVL:x>" of a SLIO after a connect (the answer to the
// subscription) only records the level, every later one also posts
// MSG_WHEATNETBLADE_SLIOEVENT and runs the SLIO's On or Off command. A
// query's answer "<SLIO:n|LVL:x>" records the level and posts
// MSG_WHEATNETBLADE_SLIOSTATE. The levels survive reconnects.
//
// Threads: lines are handled on the read thread; the levels sit under a
// lock of their own, so GetSLIOState never waits for the read thread or
// the remote's lock.

#include "modules/WheatNet/BaseWheatNetRemote.h"
#include "modules/WheatNet/WheatNetRemoteIntf.h"

#include <array>
#include <mutex>

class TWheatNetBladeRemote final : public TBaseWheatNetRemote, public virtual IWheatNetBladeRemote
{
    KV_CLASS(TWheatNetBladeRemote, TBaseWheatNetRemote)

public:
    explicit TWheatNetBladeRemote(IInstanceData* iInstance);

    TWheatNetBladeRemoteConfigData GetConfigData() const override;
    void SetConfigData(const TWheatNetBladeRemoteConfigData& iValue) override;
    void SubscribeSLIO(int iIndex) override;
    void QuerySLIO(int iIndex) override;
    bool GetSLIOState(int iIndex) const override;
    void SetSLIO(int iIndex, bool iState) override;

protected:
    ~TWheatNetBladeRemote() override;

    void SetDefaults() override;
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void CaptureRunSettings() override;
    void DoAfterConnect(TBaseSimpleTCPClient* iSender) override;
    void DoReceive(TBaseSimpleTCPClient* iSender) override;

private:
    // A warning for the log, or empty.
    QString HandleLine(const QString& iLine);

    TWheatNetBladeRemoteConfigData fConfigData;
    mutable std::mutex fRunLock;
    TWheatNetBladeRemoteConfigData fRunConfig;

    mutable std::mutex fSLIOLock;
    std::array<bool, WHEATSTONE_BLADE_MAX_SLIO> fSLIOState{};
    std::array<bool, WHEATSTONE_BLADE_MAX_SLIO> fSLIOEventReceived{};
};
