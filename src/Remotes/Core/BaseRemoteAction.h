#pragma once

// TBaseRemoteAction: the base of actions that address one remote of a
// given kind. "RemoteID" is the position of that remote among the remotes
// of the kind, counted from 0 in the order of the instance's remote list;
// the concrete actions find it with FindRemote.

#include "Actions/BaseAction.h"
#include "Classes/Lists/BaseList.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Remotes/Core/RemoteControllerIntf.h"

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

class TBaseRemoteAction : public TBaseAction, public virtual IRemoteAction
{
    KV_CLASS(TBaseRemoteAction, TBaseAction)

public:
    explicit TBaseRemoteAction(IInstanceData* iInstance);

    qint32 GetRemoteID() const override;
    void SetRemoteID(qint32 iValue) override;

protected:
    ~TBaseRemoteAction() override;

    // The RemoteID-th remote implementing I; "No such item" when there is
    // none (a negative RemoteID or one beyond the remotes of the kind).
    template <class I>
    TRef<I> FindRemote() const
    {
        IRemoteController* controller = Instance()->GetRemoteController();
        if (!controller)
            throw EListError(QStringLiteral("No such item"));
        return FindItemByGUID<I>(*controller, GetRemoteID());
    }

private:
    qint32 fRemoteID = 0;
};
