#pragma once

// The silence detector's form: the threshold (-200 to 0 dBFS; -200 and
// lower switch the alarms off) and the duration in seconds with tenths,
// and the two action lists, edited as copies: OK gives the plug-in the
// edited lists, Cancel leaves its own untouched.

#include "GUI/BaseConfigForm.h"

class IActionList;
class QDoubleSpinBox;
class QSpinBox;
class TEditActionListForm;

class TSilenceDetectorDSPPluginConfigForm : public TBaseConfigForm
{
    KV_CLASS(TSilenceDetectorDSPPluginConfigForm, TBaseConfigForm)

public:
    TSilenceDetectorDSPPluginConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TSilenceDetectorDSPPluginConfigForm() override;

    QSpinBox* ThresholdEdit() const { return udThreshold; }
    QDoubleSpinBox* DurationEdit() const { return udDuration; }
    TEditActionListForm* SilenceEditor() const { return fSilenceEditor; }
    TEditActionListForm* RecoveryEditor() const { return fRecoveryEditor; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QSpinBox* udThreshold = nullptr;
    QDoubleSpinBox* udDuration = nullptr;
    TEditActionListForm* fSilenceEditor = nullptr;
    TEditActionListForm* fRecoveryEditor = nullptr;
    TRef<IActionList> fSilenceCopy;
    TRef<IActionList> fRecoveryCopy;
};
