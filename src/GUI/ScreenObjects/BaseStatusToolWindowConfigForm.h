#pragma once

// The dialog of the status screen objects: on the "Appearance" page the
// text base's group becomes "On Text Properties" with a "Text:" field, and
// a second group "Off Text Properties" edits the off look the same way,
// with its own "Text:" field. Each text field shows in its preview as it
// is typed.
//
// GUI thread only.

#include "GUI/ScreenObjects/BaseTextToolWindowConfigForm.h"

class QLineEdit;

class TBaseStatusToolWindowConfigForm : public TBaseTextToolWindowConfigForm
{
    KV_CLASS(TBaseStatusToolWindowConfigForm, TBaseTextToolWindowConfigForm)

public:
    TBaseStatusToolWindowConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseStatusToolWindowConfigForm() override;

    TTextLookEditor* OffEditor() const { return fOff; }
    QLineEdit* OnTextEdit() const { return fOnText; }
    QLineEdit* OffTextEdit() const { return fOffText; }
    // The off prefix of the edited object's class (known once loaded).
    const QString& OffConfigPrefix() const { return fOffConfigPrefix; }

    void UpdatePreview() override;

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    TTextLookEditor* fOff = nullptr;
    QLineEdit* fOnText = nullptr;
    QLineEdit* fOffText = nullptr;
    QString fOffConfigPrefix;
};
