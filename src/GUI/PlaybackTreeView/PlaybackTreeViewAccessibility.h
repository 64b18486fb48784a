#pragma once

// Screen readers and the playlist grid: the grid's accessible object (a
// tree) has one child, TPlaybackTreeViewItemAccessibility, which always
// stands for the focused row: its name is the row's accessibility text
// (TPlaybackTreeView::GetAccessibilityText), its value the row's level,
// its rectangle the row's over all columns, in screen coordinates; without
// a focused row the name is empty and the rectangle null. Every focus move
// sends a focus event for it, which Qt's AT-SPI bridge passes on.
//
// The factory is installed once for the program with the first grid
// (InstallPlaybackTreeViewAccessibility) and answers only for grids.
//
// GUI thread only.

#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QPointer>

class TPlaybackTreeView;

class TPlaybackTreeViewItemAccessibility : public QAccessibleInterface
{
public:
    explicit TPlaybackTreeViewItemAccessibility(TPlaybackTreeView* iTreeView);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text iText) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    QAccessible::State state() const override;

private:
    QPointer<TPlaybackTreeView> fTreeView;
};

// The grid itself: a tree whose only child is the focused row.
class TPlaybackTreeViewAccessible : public QAccessibleWidget
{
public:
    explicit TPlaybackTreeViewAccessible(TPlaybackTreeView* iTreeView);
    ~TPlaybackTreeViewAccessible() override;

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int iIndex) const override;
    int indexOfChild(const QAccessibleInterface* iChild) const override;
    // The row only where the focused row is: a point over another row finds nothing.
    QAccessibleInterface* childAt(int iX, int iY) const override;
    QAccessibleInterface* focusChild() const override;

private:
    TPlaybackTreeViewItemAccessibility* Item() const;

    mutable QAccessible::Id fItemID = 0;
};

// Idempotent.
void InstallPlaybackTreeViewAccessibility();
// The focus event of the grid's row object, when a reader listens.
void NotifyAccessibleFocus(TPlaybackTreeView* iTreeView);
