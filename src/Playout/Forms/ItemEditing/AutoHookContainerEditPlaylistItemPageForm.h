#pragma once

// TAutoHookContainerEditPlaylistItemPageForm ("Hook Container"): the
// number of songs (0 to 100) of an automatic hook container, a control
// the base page loads and saves.
//
// GUI thread only.

#include "GUI/ItemEditing/BaseEditPlaylistItemPageForm.h"

class QSpinBox;

class TAutoHookContainerEditPlaylistItemPageForm : public TBaseEditPlaylistItemPageForm
{
    KV_CLASS(TAutoHookContainerEditPlaylistItemPageForm, TBaseEditPlaylistItemPageForm)

public:
    TAutoHookContainerEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TAutoHookContainerEditPlaylistItemPageForm() override;

    bool SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const override;
    QSpinBox* CountSpin() const { return udCount; }

private:
    QSpinBox* udCount = nullptr;
};
