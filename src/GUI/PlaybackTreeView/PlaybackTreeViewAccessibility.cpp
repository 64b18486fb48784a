/*
 * Gives screen readers a view of the playlist grid as a tree with a single row object. Qt asks the
 * factory for the grid's interface, and that interface hands out one item which stores no row of
 * its own: name, rectangle and state are looked up from the focused node at each query. A focus
 * move therefore does not replace the item; NotifyAccessibleFocus announces child 0 and the reader
 * queries the same object again. The factory has to be installed before Qt is first asked for a
 * grid's interface.
 */
#include "GUI/PlaybackTreeView/PlaybackTreeViewAccessibility.h"

#include "Classes/Instance/ExpandVariables.h"
#include "GUI/PlaybackTreeView/PlaybackTreeView.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

QAccessibleInterface* PlaybackTreeViewFactory(const QString&, QObject* iObject)
{
    auto* view = dynamic_cast<TPlaybackTreeView*>(iObject);
    // Null for other objects lets Qt go on to its remaining factories.
    return view ? new TPlaybackTreeViewAccessible(view) : nullptr;
}

} // namespace

QString TPlaybackTreeView::GetAccessibilityText(const TPlaylistNodeData* iNode) const
{
    if (!iNode)
        return {};
    // Tested before Item, so an underrun row reads as such whether or not it carries an item.
    if (iNode->NodeType == ntUnderrun)
        return QCoreApplication::translate("Kestrova", "Underrun");
    if (!iNode->Item)
        return {};
    return ExpandItemVariables(fInstance, iNode->Item.Get(), fAccessibilityFormat);
}

// ---- TPlaybackTreeViewItemAccessibility ----

TPlaybackTreeViewItemAccessibility::TPlaybackTreeViewItemAccessibility(TPlaybackTreeView* iTreeView)
    : fTreeView(iTreeView)
{
}

bool TPlaybackTreeViewItemAccessibility::isValid() const { return !fTreeView.isNull(); }

QWindow* TPlaybackTreeViewItemAccessibility::window() const
{
    if (!fTreeView)
        return nullptr;
    const QWidget* top = fTreeView->window();
    // windowHandle() is null until the top-level widget has a native window, so a live grid can
    // give null too.
    return top ? top->windowHandle() : nullptr;
}

QAccessibleInterface* TPlaybackTreeViewItemAccessibility::parent() const
{
    return fTreeView ? QAccessible::queryAccessibleInterface(fTreeView.data()) : nullptr;
}

QString TPlaybackTreeViewItemAccessibility::text(QAccessible::Text iText) const
{
    const TPlaylistNodeData* row = fTreeView ? fTreeView->FocusedNode() : nullptr;
    if (!row)
        return {};
    switch (iText) {
    case QAccessible::Name: return fTreeView->GetAccessibilityText(row);
    // Every row of the grid is a playlist row, of level 0.
    case QAccessible::Value: return QStringLiteral("0");
    default: return {};
    }
}

QRect TPlaybackTreeViewItemAccessibility::rect() const
{
    const TPlaylistNodeData* row = fTreeView ? fTreeView->FocusedNode() : nullptr;
    if (!row)
        return {};
    const QRect local = fTreeView->RowRect(fTreeView->RowOf(row));
    QWidget* viewport = fTreeView->viewport();
    // Only the row's top and height come from RowRect; left edge and width are the viewport's, so
    // horizontal scrolling does not shift the rectangle.
    return QRect(viewport->mapToGlobal(QPoint(0, local.top())), QSize(viewport->width(), local.height()));
}

QAccessible::State TPlaybackTreeViewItemAccessibility::state() const
{
    QAccessible::State state;
    if (!fTreeView)
        return state;
    state.focused = true;
    state.hotTracked = true;
    state.focusable = true;
    state.invisible = !fTreeView->isVisible();
    state.disabled = !fTreeView->isEnabled();
    if (const TPlaylistNodeData* row = fTreeView->FocusedNode()) {
        state.selected = row->Selected;
        state.selectable = true;
        state.expanded = row->CanExpand && row->Expanded;
        state.collapsed = row->CanExpand && !row->Expanded;
        state.expandable = row->CanExpand;
    }
    return state;
}

// ---- TPlaybackTreeViewAccessible ----

TPlaybackTreeViewAccessible::TPlaybackTreeViewAccessible(TPlaybackTreeView* iTreeView)
    : QAccessibleWidget(iTreeView, QAccessible::Tree)
{
}

TPlaybackTreeViewAccessible::~TPlaybackTreeViewAccessible()
{
    // The id is still 0 if nobody asked for the item; otherwise Qt's registry holds it and deletes
    // it here.
    if (fItemID)
        QAccessible::deleteAccessibleInterface(fItemID);
}

TPlaybackTreeViewItemAccessibility* TPlaybackTreeViewAccessible::Item() const
{
    // Created on first use and kept, since indexOfChild compares pointers and needs the same
    // object on each call.
    if (!fItemID)
        fItemID = QAccessible::registerAccessibleInterface(
            new TPlaybackTreeViewItemAccessibility(static_cast<TPlaybackTreeView*>(widget())));
    return static_cast<TPlaybackTreeViewItemAccessibility*>(QAccessible::accessibleInterface(fItemID));
}

QAccessibleInterface* TPlaybackTreeViewAccessible::child(int iIndex) const { return iIndex == 0 ? Item() : nullptr; }

int TPlaybackTreeViewAccessible::indexOfChild(const QAccessibleInterface* iChild) const
{
    return iChild && iChild == Item() ? 0 : -1;
}

QAccessibleInterface* TPlaybackTreeViewAccessible::childAt(int iX, int iY) const
{
    TPlaybackTreeViewItemAccessibility* item = Item();
    const QRect area = item->rect();
    return area.isValid() && area.contains(iX, iY) ? item : nullptr;
}

QAccessibleInterface* TPlaybackTreeViewAccessible::focusChild() const
{
    return widget()->hasFocus() ? Item() : nullptr;
}

void InstallPlaybackTreeViewAccessibility()
{
    // The static initialiser runs once, so later calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(PlaybackTreeViewFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void NotifyAccessibleFocus(TPlaybackTreeView* iTreeView)
{
    if (!QAccessible::isActive() || !iTreeView->hasFocus())
        return;
    QAccessibleEvent event(iTreeView, QAccessible::Focus);
    event.setChild(0);
    QAccessible::updateAccessibility(&event);
}
