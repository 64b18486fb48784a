#pragma once

// The simple button's dialog: page "Appearance" (group "Button Properties":
// a preview button, "Change Font..." with the full font dialog, and
// "Text:"), page "Actions" (the action list editor on the dialog's own copy
// of the list) and the base's "Advanced" page. OK stores the preview's
// font (its colour as a fixed colour), its caption and a copy of the list.
//
// GUI thread only.

#include "GUI/Windows/BaseToolWindowConfigForm.h"

#include <functional>

class IActionList;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TEditActionListForm;

class TButtonToolWindowConfigForm : public TBaseToolWindowConfigForm
{
    KV_CLASS(TButtonToolWindowConfigForm, TBaseToolWindowConfigForm)

public:
    TButtonToolWindowConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TButtonToolWindowConfigForm() override;

    // The font dialog (tests answer it); false when cancelled.
    std::function<bool(QFont& ioFont, QWidget* iParent)> PickFont;

    QPushButton* PreviewButton() const { return fPreview; }
    QLineEdit* TextEdit() const { return fText; }
    QGroupBox* PropertiesGroup() const { return fGroup; }
    TEditActionListForm* ActionsEditor() const { return fActionListForm; }
    // The dialog's working copy.
    IActionList* Actions() const { return fActions.Get(); }
    void ChangeFont();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void AdjustGroupHeight();

    TRef<IActionList> fActions;
    TEditActionListForm* fActionListForm = nullptr;
    QGroupBox* fGroup = nullptr;
    QPushButton* fPreview = nullptr;
    QLineEdit* fText = nullptr;
};
