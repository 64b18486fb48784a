#pragma once

// The interfaces of the network remotes: client remotes with a peer
// address, TCP remotes with a text output, and the server remotes.

#include "Remotes/Core/RemoteControllerIntf.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class IPersistentStorage;

class INetworkClientRemote : public virtual IRemote
{
    KV_INTERFACE_ID("{7A3E91C4-2F58-4B06-9D1E-8C5B2A4F6E13}")
public:
    virtual QString GetHost() const = 0;
    virtual void SetHost(const QString& iValue) = 0;
    virtual qint32 GetPort() const = 0;
    virtual void SetPort(qint32 iValue) = 0;

protected:
    ~INetworkClientRemote() override = default;
};

class ITCPRemote : public virtual INetworkClientRemote
{
    KV_INTERFACE_ID("{C41D8F26-9B3A-4E75-A02C-6F1E9D3B5A84}")
public:
    // The bytes as they are; raises when no connection is up.
    virtual void SendString(const QByteArray& iString) = 0;
    // UTF-8 and CR LF.
    virtual void WriteLine(const QString& iLine) = 0;

protected:
    ~ITCPRemote() override = default;
};

class ITCPClientRemote : public virtual ITCPRemote
{
    KV_INTERFACE_ID("{5E92B7A1-3C48-4D6F-8E0B-1A7C4F9D2E36}")

protected:
    ~ITCPClientRemote() override = default;
};

class IWebSocketRemote : public virtual IRemote
{
    KV_INTERFACE_ID("{5C8A2E74-1B9D-4F36-A7E0-3D6B9F2C8A51}")

protected:
    ~IWebSocketRemote() override = default;
};

class IBaseTCPServerRemote : public virtual IRemote
{
    KV_INTERFACE_ID("{93B6E1F8-4A27-4C5D-B1E9-2D8F5C7A0B41}")

protected:
    ~IBaseTCPServerRemote() override = default;
};

class ITCPServerRemote : public virtual IBaseTCPServerRemote
{
    KV_INTERFACE_ID("{2D7F4A95-6E13-4B8C-9A5F-0C3E7B1D8F62}")
public:
    // To every authenticated client.
    virtual void SendString(const QByteArray& iString) = 0;
    // 7-bit ASCII and CR LF, to every authenticated client.
    virtual void WriteLine(const QString& iLine) = 0;

protected:
    ~ITCPServerRemote() override = default;
};

class IUDPServerRemote : public virtual IRemote
{
    KV_INTERFACE_ID("{E8A15C3D-7F92-4B46-A0D8-5B2E9C1F7A03}")

protected:
    ~IUDPServerRemote() override = default;
};

class IJSONServerRemote : public virtual IBaseTCPServerRemote
{
    KV_INTERFACE_ID("{4F1C9E72-A8B5-4D3E-9F06-7E2A5C8B1D94}")
public:
    virtual void SendTo(quint32 iClient, IPersistentStorage* iData) = 0;
    virtual void Broadcast(IPersistentStorage* iData) = 0;
    virtual void BroadcastExcept(quint32 iClient, IPersistentStorage* iData) = 0;

protected:
    ~IJSONServerRemote() override = default;
};

class IJSONClientRemote : public virtual ITCPRemote
{
    KV_INTERFACE_ID("{B3E67A2F-1D94-4C8B-8E5A-9F0C2D6B4E17}")
public:
    virtual void Send(IPersistentStorage* iData) = 0;

protected:
    ~IJSONClientRemote() override = default;
};
