#pragma once

// TMidiCommandConfigForm: the dialog of one MIDI command. The status byte
// (0 to 239: system messages cannot be chosen), the first data byte, the
// condition and the reference value of the second data byte (disabled for
// "*"), and the command text from the instance's catalogue or typed.
//
// MidiByteText gives the "%d (%.2X)" text the MIDI views show.

#include "GUI/BaseConfigForm.h"

#include <QComboBox>
#include <QString>

class IMidiCommand;

QString MidiByteText(int iValue);
// The texts of the command list's columns "St/Ch", "D1", "?", "D2", "Command".
QStringList MidiCommandCellTexts(const IMidiCommand* iCommand);

class TMidiCommandConfigForm : public TBaseConfigForm
{
    KV_CLASS(TMidiCommandConfigForm, TBaseConfigForm)

public:
    TMidiCommandConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TMidiCommandConfigForm() override;

    QComboBox* StatusCombo() const { return fStatusCombo; }
    QComboBox* Data1Combo() const { return fData1Combo; }
    QComboBox* ConditionCombo() const { return fConditionCombo; }
    QComboBox* Data2Combo() const { return fData2Combo; }
    QComboBox* CommandCombo() const { return fCommandCombo; }

protected:
    void DoLoad(IInterface* iObject) override;

private:
    void UpdateData2();

    QComboBox* fStatusCombo = nullptr;
    QComboBox* fData1Combo = nullptr;
    QComboBox* fConditionCombo = nullptr;
    QComboBox* fData2Combo = nullptr;
    QComboBox* fCommandCombo = nullptr;
};
