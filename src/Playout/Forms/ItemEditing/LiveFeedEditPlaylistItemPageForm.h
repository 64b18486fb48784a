#pragma once

// TLiveFeedEditPlaylistItemPageForm ("Live Feed"): delay, record device
// (the routing nodes "Live Feed Input 1" to 16), fade in and silence
// detection of a live feed item. No device chosen saves index 0.
//
// GUI thread only.

#include "GUI/ItemEditing/BaseEditPlaylistItemPageForm.h"

class QComboBox;
class QLineEdit;

class TLiveFeedEditPlaylistItemPageForm : public TBaseEditPlaylistItemPageForm
{
    KV_CLASS(TLiveFeedEditPlaylistItemPageForm, TBaseEditPlaylistItemPageForm)

public:
    TLiveFeedEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TLiveFeedEditPlaylistItemPageForm() override;

    bool SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const override;

    QLineEdit* DelayEdit() const { return edDelay; }
    QComboBox* DeviceCombo() const { return cbDevice; }
    QLineEdit* FadeInEdit() const { return edFadeIn; }
    QLineEdit* SilenceDetectionEdit() const { return edSilenceDetection; }

protected:
    void DoLoadItem() override;
    void DoSaveItem() override;

private:
    QLineEdit* edDelay = nullptr;
    QComboBox* cbDevice = nullptr;
    QLineEdit* edFadeIn = nullptr;
    QLineEdit* edSilenceDetection = nullptr;
};
