#pragma once

// TCueEditorEditPlaylistItemPageForm ("Cue Editor"): the graphical cue
// editor as a page of the item properties dialog, for cueable items. The
// editor writes its changes into the dialog's clone at once; the page only
// hands it the item and the dialog's PFL source control, which it asks the
// dialog for on the first playback.
//
// GUI thread only.

#include "GUI/ItemEditing/BaseEditPlaylistItemPageForm.h"

class TGraphicalCueEditorForm;

class TCueEditorEditPlaylistItemPageForm : public TBaseEditPlaylistItemPageForm
{
    KV_CLASS(TCueEditorEditPlaylistItemPageForm, TBaseEditPlaylistItemPageForm)

public:
    TCueEditorEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TCueEditorEditPlaylistItemPageForm() override;

    bool SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const override;
    void SetSourceControl(ISourceControl* iValue) override;
    void ReleaseFile() override;
    void KeyPressReceived(QChar iKey) override;

    TGraphicalCueEditorForm* CueEditor() const { return fCueEditor; }
    // The dialog's source control, attached on request; raises
    // "WantSourceControl not set" without a dialog that supplies one.
    TRef<ISourceControl> HandleGetPFLSourceControl();

protected:
    void DoLoadItem() override;
    void DoReleaseItem() override;

private:
    TGraphicalCueEditorForm* fCueEditor = nullptr;
};
