#pragma once

// The extended button's dialog. Page "Appearance": a live preview button;
// a tab strip of the four states with "Caption:", "Background color:",
// "Font:" and "Font color:" of the selected state; group "General" with
// "Default caption:", "Button style:" ("Simple click button", "Toggle
// button"), "Active at startup", "Execute actions when toggled remotely",
// "Status controlled by script" (the three only for a toggle button),
// "Border color:" and "Hover border color:". Page "Actions": "Actions when
// activated/clicked" and "Actions when deactivated", each an action list
// editor. The dialog edits copies; OK writes them back. "Trigger on mouse
// down" has no control and keeps its value.
//
// GUI thread only.

#include "GUI/ScreenObjects/ALButtonToolWindow.h"
#include "GUI/Windows/BaseToolWindowConfigForm.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabBar;
class TEditActionListForm;

class TALButtonToolWindowConfigForm : public TBaseToolWindowConfigForm
{
    KV_CLASS(TALButtonToolWindowConfigForm, TBaseToolWindowConfigForm)

public:
    TALButtonToolWindowConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TALButtonToolWindowConfigForm() override;

    // The colour-set editor and the font dialog (tests answer them); false
    // when cancelled.
    std::function<bool(TColorConfig& ioColor, QWidget* iParent)> EditColor;
    std::function<bool(QFont& ioFont, QColor& ioColor, QWidget* iParent)> PickFont;

    TALButton* Preview() const { return fPreview; }
    QTabBar* StateTabs() const { return fStateTabs; }
    QLineEdit* CaptionEdit() const { return fCaption; }
    QLineEdit* DefaultCaptionEdit() const { return fDefaultCaption; }
    QRadioButton* SimpleButton() const { return fSimple; }
    QRadioButton* ToggleButton() const { return fToggle; }
    QCheckBox* DefaultActiveBox() const { return fDefaultActive; }
    QCheckBox* ExecuteActionsBox() const { return fExecuteActions; }
    QCheckBox* ScriptControlledBox() const { return fScriptControlled; }
    IActionList* ActivateActions() const { return fActivateActions.Get(); }
    IActionList* DeactivateActions() const { return fDeactivateActions.Get(); }
    const TALButtonSkin& Skin() const { return *fSkin; }
    TButtonState SelectedState() const;

    // The buttons' work: the state colours, the border colours, the font.
    void ChangeStateColor();
    void ChangeStateFontColor();
    void ChangeBorderColor(bool iHover);
    void ChangeFont();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void ShowState();
    void UpdatePreview();
    void UpdateStyleBoxes();
    bool EditColorOf(TColorConfig& ioColor);

    std::unique_ptr<TALButtonSkin> fSkin;
    TButtonStateCaptions fStateCaptions;
    TRef<IActionList> fActivateActions;
    TRef<IActionList> fDeactivateActions;
    TALButton* fPreview = nullptr;
    QTabBar* fStateTabs = nullptr;
    QLineEdit* fCaption = nullptr;
    QLabel* fBackgroundSwatch = nullptr;
    QLabel* fFontColorSwatch = nullptr;
    QLabel* fFontName = nullptr;
    QLineEdit* fDefaultCaption = nullptr;
    QRadioButton* fSimple = nullptr;
    QRadioButton* fToggle = nullptr;
    QCheckBox* fDefaultActive = nullptr;
    QCheckBox* fExecuteActions = nullptr;
    QCheckBox* fScriptControlled = nullptr;
    QLabel* fBorderSwatch = nullptr;
    QLabel* fHoverBorderSwatch = nullptr;
    TEditActionListForm* fActivateEditor = nullptr;
    TEditActionListForm* fDeactivateEditor = nullptr;
};
