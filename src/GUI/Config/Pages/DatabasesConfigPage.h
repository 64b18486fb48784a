#pragma once

// TDatabasesConfigPageForm: the page "Databases" (also at run time) over
// the instance's own database list: what is added, configured or removed
// is in the running list at once. "Test" connects the focused database
// and tells whether that worked; afterwards the database is in the state
// it had before, so a test on the run-time Control Panel never cuts the
// playout off a library it is using. SaveConfig writes the list as the
// numbered "Database" sections of category "database".

#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"

#include <functional>

class IConfigObjectList;
class IDatabase;

class TDatabasesConfigPageForm : public TConfigObjectListConfigPageForm
{
    KV_CLASS(TDatabasesConfigPageForm, TConfigObjectListConfigPageForm)

public:
    TDatabasesConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TDatabasesConfigPageForm() override;

    void SaveConfig() override;

    QPushButton* TestButton() const { return fTestButton; }
    // Tests the focused database; false when there is none or it failed.
    bool TestSelected();

    // The answers of Test: the success note and the error (tests catch them).
    std::function<void(const QString& iText)> ShowInformation;
    std::function<void(const QString& iText)> ShowError;

protected:
    void UpdateActions() override;

private:
    TRef<IConfigObjectList> fDatabases;
    QPushButton* fTestButton = nullptr;
};

// Connects iDatabase now and leaves it switched as it was before; raises
// the connect error (its secrets redacted).
void TestDatabaseConnection(IDatabase* iDatabase);
