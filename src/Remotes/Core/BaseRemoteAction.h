#pragma once

// TBaseRemoteAction: the base of actions that address one remote of a
// given kind. "RemoteID" is the position of that remote among the remotes
// of the kind, counted from 0 in the order of the instance's remote list;
// the concrete actions find it with FindRemote.

#include "Actions/BaseAction.h"
#include "Remotes/Core/RemoteActionIntf.h"
#include "Classes/Lists/BaseList.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Remotes/Core/RemoteControllerIntf.h"

#include <QtGlobal>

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
