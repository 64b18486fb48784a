#pragma once

// "Select Item": searches the library ("/items" with "search") and returns
// the focused row's item ID and duration. Enter or the search button runs a
// non-empty search (an empty one leaves the result as it is); a double
// click on a focused row accepts, Escape cancels.

#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "DB/GUI/Forms/TreeViews/DBTreeView.h"

#include <functional>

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

// Runs the dialog modally; exec() unless a test gives another.
using TShowSelectItemForm = std::function<int(TDBSelectItemForm& iForm)>;

// The item reference edits of the database dialogs: "Select Item" modally;
// on OK ioID and oDuration take the chosen item, iEdit shows it ("ID:
// title") and the answer is true; otherwise nothing changes.
bool SelectItemForEditWithDuration(IInstanceData* iInstance, IInterface* iContext, IDBAccess* iAccess,
                                   double& oDuration, QString& ioID, QLineEdit* iEdit,
                                   const TShowSelectItemForm& iShow = {});
// The same without the duration.
bool SelectItemForEdit(IInstanceData* iInstance, IInterface* iContext, IDBAccess* iAccess, QString& ioID,
                       QLineEdit* iEdit, const TShowSelectItemForm& iShow = {});
