#pragma once

// TBaseComPortRemote: the base of every serial remote. It names a port
// ("Port", e.g. COM1), takes it from the instance's serial port manager and
// opens it when turned on, and hands every block of bytes the port receives
// to DoDataReceived on the remote's queue. Turning off lets go of the port
// but leaves it open for its other users; a port is never closed by a remote.
//
// TSerialRemote ("Serial"): every line received (Remotes/SerialLines.h)
// runs as a text command. The bytes are Windows-1252 text.

#include "Remotes/Core/BaseRemote.h"
#include "Remotes/Serial/BaseComPortRemoteIntf.h"
#include "Remotes/Serial/SerialPortManagerIntf.h"

#include <QByteArray>
#include <QString>

class TBaseComPortRemote : public TBaseRemote, public virtual IBaseComPortRemote
{
    KV_CLASS(TBaseComPortRemote, TBaseRemote)

public:
    explicit TBaseComPortRemote(IInstanceData* iInstance);

    // "<description> (<port>)".
    QString GetCaption() const override;
    QString GetPort() const override;
    void SetPort(const QString& iValue) override;

protected:
    ~TBaseComPortRemote() override;

    // Raises the manager's "Invalid serial port: %s" for a port the machine
    // does not have, and the port's error when it cannot be opened; the
    // remote then holds no port.
    void DoTurnOn() override;
    void DoTurnOff() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

    // Each block of received bytes, on the remote's queue.
    virtual void DoDataReceived(const QByteArray& iData);

    // Held while the remote is on; owned by the manager.
    IComPort* fComPort = nullptr;

private:
    QString fPort;
};

class TSerialRemote final : public TBaseComPortRemote
{
    KV_CLASS(TSerialRemote, TBaseComPortRemote)

public:
    using TBaseComPortRemote::TBaseComPortRemote;

protected:
    ~TSerialRemote() override = default;

    void DoDataReceived(const QByteArray& iData) override;

private:
    // Received bytes not yet ended by a carriage return.
    QByteArray fData;
};
