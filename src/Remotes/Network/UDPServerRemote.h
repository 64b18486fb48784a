#pragma once

// TBaseUDPServerRemote: the base of remotes that receive UDP datagrams on
// Port and the addresses of BindIP (loopback only when BindIP is empty: the
// server has no log-in). DoUDPRead runs for every datagram, one at a time,
// on the server's own thread.
//
// TUDPServerRemote: every datagram is a text command (UTF-8), handed to the
// remote controller; a datagram may carry several commands separated by ";".

#include "Remotes/Core/BaseRemote.h"
#include "Remotes/Network/NetworkCommandPolicy.h"
#include "Remotes/Network/NetworkRemoteIntf.h"
#include "Remotes/Network/NetworkServerHost.h"

#include <memory>

class TBaseUDPServerRemote : public TBaseRemote, public virtual IUDPServerRemote
{
    KV_CLASS(TBaseUDPServerRemote, TBaseRemote)

public:
    explicit TBaseUDPServerRemote(IInstanceData* iInstance);

    quint16 ListeningPort() const;

protected:
    ~TBaseUDPServerRemote() override;

    virtual void DoUDPRead(const TUDPDatagram& iDatagram) = 0;

    void DoTurnOn() override;
    void DoTurnOff() override;

    qint32 fPort = 9303;
    QString fBindIP;

private:
    std::unique_ptr<TUDPServerHost> fServer;
};

class TUDPServerRemote : public TBaseUDPServerRemote, public TNetworkCommandPolicy
{
    KV_CLASS(TUDPServerRemote, TBaseUDPServerRemote)

public:
    explicit TUDPServerRemote(IInstanceData* iInstance);

protected:
    ~TUDPServerRemote() override;

    void DoTurnOn() override;
    void DoUDPRead(const TUDPDatagram& iDatagram) override;
};
