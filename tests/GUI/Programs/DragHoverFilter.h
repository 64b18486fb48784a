#pragma once

// Notes that a drag reached the widgets it filters, for the test programs
// that answer "hover" to the drag tests.

#include <QEvent>
#include <QObject>

class TDragHoverFilter final : public QObject
{
public:
    using QObject::QObject;
    bool Hovered = false;
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override
    {
        if (iEvent->type() == QEvent::DragEnter || iEvent->type() == QEvent::DragMove)
            Hovered = true;
        return QObject::eventFilter(iWatched, iEvent);
    }
};
