#include "Remotes/Core/CoreRemoteScriptFunctions.h"

#include "Classes/Lists/BaseList.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Remotes/Core/RemoteControllerIntf.h"

#include <QCoreApplication>

namespace {

template <class I>
TRef<I> RemoteOfKind(IInstanceData* iInstance, int iIndex)
{
    try {
        IRemoteController* controller = iInstance->GetRemoteController();
        if (!controller)
            throw EListError(QStringLiteral("No such item"));
        return FindItemByGUID<I>(*controller, iIndex);
    } catch (const EListError& e) {
        throw EMessage(QCoreApplication::translate("Kestrova", "Unable to locate remote: %1").arg(e.Message()));
    }
}

} // namespace

TRef<IK8055Remote> K8055Remote(IInstanceData* iInstance, int iIndex)
{
    return RemoteOfKind<IK8055Remote>(iInstance, iIndex);
}

TRef<IIOWarriorRemote> IOWarriorRemote(IInstanceData* iInstance, int iIndex)
{
    return RemoteOfKind<IIOWarriorRemote>(iInstance, iIndex);
}

TRef<IIOPort> IOPort(IInstanceData* iInstance, quint16 iPort)
{
    return MakeRef<TIOPort>(iPort, AllowedIOPorts(iInstance));
}
