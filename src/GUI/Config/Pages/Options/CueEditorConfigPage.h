#pragma once

// TCueEditorConfigPageForm: the page "GUI\Cue Editor" (category "gui",
// section "CueEditor"): the favourite cue marker types ("FavoriteMarkers",
// a set string; an empty set turns the editor's favourites page off), the
// stutter option and the cue editor's waveform options (keys "Waveform"
// and the member). Waveform members the page does not show (Visible,
// Titles, Seeking, ReadOnly) are neither read nor written.

#include "GUI/BaseConfigForm.h"
#include "GUI/KestrovaGUITypes.h"

class TOptionCheckList;
class QTabWidget;

class TCueEditorConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TCueEditorConfigPageForm, TBaseConfigPageForm)

public:
    TCueEditorConfigPageForm(QWidget* iParent, IInstanceData* iInstance);

    void SaveConfig() override;

    static TWaveformOptions ShownWaveformOptions();

    TOptionCheckList* FavoritesList() const { return fFavorites; }
    TOptionCheckList* OptionsList() const { return fOptions; }
    TOptionCheckList* WaveformList() const { return fWaveform; }

private:
    QTabWidget* fTabs = nullptr;
    TOptionCheckList* fFavorites = nullptr;
    TOptionCheckList* fOptions = nullptr;
    TOptionCheckList* fWaveform = nullptr;
};
