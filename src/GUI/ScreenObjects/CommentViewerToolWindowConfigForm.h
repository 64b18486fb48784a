#pragma once

// The comment viewer's dialog: page "Appearance" with the group "Text
// Properties" holding a preview ("This is a demo comment."), "Alignment:"
// (Left, Center, Right), "Change Font..." (a font dialog with effects, so
// the colour is chosen there too) and "Change Background Color..." (a
// plain colour). The tool-window base adds "Advanced". Saving stores the
// preview's font colour as a fixed colour.
//
// GUI thread only.

#include "GUI/Windows/BaseToolWindowConfigForm.h"

#include <functional>

class QPlainTextEdit;
class QRadioButton;

class TCommentViewerToolWindowConfigForm : public TBaseToolWindowConfigForm
{
    KV_CLASS(TCommentViewerToolWindowConfigForm, TBaseToolWindowConfigForm)

public:
    TCommentViewerToolWindowConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TCommentViewerToolWindowConfigForm() override;

    // Replaceable dialogs (tests answer them): font with its colour, and a
    // plain colour; false when cancelled.
    std::function<bool(QFont& ioFont, QColor& ioColor, QWidget* iParent)> PickFont;
    std::function<bool(QColor& ioColor, QWidget* iParent)> PickColor;

    void ChangeFont();
    void ChangeBackgroundColor();

    QPlainTextEdit* Preview() const { return fPreview; }
    QRadioButton* LeftButton() const { return fLeft; }
    QRadioButton* CenterButton() const { return fCenter; }
    QRadioButton* RightButton() const { return fRight; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void ApplyAlignment();
    QColor PreviewColor(QPalette::ColorRole iRole) const;
    void SetPreviewColor(QPalette::ColorRole iRole, const QColor& iColor);

    QPlainTextEdit* fPreview = nullptr;
    QRadioButton* fLeft = nullptr;
    QRadioButton* fCenter = nullptr;
    QRadioButton* fRight = nullptr;
};
