#pragma once

// The Axia Livewire GPIO remote and its Set GPI action as scripts and
// forms reach them. GetConfigData returns a copy under the read lock;
// SetConfigData stores under the update lock and marks the remote changed
// only when the value differs.

#include "Actions/ActionListIntf.h"
#include "Classes/Objects/Module.h"
#include "Remotes/Network/NetworkRemoteIntf.h"
#include "modules/Axia/AxiaRemoteConfigData.h"

class IAxiaModule : public virtual IModule
{
    KV_INTERFACE_ID("{FABB612C-B0E7-4797-B12D-113CF19574DF}")

protected:
    ~IAxiaModule() override = default;
};

class IAxiaRemote : public virtual ITCPRemote
{
    KV_INTERFACE_ID("{77591950-B894-4BB6-99AE-32DF0D9571DA}")
public:
    virtual TAxiaRemoteConfigData GetConfigData() const = 0;
    virtual void SetConfigData(const TAxiaRemoteConfigData& iValue) = 0;

protected:
    ~IAxiaRemote() override = default;
};

class ILivewireAction : public virtual IAction
{
    KV_INTERFACE_ID("{35B58F24-3394-4953-BF61-E674DD55C470}")

protected:
    ~ILivewireAction() override = default;
};

class ILivewireSetGPIAction : public virtual ILivewireAction
{
    KV_INTERFACE_ID("{EFC12CC2-FD5C-494F-8DC5-620E4DE43A34}")
public:
    virtual qint32 GetPort() const = 0;
    virtual void SetPort(qint32 iValue) = 0;
    // One character per pin 1..5: "H", "L", or "x" to leave it.
    virtual QString GetState() const = 0;
    virtual void SetState(const QString& iValue) = 0;

protected:
    ~ILivewireSetGPIAction() override = default;
};
