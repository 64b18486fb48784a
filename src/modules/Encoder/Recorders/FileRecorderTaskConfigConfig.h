#pragma once

// TFileRecorderTaskConfigConfigForm: the settings dialog of a file recorder
// task (also embedded in the start action's dialog). Page "General": the
// input, the output file, the duration (empty: until stopped), the
// recording ID, the file format (the audio module's default or the task's
// own) and what happens after recording; page "Cue Sheet": the cue sheet
// and its item types.

#include "GUI/BaseConfigForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

class IFileEncoderSettings;
class TBassFileEncoderSettings;

class TFileRecorderTaskConfigConfigForm : public TBaseConfigForm
{
    KV_CLASS(TFileRecorderTaskConfigConfigForm, TBaseConfigForm)

public:
    TFileRecorderTaskConfigConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TFileRecorderTaskConfigConfigForm() override;

    QTabWidget* Tabs() const { return fTabs; }
    QComboBox* InputCombo() const { return cbInput; }
    QLineEdit* FilenameEdit() const { return edFilename; }
    QLineEdit* DurationEdit() const { return edDuration; }
    QLineEdit* RecordingIDEdit() const { return edRecordingID; }
    QRadioButton* DefaultFormatButton() const { return rbDefaultFormat; }
    QRadioButton* CustomFormatButton() const { return rbCustomFormat; }
    QLineEdit* FormatSummaryEdit() const { return edFormatSummary; }
    QPushButton* FormatButton() const { return btnFormat; }
    QLineEdit* CopyFilenameEdit() const { return edCopyFilename; }
    QCheckBox* DeleteOriginalCheck() const { return cbDeleteOriginal; }
    QCheckBox* CueSheetCheck() const { return cbCueSheet; }
    QListWidget* ItemTypeList() const { return lbItemTypes; }
    // The form's copy of the task's own format.
    TBassFileEncoderSettings* EncoderSettings() const { return fEncoderSettings.Get(); }
    // The copy with "Specify file format:", else the audio module's default.
    IFileEncoderSettings* EffectiveSettings() const;

    // After the format's dialog closed with OK (what "..." does then): the
    // summary shows it, both file names get its extension, the own format
    // is selected.
    void FormatChanged();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void UpdateFormatDisplay();
    void BrowseFile(QLineEdit* iEdit);

    QTabWidget* fTabs = nullptr;
    QComboBox* cbInput = nullptr;
    QLineEdit* edFilename = nullptr;
    QLineEdit* edDuration = nullptr;
    QLineEdit* edRecordingID = nullptr;
    QRadioButton* rbDefaultFormat = nullptr;
    QRadioButton* rbCustomFormat = nullptr;
    QLineEdit* edFormatSummary = nullptr;
    QPushButton* btnFormat = nullptr;
    QLineEdit* edCopyFilename = nullptr;
    QCheckBox* cbDeleteOriginal = nullptr;
    QCheckBox* cbCueSheet = nullptr;
    QListWidget* lbItemTypes = nullptr;
    TRef<TBassFileEncoderSettings> fEncoderSettings;
    TRef<IFileEncoderSettings> fDefaultSettings;
};

// iName with its extension replaced by (or, without one, followed by) "." + iExtension.
QString ChangeFileExtension(const QString& iName, const QString& iExtension);
