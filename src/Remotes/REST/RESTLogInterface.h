#pragma once

// TRESTLogInterface: an item log output that forwards this instance's item
// starts and stops to another instance's REST remote ("/log/start" and
// "/log/stop"), whose item-logger plug-in logs them there. The server and
// sign-in settings are those of the REST actions. Current-title and
// not-playing events have no endpoint on the other side and are not sent.

#include "logging/BaseLogInterface.h"

#include <QString>
#include <QtGlobal>

class IPersistentObject;

class IRESTLogInterface : public virtual ILogInterface
{
    KV_INTERFACE_ID("{E5B83A17-4C2F-4D96-B0A8-7F1D3C6E9B42}")

protected:
    ~IRESTLogInterface() override = default;
};

class TRESTLogInterface : public TBaseLogInterface, public virtual IRESTLogInterface
{
    KV_CLASS(TRESTLogInterface, TBaseLogInterface)

public:
    explicit TRESTLogInterface(IInstanceData* iInstance);

    // The server's base URL without credentials.
    QString GetBaseURL() const;
    // The body for the event: "item" (the first prepared item, filter 0),
    // "region", "id", and for a stop "duration".
    static TRef<IPersistentObject> BuildEventObject(const TInternalLoggingEvent& iEvent);

protected:
    ~TRESTLogInterface() override;

    // One blocking POST; a failure raises and the base logs it.
    void DoLog(const TInternalLoggingEvent& iEvent) override;

    QString fHost;
    qint32 fPort = 9300;
    bool fUseSSL = false;
    QString fPath;
    QString fUser;
    QString fPassword;
    QString fToken;
};
