#pragma once

// TGraphicalCueEditorForm: the cue editor with the item's waveform on its
// top panel, zoom buttons and a waveform reload. A cue list's zoom button
// shows four seconds from two seconds before the point; a double-click on
// the waveform plays. It answers "CUEEDITOR ZOOM IN", "CUEEDITOR ZOOM OUT"
// and "CUEEDITOR ZOOM OUT FULL" besides the commands of the base.
//
// The display's options and skin come from configuration category "gui",
// section "CueEditor", keys with the prefix "Waveform"; missing keys keep
// the defaults.
//
// GUI thread only.

#include "GUI/ItemEditing/BaseCueEditorForm.h"

class TWaveformDisplay;

class TGraphicalCueEditorForm : public TBaseCueEditorForm
{
    KV_CLASS(TGraphicalCueEditorForm, TBaseCueEditorForm)

public:
    // What the display's options default to without configuration.
    static constexpr quint32 cDefaultOptionMask = 0x3774;

    TGraphicalCueEditorForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TGraphicalCueEditorForm() override;

    void SetItem(IPlaylistItem* iItem) override;
    void ReleaseFile() override;

    TWaveformDisplay* WaveformDisplay() const { return fWaveformDisplay; }
    TALGraphicButtonEx* ZoomInButton() const { return btnZoomIn; }
    TALGraphicButtonEx* ZoomOutButton() const { return btnZoomOut; }
    TALGraphicButtonEx* ZoomOutFullButton() const { return btnZoomOutFull; }
    TALGraphicButtonEx* ReloadButton() const { return btnReload; }

    // A four-second window from two seconds before iPosition.
    void HandleZoomToPosition(double iPosition);

protected:
    void DoProcessMessage(const TMessageRec& iMessage) override;
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override;

private:
    TALGraphicButtonEx* btnZoomIn = nullptr;
    TALGraphicButtonEx* btnZoomOut = nullptr;
    TALGraphicButtonEx* btnZoomOutFull = nullptr;
    TALGraphicButtonEx* btnReload = nullptr;
    TWaveformDisplay* fWaveformDisplay = nullptr;
};
