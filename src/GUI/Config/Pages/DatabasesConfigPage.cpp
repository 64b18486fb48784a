/*
 * Lets the user manage the instance's databases and try out a connection. The inherited list page
 * does the editing on the instance's own list, while this class adds the test button, the messages
 * and the saving. A test runs from the focused row through the free test function, which reports
 * failure by exception; the page turns that into a message and a false result.
 */
#include "GUI/Config/Pages/DatabasesConfigPage.h"

#include "Classes/Config/ConfigObjectList.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/DatabaseIntf.h"
#include "DB/SQL/SQLConnectionString.h"
#include "Foundation/Exceptions.h"
#include "GUI/Config/Pages/ConfigPageControls.h"

#include <QMessageBox>

KV_DEFINE_CLASS(TDatabasesConfigPageForm, [](TClassInfoBuilder<TDatabasesConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Databases")));
    b.Attribute(RuntimeConfigPageAttribute());
})

void TestDatabaseConnection(IDatabase* iDatabase)
{
    // Remembered before connecting, because afterwards a connection opened by the test looks the
    // same as one already in use.
    const bool wasActive = iDatabase->GetActive();
    try {
        iDatabase->SetActiveSync();
    } catch (const Exception& e) {
        if (!wasActive)
            iDatabase->SetActive(false);
        // A new exception carries only the redacted text, so the message that reaches the dialog
        // does not pass on the original one.
        throw EMessage(RedactConnectionSecrets(e.Message()));
    }
    if (!wasActive)
        iDatabase->SetActive(false);
}

TDatabasesConfigPageForm::TDatabasesConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TConfigObjectListConfigPageForm(iParent, iInstance)
{
    // Plain text keeps Qt from reading markup characters in a message as rich text.
    ShowInformation = [this](const QString& iText) {
        QMessageBox box(QMessageBox::Information, QString(), iText, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    ShowError = [this](const QString& iText) {
        QMessageBox box(QMessageBox::Critical, QString(), iText, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    fTestButton = new QPushButton(PageText("Test"), this);
    AddPageButton(fTestButton);
    connect(fTestButton, &QPushButton::clicked, this, [this] { TestSelected(); });
    if (iInstance)
        fDatabases = Query<IConfigObjectList>(iInstance->GetDatabases());
    SetList(fDatabases.Get());
}

TDatabasesConfigPageForm::~TDatabasesConfigPageForm() = default;

void TDatabasesConfigPageForm::UpdateActions()
{
    TConfigObjectListConfigPageForm::UpdateActions();
    if (fTestButton)
        fTestButton->setEnabled(List() && CurrentIndex() >= 0);
}

bool TDatabasesConfigPageForm::TestSelected()
{
    // With no list or no focused row the result is false without a message; a failed connection
    // also shows the error.
    const int index = CurrentIndex();
    if (!List() || index < 0)
        return false;
    const TRef<IDatabase> database = Query<IDatabase>(List()->GetListItem(index));
    if (!database)
        return false;
    try {
        TestDatabaseConnection(database.Get());
    } catch (const Exception& e) {
        if (ShowError)
            ShowError(e.Message());
        return false;
    }
    if (ShowInformation)
        ShowInformation(PageText("Database connection OK!"));
    return true;
}

void TDatabasesConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config || !fDatabases)
        return;
    config->WriteMultiSectionValues(QStringLiteral("database"), fDatabases->GetSectionPrefix(),
                                    fDatabases->GetConfig().Get());
}
