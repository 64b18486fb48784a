/*
 * Paints a tab bar in its own colours and adds a state in which no tab looks selected although
 * QTabBar still has a current index. The flag fNoSelection carries that state: SetSelectedIndex
 * sets or clears it, a left press on a tab clears it, and initStyleOption hides the selected state
 * while it is set. Hover and mouse events keep fHotIndex up to date, with -1 for no hot tab.
 * Painting combines the selected index, the hot index and the colour set, and changes to these
 * request a repaint.
 */
#include "GUI/Cartwall/CartwallTabBar.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>

namespace {

// Inactive and hot tabs stand this much lower than the active one.
constexpr int cInactiveDrop = 2;
// Pixels between the icon's right side and the text rectangle.
constexpr int cIconSpacing = 4;

} // namespace

TCartwallTabBar::TCartwallTabBar(QWidget* iParent)
    : QTabBar(iParent)
{
    // WA_Hover brings the hover events handled in event(); mouse tracking brings mouse moves with
    // no button held. Both feed SetHotIndex.
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    // The light look until the window loads its skin.
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    const QColor gray(0x80, 0x80, 0x80);
    // The colours are matched to the fields by position, so the order here must follow the
    // declaration of TCartwallTabColors.
    fColors = TCartwallTabColors{white, white, white, black, black, black, black, black, black, gray,
                                 palette().color(QPalette::Button), gray, gray, gray};
}

// An index outside the tabs means no selection: with three tabs, -1 and 3 both do. QTabBar's
// current index then stays as it was and no currentChanged is emitted.
void TCartwallTabBar::SetSelectedIndex(int iIndex)
{
    const bool none = iIndex < 0 || iIndex >= count();
    if (!none)
        setCurrentIndex(iIndex);
    // Selecting the tab that is already current makes QTabBar do nothing, so the repaint has to
    // come from the change of the flag. The flag changes after setCurrentIndex, so directly
    // connected currentChanged slots still see its old value.
    if (none != fNoSelection) {
        fNoSelection = none;
        update();
    }
}

// Asks through the overridden initStyleOption, so the answer is false for every tab while
// fNoSelection is set.
bool TCartwallTabBar::IsTabShownSelected(int iIndex) const
{
    QStyleOptionTab option;
    initStyleOption(&option, iIndex);
    return option.state.testFlag(QStyle::State_Selected);
}

void TCartwallTabBar::SetColors(const TCartwallTabColors& iColors)
{
    fColors = iColors;
    update();
}

void TCartwallTabBar::SetTabHeight(int iHeight)
{
    if (iHeight <= 0)
        return;
    // Stored before the height is fixed, because the resize can lay out the tabs again and
    // tabSizeHint reads this value.
    fTabHeight = iHeight;
    setFixedHeight(iHeight);
    updateGeometry();
}

QSize TCartwallTabBar::tabSizeHint(int iIndex) const
{
    QSize size = QTabBar::tabSizeHint(iIndex);
    if (fTabHeight > 0)
        size.setHeight(fTabHeight);
    return size;
}

void TCartwallTabBar::SetHotIndex(int iIndex)
{
    // Moves within one tab end here without a repaint.
    if (iIndex == fHotIndex)
        return;
    fHotIndex = iIndex;
    update();
}

bool TCartwallTabBar::event(QEvent* iEvent)
{
    switch (iEvent->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        // tabAt gives -1 beside the tabs, so moving onto the empty part of the bar clears the hot
        // tab.
        SetHotIndex(tabAt(static_cast<QHoverEvent*>(iEvent)->position().toPoint()));
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        SetHotIndex(-1);
        break;
    default:
        break;
    }
    return QTabBar::event(iEvent);
}

void TCartwallTabBar::initStyleOption(QStyleOptionTab* ioOption, int iTabIndex) const
{
    QTabBar::initStyleOption(ioOption, iTabIndex);
    if (!fNoSelection)
        return;
    // QTabBar marks its current tab as selected and its neighbours as adjacent to it; both marks
    // must go, since the style may use them when placing the text.
    ioOption->state &= ~QStyle::State_Selected;
    ioOption->selectedPosition = QStyleOptionTab::NotAdjacent;
}

void TCartwallTabBar::mouseMoveEvent(QMouseEvent* iEvent)
{
    if (iEvent->buttons() == Qt::NoButton)
        SetHotIndex(tabAt(iEvent->position().toPoint()));
    QTabBar::mouseMoveEvent(iEvent);
}

// With tab 2 current but shown unselected, a click on it is no change to QTabBar and emits
// nothing, so the flag is cleared here. This happens before the base call, so a currentChanged
// slot run by the press already sees a selection.
void TCartwallTabBar::mousePressEvent(QMouseEvent* iEvent)
{
    // A tab chosen by the user is selected at once, the current one too.
    if (iEvent->button() == Qt::LeftButton && tabAt(iEvent->position().toPoint()) >= 0 && fNoSelection) {
        fNoSelection = false;
        update();
    }
    QTabBar::mousePressEvent(iEvent);
}

void TCartwallTabBar::tabLayoutChange()
{
    QTabBar::tabLayoutChange();
    // Tabs may have been removed: hot index 2 with two tabs left is past the end and is dropped.
    if (fHotIndex >= count())
        fHotIndex = -1;
    update();
}

void TCartwallTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), fColors.Background);
    const int selected = SelectedIndex();
    QRect selectedRect;
    for (int index = 0; index < count(); ++index) {
        const QRect tab = tabRect(index);
        // A hidden tab, for example, has an empty rectangle.
        if (!tab.isValid())
            continue;
        const bool active = index == selected;
        const bool hot = !active && index == fHotIndex;
        const QColor& fill = active ? fColors.TabActive : hot ? fColors.TabHot : fColors.TabInActive;
        const QColor& text = active ? fColors.TxtActive : hot ? fColors.TxtHot : fColors.TxtInActive;
        const QColor& border = active ? fColors.BrdActive : hot ? fColors.BrdHot : fColors.BrdInActive;
        const QColor& outline = active ? fColors.OutActive : hot ? fColors.OutHot : fColors.OutInActive;
        if (active)
            selectedRect = tab;
        // Open at the bottom: outline, the border inside it, then the tab.
        const QRect shape = active ? tab : tab.adjusted(0, cInactiveDrop, 0, 0);
        // Each fill covers the inside of the one before, so the order matters. An inactive tab of
        // 100 x 24 gives an outline of 100 x 22, a border area of 98 x 21 and a fill of 96 x 20,
        // all reaching the same bottom row.
        painter.fillRect(shape, outline);
        painter.fillRect(shape.adjusted(1, 1, -1, 0), border);
        painter.fillRect(shape.adjusted(2, 2, -2, 0), fill);

        QStyleOptionTab option;
        initStyleOption(&option, index);
        QRect textRect = style()->subElementRect(QStyle::SE_TabBarTabText, &option, this);
        // Lowering only the top edge by 2 moves the shape's centre down by 1, and the text follows
        // it.
        if (!active)
            textRect.translate(0, cInactiveDrop / 2);
        if (!option.icon.isNull()) {
            const QSize size = option.iconSize;
            // Placed back from the text: with the text at 40 and an icon 16 wide, the icon starts
            // at 20.
            const QRect iconRect(textRect.left() - size.width() - cIconSpacing,
                                 textRect.center().y() - size.height() / 2, size.width(), size.height());
            option.icon.paint(&painter, iconRect);
        }
        painter.setPen(text);
        painter.setFont(font());
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                         fontMetrics().elidedText(option.text, elideMode(), textRect.width(), Qt::TextShowMnemonic));
    }
    // The bottom border, open under the active tab.
    const int bottom = height() - 1;
    // Drawn after the tabs, whose fills may reach this row and would cover the line.
    painter.setPen(fColors.BrdBottom);
    if (selectedRect.isValid()) {
        // The checks avoid a backwards line when the tab touches an edge. In a bar 300 wide with
        // the tab on pixels 100 to 179, the pieces run from 0 to 99 and from 180 to 299.
        if (selectedRect.left() > 0)
            painter.drawLine(0, bottom, selectedRect.left() - 1, bottom);
        if (selectedRect.right() < width() - 1)
            painter.drawLine(selectedRect.right() + 1, bottom, width() - 1, bottom);
    } else {
        painter.drawLine(0, bottom, width() - 1, bottom);
    }
}
