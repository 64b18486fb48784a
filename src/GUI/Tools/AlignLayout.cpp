/*
 * Docks child items against the edges of a shrinking rectangle and gives client items what is
 * left. Entries are kept in the order they were added, and setGeometry walks that list once per
 * edge, so the list order decides who sits nearer the edge. A docked widget's present size
 * supplies its thickness, while its length comes from the remaining rectangle. The layout owns its
 * QLayoutItem objects; the widgets belong to their parent widget.
 */
#include "GUI/Tools/AlignLayout.h"

#include <QWidget>
#include <QWidgetItem>

TAlignLayout::TAlignLayout(QWidget* iParent) : QLayout(iParent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

TAlignLayout::~TAlignLayout()
{
    // takeAt(0) returns null once the list is empty, which ends the loop. Deleting a QWidgetItem
    // leaves its widget alive.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TAlignLayout::AddWidget(QWidget* iWidget, TAlignDock iDock, const QMargins& iMargins)
{
    // Reparents the widget to the layout's panel; QLayout expects this before the item is added.
    addChildWidget(iWidget);
    fEntries.append({new QWidgetItem(iWidget), iDock, iMargins});
    invalidate();
}

TAlignDock TAlignLayout::DockOf(const QWidget* iWidget) const
{
    for (const TEntry& entry : fEntries)
        if (entry.Item->widget() == iWidget)
            return entry.Dock;
    return TAlignDock::None;
}

// QLayout::addWidget ends up here too. Such items get no dock, so setGeometry never moves them.
void TAlignLayout::addItem(QLayoutItem* iItem) { fEntries.append({iItem, TAlignDock::None, {}}); }

QLayoutItem* TAlignLayout::itemAt(int iIndex) const
{
    // Qt walks a layout by counting up until it gets null, so an index past the end must not
    // assert.
    return iIndex >= 0 && iIndex < fEntries.size() ? fEntries.at(iIndex).Item : nullptr;
}

QLayoutItem* TAlignLayout::takeAt(int iIndex)
{
    if (iIndex < 0 || iIndex >= fEntries.size())
        return nullptr;
    // Ownership of the item passes to the caller.
    return fEntries.takeAt(iIndex).Item;
}

int TAlignLayout::count() const { return static_cast<int>(fEntries.size()); }

QSize TAlignLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const TEntry& entry : fEntries) {
        // The widget's current size counts, not its own hint, to match what setGeometry uses.
        const QSize size = entry.Item->widget() ? entry.Item->widget()->size() : entry.Item->sizeHint();
        const int w = size.width() + entry.Margins.left() + entry.Margins.right();
        const int h = size.height() + entry.Margins.top() + entry.Margins.bottom();
        // Side docks add up in width and share the height: two left docks 30 and 40 wide need 70.
        if (entry.Dock == TAlignDock::Left || entry.Dock == TAlignDock::Right)
            width += w, height = std::max(height, h);
        else if (entry.Dock == TAlignDock::Top || entry.Dock == TAlignDock::Bottom)
            height += h, width = std::max(width, w);
        else if (entry.Dock == TAlignDock::Client)
            width = std::max(width, w), height = std::max(height, h);
    }
    return {width, height};
}

// Zero lets the panel shrink below the size of its docked widgets.
QSize TAlignLayout::minimumSize() const { return {0, 0}; }

void TAlignLayout::setGeometry(const QRect& iRect)
{
    QLayout::setGeometry(iRect);
    QRect rest = iRect;
    const auto place = [](const TEntry& iEntry, const QRect& iOuter) {
        iEntry.Item->setGeometry(iOuter.marginsRemoved(iEntry.Margins));
    };
    const auto sizeOf = [](const TEntry& iEntry) {
        QWidget* widget = iEntry.Item->widget();
        return widget ? widget->size() : iEntry.Item->sizeHint();
    };
    // The edge order is fixed here: top and bottom take the full width before left and right
    // divide the remaining height.
    for (const TAlignDock dock : {TAlignDock::Top, TAlignDock::Bottom, TAlignDock::Left, TAlignDock::Right}) {
        for (const TEntry& entry : fEntries) {
            if (entry.Dock != dock)
                continue;
            const QSize size = sizeOf(entry);
            const int h = size.height() + entry.Margins.top() + entry.Margins.bottom();
            const int w = size.width() + entry.Margins.left() + entry.Margins.right();
            switch (dock) {
            case TAlignDock::Top:
                place(entry, QRect(rest.left(), rest.top(), rest.width(), h));
                rest.setTop(rest.top() + h);
                break;
            case TAlignDock::Bottom:
                // QRect::bottom() is top + height - 1, hence the + 1. With a rest of 0..99 and h =
                // 20 the dock starts at 80, and the new bottom 79 leaves 80 rows.
                place(entry, QRect(rest.left(), rest.bottom() + 1 - h, rest.width(), h));
                rest.setBottom(rest.bottom() - h);
                break;
            case TAlignDock::Left:
                place(entry, QRect(rest.left(), rest.top(), w, rest.height()));
                rest.setLeft(rest.left() + w);
                break;
            case TAlignDock::Right:
                place(entry, QRect(rest.right() + 1 - w, rest.top(), w, rest.height()));
                rest.setRight(rest.right() - w);
                break;
            default:
                break;
            }
        }
    }
    // Last, when rest is final. Several client items get the same rectangle and lie on top of each
    // other.
    for (const TEntry& entry : fEntries)
        if (entry.Dock == TAlignDock::Client)
            place(entry, rest);
}
