/*
 * Draws a flat button from a look value. SetLook stores the look and schedules a repaint;
 * paintEvent then draws background, border and finally the content through the virtual
 * PaintContent, so a subclass can replace the caption without redoing the frame.
 */
#include "GUI/Controls/ALButton.h"

#include "GUI/Skins/SkinPalette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

TALButton::TALButton(QWidget* iParent) : QAbstractButton(iParent)
{
    // Makes Qt repaint on enter and leave; paintEvent picks the hover border while painting, so
    // without a repaint the border would lag behind the mouse.
    setAttribute(Qt::WA_Hover);
}

void TALButton::SetLook(const TALButtonLook& iLook)
{
    if (fLook == iLook)
        return;
    fLook = iLook;
    update();
}

QSize TALButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 8};
}

void TALButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Half a pixel inwards centres the one-pixel pen on pixels: a button 40 wide gets a box from
    // 0.5 to 39.5, so the border is neither blurred nor cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    if (fLook.BorderRadius > 0)
        path.addRoundedRect(box, fLook.BorderRadius, fLook.BorderRadius);
    else
        path.addRect(box);
    if (fLook.BorderRadius > 0)
        painter.setRenderHint(QPainter::Antialiasing);
    const QColor background = TColorToQColor(fLook.Background);
    if (fLook.UseGradient && fLook.Gradient != clNone) {
        QLinearGradient gradient(box.topLeft(), box.bottomLeft());
        gradient.setColorAt(0, background);
        gradient.setColorAt(1, TColorToQColor(fLook.Gradient));
        painter.fillPath(path, gradient);
    } else if (background.isValid()) {
        painter.fillPath(path, background);
    }
    const bool hover = underMouse() && isEnabled() && fLook.HoverBorder != clNone;
    if (const QColor border = TColorToQColor(hover ? fLook.HoverBorder : fLook.Border); border.isValid()) {
        painter.setPen(QPen(border, 1));
        painter.drawPath(path);
    }
    const QColor textColor = TColorToQColor(fLook.Text);
    PaintContent(painter, textColor.isValid() ? textColor : palette().color(QPalette::ButtonText));
}

void TALButton::PaintContent(QPainter& iPainter, const QColor& iTextColor)
{
    iPainter.setPen(iTextColor);
    iPainter.setFont(font());
    iPainter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}
