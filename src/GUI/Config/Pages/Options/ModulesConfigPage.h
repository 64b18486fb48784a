#pragma once

// TModulesConfigPageForm: the page "Advanced\Modules" (also at run time):
// the list "Enabled Modules" of the instance's modules, by class ID
// ("Name") and class description ("Description").

#include "GUI/BaseConfigForm.h"

class QTreeWidget;

class TModulesConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TModulesConfigPageForm, TBaseConfigPageForm)

public:
    TModulesConfigPageForm(QWidget* iParent, IInstanceData* iInstance);

    QTreeWidget* ModuleList() const { return fList; }

private:
    QTreeWidget* fList = nullptr;
};
