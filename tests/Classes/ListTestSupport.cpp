/*
 * Registers the persistent fields of the test item, metadata and list classes, and gives the list
 * typed access to its entries and a metadata object for each item.
 */
#include "Classes/ListTestSupport.h"

KV_DEFINE_CLASS(TTestItem, [](TClassInfoBuilder<TTestItem>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TestItem")));
    b.Field("fTitle", &TTestItem::fTitle, PersistentStringAttribute(QStringLiteral("Title"), QString()));
    b.Field("fCount", &TTestItem::fCount, PersistentIntegerAttribute(QStringLiteral("Count"), 0, true));
})

KV_DEFINE_CLASS(TTestMetadata, [](TClassInfoBuilder<TTestMetadata>& b) {
    b.Field("fStart", &TTestMetadata::fStart, PersistentIntegerAttribute(QStringLiteral("Start"), 0, true));
})

KV_DEFINE_CLASS(TTestList, [](TClassInfoBuilder<TTestList>& b) {
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("TestItems")));
    // Ties the list to items that implement ITestItem.
    b.Attribute(ItemGUIDAttribute(ITestItem::InterfaceID()));
    b.Field("fName", &TTestList::fName, PersistentStringAttribute(QStringLiteral("Name"), QString()));
})

TTestItem* TTestList::ItemAt(int iIndex) const
{
    // The cast is unchecked, so the list may hold only TTestItem objects when this is called.
    return static_cast<TTestItem*>(DoGetSerializableListItem(iIndex)->GetImplementor());
}

TTestMetadata* TTestList::MetadataAt(int iIndex) const
{
    return static_cast<TTestMetadata*>(DoGetSerializableListMetadata(iIndex)->GetImplementor());
}

// The item is ignored: its metadata starts with the default fStart of 0, whatever the item holds.
TRef<IInterface> TTestList::CreateMetadata(IInterface*)
{
    return MakeInstanceObject<TTestMetadata>(Instance(), this);
}

TRef<TTestItem> NewTestItem(IInstanceData* iInstance, const QString& iTitle, qint32 iCount)
{
    TRef<TTestItem> item = MakeInstanceObject<TTestItem>(iInstance);
    item->SetTitle(iTitle);
    item->SetCount(iCount);
    return item;
}
