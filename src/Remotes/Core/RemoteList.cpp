#include "Remotes/Core/RemoteList.h"

#include "Classes/Persistence/SerializableObject.h"

KV_DEFINE_CLASS(TRemoteList, [](TClassInfoBuilder<TRemoteList>& b) {
    b.Implements<IRemoteList>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("Remotes")));
    b.Attribute(ListGUIDAttribute(IRemoteList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IRemote::InterfaceID()));
})

TRemoteList::TRemoteList(IInstanceData* iInstance)
    : TConfigObjectList(iInstance)
{
}

TRemoteList::TRemoteList(IInstanceData* iInstance, bool iOwnsObjects)
    : TConfigObjectList(iInstance, iOwnsObjects)
{
}

TRemoteList::~TRemoteList() = default;

TRef<IRemote> TRemoteList::GetItem(int iIndex) const
{
    return RunInRead([&] { return QueryForced<IRemote>(ItemAt(iIndex)); });
}

void TRemoteList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TConfigObjectList::CheckInsert(iItem, iMetadata, iIndex);
    QueryForced<IRemote>(iItem);
}
