#pragma once

// TSettingsConfigPageForm: the page "Miscellaneous\Settings" (also at run
// time): the default automation fade time, the End Mon duration, the
// process priority, the recycle bin's size, the custom text export
// format, the central icon folder, the database search limits and the
// file export's name format. ApplyConfig puts the first four into effect;
// SaveConfig writes every key.
//
// The fade time is held in seconds by the instance and shown in
// milliseconds, rounded to the nearest one, so a save never drifts.

#include "GUI/BaseConfigForm.h"

#include <functional>

class TPathEdit;
class TUpDownEdit;
class QComboBox;
class QLineEdit;

// Seconds as whole milliseconds, rounded to the nearest.
int FadeMillisecondsOf(double iSeconds);

class TSettingsConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TSettingsConfigPageForm, TBaseConfigPageForm)

public:
    TSettingsConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TSettingsConfigPageForm() override;

    void ApplyConfig() override;
    void SaveConfig() override;

    TUpDownEdit* FadeTimeEdit() const { return fFadeTime; }
    TUpDownEdit* EndMonEdit() const { return fEndMon; }
    QComboBox* PriorityBox() const { return fPriority; }
    TUpDownEdit* RecycleBinEdit() const { return fRecycleBin; }
    QLineEdit* CustomTextFormatEdit() const { return fCustomTextFormat; }
    TPathEdit* IconFolderEdit() const { return fIconFolder; }
    TUpDownEdit* SearchMinCharsEdit() const { return fSearchMinChars; }
    TUpDownEdit* SearchLimitEdit() const { return fSearchLimit; }
    QLineEdit* ExportFilenameFormatEdit() const { return fExportFilenameFormat; }

    // Shows the system's refusal of a process priority (tests catch it).
    std::function<void(const QString& iText)> ShowError;

private:
    TUpDownEdit* fFadeTime = nullptr;
    TUpDownEdit* fEndMon = nullptr;
    QComboBox* fPriority = nullptr;
    TUpDownEdit* fRecycleBin = nullptr;
    QLineEdit* fCustomTextFormat = nullptr;
    TPathEdit* fIconFolder = nullptr;
    TUpDownEdit* fSearchMinChars = nullptr;
    TUpDownEdit* fSearchLimit = nullptr;
    QLineEdit* fExportFilenameFormat = nullptr;
};
