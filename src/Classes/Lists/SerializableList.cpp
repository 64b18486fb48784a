#include "Classes/Lists/SerializableList.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/LCS.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/TextTools.h"
#include "logging/SystemLogIntf.h"

#include <QStringList>

#include <algorithm>

namespace {

const QString cClassKey = QStringLiteral("Class");
const QString cItemsKey = QStringLiteral("Items");

void Require(bool iCondition, int iLine)
{
    if (!iCondition)
        throw EAssertionFailed(QStringLiteral("Assertion failure (Classes/SerializableList, line %1)").arg(iLine));
}

} // namespace

// ---- TSerializableListClassConfig ----

KV_DEFINE_CLASS(TSerializableListClassConfig, [](TClassInfoBuilder<TSerializableListClassConfig>&) {})

TSerializableListClassConfig::TSerializableListClassConfig(TClass iClass)
    : TObservableListClassConfig(iClass)
{
}

void TSerializableListClassConfig::HandleAttribute(const TCustomAttribute& iAttribute)
{
    TInherited::HandleAttribute(iAttribute);
    if (const auto* listGUID = AttributeAs<ListGUIDAttribute>(iAttribute))
        fListGUID = listGUID->Value();
    else if (const auto* itemGUID = AttributeAs<ItemGUIDAttribute>(iAttribute))
        fItemGUID = itemGUID->Value();
}

// ---- TSerializableList ----

KV_DEFINE_CLASS(TSerializableList, [](TClassInfoBuilder<TSerializableList>& b) {
    b.Attribute(ClassConfigClassAttribute(ClassOf<TSerializableListClassConfig>()));
    b.Attribute(PersistencyUseClassNameAttribute(false));
})

TSerializableList::TSerializableList(IInstanceData* iInstance)
    : TObservableList(iInstance)
{
}

TSerializableList::TSerializableList(IInstanceData* iInstance, bool iOwnsObjects)
    : TObservableList(iInstance)
    , fOwnsObjects(iOwnsObjects)
    , fSerializeMetadata(true)
{
}

TSerializableList::~TSerializableList()
{
    for (int index = 0; index < ItemCount(); ++index) {
        if (fOwnsObjects) {
            const TRef<IUpdateObject> item = Query<IUpdateObject>(ItemAt(index));
            if (item && item->GetOwner() == AsOwner())
                item->SetOwner(nullptr);
        }
        if (ISerializableListMetadata* metadata = DoGetSerializableListMetadata(index))
            metadata->ReleaseOwner();
    }
}

void TSerializableList::ApplyClassConfig(const TInstanceObjectClassConfig& iConfig)
{
    TObservableList::ApplyClassConfig(iConfig);
    fSerializableListClassConfig = &::GetClassConfig<TSerializableListClassConfig>(iConfig.Class());
}

TRef<ISerializable> TSerializableList::GetSerializableListItem(int iIndex) const
{
    return RunInRead([&] { return TRef<ISerializable>(DoGetSerializableListItem(iIndex)); });
}

TRef<ISerializableListMetadata> TSerializableList::GetSerializableListMetadata(int iIndex) const
{
    return RunInRead([&] { return TRef<ISerializableListMetadata>(DoGetSerializableListMetadata(iIndex)); });
}

// Without a reference of their own (the list holds both): a long list's
// stored form reads them for every entry.
ISerializable* TSerializableList::DoGetSerializableListItem(int iIndex) const
{
    ISerializable* item = InterfaceQuery::Cast<ISerializable>(ItemAt(iIndex));
    if (!item)
        RaiseInterfaceNotSupported();
    return item;
}

ISerializableListMetadata* TSerializableList::DoGetSerializableListMetadata(int iIndex) const
{
    return InterfaceQuery::Cast<ISerializableListMetadata>(MetadataAt(iIndex));
}

QString TSerializableList::GetItemHash(int iIndex, quint32 iFilter, bool iWithMetadata) const
{
    return RunInRead([&] { return MD5HexUTF8(SaveItem(iIndex, iFilter, iWithMetadata)->AsJSon(false, true)); });
}

TRef<IPersistentObject> TSerializableList::SaveItem(int iIndex, quint32 iFilter, bool iWithMetadata) const
{
    TRef<IPersistentObject> result = DoGetSerializableListItem(iIndex)->Save(iFilter);
    if (iWithMetadata) {
        if (ISerializableListMetadata* metadata = DoGetSerializableListMetadata(iIndex))
            result->Merge(*metadata->Save(iFilter));
    }
    return result;
}

void TSerializableList::Copy(const ISerializableList* iValue)
{
    // As AssignCopy: another document's list is read before this list's lock.
    TListSnapshot snapshot;
    const bool taken = SnapshotOf(iValue, true, snapshot);
    RunInUpdate([&] {
        Clear();
        if (taken)
            AssignSnapshot(snapshot, true);
        else
            AssignFields(iValue, true);
    });
}

TRef<ISerializableList> TSerializableList::CloneList() const
{
    const TRef<ISerializableList> result = QueryForced<ISerializableList>(CreateEmpty());
    // The new list's lock is known to nobody: it may read this list inside it.
    const TDetachedSourceScope detached(true);
    result->Copy(this);
    return result;
}

void TSerializableList::LoadFromFile(const QString& iFilename)
{
    const TRef<ISXMLDocument> document = CreateXMLDocFromFile(iFilename);
    const TRef<ISXMLNode> root = document->GetDocumentElement();
    if (!root)
        throw EXMLDocError(QStringLiteral("%1 holds no XML element").arg(iFilename));
    LoadFromXML(root.Get());
}

void TSerializableList::SaveToFile(const QString& iFilename) const
{
    // The document is built under the read lock; the file is written after it.
    GetXMLDoc()->SaveToFile(iFilename, true);
}

void TSerializableList::SyncPart(int iFromIndex, int iToIndex, const ISerializableList* iOtherList)
{
    // The other list is read and copied first, under its own lock alone;
    // this list changes afterwards under its lock alone (never both).
    QStringList wanted;
    TSourceEntries source;
    {
        TListReadLock lock(iOtherList);
        const int otherCount = iOtherList->GetCount();
        for (int index = 0; index < otherCount; ++index)
            wanted.append(iOtherList->GetItemHash(index, 0, true));
        source = ReadEntries(iOtherList, true);
    }
    const QList<TEntryCopy> insertions = CopiesOf(source);
    RunInUpdate([&] {
        Require(iFromIndex >= 0 && iFromIndex < ItemCount(), 412);
        Require(iToIndex >= 0 && iToIndex < ItemCount(), 413);
        Require(iFromIndex <= iToIndex, 414);
        if (wanted.isEmpty()) {
            DeleteRange(iFromIndex, iToIndex);
            return;
        }
        QStringList current;
        for (int index = iFromIndex; index <= iToIndex; ++index)
            current.append(GetItemHash(index, 0, true));
        const QStringList common = TLCS<QString>::LongestCommonSubsequenceArray(current, wanted);
        if (common.size() == current.size() && common.size() == wanted.size())
            return;
        ApplyCommonSubsequence(iFromIndex, CommonEntryFlags(current, common), CommonEntryFlags(wanted, common),
                               insertions);
    });
}

QUuid TSerializableList::GetListGUID() const
{
    return fSerializableListClassConfig->ListGUID();
}

QUuid TSerializableList::GetItemGUID() const
{
    return fSerializableListClassConfig->ItemGUID();
}

void TSerializableList::MetadataChange(ISerializableListMetadata* iSender, quint32 iDetails)
{
    RunInUpdate([&] { MetadataChanged(iDetails, true, iSender->GetObjectID()); });
}

void TSerializableList::ItemLoaded(ISerializable*, ISerializableListMetadata*)
{
}

void TSerializableList::SetMutex(TRef<IMutex> iMutex)
{
    // The metadata is the list's own, whoever owns the items: it follows
    // the list, or a thread could lock the list's old and new document in
    // either order through it. Read under the old lock, which the switch
    // takes anyway: the new one may be held by a thread waiting for this one.
    // The same holds for the owned items: after the switch, taking the
    // list's lock again means waiting for the new mutex while this thread
    // still holds the old one, which a thread that followed the switch
    // (it waited for the old one) may hold while it waits for the old
    // document: the two wait for each other for good.
    QList<TRef<IUpdateObject>> metadata;
    QList<TRef<IUpdateObject>> items;
    RunInRead([&] {
        for (int index = 0; index < ItemCount(); ++index) {
            if (TRef<IUpdateObject> each = Query<IUpdateObject>(MetadataAt(index)))
                metadata.append(std::move(each));
            // Items the list does not own keep the lock of whoever owns them.
            if (fOwnsObjects)
                if (TRef<IUpdateObject> item = Query<IUpdateObject>(ItemAt(index)))
                    items.append(std::move(item));
        }
    });
    TObservableList::SetMutex(std::move(iMutex));
    const TRef<IMutex> mutex = ObjectLock().Share();
    for (const TRef<IUpdateObject>& each : metadata)
        each->SetSharedLock(mutex);
    for (const TRef<IUpdateObject>& item : items)
        item->SetSharedLock(mutex);
}

void TSerializableList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TObservableList::CheckInsert(iItem, iMetadata, iIndex);
    QueryForced<ISerializable>(iItem);
}

void TSerializableList::ItemAdded(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    // Owner and lock first, observed after: the list knows it took the
    // item, and a load of n items must not post n change messages (one per
    // new owner) that its queue then delivers, each batch of them ending in
    // the owner's work for a change (a playback control's rules).
    if (fOwnsObjects) {
        const TRef<IUpdateObject> item = QueryForced<IUpdateObject>(iItem);
        item->SetOwner(AsOwner());
        item->SetSharedLock(ObjectLock().Share());
    }
    TObservableList::ItemAdded(iItem, iMetadata, iIndex);
}

void TSerializableList::BeforeDelete(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TObservableList::BeforeDelete(iItem, iMetadata, iIndex);
    if (fOwnsObjects) {
        // As for adding: the item's new owner is no news to this list.
        EndObserveEntry(iItem, iMetadata);
        const TRef<IUpdateObject> item = QueryForced<IUpdateObject>(iItem);
        item->SetOwner(nullptr);
        // Out of the list's lock domain: a lock of its own again.
        item->SetSharedLock(nullptr);
    }
    if (const TRef<ISerializableListMetadata> metadata = Query<ISerializableListMetadata>(iMetadata))
        metadata->ReleaseOwner();
}

TRef<IInterface> TSerializableList::ItemForAssign(IInterface* iItem, bool iClone)
{
    if (!iClone)
        return ItemFromOtherList(iItem);
    return TRef<IInterface>(QueryForced<ISerializable>(iItem)->Clone());
}

void TSerializableList::DetachMetadata(IInterface* iMetadata)
{
    if (const TRef<ISerializableListMetadata> metadata = Query<ISerializableListMetadata>(iMetadata))
        metadata->ReleaseOwner();
    else
        TObservableList::DetachMetadata(iMetadata);
}

TRef<IInterface> TSerializableList::ItemFromOtherList(IInterface* iItem)
{
    if (!fOwnsObjects)
        return TObservableList::ItemFromOtherList(iItem);
    return TRef<IInterface>(QueryForced<ISerializable>(iItem)->Clone());
}

void TSerializableList::AssignMetadata(IInterface* iSource, IInterface* iTarget)
{
    TObservableList::AssignMetadata(iSource, iTarget);
    // The caller holds both.
    ISerializableListMetadata* source = InterfaceQuery::Cast<ISerializableListMetadata>(iSource);
    ISerializableListMetadata* target = InterfaceQuery::Cast<ISerializableListMetadata>(iTarget);
    if (source && target)
        target->Assign(source);
}

void TSerializableList::SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const
{
    TObservableList::SaveFieldsToXML(iNode, iFilter);
    const TRef<ISXMLDocument> document = iNode->GetOwnerDocument();
    for (int index = 0; index < ItemCount(); ++index) {
        const TRef<ISXMLNode> element = DoGetSerializableListItem(index)->SaveAsXML(document.Get(), iFilter);
        if (fSerializeMetadata) {
            if (ISerializableListMetadata* metadata = DoGetSerializableListMetadata(index))
                metadata->SaveXMLData(element.Get(), iFilter);
        }
        iNode->AppendChild(element.Get());
    }
}

void TSerializableList::LoadFieldsFromXML(ISXMLNode* iNode)
{
    TObservableList::LoadFieldsFromXML(iNode);
    Clear();
    TSXMLChildElements children(iNode);
    const auto& fields = GetClassConfig().Fields();
    const int count = children.Count();
    ReserveForItems(count);
    for (int index = 0; index < count; ++index) {
        // The list's own fields may be child elements too; they are no items.
        if (std::any_of(fields.keyBegin(), fields.keyEnd(),
                        [&](const QString& iField) { return children.IsNamed(index, iField); }))
            continue;
        const TRef<ISXMLNode> element = children.At(index);
        const TRef<ISerializable> item = CreateItem(element->GetAttribute(cClassKey));
        if (!item)
            continue;
        item->LoadFromXML(element.Get());
        const int itemIndex = Add(item.Get());
        ISerializableListMetadata* metadata = DoGetSerializableListMetadata(itemIndex);
        if (metadata)
            metadata->LoadFromXML(element.Get());
        ItemLoaded(item.Get(), metadata);
    }
}

TRef<IPersistentObject> TSerializableList::SaveFields(quint32 iFilter) const
{
    TRef<IPersistentObject> result = TObservableList::SaveFields(iFilter);
    const TRef<IPersistentArray> items = result->CreateArray(cItemsKey);
    for (int index = 0; index < ItemCount(); ++index)
        items->Add(SaveItem(index, iFilter, fSerializeMetadata));
    return result;
}

void TSerializableList::LoadFields(const IPersistentObject* iObject)
{
    TObservableList::LoadFields(iObject);
    Clear();
    TRef<IPersistentArray> items;
    if (!iObject->FindArray(cItemsKey, items))
        return;
    const int count = items->GetCount();
    ReserveForItems(count);
    for (int index = 0; index < count; ++index) {
        const TRef<IPersistentObject> element = Query<IPersistentObject>(items->GetItem(index));
        if (!element) {
            LogSkippedItem(QStringLiteral("entry %1 is no object").arg(index));
            continue;
        }
        const TRef<ISerializable> item = CreateItem(element->FindString(cClassKey, QString()));
        if (!item)
            continue;
        item->Load(element.Get());
        const int itemIndex = Add(item.Get());
        ISerializableListMetadata* metadata = DoGetSerializableListMetadata(itemIndex);
        if (metadata)
            metadata->Load(element.Get());
        ItemLoaded(item.Get(), metadata);
    }
}

TRef<ISerializable> TSerializableList::CreateItem(const QString& iClassID)
{
    IFactory* factory = Instance()->GetFactory();
    if (!factory)
        throw EAssertionFailed(QStringLiteral("%1 cannot load items: the instance has no factory")
                                   .arg(ClassInfo().ClassName()));
    TRef<IInterface> object;
    if (factory->TryCreateObjectByClassID(GetItemGUID(), iClassID, object)) {
        if (TRef<ISerializable> item = Query<ISerializable>(object))
            return item;
    }
    LogSkippedItem(QStringLiteral("unknown class \"%1\"").arg(iClassID));
    return nullptr;
}

void TSerializableList::LogSkippedItem(const QString& iReason) const
{
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(lcWarning, QStringLiteral("%1 %2: item skipped while loading, %3")
                                .arg(ClassInfo().ClassName())
                                .arg(GetObjectID())
                                .arg(iReason));
}

IInterface* TSerializableList::AsOwner() const
{
    return const_cast<IInterface*>(static_cast<const IInterface*>(static_cast<const ISerializableList*>(this)));
}

// ---- TSerializableListMetadata ----

KV_DEFINE_CLASS(TSerializableListMetadata, [](TClassInfoBuilder<TSerializableListMetadata>& b) {
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("Metadata")));
    b.Attribute(PersistencyUseClassNameAttribute(false));
    b.Attribute(ChangeMessageAttribute(MSG_METADATA_CHANGE));
})

TSerializableListMetadata::TSerializableListMetadata(IInstanceData* iInstance, TSerializableList* iOwner)
    : TSerializableObject(iInstance, iOwner ? iOwner->ObjectLock().Share() : TRef<IMutex>())
    , fOwner(iOwner)
{
}

TSerializableListMetadata::~TSerializableListMetadata() = default;

qint32 TSerializableListMetadata::GetTag() const
{
    return LockedRead(fTag);
}

void TSerializableListMetadata::SetTag(qint32 iValue)
{
    LockedWrite(fTag, iValue);
}

void TSerializableListMetadata::ReleaseOwner()
{
    RunInRead([&] { fOwner = nullptr; });
    SetSharedLock(nullptr);
}

bool TSerializableListMetadata::AttachOwner(TSerializableList* iOwner)
{
    const bool free = RunInRead([&] {
        if (fOwner)
            return false;
        fOwner = iOwner;
        return true;
    });
    if (free)
        SetSharedLock(iOwner->ObjectLock().Share());
    return free;
}

void TSerializableListMetadata::NotifyChange()
{
    TSerializableObject::NotifyChange();
    if (fOwner && Changes() != 0)
        fOwner->MetadataChange(this, Changes());
}
