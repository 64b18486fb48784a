#pragma once

// TRM2200DRemote ("RM2200D"): one DHD RM2200D console over TCP. The console
// reports the audio source on each fader, each fader's on/off and PFL state
// and its button presses; the remote turns them into commands for players,
// the cartwall, voice tracking, cart players and the configured button
// commands. It only listens: nothing goes to the console but the frames
// a caller sends with SendPacket.
//
// Threads: frames are read and mapped on the TCP client's read thread,
// with the settings copied when the remote was turned on; the commands are
// posted (ExecuteCommand). SendPacket may come from any thread.

#include "Remotes/Network/NetworkClientRemote.h"
#include "modules/DHD/DHDRemoteIntf.h"
#include "modules/DHD/RM2200DFaderMapper.h"
#include "modules/DHD/RM2200DProtocol.h"

#include <mutex>

class TSimpleAsyncTCPClient;

class TRM2200DRemote final : public TBaseAsyncSimpleTCPClientRemote, public virtual IRM2200DRemote
{
    KV_CLASS(TRM2200DRemote, TBaseAsyncSimpleTCPClientRemote)

public:
    explicit TRM2200DRemote(IInstanceData* iInstance);

    TRM2200DRemoteConfigData GetConfigData() const override;
    void SetConfigData(const TRM2200DRemoteConfigData& iValue) override;
    void SendPacket(const QByteArray& iData) override;

protected:
    ~TRM2200DRemote() override;

    void SetDefaults() override;
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    std::unique_ptr<TBaseSimpleTCPClient> CreateTCPClient() override;
    void CaptureRunSettings() override;
    void DoAfterDisconnect(TBaseSimpleTCPClient* iSender) override;
    void DoReceive(TBaseSimpleTCPClient* iSender) override;

private:
    void HandleFrame(const QByteArray& iValues);

    TRM2200DRemoteConfigData fConfigData;

    // The settings of the run, taken when it was turned on.
    struct TRunSettings
    {
        TRM2200DRemoteConfigData Config;
        int ReadTimeout = 0;
    };
    mutable std::mutex fRunLock;
    TRunSettings fRun;

    // Read thread only (one read thread at a time; the next is made after
    // the last one was joined).
    TRM2200DFrameReader fReader;
    TRM2200DFaderMapper fMapper;
    TSimpleAsyncTCPClient* fAsyncClient = nullptr;
};
