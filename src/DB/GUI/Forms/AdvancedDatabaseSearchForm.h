#pragma once

// "Advanced Search": the non-modal search window of the database windows,
// the query editor embedded over a query of its own. "Search" (or Enter)
// tells the owner through OnSearch; "Reset" empties the criteria; Escape
// and closing only hide it, so the criteria stay for the next opening.

#include "GUI/Windows/BaseInstanceForm.h"

#include <functional>

class IItemSearchQuery;
class QPushButton;
class TEditItemSearchQueryForm;

class TAdvancedDatabaseSearchForm : public TBaseInstanceForm
{
    KV_CLASS(TAdvancedDatabaseSearchForm, TBaseInstanceForm)

public:
    TAdvancedDatabaseSearchForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TAdvancedDatabaseSearchForm() override;

    // The embedded editor's query with the controls saved into it.
    TRef<IItemSearchQuery> GetSearchQuery();
    void Search();
    void Reset();

    std::function<void(TAdvancedDatabaseSearchForm*)> OnSearch;

    TEditItemSearchQueryForm* SearchForm() const { return fSearchForm; }
    QPushButton* SearchButton() const { return btnSearch; }
    QPushButton* ResetButton() const { return btnReset; }

protected:
    void keyPressEvent(QKeyEvent* iEvent) override;
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override;

private:
    // Enter searches, Escape hides; true when the key was one of them.
    bool HandleKey(int iKey);

    TRef<IItemSearchQuery> fQuery;
    TEditItemSearchQueryForm* fSearchForm = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnReset = nullptr;
};
