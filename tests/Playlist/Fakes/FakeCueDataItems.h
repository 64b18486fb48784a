#pragma once

// The markers the source control puts into a source's cue data (end-of-file
// warning, next item's preroll), as the playout will make them, and an
// action marker whose list only counts its runs.

#include "Playlist/Items/CueData/BaseCueDataItem.h"
#include "Playlist/Fakes/FakeActionList.h"
#include "Playout/PlayoutCueDataItemIntf.h"

class TFakeEOFWarningCueDataItem final : public TBaseCueDataItem, public virtual IEOFWarningCueDataItem
{
    KV_CLASS(TFakeEOFWarningCueDataItem, TBaseCueDataItem)

public:
    using TBaseCueDataItem::TBaseCueDataItem;

private:
    ~TFakeEOFWarningCueDataItem() override = default;
};

class TFakeNextItemPrerollCueDataItem final : public TBaseCueDataItem, public virtual INextItemPrerollCueDataItem
{
    KV_CLASS(TFakeNextItemPrerollCueDataItem, TBaseCueDataItem)

public:
    using TBaseCueDataItem::TBaseCueDataItem;

private:
    ~TFakeNextItemPrerollCueDataItem() override = default;
};

class TFakeActionsCueDataItem final : public TBaseCueDataItem, public virtual IActionsCueDataItem
{
    KV_CLASS(TFakeActionsCueDataItem, TBaseCueDataItem)

public:
    explicit TFakeActionsCueDataItem(IInstanceData* iInstance)
        : TBaseCueDataItem(iInstance)
        , fActions(MakeInstanceObject<TFakeActionList>(iInstance))
    {
    }

    TRef<IActionList> GetActions() const override { return fActions; }
    int RunCount() const { return fActions->RunCount(); }

private:
    ~TFakeActionsCueDataItem() override = default;

    TRef<TFakeActionList> fActions;
};

// A marker of kind T at iPosition seconds.
template <class T>
TRef<T> MakeCueDataItem(IInstanceData* iInstance, double iPosition)
{
    const TRef<T> item = MakeInstanceObject<T>(iInstance);
    item->SetPosition(iPosition);
    return item;
}
