/*
 * Persists the number of the addressed remote and reads and writes it through LockedRead and
 * LockedWrite; the setter checks no range, so a number without a remote shows up only in
 * FindRemote.
 */
#include "Remotes/Core/BaseRemoteAction.h"

#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TBaseRemoteAction, [](TClassInfoBuilder<TBaseRemoteAction>& b) {
    b.Implements<IRemoteAction>();
    b.Field("fRemoteID", &TBaseRemoteAction::fRemoteID, PersistentIntegerAttribute(QStringLiteral("RemoteID"), 0));
})

TBaseRemoteAction::TBaseRemoteAction(IInstanceData* iInstance)
    : TBaseAction(iInstance)
{
}

TBaseRemoteAction::~TBaseRemoteAction() = default;

qint32 TBaseRemoteAction::GetRemoteID() const
{
    return LockedRead(fRemoteID);
}

void TBaseRemoteAction::SetRemoteID(qint32 iValue)
{
    LockedWrite(fRemoteID, iValue);
}
