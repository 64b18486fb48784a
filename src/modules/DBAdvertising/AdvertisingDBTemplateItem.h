#pragma once

// The advertising kind of hour-template item ("Advertising"): the station's
// advertising block (1..128) the generator puts at the entry's place. The
// advertising module provides it to the factory.
//
// TAdvertisingDBTemplateItemConfigPage is the model of the kind's page in
// the template item editor (DB/GUI/BaseDBTemplateItemConfigForm.h): the 128
// block entries of its "Block" list and the selection it loads and saves.

#include "DB/GUI/BaseDBTemplateItemConfigForm.h"
#include "DB/Templates/DBTemplateItems.h"

#include <QStringList>

class TAdvertisingDBTemplateItem final : public TBaseDBTemplateItem, public virtual IAdvertisingDBTemplateItem
{
    KV_CLASS(TAdvertisingDBTemplateItem, TBaseDBTemplateItem)

public:
    using TBaseDBTemplateItem::TBaseDBTemplateItem;

    qint32 GetBlock() const override;
    void SetBlock(qint32 iValue) override;

protected:
    ~TAdvertisingDBTemplateItem() override = default;

    // A stored block outside 1..128 is clamped into it.
    void AfterLoad() override;

private:
    qint32 fBlock = 1;
};

class TAdvertisingDBTemplateItemConfigPage final : public TRefCounted, public virtual IDBTemplateItemConfigPage
{
public:
    explicit TAdvertisingDBTemplateItemConfigPage(IInstanceData* iInstance) : fInstance(iInstance) {}

    // Reads the station's "AdvertisingConfig" (an empty or broken text gives
    // the default configuration) and lists blocks 1..128 by name with their
    // number ("%d: %s"; "Block %d" for a block without a name or beyond the
    // configured ones).
    void PageCreate(const TEditDBTemplateData& iData) override;
    // Selects the item's block, clamped to the list.
    void PageLoad(IDBTemplateItem* iItem) override;
    // The selected entry's block number.
    void PageSave(IDBTemplateItem* iItem) override;

    const QStringList& BlockEntries() const { return fBlockEntries; }
    int SelectedIndex() const { return fSelectedIndex; }
    void SetSelectedIndex(int iValue) { fSelectedIndex = iValue; }
    // The entry for a stored block: Block - 1 within 0..entries - 1.
    int IndexForBlock(qint32 iBlock) const;

private:
    ~TAdvertisingDBTemplateItemConfigPage() override = default;

    IInstanceData* fInstance;
    QStringList fBlockEntries;
    int fSelectedIndex = 0;
};

// The advertising module's template class.
QList<TClass> AdvertisingTemplateItemClasses();
