#include "GUI/Cartwall/CartwallTabBar.h"

#include <QMouseEvent>
#include <QStyleOptionTab>

TCartwallTabBar::TCartwallTabBar(QWidget* iParent)
    : QTabBar(iParent)
{
}

void TCartwallTabBar::SetSelectedIndex(int iIndex)
{
    const bool none = iIndex < 0 || iIndex >= count();
    if (!none)
        setCurrentIndex(iIndex);
    if (none != fNoSelection) {
        fNoSelection = none;
        update();
    }
}

bool TCartwallTabBar::IsTabShownSelected(int iIndex) const
{
    QStyleOptionTab option;
    initStyleOption(&option, iIndex);
    return option.state.testFlag(QStyle::State_Selected);
}

void TCartwallTabBar::initStyleOption(QStyleOptionTab* ioOption, int iTabIndex) const
{
    QTabBar::initStyleOption(ioOption, iTabIndex);
    if (!fNoSelection)
        return;
    ioOption->state &= ~QStyle::State_Selected;
    ioOption->selectedPosition = QStyleOptionTab::NotAdjacent;
}

void TCartwallTabBar::mousePressEvent(QMouseEvent* iEvent)
{
    // A tab chosen by the user is selected at once, the current one too.
    if (iEvent->button() == Qt::LeftButton && tabAt(iEvent->position().toPoint()) >= 0 && fNoSelection) {
        fNoSelection = false;
        update();
    }
    QTabBar::mousePressEvent(iEvent);
}
