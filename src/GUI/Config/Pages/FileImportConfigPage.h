#pragma once

// TFileImportConfigPageForm: the page "Miscellaneous\File Import" (also at
// run time): the import options and default tasks applied when audio
// files become playlist items, the default item type and the central KMD
// folder. They live in the instance's factory: ApplyConfig hands them
// over, SaveConfig writes the factory's values.

#include "GUI/BaseConfigForm.h"

class TOptionCheckList;
class TPathEdit;
class QComboBox;

class TFileImportConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TFileImportConfigPageForm, TBaseConfigPageForm)

public:
    TFileImportConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TFileImportConfigPageForm() override;

    void ApplyConfig() override;
    void SaveConfig() override;

    TOptionCheckList* OptionsList() const { return fOptions; }
    TOptionCheckList* TasksList() const { return fTasks; }
    QComboBox* DefaultItemTypeBox() const { return fDefaultItemType; }
    TPathEdit* KMDFolderEdit() const { return fKMDFolder; }

private:
    TOptionCheckList* fOptions = nullptr;
    TOptionCheckList* fTasks = nullptr;
    QComboBox* fDefaultItemType = nullptr;
    TPathEdit* fKMDFolder = nullptr;
};
