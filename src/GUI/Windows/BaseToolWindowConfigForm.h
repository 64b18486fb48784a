#pragma once

// The configuration dialogs of form configuration objects:
// - TFormConfigObjectConfigForm edits any IFormConfigObject with the
//   standard panels and nothing more;
// - TBaseToolWindowConfigForm adds the page "Advanced" that every screen
//   object has: its position, auto-hide flag (enabled only for classes with
//   twcAutoHide), remote control ID (shown only for classes with
//   twcExecuteCommand), border and custom caption.
//
// GUI thread only.

#include "Foundation/ColorTools.h"
#include "GUI/BaseConfigForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

class TFormConfigObjectConfigForm : public TBaseConfigForm
{
    KV_CLASS(TFormConfigObjectConfigForm, TBaseConfigForm)

public:
    TFormConfigObjectConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TFormConfigObjectConfigForm() override;

protected:
    // The standard panels' main panel.
    QWidget* MainPanel() const { return fMainPanel; }

private:
    QWidget* fMainPanel = nullptr;
};

class TBaseToolWindowConfigForm : public TFormConfigObjectConfigForm
{
    KV_CLASS(TBaseToolWindowConfigForm, TFormConfigObjectConfigForm)

public:
    TBaseToolWindowConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseToolWindowConfigForm() override;

    // For descendants' pages and for tests.
    QTabWidget* Pages() const { return fPages; }
    QComboBox* PositionBox() const { return fPosition; }
    QCheckBox* AutoHideBox() const { return fAutoHide; }
    QGroupBox* RemoteIDGroup() const { return fRemoteIDGroup; }
    QLineEdit* RemoteIDEdit() const { return fRemoteID; }
    QSpinBox* BorderWidthBox() const { return fBorderWidth; }
    QLineEdit* CustomCaptionEdit() const { return fCustomCaption; }
    TColor GetBorderColor() const { return fBorderColor; }
    void SetBorderColor(TColor iValue);

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void SelectBorderColor();

    QTabWidget* fPages = nullptr;
    QComboBox* fPosition = nullptr;
    QCheckBox* fAutoHide = nullptr;
    QGroupBox* fRemoteIDGroup = nullptr;
    QLineEdit* fRemoteID = nullptr;
    QSpinBox* fBorderWidth = nullptr;
    QWidget* fBorderSwatch = nullptr;
    QPushButton* fSelectColor = nullptr;
    QLineEdit* fCustomCaption = nullptr;
    TColor fBorderColor = clNone;
};
