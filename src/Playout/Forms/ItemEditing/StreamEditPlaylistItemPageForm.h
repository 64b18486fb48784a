#pragma once

// TStreamEditPlaylistItemPageForm ("Stream"): address, reconnect timeout
// (0 to 100 s, 0 retries for ever), fade in and silence detection of a
// stream item, controls the base page loads and saves.
//
// GUI thread only.

#include "GUI/ItemEditing/BaseEditPlaylistItemPageForm.h"

class QLineEdit;
class QSpinBox;

class TStreamEditPlaylistItemPageForm : public TBaseEditPlaylistItemPageForm
{
    KV_CLASS(TStreamEditPlaylistItemPageForm, TBaseEditPlaylistItemPageForm)

public:
    TStreamEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TStreamEditPlaylistItemPageForm() override;

    bool SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const override;

    QLineEdit* URLEdit() const { return edURL; }
    QSpinBox* TimeoutSpin() const { return udTimeout; }
    QLineEdit* FadeInEdit() const { return edFadeIn; }
    QLineEdit* SilenceDetectionEdit() const { return edSilenceDetection; }

private:
    QLineEdit* edURL = nullptr;
    QSpinBox* udTimeout = nullptr;
    QLineEdit* edFadeIn = nullptr;
    QLineEdit* edSilenceDetection = nullptr;
};
