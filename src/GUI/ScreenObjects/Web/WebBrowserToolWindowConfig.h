#pragma once

// The web browser's dialog: page "General" with the group "URL" (one edit
// field) and a note on the browser engine it needs.
//
// GUI thread only.

#include "GUI/Windows/BaseToolWindowConfigForm.h"

class QLineEdit;

class TWebBrowserToolWindowConfigForm : public TBaseToolWindowConfigForm
{
    KV_CLASS(TWebBrowserToolWindowConfigForm, TBaseToolWindowConfigForm)

public:
    TWebBrowserToolWindowConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TWebBrowserToolWindowConfigForm() override;

    QLineEdit* URLEdit() const { return fURL; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QLineEdit* fURL = nullptr;
};
