#pragma once

// TFileManagementConfigPageForm: the page "Miscellaneous\File Management"
// (also at run time): the file manager's switch, its options and the
// size below which a file is read into memory whole. The "Settings" and
// "Options" boxes are greyed while file management is off, but keep their
// values, which are applied and saved all the same.

#include "GUI/BaseConfigForm.h"

class TOptionCheckList;
class TUpDownEdit;
class QCheckBox;
class QGroupBox;

class TFileManagementConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TFileManagementConfigPageForm, TBaseConfigPageForm)

public:
    TFileManagementConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TFileManagementConfigPageForm() override;

    void ApplyConfig() override;
    void SaveConfig() override;

    QCheckBox* EnabledBox() const { return fEnabled; }
    TUpDownEdit* MemoryLimitEdit() const { return fMemoryLimit; }
    TOptionCheckList* OptionsList() const { return fOptions; }
    QGroupBox* SettingsGroup() const { return fSettingsGroup; }
    QGroupBox* OptionsGroup() const { return fOptionsGroup; }

private:
    void UpdateGroups();

    QCheckBox* fEnabled = nullptr;
    QGroupBox* fSettingsGroup = nullptr;
    QGroupBox* fOptionsGroup = nullptr;
    TUpDownEdit* fMemoryLimit = nullptr;
    TOptionCheckList* fOptions = nullptr;
};
