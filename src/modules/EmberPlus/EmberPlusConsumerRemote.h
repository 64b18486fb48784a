#pragma once

// The Ember+ consumer remotes: TBaseEmberPlusConsumerRemote connects to an
// Ember+ provider (a mixing console) over TCP, keeps its tree through a
// consumer link and turns parameter changes into text commands through its
// rules; TEmberPlusConsumerRemote is that generic remote.
//
// Threads: the link's events run on the TCP client's read thread (received
// bytes, the idle second) and its connect thread (after a connect), under
// the link's lock; rules and player commands are issued from there. None of
// them waits for the remote's lock, which turning off holds while it waits
// for the client: the rules keep a lock of their own, and what the hooks
// need of the settings is copied when the remote is turned on. Scripts and
// forms reach the tree through GetParameterValue and SetParameterValue
// under the link's lock.

#include "Remotes/Network/NetworkClientRemote.h"
#include "emberplus/EmberPlusConsumer.h"
#include "modules/EmberPlus/EmberPlusRemoteIntf.h"

#include <atomic>
#include <memory>
#include <mutex>

class TBaseEmberPlusConsumerRemote : public TBaseBufferedAsyncSimpleTCPClientRemote,
                                     public virtual IBaseEmberPlusConsumerRemote
{
    KV_CLASS(TBaseEmberPlusConsumerRemote, TBaseBufferedAsyncSimpleTCPClientRemote)

public:
    explicit TBaseEmberPlusConsumerRemote(IInstanceData* iInstance);

    TRef<IEmberPlusCommandList> GetCommands() const override;
    QString GetParameterValue(const QString& iIDPath) const override;
    void SetParameterValue(const QString& iIDPath, const QString& iValue) override;

    qint32 GetKeepaliveInterval() const;
    void SetKeepaliveInterval(qint32 iValue);
    bool GetAnsiParameterStrings() const;
    void SetAnsiParameterStrings(bool iValue);

    std::shared_ptr<TEmberPlusConsumer> Consumer() const override;

protected:
    ~TBaseEmberPlusConsumerRemote() override;

    void SetDefaults() override;
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoTurnOn() override;
    void DoTurnOff() override;
    void DoAfterConnect(TBaseSimpleTCPClient* iSender) override;
    void DoData(TBaseSimpleTCPClient* iSender, const QByteArray& iData) override;
    void DoNoData(TBaseSimpleTCPClient* iSender) override;
    // A parameter came in, under the link's lock: a change of a known
    // parameter's value is announced (MSG_EMBERPLUS_PARAMETERCHANGED) and
    // offered to every rule in order while the remote runs.
    virtual void HandleParameterReceived(TGlowTreeParameter* iParameter, GlowFieldFlags iFields, bool iIsNew);

    // Set between turning on and off; read by the link's hooks.
    std::atomic<bool> fRunning{false};

private:
    void ConnectEvents(TEmberPlusConsumer& iConsumer);
    void SendBytes(const QByteArray& iBytes);

    TRef<TEmberPlusCommandList> fCommands;
    qint32 fKeepaliveInterval = 0;
    bool fAnsiParameterStrings = false;

    mutable std::mutex fLinkLock;
    std::shared_ptr<TEmberPlusConsumer> fConsumer;
};

class TEmberPlusConsumerRemote final : public TBaseEmberPlusConsumerRemote, public virtual IEmberPlusConsumerRemote
{
    KV_CLASS(TEmberPlusConsumerRemote, TBaseEmberPlusConsumerRemote)

public:
    using TBaseEmberPlusConsumerRemote::TBaseEmberPlusConsumerRemote;

protected:
    ~TEmberPlusConsumerRemote() override;
};
