#pragma once

// TContainerEditPlaylistItemPageForm ("Content"): the content of a
// container (not of a region container, which has its own page) in a
// playlist grid that edits the dialog's clone directly; contained items
// open their own properties on a double click. "Load..." replaces the
// content by a playlist file; "Mix Editor" opens the selected items (all
// when none is selected) in the mix editor, offered by the mix editor's
// module through SetMixEditorRunner; without one, and for hook containers,
// it is disabled.
//
// GUI thread only.

#include "GUI/ItemEditing/BaseEditPlaylistItemPageForm.h"
#include "GUI/Tools/PlaylistDialogs.h"

#include <functional>

class IPlaylist;
class QAction;
class QToolBar;
class TTextPlaylistTreeView;

// Opens iItems modally in the mix editor; iMarkCustomized marks the items
// it edits as customised.
using TMixEditorRunner = std::function<void(QWidget* iOwner, IInstanceData* iInstance, IPlaylist* iItems,
                                            bool iMarkCustomized)>;
void SetMixEditorRunner(TMixEditorRunner iRunner);
const TMixEditorRunner& MixEditorRunner();

class TContainerEditPlaylistItemPageForm : public TBaseEditPlaylistItemPageForm
{
    KV_CLASS(TContainerEditPlaylistItemPageForm, TBaseEditPlaylistItemPageForm)

public:
    TContainerEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TContainerEditPlaylistItemPageForm() override;

    bool SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const override;

    // The file dialog "Load..." asks; tests replace it.
    TFileDialogRunner FileDialog;
    // False when cancelled; raises what loading raises.
    bool LoadContent();
    void RunMixEditor();

    TTextPlaylistTreeView* Grid() const { return fGrid; }
    QAction* LoadAction() const { return fLoadAction; }
    QAction* MixEditorAction() const { return fMixEditorAction; }

protected:
    void DoLoadItem() override;
    void DoReleaseItem() override;

private:
    TTextPlaylistTreeView* fGrid = nullptr;
    QToolBar* fToolBar = nullptr;
    QAction* fLoadAction = nullptr;
    QAction* fMixEditorAction = nullptr;
};
