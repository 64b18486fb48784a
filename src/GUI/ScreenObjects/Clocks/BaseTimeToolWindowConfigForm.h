#pragma once

// The dialog of the time screen objects: the text base's "Appearance" page
// with, below the text properties, "Time format:" (a list of formats, any
// other text allowed), "Text format:" and the hint that "%s" stands for
// the formatted time. The preview shows the text format around the time
// format applied to the zero time ("hh:nn:ss" previews as "00:00:00"),
// refreshed every 100 ms and on each change of the text format; a format
// that fails shows the error's message. The offset has no control and
// keeps its stored value.
//
// GUI thread only.

#include "GUI/ScreenObjects/BaseTextToolWindowConfigForm.h"

class QComboBox;
class QLineEdit;
class QTimer;

class TBaseTimeToolWindowConfigForm : public TBaseTextToolWindowConfigForm
{
    KV_CLASS(TBaseTimeToolWindowConfigForm, TBaseTextToolWindowConfigForm)

public:
    TBaseTimeToolWindowConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseTimeToolWindowConfigForm() override;

    QComboBox* TimeFormatBox() const { return fTimeFormat; }
    QLineEdit* TextFormatEdit() const { return fTextFormat; }
    // The preview's text now.
    void RefreshPreview();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    // Replaces the offered time formats.
    void SetTimeFormats(const QStringList& iFormats);

private:
    QComboBox* fTimeFormat = nullptr;
    QLineEdit* fTextFormat = nullptr;
    QTimer* fUpdateTimer = nullptr;
};
