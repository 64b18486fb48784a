/*
 * Stores the advertising block of an hour-template item and lets an editor page show and change
 * it. The page counts its entries from 0 while the item counts blocks from 1, so loading subtracts
 * one and saving adds it back. PageCreate must run before PageLoad, because the selection is
 * clamped to the list that PageCreate fills.
 */
#include "modules/DBAdvertising/AdvertisingDBTemplateItem.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/DBAdvertising/DBAdvertisingConfig.h"

#include <algorithm>

// ---- TAdvertisingDBTemplateItem ----

KV_DEFINE_CLASS(TAdvertisingDBTemplateItem, [](TClassInfoBuilder<TAdvertisingDBTemplateItem>& b) {
    b.Implements<IAdvertisingDBTemplateItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Advertising")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Advertising")));
    b.Attribute(ClassColorAttribute(QStringLiteral("TemplateItemAdvertising")));
    b.Field("fBlock", &TAdvertisingDBTemplateItem::fBlock,
            PersistentIntegerAttribute(QStringLiteral("Block"), 1, true));
})

qint32 TAdvertisingDBTemplateItem::GetBlock() const { return LockedRead(fBlock); }
void TAdvertisingDBTemplateItem::SetBlock(qint32 iValue) { LockedWrite(fBlock, iValue); }

void TAdvertisingDBTemplateItem::AfterLoad()
{
    TBaseDBTemplateItem::AfterLoad();
    // Clamps after the base class has done its own loading: a stored 0 becomes 1. SetBlock has no
    // such limit.
    fBlock = std::clamp(fBlock, 1, cDBTemplateMaxAdBlock);
}

// ---- TAdvertisingDBTemplateItemConfigPage ----

void TAdvertisingDBTemplateItemConfigPage::PageCreate(const TEditDBTemplateData& iData)
{
    QString json;
    if (iData.Database)
        json = iData.Database->GetStationConfigValue(iData.Station, QStringLiteral("AdvertisingConfig"), QString());
    const TDBAdvertisingConfig config(fInstance, json);
    fBlockEntries.clear();
    for (int block = 1; block <= cDBTemplateMaxAdBlock; ++block)
        fBlockEntries.append(config.GetBlockName(block, true));
    fSelectedIndex = 0;
}

int TAdvertisingDBTemplateItemConfigPage::IndexForBlock(qint32 iBlock) const
{
    // The max keeps the upper bound at 0 for an empty list, since std::clamp needs low <= high.
    // Block 5 gives index 4.
    const int last = std::max(int(fBlockEntries.size()) - 1, 0);
    return std::clamp(iBlock - 1, 0, last);
}

void TAdvertisingDBTemplateItemConfigPage::PageLoad(IDBTemplateItem* iItem)
{
    // An item of another kind leaves the selection as it was.
    if (const TRef<IAdvertisingDBTemplateItem> item = Query<IAdvertisingDBTemplateItem>(iItem))
        fSelectedIndex = IndexForBlock(item->GetBlock());
}

void TAdvertisingDBTemplateItemConfigPage::PageSave(IDBTemplateItem* iItem)
{
    if (const TRef<IAdvertisingDBTemplateItem> item = Query<IAdvertisingDBTemplateItem>(iItem))
        item->SetBlock(fSelectedIndex + 1);
}

QList<TClass> AdvertisingTemplateItemClasses()
{
    return {ClassOf<TAdvertisingDBTemplateItem>()};
}
