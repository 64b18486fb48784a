/*
 * Implements the cartwall's data model: items on a page's grid, the triggers they own, and the
 * lists that hold both. The class blocks tie fields to saved names and name the messages that
 * carry changes. Changes climb by message: a trigger's change reaches its list, the list's
 * forwarded message makes the item mark itself changed, and the item list forwards that in turn.
 * Locks go the other way: an item shares its lock with its trigger list, and a trigger with its
 * action list. The audio item also holds a playlist item, which it observes, saves and loads by
 * hand.
 */
#include "Cartwall/CartwallItems.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Module.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Playlist/Items/PlaylistItemIntf.h"

namespace {

// Serves both as the XML child name looked for on loading and as the object key in LoadFields and
// SaveFields. With another value, items saved before would come back without their playlist item.
const QString cPlaylistItemKey = QStringLiteral("PlaylistItem");

// What setters without bits of their own announce.
constexpr quint32 cDefaultItemChanges = 0x1;

} // namespace

// ---- TCartwallTrigger ----

KV_DEFINE_CLASS(TCartwallTrigger, [](TClassInfoBuilder<TCartwallTrigger>& b) {
    b.Implements<ICartwallTrigger>();
    b.Attribute(ClassIDAttribute(QStringLiteral("CartwallTrigger")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Cartwall trigger")));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("CartwallTrigger")));
    b.Attribute(PersistencyUseClassNameAttribute(false));
    b.Attribute(ChangeMessageAttribute(MSG_CARTWALLTRIGGER_CHANGE));
    b.Field("fCondition", &TCartwallTrigger::fCondition,
            PersistentEnumAttribute(QStringLiteral("Condition"), QStringLiteral("OnStart")));
    // The default names no action, so every action is written, StartItem too.
    b.Field("fAction", &TCartwallTrigger::fAction,
            PersistentEnumAttribute(QStringLiteral("Action"), QStringLiteral("StartOtherPlayer")));
    b.Field("fOtherItem", &TCartwallTrigger::fOtherItem,
            PersistentStringAttribute(QStringLiteral("OtherItem"), QString()));
    b.Field("fAdditionalActions", &TCartwallTrigger::fAdditionalActions,
            PersistentSerializableAttribute(QStringLiteral("AdditionalActions"), 0, cAllChanges, true));
})

TCartwallTrigger::TCartwallTrigger(IInstanceData* iInstance)
    : TSerializableObject(iInstance)
{
    // A missing factory and a factory that returns no list both end in the exception below, so a
    // constructed trigger has an action list and the next line can use it untested.
    if (IFactory* factory = iInstance->GetFactory())
        fAdditionalActions = factory->CreateActionList();
    if (!fAdditionalActions)
        throw EAssertionFailed(QStringLiteral("A cartwall trigger needs the factory's action lists"));
    // The action list works under the trigger's lock, so a trigger and its actions are guarded as
    // one.
    fAdditionalActions->SetSharedLock(ObjectLock().Get());
    SetDefaultChangedDetails(cDefaultItemChanges);
}

TCartwallTrigger::~TCartwallTrigger() = default;

void TCartwallTrigger::SetMutex(TRef<IMutex> iMutex)
{
    // The base class goes first, so that ObjectLock() already returns the new lock. In the other
    // order the action list would be handed the old one and the two would be guarded by different
    // locks.
    TSerializableObject::SetMutex(iMutex);
    if (fAdditionalActions)
        fAdditionalActions->SetSharedLock(ObjectLock().Get());
}

TCartwallTriggerCondition TCartwallTrigger::GetCondition() const { return LockedRead(fCondition); }
void TCartwallTrigger::SetCondition(TCartwallTriggerCondition iValue) { LockedWrite(fCondition, iValue); }
TCartwallTriggerAction TCartwallTrigger::GetAction() const { return LockedRead(fAction); }
void TCartwallTrigger::SetAction(TCartwallTriggerAction iValue) { LockedWrite(fAction, iValue); }
QString TCartwallTrigger::GetOtherItem() const { return LockedRead(fOtherItem); }
void TCartwallTrigger::SetOtherItem(const QString& iValue) { LockedWrite(fOtherItem, iValue); }
TRef<IActionList> TCartwallTrigger::GetAdditionalActions() const { return LockedRead(fAdditionalActions); }

// ---- TCartwallTriggerList ----

KV_DEFINE_CLASS(TCartwallTriggerList, [](TClassInfoBuilder<TCartwallTriggerList>& b) {
    b.Implements<ICartwallTriggerList>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("CartwallTriggers")));
    b.Attribute(PersistencyUseClassNameAttribute(false));
    b.Attribute(MessageQueueTypeAttribute(mqtAudio));
    b.Attribute(ListGUIDAttribute(ICartwallTriggerList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(ICartwallTrigger::InterfaceID()));
    // The list takes in a trigger's own change message and sends it on under the list's type,
    // which is the one TBaseCartwallItem::DoProcessMessage waits for.
    b.Attribute(ReceivedItemChangeMessageAttribute(MSG_CARTWALLTRIGGER_CHANGE));
    b.Attribute(ForwardedItemChangeMessageAttribute(MSG_CARTWALLTRIGGERLIST_ITEMCHANGE));
})

TCartwallTriggerList::TCartwallTriggerList(IInstanceData* iInstance)
    : TSerializableList(iInstance, true)
{
}

TRef<ICartwallTrigger> TCartwallTriggerList::GetItem(int iIndex) const
{
    // ItemAt and the cast share one read, so the list cannot change between finding the entry and
    // taking a reference to it.
    return RunInRead([&] { return QueryForced<ICartwallTrigger>(ItemAt(iIndex)); });
}

void TCartwallTriggerList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    // The base class checks first, then the type is tested. The result of the cast is dropped: the
    // call is there to refuse an object that is not a trigger before it enters the list, which
    // GetItem relies on.
    TSerializableList::CheckInsert(iItem, iMetadata, iIndex);
    QueryForced<ICartwallTrigger>(iItem);
}

// ---- TBaseCartwallItem ----

KV_DEFINE_CLASS(TBaseCartwallItem, [](TClassInfoBuilder<TBaseCartwallItem>& b) {
    b.Implements<ICartwallItem>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("CartwallItem")));
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Cartwall item")));
    b.Attribute(MessageQueueTypeAttribute(mqtAudio));
    b.Attribute(ChangeMessageAttribute(MSG_CARTWALLITEM_CHANGE));
    // Number and selection are not among the registered fields: the number is derived from the
    // grid, and neither is part of what these entries save.
    b.Field("fID", &TBaseCartwallItem::fID, PersistentStringAttribute(QStringLiteral("ID"), QString()));
    b.Field("fLeft", &TBaseCartwallItem::fLeft, PersistentIntegerAttribute(QStringLiteral("Left"), 0));
    b.Field("fTop", &TBaseCartwallItem::fTop, PersistentIntegerAttribute(QStringLiteral("Top"), 0));
    // Width and height default to 1 and the position to 0, so an item saved without geometry
    // covers the single top-left cell.
    b.Field("fWidth", &TBaseCartwallItem::fWidth, PersistentIntegerAttribute(QStringLiteral("Width"), 1));
    b.Field("fHeight", &TBaseCartwallItem::fHeight, PersistentIntegerAttribute(QStringLiteral("Height"), 1));
    b.Field("fOptions", &TBaseCartwallItem::fOptions,
            PersistentEnumSetAttribute(QStringLiteral("Options"), QStringLiteral("Option"), QString()));
    b.Field("fTriggers", &TBaseCartwallItem::fTriggers,
            PersistentSerializableAttribute(QStringLiteral("Triggers"), 0, cAllChanges, true));
})

TBaseCartwallItem::TBaseCartwallItem(IInstanceData* iInstance)
    : TSerializableObject(iInstance)
    , fTriggers(MakeInstanceObject<TCartwallTriggerList>(iInstance))
{
    // The trigger list gets the item's lock at once; SetMutex repeats this whenever the item moves
    // to another lock.
    fTriggers->SetSharedLock(ObjectLock().Get());
    SetDefaultChangedDetails(cDefaultItemChanges);
}

TBaseCartwallItem::~TBaseCartwallItem() = default;

void TBaseCartwallItem::AfterConstruction()
{
    TSerializableObject::AfterConstruction();
    // Without this the item would not hear of edits to its triggers, and its own change message
    // would not report them.
    MessageQueue()->BeginObserve(fTriggers.Get());
}

void TBaseCartwallItem::SetMutex(TRef<IMutex> iMutex)
{
    // As with the trigger, the base must have taken the new lock before it is passed down to the
    // list.
    TSerializableObject::SetMutex(iMutex);
    if (fTriggers)
        fTriggers->SetSharedLock(ObjectLock().Get());
}

void TBaseCartwallItem::DoProcessMessage(const TMessageRec& iMessage)
{
    TSerializableObject::DoProcessMessage(iMessage);
    switch (iMessage.MessageType) {
    case MSG_LIST_CHANGE:
    case MSG_LIST_ITEMCHANGE:
    case MSG_CARTWALLTRIGGERLIST_ITEMCHANGE:
        // The two general list messages can come from other lists too, so only those sent by the
        // item's own trigger list count. The item cannot tell which trigger changed and therefore
        // marks every change bit.
        if (iMessage.Sender == fTriggers->GetObjectID())
            MarkChanged(cAllChanges);
        break;
    default:
        break;
    }
}

int TBaseCartwallItem::GetIndex() const { return LockedRead(fIndex); }
// The number has a bit of its own, so a player can react to renumbering without treating it as a
// move.
void TBaseCartwallItem::SetIndex(int iValue) { LockedWrite(fIndex, iValue, cciIndex); }
QString TBaseCartwallItem::GetID() const { return LockedRead(fID); }
void TBaseCartwallItem::SetID(const QString& iValue) { LockedWrite(fID, iValue); }
int TBaseCartwallItem::GetLeft() const { return LockedRead(fLeft); }
// Each of the four geometry setters is a change of its own. Moving an item from column 1, row 1 to
// column 2, row 3 with SetLeft and SetTop passes through column 2, row 1; SetRect stores all four
// values in one update.
void TBaseCartwallItem::SetLeft(int iValue) { LockedWrite(fLeft, qint32(iValue), cciGeometry); }
int TBaseCartwallItem::GetTop() const { return LockedRead(fTop); }
void TBaseCartwallItem::SetTop(int iValue) { LockedWrite(fTop, qint32(iValue), cciGeometry); }
int TBaseCartwallItem::GetWidth() const { return LockedRead(fWidth); }
void TBaseCartwallItem::SetWidth(int iValue) { LockedWrite(fWidth, qint32(iValue), cciGeometry); }
int TBaseCartwallItem::GetHeight() const { return LockedRead(fHeight); }
void TBaseCartwallItem::SetHeight(int iValue) { LockedWrite(fHeight, qint32(iValue), cciGeometry); }

TCartwallRect TBaseCartwallItem::GetRect() const
{
    // The four fields are read under one lock, so the rectangle never mixes two positions. Right
    // and Bottom are exclusive: Left 2 and Width 3 give Right 5, which covers columns 2 to 4.
    return RunInRead([&] { return TCartwallRect{fLeft, fTop, fLeft + fWidth, fTop + fHeight}; });
}

void TBaseCartwallItem::SetRect(const TCartwallRect& iValue)
{
    RunInUpdate([&] {
        fLeft = iValue.Left;
        fTop = iValue.Top;
        // The inverse of GetRect: Left 2 and Right 5 are stored as Width 3. Callers must pass
        // exclusive edges; passing the last covered column, 4, would make the item one cell too
        // narrow.
        fWidth = iValue.Right - iValue.Left;
        fHeight = iValue.Bottom - iValue.Top;
        MarkChanged(cAllChanges);
    });
}

TCartwallItemOptions TBaseCartwallItem::GetOptions() const { return LockedRead(fOptions); }

void TBaseCartwallItem::SetOptions(TCartwallItemOptions iValue)
{
    RunInUpdate([&] {
        // The comparison happens inside the update, so no other writer can slip in between test
        // and store. The return leaves only the lambda, and equal options mark nothing.
        if (fOptions == iValue)
            return;
        // DoSetOptions runs with the update open and only stores; marking the change stays here.
        DoSetOptions(iValue);
        MarkChanged(cciOptions);
    });
}

void TBaseCartwallItem::DoSetOptions(TCartwallItemOptions iValue) { fOptions = iValue; }

// None of the methods assigns this reference after the constructor, so it is returned without the
// lock.
TRef<ICartwallTriggerList> TBaseCartwallItem::GetTriggers() const { return fTriggers; }
QString TBaseCartwallItem::GetCaption() const
{
    // The read is opened here so that DoGetCaption can use the fields directly, as the audio item
    // does with its playlist item.
    return RunInRead([&] { return DoGetCaption(); });
}
QString TBaseCartwallItem::DoGetCaption() const { return QStringLiteral("?"); }
bool TBaseCartwallItem::GetSelected() const { return LockedRead(fSelected); }
void TBaseCartwallItem::SetSelected(bool iValue) { LockedWrite(fSelected, iValue); }

// ---- TAudioCartwallItem ----

KV_DEFINE_CLASS(TAudioCartwallItem, [](TClassInfoBuilder<TAudioCartwallItem>& b) {
    b.Implements<IAudioCartwallItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Audio")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Audio")));
})

TAudioCartwallItem::TAudioCartwallItem(IInstanceData* iInstance, TRef<IPlaylistItem> iPlaylistItem)
    : TBaseCartwallItem(iInstance), fPlaylistItem(std::move(iPlaylistItem))
{
}

TAudioCartwallItem::~TAudioCartwallItem() = default;

void TAudioCartwallItem::AfterConstruction()
{
    TBaseCartwallItem::AfterConstruction();
    // The constructor only stores the playlist item, which may be null; observing it starts here.
    // Items set later are observed by HoldPlaylistItem.
    if (fPlaylistItem)
        MessageQueue()->BeginObserve(fPlaylistItem.Get());
}

void TAudioCartwallItem::HoldPlaylistItem(TRef<IPlaylistItem> iItem)
{
    // Replaces the held item and moves the observation along with it, so that only the current
    // item is observed. It marks no change itself. Passing the item already held does nothing,
    // which spares an end and restart of the observation.
    if (fPlaylistItem == iItem)
        return;
    // This must come before the assignment, since afterwards the old item can no longer be named
    // to the queue.
    if (fPlaylistItem && MessageQueue())
        MessageQueue()->EndObserve(fPlaylistItem.Get());
    fPlaylistItem = std::move(iItem);
    if (fPlaylistItem && MessageQueue())
        MessageQueue()->BeginObserve(fPlaylistItem.Get());
}

void TAudioCartwallItem::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseCartwallItem::DoProcessMessage(iMessage);
    // Title or other data of the playlist item may now differ, and the caption comes from there.
    // The bit is distinct from those of geometry, number and options, so such a change does not
    // look like a move.
    if (iMessage.MessageType == MSG_PLAYLISTITEM_CHANGE)
        MarkDeferredChanges(0x2);
}

TRef<IPlaylistItem> TAudioCartwallItem::GetPlaylistItem() const { return LockedRead(fPlaylistItem); }

// GetCaption has already opened the read, so the field is used without LockedRead. Without a
// playlist item the caption is empty rather than the base class's question mark.
QString TAudioCartwallItem::DoGetCaption() const { return fPlaylistItem ? fPlaylistItem->GetTitle() : QString(); }

void TAudioCartwallItem::LoadFieldsFromXML(ISXMLNode* iNode)
{
    TBaseCartwallItem::LoadFieldsFromXML(iNode);
    // Dropping the old item first means that a node without a playlist item leaves the cart
    // without one, instead of keeping what it held before loading.
    HoldPlaylistItem(nullptr);
    const TRef<ISXMLNodeList> children = iNode->GetChildNodes();
    for (int index = 0; index < children->GetCount(); ++index) {
        const TRef<ISXMLNode> child = children->GetItem(index);
        // The last one wins.
        if (child->GetNodeName() == cPlaylistItemKey)
            HoldPlaylistItem(Instance()->GetFactory()->CreatePlaylistItemFromXML(child.Get()));
    }
}

void TAudioCartwallItem::SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const
{
    TBaseCartwallItem::SaveFieldsToXML(iNode, iFilter);
    // The child's name comes from the playlist item itself, and loading finds it only if that name
    // equals cPlaylistItemKey. The item is saved with filter 0, whatever iFilter is.
    if (fPlaylistItem)
        iNode->AppendChild(fPlaylistItem->SaveAsXML(iNode->GetOwnerDocument().Get(), 0).Get());
}

void TAudioCartwallItem::LoadFields(const IPersistentObject* iObject)
{
    TBaseCartwallItem::LoadFields(iObject);
    TRef<IPersistentObject> item;
    if (iObject->FindObject(cPlaylistItemKey, item))
        HoldPlaylistItem(Instance()->GetFactory()->CreatePlaylistItemFromPersistentObject(item.Get()));
}

TRef<IPersistentObject> TAudioCartwallItem::SaveFields(quint32 iFilter) const
{
    TRef<IPersistentObject> result = TBaseCartwallItem::SaveFields(iFilter);
    // LoadFields looks up the same key. Without a playlist item the key is left out altogether.
    if (fPlaylistItem)
        result->SetObject(cPlaylistItemKey, fPlaylistItem->Save(0));
    return result;
}

void TAudioCartwallItem::AssignFields(const ISerializable* iSource, bool iCopy)
{
    TBaseCartwallItem::AssignFields(iSource, iCopy);
    // Query takes a non-const pointer, hence the const_cast; the source is only read. A source
    // that is not an audio item has given its common fields by now, and the rest is skipped.
    const TRef<IAudioCartwallItem> other = Query<IAudioCartwallItem>(const_cast<ISerializable*>(iSource));
    if (!other)
        return;
    const TRef<IPlaylistItem> item = other->GetPlaylistItem();
    if (!item)
        return;
    // An item already held is overwritten in place, so it stays the same object and remains
    // observed. Otherwise a clone is held, so that two carts do not share one playlist item and
    // edits to one leave the other alone.
    if (fPlaylistItem)
        fPlaylistItem->Assign(item.Get());
    else
        HoldPlaylistItem(QueryForced<IPlaylistItem>(item->Clone()));
}

// ---- TCartwallItemList ----

KV_DEFINE_CLASS(TCartwallItemList, [](TClassInfoBuilder<TCartwallItemList>& b) {
    b.Implements<ICartwallItemList>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("CartwallItems")));
    b.Attribute(PersistencyUseClassNameAttribute(false));
    b.Attribute(MessageQueueTypeAttribute(mqtAudio));
    b.Attribute(ListGUIDAttribute(ICartwallItemList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(ICartwallItem::InterfaceID()));
    b.Attribute(ChangeMessageAttribute(MSG_CARTWALLITEMS_CHANGE));
    // One level up from the triggers, the same pattern: an item's change arrives here and goes out
    // as the list's own item change.
    b.Attribute(ReceivedItemChangeMessageAttribute(MSG_CARTWALLITEM_CHANGE));
    b.Attribute(ForwardedItemChangeMessageAttribute(MSG_CARTWALLITEMS_ITEMCHANGE));
})

TCartwallItemList::TCartwallItemList(IInstanceData* iInstance, bool iOwnsObjects)
    : TSerializableList(iInstance, iOwnsObjects)
{
}

ICartwallItem* TCartwallItemList::CartwallItemAt(int iIndex) const
{
    // The list holds the item: the reference may go at once.
    return Query<ICartwallItem>(ItemAt(iIndex)).Get();
}

TRef<ICartwallItem> TCartwallItemList::GetItem(int iIndex) const
{
    return RunInRead([&] { return QueryForced<ICartwallItem>(ItemAt(iIndex)); });
}

int TCartwallItemList::IndexOfUniqueID(const QString& iID) const
{
    return RunInRead([&] {
        // CheckInsert admits only cartwall items, so CartwallItemAt can be used without a null
        // test. If two items carried the same ID, the earlier one would be found.
        for (int index = 0; index < ItemCount(); ++index)
            if (CartwallItemAt(index)->GetID() == iID)
                return index;
        return -1;
    });
}

TRef<ICartwallItem> TCartwallItemList::FindByUniqueID(const QString& iID) const
{
    return RunInRead([&] {
        // The outer read spans both steps. If the index were looked up in a read of its own, a
        // removal in between could make it point at another item.
        const int index = IndexOfUniqueID(iID);
        return index < 0 ? TRef<ICartwallItem>() : TRef<ICartwallItem>(CartwallItemAt(index));
    });
}

TRef<ICartwallItem> TCartwallItemList::FindByIndex(int iIndex) const
{
    return RunInRead([&] {
        // With the numbers 2, 5 and 1 in list order, searching for 1 returns the third item. Items
        // without a number all have 0, so searching for 0 returns the first of those.
        for (int index = 0; index < ItemCount(); ++index)
            if (CartwallItemAt(index)->GetIndex() == iIndex)
                return TRef<ICartwallItem>(CartwallItemAt(index));
        return TRef<ICartwallItem>();
    });
}

TRef<ICartwallItemList> TCartwallItemList::GetOtherItems(ICartwallItem* iItem) const
{
    const TRef<TCartwallItemList> result = MakeInstanceObject<TCartwallItemList>(Instance(), false);
    // Works on a snapshot of the list, so the loop does not depend on later changes to it.
    const QList<TRef<IInterface>> items = ToArray();
    // Converting to IInterface gives both sides of the comparison the same pointer type, so
    // identity decides and not ID or number. With null as iItem no item is left out.
    IInterface* excluded = iItem;
    // Gathers the additions into one update of the new list instead of one for each item.
    const TUpdateScope<TCartwallItemList> update(*result);
    for (const TRef<IInterface>& item : items)
        if (item.Get() != excluded)
            result->Add(item.Get());
    return result;
}

void TCartwallItemList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    // Refuses anything that is not a cartwall item; the searches above dereference entries without
    // a test because of this.
    TSerializableList::CheckInsert(iItem, iMetadata, iIndex);
    QueryForced<ICartwallItem>(iItem);
}

void ProvideCartwallItemClasses(IFactory* iFactory)
{
    // Makes the trigger and the audio item known to the factory. The lists are not registered
    // here, since the code above makes them directly with MakeInstanceObject. A further kind of
    // item would need its own line.
    ProvideClass(iFactory, ClassOf<TCartwallTrigger>(), 0);
    ProvideClass(iFactory, ClassOf<TAudioCartwallItem>(), 0);
}
