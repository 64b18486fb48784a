#pragma once

// The end-of-file warning and next-item preroll points a source control puts
// into the cue data of its source. Their kind is their interface; they add
// nothing to the base marker and are never stored.

#include "Playlist/Items/CueData/BaseCueDataItem.h"
#include "Playout/PlayoutCueDataItemIntf.h"

class TEOFWarningCueDataItem : public TBaseCueDataItem, public virtual IEOFWarningCueDataItem
{
    KV_CLASS(TEOFWarningCueDataItem, TBaseCueDataItem)

public:
    using TBaseCueDataItem::TBaseCueDataItem;

protected:
    ~TEOFWarningCueDataItem() override = default;
};

class TNextItemPrerollCueDataItem : public TBaseCueDataItem, public virtual INextItemPrerollCueDataItem
{
    KV_CLASS(TNextItemPrerollCueDataItem, TBaseCueDataItem)

public:
    using TBaseCueDataItem::TBaseCueDataItem;

protected:
    ~TNextItemPrerollCueDataItem() override = default;
};
