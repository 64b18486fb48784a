#pragma once

// An action that addresses one remote of a given kind by its position
// among the remotes of that kind (BaseRemoteAction.h holds the base class).

#include "Actions/ActionListIntf.h"

#include <QtGlobal>

class IRemoteAction : public virtual IAction
{
    KV_INTERFACE_ID("{F4175164-BAC8-4D83-9A40-D4EB67586A25}")
public:
    virtual qint32 GetRemoteID() const = 0;
    virtual void SetRemoteID(qint32 iValue) = 0;

protected:
    ~IRemoteAction() override = default;
};
