#pragma once

// TAutoCueConfigPageForm: the page "Miscellaneous\Auto Cue" (also at run
// time): which markers the automatic cue detection sets on new items, at
// which thresholds, and the longest time between Fade Out and Cue Out
// (0: no limit). The page only reads and writes the configuration.

#include "GUI/BaseConfigForm.h"

class TUpDownEdit;
class QCheckBox;

class TAutoCueConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TAutoCueConfigPageForm, TBaseConfigPageForm)

public:
    TAutoCueConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TAutoCueConfigPageForm() override;

    void SaveConfig() override;

    QCheckBox* CueInBox() const { return fCueIn; }
    TUpDownEdit* CueInThresholdEdit() const { return fCueInThreshold; }
    QCheckBox* FadeOutBox() const { return fFadeOut; }
    TUpDownEdit* FadeOutThresholdEdit() const { return fFadeOutThreshold; }
    QCheckBox* CueOutBox() const { return fCueOut; }
    TUpDownEdit* CueOutThresholdEdit() const { return fCueOutThreshold; }
    QCheckBox* MaxFadeLengthBox() const { return fLimitFade; }
    TUpDownEdit* MaxFadeLengthEdit() const { return fMaxFadeLength; }

private:
    QCheckBox* fCueIn = nullptr;
    TUpDownEdit* fCueInThreshold = nullptr;
    QCheckBox* fFadeOut = nullptr;
    TUpDownEdit* fFadeOutThreshold = nullptr;
    QCheckBox* fCueOut = nullptr;
    TUpDownEdit* fCueOutThreshold = nullptr;
    QCheckBox* fLimitFade = nullptr;
    TUpDownEdit* fMaxFadeLength = nullptr;
};
