#pragma once

// TVTHeaderPopupMenu: the context menu of a tree's header that shows and
// hides its columns: one checkable item per column, in column order, with
// the column's caption; opening it checks the visible columns, clicking an
// item toggles its column. AttachHeaderPopupMenu gives a tree's header one.
//
// GUI thread only.

#include <QMenu>

class QHeaderView;
class QTreeView;

class TVTHeaderPopupMenu : public QMenu
{
public:
    // iHeader: the header whose columns it switches (not owned).
    explicit TVTHeaderPopupMenu(QHeaderView* iHeader);

    QHeaderView* Header() const { return fHeader; }
    // Builds the items anew and checks the visible columns (the menu does
    // this each time it opens).
    void Refresh();

private:
    QHeaderView* fHeader;
};

// The tree's header gets a new menu (owned by the header) on right click.
TVTHeaderPopupMenu* AttachHeaderPopupMenu(QTreeView* iTree);
