#pragma once

// What an instance offers to send named messages to the other instances on
// the network. The instance implements it where its network sync runs;
// callers find it on the instance (Query<INetworkMessageSender>) and send
// nothing where it is not there. A receiving instance gets the message on
// its bus as MSG_NETWORKMSG with Data = {name, sender, the object}.

#include "Foundation/Interface.h"

#include <QString>

class IPersistentObject;

class INetworkMessageSender : public virtual IInterface
{
    KV_INTERFACE_ID("{C3A1F2E4-8B7D-4E26-9F05-6D2B1A8E4C37}")
public:
    // iData is sent as it is now; the caller may change it afterwards.
    virtual void SendNetworkMessage(const QString& iName, IPersistentObject* iData) = 0;

protected:
    ~INetworkMessageSender() override = default;
};
