#pragma once

// The form of a background script: its file (with a file dialog of script
// files) and its options as a check list. A new script asks for its file
// first; cancelling that dialog creates no script.

#include "GUI/BaseConfigForm.h"

class QLineEdit;
class QListWidget;

class TNotificationScriptConfigForm : public TBaseConfigForm
{
    KV_CLASS(TNotificationScriptConfigForm, TBaseConfigForm)

public:
    TNotificationScriptConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TNotificationScriptConfigForm() override;

    QLineEdit* FilenameEdit() const { return edFilename; }
    QListWidget* OptionsList() const { return clbOptions; }
    // The script-file filter as the file dialogs take it.
    static QString DialogFilter();

protected:
    bool PreConfigureObject(IInstanceData* iInstance, IInterface* iContext, IInterface* iObject) override;
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QLineEdit* edFilename = nullptr;
    QListWidget* clbOptions = nullptr;
};
