#pragma once

// TRemoteList: the configured remotes ("Remote" sections of the
// configuration category "remote"). The remote controller is one; a copy of
// it (made when the list is cloned, by the remote configuration page) is a
// plain passive list whose remotes are never switched on.

#include "Classes/Config/ConfigObjectList.h"
#include "Remotes/Core/RemoteControllerIntf.h"

class TRemoteList : public TConfigObjectList, public virtual IRemoteList
{
    KV_CLASS(TRemoteList, TConfigObjectList)

public:
    // A passive list.
    explicit TRemoteList(IInstanceData* iInstance);
    // A list that owns and switches its remotes.
    TRemoteList(IInstanceData* iInstance, bool iOwnsObjects);

    TRef<IRemote> GetItem(int iIndex) const override;

protected:
    ~TRemoteList() override;

    // Every item is a remote: another one raises EIntfCastError before it is stored.
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
};
