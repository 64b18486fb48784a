#pragma once

// The network synchronisation module as the rest of the program asks for
// it (the instance sends its network messages through it): found in the
// instance's module list. The module itself is TNetworkSyncModule.

#include "Classes/Objects/Module.h"

#include <QString>
#include <QStringList>

class IPersistentObject;

class INetworkSyncModule : public virtual IModule
{
    KV_INTERFACE_ID("{03BC4A32-09A8-4CED-8151-D7E15886EE59}")
public:
    virtual bool GetUDPEnabled() const = 0;
    virtual void SetUDPEnabled(bool iValue) = 0;
    virtual qint32 GetUDPPort() const = 0;
    virtual void SetUDPPort(qint32 iValue) = 0;
    virtual QString GetUDPBindIP() const = 0;
    virtual void SetUDPBindIP(const QString& iValue) = 0;
    virtual bool GetOnAirSyncEnabled() const = 0;
    virtual void SetOnAirSyncEnabled(bool iValue) = 0;
    virtual QString GetOnAirSyncClientID() const = 0;
    virtual void SetOnAirSyncClientID(const QString& iValue) = 0;
    virtual qint32 GetOnAirSyncGroupID() const = 0;
    virtual void SetOnAirSyncGroupID(qint32 iValue) = 0;
    virtual QString GetOnAirSyncDefaultClientID() const = 0;
    virtual void SetOnAirSyncDefaultClientID(const QString& iValue) = 0;
    virtual QString GetCommandPrefixOutgoing() const = 0;
    virtual void SetCommandPrefixOutgoing(const QString& iValue) = 0;
    // A copy, in configured order.
    virtual QStringList GetCommandPrefixIncoming() const = 0;
    virtual void SetCommandPrefixIncoming(const QStringList& iValue) = 0;
    // Nothing is sent while the listener is closed.
    virtual void BroadcastMessage(const QString& iType, const IPersistentObject* iData) = 0;

protected:
    ~INetworkSyncModule() override = default;
};
