#pragma once

// The dialog of the static and the dynamic text: the text base's page with
// a "Text:" field under the preview (each edit shows in the preview) and
// the group "When Clicked, Execute Command", a combo box over the program's
// command list that takes free text too.
//
// GUI thread only.

#include "GUI/ScreenObjects/BaseTextToolWindowConfigForm.h"

class QComboBox;
class QLineEdit;

class TStaticTextToolWindowConfigForm : public TBaseTextToolWindowConfigForm
{
    KV_CLASS(TStaticTextToolWindowConfigForm, TBaseTextToolWindowConfigForm)

public:
    TStaticTextToolWindowConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TStaticTextToolWindowConfigForm() override;

    QLineEdit* TextEdit() const { return fText; }
    QComboBox* ClickCommandBox() const { return fClickCommand; }
    void UpdatePreview() override;

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QLineEdit* fText = nullptr;
    QComboBox* fClickCommand = nullptr;
};
