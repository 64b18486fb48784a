/*
 * Holds the cartwall's pages in a list that can share the cartwall's lock, and decides which pages
 * may come in and which may go. Insertion takes page objects only, and a page that is still
 * playing is refused removal. When a page does leave, its link to the controller is cut before the
 * inherited delete step runs.
 */
#include "Cartwall/CartwallPageControlList.h"

#include "Cartwall/CartwallControlIntf.h"
#include "Cartwall/CartwallPageControl.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TCartwallPageControlList, [](TClassInfoBuilder<TCartwallPageControlList>& b) {
    b.Implements<ICartwallPageControlList>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("CartwallPages")));
    b.Attribute(MessageQueueTypeAttribute(mqtAudio));
    b.Attribute(ListGUIDAttribute(ICartwallPageControlList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(ICartwallPageControl::InterfaceID()));
    b.Attribute(ChangeMessageAttribute(MSG_CARTWALLPAGELIST_CHANGE));
    b.Attribute(ReceivedItemChangeMessageAttribute(MSG_CARTWALLPAGE_CHANGE));
    b.Attribute(ForwardedItemChangeMessageAttribute(MSG_CARTWALLPAGELIST_PAGECHANGE));
})

TCartwallPageControlList::TCartwallPageControlList(IInstanceData* iInstance, ICartwallControl* iCartwallControl,
                                                   TRef<IMutex> iMutex)
    : TSerializableList(iInstance, true), fCartwallControl(iCartwallControl)
{
    // A null mutex leaves the list on the lock the base class gave it.
    if (iMutex)
        ObjectLock().Replace(std::move(iMutex));
}

void TCartwallPageControlList::AfterConstruction()
{
    TSerializableList::AfterConstruction();
    // A list built without a controller observes none.
    if (fCartwallControl)
        MessageQueue()->BeginObserve(fCartwallControl);
}

TRef<ICartwallPageControl> TCartwallPageControlList::GetItem(int iIndex) const
{
    // The reference is taken inside the read, so a page removed at the same moment stays alive for
    // the caller.
    return RunInRead([&] { return QueryForced<ICartwallPageControl>(ItemAt(iIndex)); });
}

void TCartwallPageControlList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TSerializableList::CheckInsert(iItem, iMetadata, iIndex);
    // The result is dropped: the call is here to fail for anything but a page, which GetItem
    // relies on.
    QueryForced<ICartwallPageControl>(iItem);
}

bool TCartwallPageControlList::CanDelete(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    if (!TSerializableList::CanDelete(iItem, iMetadata, iIndex))
        return false;
    const TRef<ICartwallPageControl> page = Query<ICartwallPageControl>(iItem);
    // One playing player gives a count of 1 and keeps the page; at 0 it may go.
    return !page || page->GetActiveItemCount() == 0;
}

void TCartwallPageControlList::BeforeDelete(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    // Before the page gets a lock of its own (the inherited step): nobody
    // holding that lock can reach the controller then.
    if (const TRef<TCartwallPageControl> page = Query<TCartwallPageControl>(iItem))
        page->CartwallControlGone();
    TSerializableList::BeforeDelete(iItem, iMetadata, iIndex);
}
