#pragma once

// The stop action's dialog: page "General" with the recording ID and the
// input to stop ("(any)" or one of the eight inputs).

#include "Actions/Forms/ActionConfigForms.h"

#include <QComboBox>
#include <QLineEdit>

class TFileRecorderStopActionConfigForm : public TBaseActionConfigForm
{
    KV_CLASS(TFileRecorderStopActionConfigForm, TBaseActionConfigForm)

public:
    TFileRecorderStopActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TFileRecorderStopActionConfigForm() override;

    QLineEdit* RecordingIDEdit() const { return edRecordingID; }
    QComboBox* InputCombo() const { return cbInput; }

private:
    QLineEdit* edRecordingID = nullptr;
    QComboBox* cbInput = nullptr;
};
