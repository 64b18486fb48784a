#pragma once

// TMultiPlaylistTreeView: the text playlist grid for a multi-track
// playlist. A top-level row's time is where the item becomes audible on
// the multi-track time line (its cue-in position plus its offset); other
// rows show no time.
//
// GUI thread only.

#include "GUI/TextPlaylistTreeView.h"

class TMultiPlaylistTreeView : public TTextPlaylistTreeView
{
public:
    using TTextPlaylistTreeView::TTextPlaylistTreeView;

protected:
    void DoGetTimeValue(const TListTreeNode& iNode, TDateTime& ioValue) const override;
};
