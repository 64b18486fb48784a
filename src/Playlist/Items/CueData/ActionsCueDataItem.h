#pragma once

// TActionsCueDataItem ("Actions", "Action List"): a marker that carries an
// action list. A source that reaches it runs the list in the background when
// its options allow action lists. Stored as the child "Actions"; its
// parameters read as the captions of its actions.

#include "Playlist/Items/CueData/BaseCueDataItem.h"
#include "Playlist/Items/CueData/CueDataIntf.h"

class IActionList;

class TActionsCueDataItem : public TBaseCueDataItem,
                            public virtual IAddableCueDataItem,
                            public virtual IActionsCueDataItem
{
    KV_CLASS(TActionsCueDataItem, TBaseCueDataItem)

public:
    // Starts with an empty list from the factory.
    explicit TActionsCueDataItem(IInstanceData* iInstance);

    // The list itself: editing it edits the marker.
    TRef<IActionList> GetActions() const override;

protected:
    ~TActionsCueDataItem() override;

    QString DoGetParameters() const override;

private:
    TRef<IActionList> fActions;
};
