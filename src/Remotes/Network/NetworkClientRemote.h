#pragma once

// The bases of remotes that talk to one network peer as clients:
// TBaseNetworkClientRemote keeps the peer's address (Host, Port),
// TBaseTCPRemote adds a read time-out and the text output, and
// TBaseSimpleTCPClientRemote owns a self-reconnecting TCP client that is
// connected exactly while the remote runs, its events routed to virtual
// hooks: DoAfterConnect, DoAfterDisconnect, DoStateChange, DoClientLog and
// DoHandleException on the client's connect thread; DoReceive (asynchronous
// kind) or DoData, DoDataString and DoNoData (buffered kind) on its read
// thread. None runs on the remote's message thread, and none may wait for
// the remote's lock: turning the remote off holds it while it waits for the
// client. What the hooks need of the settings is the copy taken when the
// remote was turned on (RunSettings).

#include "Remotes/Core/BaseRemote.h"
#include "Remotes/Network/NetworkRemoteIntf.h"
#include "SimpleTCPClient/SimpleTCPClient.h"

#include <memory>
#include <mutex>

class TBaseNetworkClientRemote : public TBaseRemote, public virtual INetworkClientRemote
{
    KV_CLASS(TBaseNetworkClientRemote, TBaseRemote)

public:
    explicit TBaseNetworkClientRemote(IInstanceData* iInstance);

    QString GetHost() const override;
    void SetHost(const QString& iValue) override;
    qint32 GetPort() const override;
    void SetPort(qint32 iValue) override;

protected:
    ~TBaseNetworkClientRemote() override;

    QString fHost;
    qint32 fPort = 12577;
};

class TBaseTCPRemote : public TBaseNetworkClientRemote, public virtual ITCPRemote
{
    KV_CLASS(TBaseTCPRemote, TBaseNetworkClientRemote)

public:
    explicit TBaseTCPRemote(IInstanceData* iInstance);

    void WriteLine(const QString& iLine) override;

protected:
    ~TBaseTCPRemote() override;

    qint32 fReadTimeout = 0;
};

class TBaseSimpleTCPClientRemote : public TBaseTCPRemote
{
    KV_CLASS(TBaseSimpleTCPClientRemote, TBaseTCPRemote)

public:
    explicit TBaseSimpleTCPClientRemote(IInstanceData* iInstance);

    // At once on the caller's thread, past the write thread; raises when
    // no connection is up. Writes of several threads never interleave.
    void SendString(const QByteArray& iString) override;

    TBaseSimpleTCPClient* TCPClient() const { return fTCPClient.get(); }

protected:
    ~TBaseSimpleTCPClientRemote() override;

    // Called once when the object is complete: makes the client of the
    // wanted kind.
    virtual std::unique_ptr<TBaseSimpleTCPClient> CreateTCPClient() = 0;
    virtual void DoAfterConnect(TBaseSimpleTCPClient* iSender);
    virtual void DoAfterDisconnect(TBaseSimpleTCPClient* iSender);
    virtual void DoStateChange(TBaseSimpleTCPClient* iSender, TTCPConnectionState iState);
    // "%s: %s" with the caption into the system log.
    virtual void DoClientLog(TBaseSimpleTCPClient* iSender, TTCPLogLevel iLevel, const QString& iText);
    // Saves a bug report in debug mode.
    virtual void DoHandleException(TBaseSimpleTCPClient* iSender, const std::exception& iException);

    void AfterConstruction() override;
    void DoTurnOn() override;
    void DoTurnOff() override;
    // Takes the settings the hooks use, under the object's lock; the
    // override calls the inherited one.
    virtual void CaptureRunSettings();

    QString LogCaption() const;

private:
    std::unique_ptr<TBaseSimpleTCPClient> fTCPClient;
    mutable std::mutex fRunLock;
    QString fLogCaption;
};

class TBaseAsyncSimpleTCPClientRemote : public TBaseSimpleTCPClientRemote
{
    KV_CLASS(TBaseAsyncSimpleTCPClientRemote, TBaseSimpleTCPClientRemote)

public:
    explicit TBaseAsyncSimpleTCPClientRemote(IInstanceData* iInstance);

protected:
    ~TBaseAsyncSimpleTCPClientRemote() override;

    std::unique_ptr<TBaseSimpleTCPClient> CreateTCPClient() override;
    // Over and over while connected; blocks in its own read. The base only
    // waits a little, so a remote that reads nothing does not spin.
    virtual void DoReceive(TBaseSimpleTCPClient* iSender);
};

class TBaseBufferedAsyncSimpleTCPClientRemote : public TBaseSimpleTCPClientRemote
{
    KV_CLASS(TBaseBufferedAsyncSimpleTCPClientRemote, TBaseSimpleTCPClientRemote)

public:
    explicit TBaseBufferedAsyncSimpleTCPClientRemote(IInstanceData* iInstance);

protected:
    ~TBaseBufferedAsyncSimpleTCPClientRemote() override;

    std::unique_ptr<TBaseSimpleTCPClient> CreateTCPClient() override;
    virtual void DoData(TBaseSimpleTCPClient* iSender, const QByteArray& iData);
    virtual void DoDataString(TBaseSimpleTCPClient* iSender, const QByteArray& iData);
    virtual void DoNoData(TBaseSimpleTCPClient* iSender);
};
