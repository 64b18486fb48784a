#pragma once

// TAlignLayout: the edge-docking layout of panels laid out from layout
// files. Each widget docks to an edge or fills the rest: top docks take the
// full width from the top down in their order, then bottom docks from the
// bottom up, then left docks from the left and right docks from the right
// in the height that is left, and client widgets share what remains. Each
// widget keeps its own margins (QWidget::contentsMargins are not used: the
// layout's own per-widget margins are).
//
// A widget without a dock keeps the geometry it was given.

#include <QLayout>
#include <QList>
#include <QMargins>

enum class TAlignDock
{
    None,
    Left,
    Right,
    Top,
    Bottom,
    Client,
};

class TAlignLayout : public QLayout
{
public:
    explicit TAlignLayout(QWidget* iParent = nullptr);
    ~TAlignLayout() override;

    // Appends the widget: within its group, later widgets dock inside
    // earlier ones (nearer the centre).
    void AddWidget(QWidget* iWidget, TAlignDock iDock, const QMargins& iMargins);
    TAlignDock DockOf(const QWidget* iWidget) const;

    void addItem(QLayoutItem* iItem) override;
    QLayoutItem* itemAt(int iIndex) const override;
    QLayoutItem* takeAt(int iIndex) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& iRect) override;

private:
    struct TEntry
    {
        QLayoutItem* Item;
        TAlignDock Dock;
        QMargins Margins;
    };
    QList<TEntry> fEntries;
};
