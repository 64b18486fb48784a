#pragma once

// "Select Item": searches the library ("/items" with "search") and returns
// the focused row's item ID and duration. Enter or the search button runs a
// non-empty search (an empty one leaves the result as it is); a double
// click on a focused row accepts, Escape cancels.

#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "DB/GUI/Forms/TreeViews/DBTreeView.h"

class QLineEdit;
class QAction;

class TDBSelectItemTreeView : public TDBQueryTreeView
{
public:
    TDBSelectItemTreeView(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDBAccess, const QString& iStation);

    QString CellText(IPersistentObject* iObject, int iColumn) const override;
};

class TDBSelectItemForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBSelectItemForm, TBaseDBAccessForm)

public:
    TDBSelectItemForm(QWidget* iOwner, IDBAccess* iDBAccess, IInterface* iContext, IInstanceData* iInstance);
    ~TDBSelectItemForm() override;

    // The focused row's "DatabaseID"; empty without one.
    QString SelectedItem() const;
    // The focused row's "Duration"; 0 without one.
    double SelectedItemDuration() const;

    QLineEdit* SearchEdit() const { return fSearch; }
    TDBSelectItemTreeView* TreeView() const { return fTreeView; }
    void Search();

protected:
    void keyPressEvent(QKeyEvent* iEvent) override;

private:
    QLineEdit* fSearch = nullptr;
    TDBSelectItemTreeView* fTreeView = nullptr;
};
