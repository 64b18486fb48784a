#pragma once

// TBaseTCPServerRemote: the base of remotes that accept TCP connections. It
// listens while the remote runs, on Port and on the local addresses of
// BindIP ("," or ";" between them). An empty BindIP listens on the loopback
// address only, unless the class allows all addresses (the command server
// does once a password is set): a server without a log-in is not offered to
// the network unless an address is configured on purpose.
//
// Connections are served on the server's own thread, each connection's
// events in order: DoConnect, DoExecute whenever bytes arrived (it takes
// what it can use from the context's Input), DoDisconnect. The hooks use
// the settings copied when the remote was turned on, never the remote's
// lock.
//
// TTCPServerRemote: the text command server. Every line a client sends is a
// command for the remote controller, after an optional log-in ("AUTH " and
// the password) and with an optional command prefix removed.

#include "Remotes/Core/BaseRemote.h"
#include "Remotes/Network/NetworkCommandPolicy.h"
#include "Remotes/Network/NetworkInput.h"
#include "Remotes/Network/NetworkRemoteIntf.h"
#include "Remotes/Network/NetworkServerHost.h"
#include "Remotes/Network/TCPCommandSession.h"

#include <memory>
#include <mutex>

class TBaseTCPServerRemote : public TBaseRemote, public virtual IBaseTCPServerRemote
{
    KV_CLASS(TBaseTCPServerRemote, TBaseRemote)

public:
    explicit TBaseTCPServerRemote(IInstanceData* iInstance);

    // The port listened on (for a configured port 0, the one the system chose).
    quint16 ListeningPort() const;
    int ConnectionCount() const;

protected:
    ~TBaseTCPServerRemote() override;

    virtual qint32 GetDefaultPort() const = 0;
    // Whether an empty BindIP listens on all addresses (else on loopback).
    virtual bool ListensOnAllByDefault() const;
    virtual void DoConnect(TTCPServerContext& ioContext);
    virtual void DoDisconnect(TTCPServerContext& ioContext);
    virtual void DoExecute(TTCPServerContext& ioContext);

    void SetDefaults() override;
    void DoTurnOn() override;
    void DoTurnOff() override;

    // Null until the remote first ran.
    TTCPServerHost* Server() const { return fServer.get(); }

    qint32 fPort = 0;
    QString fBindIP;

private:
    std::unique_ptr<TTCPServerHost> fServer;
};

class TTCPServerRemote : public TBaseTCPServerRemote, public virtual ITCPServerRemote, public TNetworkCommandPolicy
{
    KV_CLASS(TTCPServerRemote, TBaseTCPServerRemote)

public:
    explicit TTCPServerRemote(IInstanceData* iInstance);

    // Queued for the server's thread; a client whose write fails or whose
    // unsent bytes pass the bound is dropped, the others still get the text.
    void SendString(const QByteArray& iString) override;
    void WriteLine(const QString& iLine) override;

protected:
    ~TTCPServerRemote() override;

    qint32 GetDefaultPort() const override { return 9302; }
    bool ListensOnAllByDefault() const override;
    void DoTurnOn() override;
    void DoConnect(TTCPServerContext& ioContext) override;
    void DoDisconnect(TTCPServerContext& ioContext) override;
    void DoExecute(TTCPServerContext& ioContext) override;

private:
    void LogLogin(TLoginOutcome iOutcome, const QString& iPeer);

    struct TClientData
    {
        std::shared_ptr<TTCPCommandSession> Session;
        std::shared_ptr<TLineSplitter> Lines;
    };

    QString fPassword;
    QString fCommandPrefix;
    std::mutex fSettingsLock;
    QString fRunPassword;
    QString fRunCommandPrefix;
    TLoginLimiter fLoginLimiter;
};
