#pragma once

// TMultiTrackContainerEditPlaylistItemPageForm ("Container Content"): the
// tracks of a multi-track container on their time line. The tree shows the
// container's own playlist, so edits change the dialog's clone at once.
// "Mix Editor..." opens the playlist in the mix editor when its module
// offers one (ContainerEditPlaylistItemPageForm.h).
//
// GUI thread only.

#include "GUI/ItemEditing/BaseEditPlaylistItemPageForm.h"

class QPushButton;
class TMultiPlaylistTreeView;

class TMultiTrackContainerEditPlaylistItemPageForm : public TBaseEditPlaylistItemPageForm
{
    KV_CLASS(TMultiTrackContainerEditPlaylistItemPageForm, TBaseEditPlaylistItemPageForm)

public:
    TMultiTrackContainerEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TMultiTrackContainerEditPlaylistItemPageForm() override;

    bool SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const override;
    void RunMixEditor();

    TMultiPlaylistTreeView* Tree() const { return fTree; }
    QPushButton* MixEditorButton() const { return btnMixEditor; }

protected:
    void DoLoadItem() override;
    void DoReleaseItem() override;

private:
    QWidget* pnlContent = nullptr;
    TMultiPlaylistTreeView* fTree = nullptr;
    QPushButton* btnMixEditor = nullptr;
};
