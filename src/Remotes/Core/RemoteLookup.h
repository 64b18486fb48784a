#pragma once

// How scripts and script events find configured remotes of a kind in the
// instance's remote list: by position among those of the kind, and by the
// sender ID of a message a remote posted.

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/Exceptions.h"
#include "Remotes/Core/RemoteControllerIntf.h"

#include <QCoreApplication>

// The iIndex-th remote (from 0, in list order) that implements I; empty
// when there is none.
template <class I>
TRef<I> FindRemoteOfKind(IInstanceData* iInstance, int iIndex)
{
    IRemoteController* controller = iInstance ? iInstance->GetRemoteController() : nullptr;
    if (!controller || iIndex < 0)
        return {};
    int seen = 0;
    for (int index = 0; index < controller->GetCount(); ++index) {
        const TRef<I> remote = Query<I>(controller->GetItem(index).Get());
        if (remote && seen++ == iIndex)
            return remote;
    }
    return {};
}

// The remote of kind I whose object ID is iSender; empty when none is.
template <class I>
TRef<I> FindRemoteBySender(IInstanceData* iInstance, TObjectID iSender)
{
    IRemoteController* controller = iInstance ? iInstance->GetRemoteController() : nullptr;
    if (!controller)
        return {};
    for (int index = 0; index < controller->GetCount(); ++index) {
        const TRef<IRemote> remote = controller->GetItem(index);
        const TRef<IObservable> observable = Query<IObservable>(remote.Get());
        if (observable && observable->GetObjectID() == iSender)
            return Query<I>(remote.Get());
    }
    return {};
}

// FindRemoteOfKind, raising EMessage "Unable to locate remote: No such
// item" (translated) when there is none, as the script functions report it.
template <class I>
TRef<I> LocateRemoteOfKind(IInstanceData* iInstance, int iIndex)
{
    TRef<I> remote = FindRemoteOfKind<I>(iInstance, iIndex);
    if (!remote)
        throw EMessage(QCoreApplication::translate("TCPRemote", "Unable to locate remote: %1")
                           .arg(QStringLiteral("No such item")));
    return remote;
}
