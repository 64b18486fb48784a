#pragma once

// TAircheckRecorderToolWindowConfigForm ("Configure Aircheck Recorder"):
// the aircheck recorder window's settings. Page "General": the file format
// (its summary and "Change..."), the input and the seconds of silence at a
// pause, the output folder and the name format; page "Cue Sheet": the cue
// sheet and its item types. A separation that is no whole number refuses
// the saving with the conversion's error.

#include "GUI/BaseConfigForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

class TBassFileEncoderSettings;

class TAircheckRecorderToolWindowConfigForm : public TBaseConfigForm
{
    KV_CLASS(TAircheckRecorderToolWindowConfigForm, TBaseConfigForm)

public:
    TAircheckRecorderToolWindowConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TAircheckRecorderToolWindowConfigForm() override;

    QTabWidget* Tabs() const { return fTabs; }
    QLabel* FormatSummaryLabel() const { return lblFormat; }
    QPushButton* ChangeFormatButton() const { return btnChangeFormat; }
    QComboBox* InputCombo() const { return cbInput; }
    QLineEdit* SeparationEdit() const { return edSeparation; }
    QLineEdit* FolderEdit() const { return edFolder; }
    QLineEdit* FilenameFormatEdit() const { return edFilenameFormat; }
    QCheckBox* CueSheetCheck() const { return cbCueSheet; }
    QListWidget* ItemTypeList() const { return lbItemTypes; }
    TBassFileEncoderSettings* EncoderSettings() const { return fEncoderSettings.Get(); }
    // After the format's dialog: the new summary.
    void FormatChanged();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    void ValidateInput(QString& oMessage, QWidget*& oControl) override;

private:
    QTabWidget* fTabs = nullptr;
    QLabel* lblFormat = nullptr;
    QPushButton* btnChangeFormat = nullptr;
    QComboBox* cbInput = nullptr;
    QLineEdit* edSeparation = nullptr;
    QLineEdit* edFolder = nullptr;
    QLineEdit* edFilenameFormat = nullptr;
    QCheckBox* cbCueSheet = nullptr;
    QListWidget* lbItemTypes = nullptr;
    TRef<TBassFileEncoderSettings> fEncoderSettings;
};
