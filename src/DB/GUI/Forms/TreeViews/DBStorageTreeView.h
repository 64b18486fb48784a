#pragma once

// The list of a database's file storages ("GET" "/storages"): ID, name,
// default location and the number of items, which sorts as a number (a
// storage without "ItemCount" shows and sorts as 0). It loads as soon as
// it is made.

#include "DB/GUI/Forms/TreeViews/DBTreeView.h"

class TDBStorageTreeView : public TDBQueryTreeView
{
public:
    TDBStorageTreeView(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDBAccess, const QString& iStation);

    QString CellText(IPersistentObject* iObject, int iColumn) const override;
    int CompareRows(IPersistentObject* iA, IPersistentObject* iB, int iColumn) const override;
};
