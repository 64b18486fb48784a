#pragma once

// TAttributesEditPlaylistItemPageForm ("Attributes"): the item's free
// attributes in an embedded attributes editor that lists the instance's
// standard attributes first. Every load makes a fresh editor; a save
// replaces the item's attribute list by the editor's rows.
//
// GUI thread only.

#include "GUI/ItemEditing/BaseEditPlaylistItemPageForm.h"

class TEditAttributesForm;

class TAttributesEditPlaylistItemPageForm : public TBaseEditPlaylistItemPageForm
{
    KV_CLASS(TAttributesEditPlaylistItemPageForm, TBaseEditPlaylistItemPageForm)

public:
    TAttributesEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TAttributesEditPlaylistItemPageForm() override;

    bool SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const override;
    TEditAttributesForm* Editor() const { return fEditor; }

protected:
    void DoLoadItem() override;
    void DoSaveItem() override;

private:
    TEditAttributesForm* fEditor = nullptr;
};
