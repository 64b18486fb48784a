#pragma once

// TAuronRemote ("Auron"): couples the playout with a D&R Auron console,
// which publishes its state as an Ember+ tree. The remote reads only the
// parts of the tree it needs (the modules and the AMU's control, CRM and
// studio buttons); a module switched on or off starts or stops its players
// and the cartwall, its PFL pre-listens them, button presses and releases
// run their commands, the AMU control buttons click cart players, and the
// cart players' states light those buttons.
//
// Threads: the link's events run on the TCP client's read thread (received
// bytes, the idle second) and its connect thread (after a connect), under
// the link's lock; the cart player states arrive on the remote's message
// queue and write to the link under the same lock. None of them waits for
// the remote's lock: they use the settings copied when the remote was
// turned on.

#include "Remotes/Network/NetworkClientRemote.h"
#include "emberplus/EmberPlusConsumer.h"
#include "modules/Auron/AuronRemoteIntf.h"

#include <memory>
#include <mutex>

class TAuronRemote final : public TBaseBufferedAsyncSimpleTCPClientRemote, public virtual IAuronRemote
{
    KV_CLASS(TAuronRemote, TBaseBufferedAsyncSimpleTCPClientRemote)

public:
    explicit TAuronRemote(IInstanceData* iInstance);

    TAuronRemoteConfigData GetConfigData() const override;
    void SetConfigData(const TAuronRemoteConfigData& iValue) override;

    // The link while the remote is on; else empty.
    std::shared_ptr<TEmberPlusConsumer> Consumer() const;

    // Whether a node of the path is read: it lies on the way to one of the
    // four roots or below one.
    static bool IsEnumeratedPath(const QString& iIdentifierPath);

protected:
    ~TAuronRemote() override;

    void SetDefaults() override;
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void CaptureRunSettings() override;
    void DoTurnOn() override;
    void DoTurnOff() override;
    void DoAfterConnect(TBaseSimpleTCPClient* iSender) override;
    void DoData(TBaseSimpleTCPClient* iSender, const QByteArray& iData) override;
    void DoNoData(TBaseSimpleTCPClient* iSender) override;
    void DoCartwallPlayerStateChange(int iPlayer, TPlayerState iOldState, TPlayerState iNewState) override;
    // A parameter of the console came in, under the link's lock.
    virtual void HandleParameter(TGlowTreeParameter* iParameter, GlowFieldFlags iFields, bool iIsNew);

private:
    TAuronRemoteConfigData RunConfig() const;
    void ConnectEvents(TEmberPlusConsumer& iConsumer);
    void SendBytes(const QByteArray& iBytes);
    void RunButtonCommand(const QString& iPath, bool iValue, const TAuronRemoteConfigData& iConfig);

    TAuronRemoteConfigData fConfigData;
    mutable std::mutex fRunLock;
    TAuronRemoteConfigData fRunConfig;
    mutable std::mutex fLinkLock;
    std::shared_ptr<TEmberPlusConsumer> fConsumer;
};
