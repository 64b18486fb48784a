#pragma once

// TAudioEditorConfigPageForm: the page "Miscellaneous\Audio Editor" (also
// at run time): the outside audio editor's program and its parameters
// ("$FILENAME" stands for the item's file). ApplyConfig writes both keys.

#include "GUI/BaseConfigForm.h"

class TPathEdit;
class QLineEdit;

class TAudioEditorConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TAudioEditorConfigPageForm, TBaseConfigPageForm)

public:
    TAudioEditorConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TAudioEditorConfigPageForm() override;

    void ApplyConfig() override;

    TPathEdit* ExecutableEdit() const { return fExecutable; }
    QLineEdit* ParametersEdit() const { return fParameters; }

private:
    TPathEdit* fExecutable = nullptr;
    QLineEdit* fParameters = nullptr;
};
