#pragma once

// TEmberPlusProviderRemote: publishes the logic engine's parameters as an
// Ember+ tree on a TCP server ("Studio/Mic/Level" becomes the nodes Studio
// and Mic and the parameter Level). Consumers browse it, get the changes of
// the parameters they have seen, and may write the parameters whose access
// allows it: such a value reaches the engine only as UpdateParameterValue.
// With ReadOnly the write-only parameters are left out, the others are
// offered for reading and nothing a consumer sends is passed on.
//
// Threads: connections are served on the server's thread (connect, data,
// the idle second, disconnect), engine changes arrive on the remote's
// message queue; the provider's lock serialises them. Neither waits for the
// remote's lock, which turning off holds while it stops the server: what
// they need of the settings is copied when the remote is turned on.

#include "Remotes/Network/TCPServerRemote.h"
#include "emberplus/EmberPlusProvider.h"
#include "Foundation/SystemLogEntry.h"

#include <QHash>
#include <QSet>

#include <atomic>
#include <memory>
#include <mutex>

class TParameterValue;
class TSimpleTimer;

class IEmberPlusProviderRemote : public virtual IRemote
{
    KV_INTERFACE_ID("{6C1E8A47-2F93-4B5D-A0E6-91D4B7C3F258}")

protected:
    ~IEmberPlusProviderRemote() override = default;
};

// Logic values as Glow values and back (a factor of 0 counts as 1).
TGlowTreeValue LogicToGlowValue(const TParameterValue& iValue);
TParameterValue GlowToLogicValue(const TGlowTreeValue& iValue, qint32 iFactor);

class TEmberPlusProviderRemote final : public TBaseTCPServerRemote, public virtual IEmberPlusProviderRemote
{
    KV_CLASS(TEmberPlusProviderRemote, TBaseTCPServerRemote)

public:
    explicit TEmberPlusProviderRemote(IInstanceData* iInstance);

    bool GetReadOnly() const;
    void SetReadOnly(bool iValue);

    // The provider while the remote is on; else empty.
    std::shared_ptr<TEmberPlusProvider> Provider() const;
    // Seconds of silence before a client's keep-alive request and before it
    // is disconnected (10 and 20); for the next turn-on.
    void SetClientTimeouts(int iKeepaliveSeconds, int iReadTimeoutSeconds);

protected:
    ~TEmberPlusProviderRemote() override;

    qint32 GetDefaultPort() const override { return 9000; }
    void DoTurnOn() override;
    void DoTurnOff() override;
    void DoConnect(TTCPServerContext& ioContext) override;
    void DoDisconnect(TTCPServerContext& ioContext) override;
    void DoExecute(TTCPServerContext& ioContext) override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    std::shared_ptr<TEmberPlusProvider> CreateProvider();
    void ConnectEvents(TEmberPlusProvider& iProvider);
    void PublishParameters(TEmberPlusProvider& iProvider);
    void SendToClient(quint32 iHandle, const QByteArray& iBytes);
    void HandleValueReceived(TGlowTreeParameter* iParameter, const TGlowTreeValue& iValue);
    void CheckSilence();
    // Runs the provider's work for one connection on the server's thread;
    // closes it when the provider timed it out.
    void ServeConnection(TTCPServerContext& ioContext, const std::function<void(TEmberPlusProvider&)>& iWork);
    void Log(TLogCategory iCategory, const QString& iText) const;

    bool fReadOnly = false;

    std::atomic<bool> fRunReadOnly{false};
    std::atomic<int> fKeepaliveInterval{10};
    std::atomic<int> fReadTimeout{20};

    mutable std::mutex fProviderLock;
    std::shared_ptr<TEmberPlusProvider> fProvider;
    // Logic parameter IDs of the published parameters, under the provider's
    // lock (the tree's identifier path need not spell the ID).
    QHash<const TGlowTreeParameter*, QString> fParameterIDs;
    QHash<QString, TGlowTreeParameter*> fParametersByID;
    // Connections the provider timed out during the current call.
    QSet<quint32> fTimedOut;
    std::unique_ptr<TSimpleTimer> fSilenceTimer;
};
