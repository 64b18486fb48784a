/*
 * Loads, edits and saves hour templates through station requests to the library, and adds the menu
 * entries that start this. EditHourTemplate ties the steps together: it gets a new or loaded
 * template, runs the dialog on it and saves after OK. The template's ID carries the state between
 * them, since an empty one means the library does not have the template yet. Errors travel as
 * exceptions up to the menu handlers, which show them in a message box.
 */
#include "DB/GUI/Forms/Templates/HourTemplateCommands.h"

#include "DB/GUI/Forms/Templates/DBAdminTemplateEditForm.h"
#include "DB/GUI/Forms/Templates/SchedulingTemplateCommands.h"
#include "DB/Templates/DBTemplate.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "GUI/Tools/SelectItemForm.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

void ShowError(QWidget* iParent, const Exception& iError)
{
    QMessageBox::warning(iParent, QString(), iError.Message());
}

} // namespace

TRef<IDBTemplate> LoadHourTemplate(IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iID)
{
    const TRef<IPersistentStorage> reply = iDatabase->ProcessRequestForStation(
        QStringLiteral("GET"), QStringLiteral("/templates/hour/items/%1").arg(iID), QString(), nullptr, nullptr,
        nullptr);
    const TRef<IDBTemplate> result = ParseDBTemplateJSON(iInstance, reply.Get());
    // The ID is set from the argument, so it does not depend on the reply containing one.
    // SaveHourTemplate needs it to replace this template instead of adding another.
    result->SetID(iID);
    return result;
}

void SaveHourTemplate(IDBAccess* iDatabase, IDBTemplate* iTemplate)
{
    // Serialised before the branch, as adding and replacing send the same kind of document.
    const TRef<IPersistentObject> document = iTemplate->Save(0);
    // An empty ID means the template is new: POST adds it, while the PUT below addresses an
    // existing one by its ID.
    if (iTemplate->GetID().isEmpty()) {
        const TRef<IPersistentStorage> reply = iDatabase->ProcessRequestForStation(
            QStringLiteral("POST"), QStringLiteral("/templates/hour/items"), QString(), nullptr, document.Get(),
            nullptr);
        // Storing the ID from the reply makes a second save of the same object a PUT. If the reply
        // is not an object or has no ID, the template's ID stays empty.
        if (const TRef<IPersistentObject> added = Query<IPersistentObject>(reply.Get()))
            iTemplate->SetID(added->FindString(QStringLiteral("ID"), QString()));
        return;
    }
    iDatabase->ProcessRequestForStation(QStringLiteral("PUT"),
                                        QStringLiteral("/templates/hour/items/%1").arg(iTemplate->GetID()), QString(),
                                        nullptr, document.Get(), nullptr);
}

bool EditHourTemplate(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iID,
                      const TRunTemplateEditor& iRun)
{
    const bool isNew = iID.isEmpty();
    // The dialog edits this local object, so after a cancel it is dropped and no save request is
    // sent.
    const TRef<IDBTemplate> edited = isNew ? NewHourTemplate(iInstance) : LoadHourTemplate(iInstance, iDatabase, iID);
    TDBAdminTemplateEditForm form(iOwner, isNew, edited.Get(), iDatabase->GetDefaultStation(), iDatabase, nullptr,
                                  iInstance);
    // iRun stands in for exec() when given and must return a dialog code, as the result is
    // compared with QDialog::Accepted.
    const int result = iRun ? iRun(form) : form.exec();
    if (result != QDialog::Accepted)
        return false;
    // Runs after the dialog has closed; an exception thrown here goes to the caller.
    SaveHourTemplate(iDatabase, edited.Get());
    return true;
}

void AddHourTemplateMenu(QMainWindow* iWindow, IInstanceData* iInstance, IDBAccess* iDatabase)
{
    AddHourTemplateMenu(iWindow->menuBar(), iWindow, iInstance, iDatabase);
}

void AddHourTemplateMenu(QMenuBar* iMenuBar, QWidget* iWindow, IInstanceData* iInstance, IDBAccess* iDatabase)
{
    QMenu* menu = iMenuBar->addMenu(Tr("&Templates"));
    // The handlers capture this reference by value, which keeps the library alive as long as the
    // connections exist. iInstance is captured as a plain pointer and must outlive them. With
    // iWindow as the context object, Qt drops the connections when the window is destroyed.
    const TRef<IDBAccess> database(iDatabase);
    QObject::connect(menu->addAction(Tr("Edit Hour Template...")), &QAction::triggered, iWindow,
                     [iWindow, iInstance, database] {
                         // Exceptions are caught inside the handler because they must not escape
                         // into Qt's event loop.
                         try {
                             // The list is requested on each click, so it shows the templates
                             // present at that moment.
                             const TRef<IPersistentStorage> reply = database->ProcessRequestForStation(
                                 QStringLiteral("GET"), QStringLiteral("/templates/hour/items"), QString(), nullptr,
                                 nullptr, nullptr);
                             QStringList ids;
                             QStringList names;
                             if (const TRef<IPersistentArray> rows = Query<IPersistentArray>(reply.Get()))
                                 for (int index = 0; index < rows->GetCount(); ++index)
                                     if (const TRef<IPersistentObject> row =
                                             Query<IPersistentObject>(rows->GetItem(index).Get())) {
                                         // ID and name are added together, so both lists share one
                                         // index. If the second of three rows is not an object, it
                                         // is skipped in both, and choosing entry 1 opens the
                                         // third row's template.
                                         ids << row->FindString(QStringLiteral("ID"), QString());
                                         names << row->FindString(QStringLiteral("Name"), QString());
                                     }
                             int chosen = -1;
                             // Besides a cancelled selection, an index outside the list also ends
                             // here, for example when nothing was chosen and it is still -1.
                             if (!SelectSingleItem(Tr("Edit Hour Template"), names, chosen, 0, iWindow) ||
                                 chosen < 0 || chosen >= ids.size())
                                 return;
                             EditHourTemplate(iWindow, iInstance, database.Get(), ids[chosen]);
                         } catch (const Exception& error) {
                             ShowError(iWindow, error);
                         }
                     });
    QObject::connect(menu->addAction(Tr("New Hour Template...")), &QAction::triggered, iWindow,
                     [iWindow, iInstance, database] {
                         try {
                             // The empty ID makes EditHourTemplate start with a new template.
                             EditHourTemplate(iWindow, iInstance, database.Get(), QString());
                         } catch (const Exception& error) {
                             ShowError(iWindow, error);
                         }
                     });
    // Added last, so these entries follow the two hour template entries in the same menu.
    AddSchedulingTemplateEntries(menu, iWindow, iInstance, iDatabase);
}
