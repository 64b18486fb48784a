/*
 * Fills a header's context menu from the model's columns and ties each item to the visibility of
 * its section. The list is rebuilt on each opening, so column changes made elsewhere show up.
 */
#include "GUI/Controls/VTHeaderPopupMenu.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTreeView>

TVTHeaderPopupMenu::TVTHeaderPopupMenu(QHeaderView* iHeader) : QMenu(iHeader), fHeader(iHeader)
{
    connect(this, &QMenu::aboutToShow, this, &TVTHeaderPopupMenu::Refresh);
    Refresh();
}

void TVTHeaderPopupMenu::Refresh()
{
    // Deletes the old actions, and their connections with them.
    clear();
    const QAbstractItemModel* model = fHeader->model();
    const int count = model ? model->columnCount() : 0;
    for (int column = 0; column < count; ++column) {
        QAction* action = addAction(model->headerData(column, fHeader->orientation()).toString());
        action->setCheckable(true);
        action->setChecked(!fHeader->isSectionHidden(column));
        action->setData(column);
        // triggered is not emitted by setChecked, so building the menu hides nothing.
        connect(action, &QAction::triggered, this, [this, column](bool iChecked) {
            fHeader->setSectionHidden(column, !iChecked);
        });
    }
}

TVTHeaderPopupMenu* AttachHeaderPopupMenu(QTreeView* iTree)
{
    QHeaderView* header = iTree->header();
    auto* menu = new TVTHeaderPopupMenu(header);
    // Without this policy the header would not emit customContextMenuRequested.
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(header, &QWidget::customContextMenuRequested, menu,
                     [menu, header](const QPoint& iPoint) { menu->popup(header->mapToGlobal(iPoint)); });
    return menu;
}
