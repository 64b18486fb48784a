#pragma once

// TCueDataTreeView: an item's cue data items in three columns, "Time" (the
// position as "hh:nn:ss.zzz"), "Type" (the marker kind's description) and
// "Parameter" (what the marker says), sorted by time; a marker moved
// elsewhere (on the waveform, in its dialog) takes its new place. Whole
// rows are selected; the selection shows only while the list has the
// focus. Copy, paste and drag and drop are the serializable list view's.
//
// GUI thread only.

#include "GUI/Controls/BaseListTreeView.h"

class TCueDataTreeView : public TSerializableListTreeView
{
public:
    TCueDataTreeView(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext = nullptr);

    QString GetCellText(const TListTreeNode& iNode, int iColumn) const override;

protected:
    void ItemChanged(IInterface* iItem, TListTreeNode* iNode) override;
};
