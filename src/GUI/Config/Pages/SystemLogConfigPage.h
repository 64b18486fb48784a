#pragma once

// TSystemLogConfigPageForm: the page "Miscellaneous\System Log" (also at
// run time): whether the system log is saved to daily files, where, which
// categories go there, which components produce debug messages, and on
// the tab "Additional Destinations" the system log's outputs. The page
// works on a copy of the log's settings, which ApplyConfig hands back; the
// entry limit has no control and is written back as it was.

#include "GUI/BaseConfigForm.h"
#include "logging/SystemLogIntf.h"

class IConfiguration;
class TConfigObjectListConfigPageForm;
class TOptionCheckList;
class TPathEdit;
class QCheckBox;
class QTabWidget;

class TSystemLogConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TSystemLogConfigPageForm, TBaseConfigPageForm)

public:
    TSystemLogConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TSystemLogConfigPageForm() override;

    void ApplyConfig() override;
    void SaveConfig() override;

    const TSystemLogSettings& Settings() const { return fSettings; }
    QCheckBox* FileLogEnabledBox() const { return fFileLogEnabled; }
    TPathEdit* FolderEdit() const { return fFolder; }
    TOptionCheckList* CategoriesList() const { return fCategories; }
    TOptionCheckList* DebugCategoriesList() const { return fDebugCategories; }
    TConfigObjectListConfigPageForm* DestinationsPage() const { return fDestinations; }

private:
    TSystemLogSettings fSettings;
    TRef<ISystemLogInterfaceList> fOutputs;
    QTabWidget* fTabs = nullptr;
    QCheckBox* fFileLogEnabled = nullptr;
    TPathEdit* fFolder = nullptr;
    TOptionCheckList* fCategories = nullptr;
    TOptionCheckList* fDebugCategories = nullptr;
    TConfigObjectListConfigPageForm* fDestinations = nullptr;
};

// Writes the keys of section "SystemLog" of category "systemlog".
void WriteSystemLogSettings(IConfiguration* iConfig, const TSystemLogSettings& iSettings);
