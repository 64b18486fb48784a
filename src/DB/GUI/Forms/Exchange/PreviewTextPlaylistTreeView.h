#pragma once

// TPreviewTextPlaylistTreeView: the text playlist grid of the import
// previews. Its items can be sorted and edited in place, containers open
// up and rows take their item type's colour, but nothing is dragged in or
// out: the lists it shows are results to look at before they are saved.
//
// GUI thread only.

#include "GUI/TextPlaylistTreeView.h"

class TPreviewTextPlaylistTreeView : public TTextPlaylistTreeView
{
public:
    static TTextPlaylistTreeViewOptions DefaultOptions()
    {
        return {poSorting,   poEditItem,          poEditItemOnDblClick, poUnderruns,
                poExpandContainers, poItemColorsBackground};
    }

    TPreviewTextPlaylistTreeView(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext = nullptr)
        : TTextPlaylistTreeView(iOwner, iInstance, iContext)
    {
        SetPlaylistOptions(DefaultOptions());
    }
};
