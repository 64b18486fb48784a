#pragma once

// TALButton: the owner-drawn button of skinned button bars, painted from
// the look its skin hands it (TALButtonSkin::HandleButton): background or
// vertical gradient, a one-pixel border with an optional radius (the hover
// border while the mouse is over the enabled button, repainted as the
// mouse enters and leaves), and the caption centred in the state's font and
// colour. The caption is plain
// text: no mnemonics, no rich text.

#include "Foundation/ColorTools.h"

#include <QAbstractButton>

struct TALButtonLook
{
    TColor Background = clNone;
    TColor Border = clNone;
    // Drawn instead of Border while the mouse is over the enabled button.
    TColor HoverBorder = clNone;
    int BorderRadius = 0;
    bool UseGradient = false;
    TColor Gradient = clNone;
    TColor Text = clNone;

    friend bool operator==(const TALButtonLook&, const TALButtonLook&) = default;
};

class QPainter;

class TALButton : public QAbstractButton
{
public:
    explicit TALButton(QWidget* iParent = nullptr);

    const TALButtonLook& GetLook() const { return fLook; }
    // Repaints when the look changed.
    void SetLook(const TALButtonLook& iLook);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* iEvent) override;
    // What is drawn over the background and border: the caption, centred.
    virtual void PaintContent(QPainter& iPainter, const QColor& iTextColor);

private:
    TALButtonLook fLook;
};
