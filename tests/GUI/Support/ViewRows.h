#pragma once

// The top-level rows of an item view as tests read and select them.

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QString>

inline int TopRowCount(const QAbstractItemView* iView)
{
    return iView->model()->rowCount();
}

inline QString TopRowText(const QAbstractItemView* iView, int iRow, int iColumn)
{
    return iView->model()->index(iRow, iColumn).data().toString();
}

// Adds the row to the selection and makes it current.
inline void SelectTopRow(QAbstractItemView* iView, int iRow)
{
    const QModelIndex index = iView->model()->index(iRow, 0);
    iView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}
