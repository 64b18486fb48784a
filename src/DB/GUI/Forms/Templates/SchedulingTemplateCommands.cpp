/*
 * Lets the user pick, create and edit music and transition templates from a menu and stores the
 * result in the database. Both kinds take the same path: a list request feeds the selection
 * dialog, the chosen ID is loaded into a fresh template object, a modal form works on that object,
 * and acceptance sends it back. The kind string selects the branch of the URL, while the
 * template's ID decides between adding and updating. Nothing is written before the form is
 * accepted. Errors pass up through the load, edit and save functions and are shown by the menu
 * entry that started them.
 */
#include "DB/GUI/Forms/Templates/SchedulingTemplateCommands.h"

#include "DB/GUI/Forms/Templates/DBMusicTemplateEditForm.h"
#include "DB/GUI/Forms/Templates/DBTransitionTemplateEditForm.h"
#include "DB/Templates/DBMusicTemplate.h"
#include "DB/Templates/DBTransitionTemplate.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "GUI/Tools/SelectItemForm.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// These strings are path parts of the requests: the music kind leads to "/templates/music/items".
const QString cMusicKind = QStringLiteral("music");
const QString cTransitionsKind = QStringLiteral("transitions");

TRef<IPersistentStorage> RequestTemplate(IDBAccess* iDatabase, const QString& iKind, const QString& iID)
{
    return iDatabase->ProcessRequestForStation(QStringLiteral("GET"),
                                               QStringLiteral("/templates/%1/items/%2").arg(iKind, iID), QString(),
                                               nullptr, nullptr, nullptr);
}

// The ID of the template of iKind the user picks; empty when cancelled.
QString ChooseTemplate(QWidget* iWindow, IDBAccess* iDatabase, const QString& iKind, const QString& iCaption)
{
    const TRef<IPersistentStorage> reply = iDatabase->ProcessRequestForStation(
        QStringLiteral("GET"), QStringLiteral("/templates/%1/items").arg(iKind), QString(), nullptr, nullptr, nullptr);
    // Both lists run in parallel: the position picked in names is the index into ids. Reply
    // entries that are not objects are skipped in both, so the positions stay equal. A reply that
    // is no array leaves both empty.
    QStringList ids;
    QStringList names;
    if (const TRef<IPersistentArray> rows = Query<IPersistentArray>(reply.Get()))
        for (int index = 0; index < rows->GetCount(); ++index)
            if (const TRef<IPersistentObject> row = Query<IPersistentObject>(rows->GetItem(index).Get())) {
                ids << row->FindString(QStringLiteral("ID"), QString());
                names << row->FindString(QStringLiteral("Name"), QString());
            }
    int chosen = -1;
    // The index is checked even after OK, so an accepted dialog without a valid choice counts as
    // cancelled. With 3 templates just 0 to 2 pass.
    if (!SelectSingleItem(iCaption, names, chosen, 0, iWindow) || chosen < 0 || chosen >= ids.size())
        return {};
    return ids[chosen];
}

int RunEditor(QDialog& iForm, const TRunSchedulingTemplateEditor& iRun) { return iRun ? iRun(iForm) : iForm.exec(); }

// A menu entry whose errors are shown.
void AddEntry(QMenu* iMenu, QWidget* iWindow, const QString& iCaption, std::function<void()> iAction)
{
    // The window is the context object of the connection, so Qt drops the connection when the
    // window is destroyed and the lambda cannot run with a dangling pointer.
    QObject::connect(iMenu->addAction(iCaption), &QAction::triggered, iWindow, [iWindow, action = std::move(iAction)] {
        try {
            action();
        } catch (const Exception& error) {
            QMessageBox::warning(iWindow, QString(), error.Message());
        }
    });
}

} // namespace

TRef<IDBMusicTemplate> LoadMusicTemplate(IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iID)
{
    const TRef<TDBMusicTemplate> result = MakeInstanceObject<TDBMusicTemplate>(iInstance);
    // The temporary reference keeps the reply alive until Load has returned.
    result->Load(RequestTemplate(iDatabase, cMusicKind, iID).Get());
    // The ID must be set here, because SaveSchedulingTemplate takes a template without one for new
    // and would add a second template instead of updating this one.
    result->SetID(iID);
    return TRef<IDBMusicTemplate>(result.Get());
}

TRef<IDBTransitionTemplate> LoadTransitionTemplate(IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iID)
{
    const TRef<TDBTransitionTemplate> result = MakeInstanceObject<TDBTransitionTemplate>(iInstance);
    result->Load(RequestTemplate(iDatabase, cTransitionsKind, iID).Get());
    result->SetID(iID);
    return TRef<IDBTransitionTemplate>(result.Get());
}

void SaveSchedulingTemplate(IDBAccess* iDatabase, const QString& iKind, IDBSchedulingTemplate* iTemplate)
{
    const TRef<IPersistentObject> document = iTemplate->Save(0);
    // Example for the music kind: a template without ID goes out as POST "/templates/music/items",
    // one with the ID 42 as PUT "/templates/music/items/42".
    if (iTemplate->GetID().isEmpty()) {
        const TRef<IPersistentStorage> reply = iDatabase->ProcessRequestForStation(
            QStringLiteral("POST"), QStringLiteral("/templates/%1/items").arg(iKind), QString(), nullptr,
            document.Get(), nullptr);
        // Taking over the ID from the reply turns a later save of the same object into an update.
        if (const TRef<IPersistentObject> added = Query<IPersistentObject>(reply.Get()))
            iTemplate->SetID(added->FindString(QStringLiteral("ID"), QString()));
        return;
    }
    iDatabase->ProcessRequestForStation(QStringLiteral("PUT"),
                                        QStringLiteral("/templates/%1/items/%2").arg(iKind, iTemplate->GetID()),
                                        QString(), nullptr, document.Get(), nullptr);
}

bool EditMusicTemplate(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iID,
                       const TRunSchedulingTemplateEditor& iRun)
{
    const bool isNew = iID.isEmpty();
    // This reference holds the template while the form is open. The form receives the same object,
    // so what the user accepted is in it when it is saved below. A failing load throws before the
    // form opens.
    const TRef<IDBMusicTemplate> edited =
        isNew ? TRef<IDBMusicTemplate>(MakeInstanceObject<TDBMusicTemplate>(iInstance).Get())
              : LoadMusicTemplate(iInstance, iDatabase, iID);
    TDBAdminMusicTemplateEditForm form(iOwner, isNew, edited.Get(), iDatabase, nullptr, iInstance);
    if (RunEditor(form, iRun) != QDialog::Accepted)
        return false;
    SaveSchedulingTemplate(iDatabase, cMusicKind, edited.Get());
    return true;
}

bool EditTransitionTemplate(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iID,
                            const TRunSchedulingTemplateEditor& iRun)
{
    const bool isNew = iID.isEmpty();
    // Same course as EditMusicTemplate, with the transition classes and kind.
    const TRef<IDBTransitionTemplate> edited =
        isNew ? TRef<IDBTransitionTemplate>(MakeInstanceObject<TDBTransitionTemplate>(iInstance).Get())
              : LoadTransitionTemplate(iInstance, iDatabase, iID);
    TDBAdminTransitionTemplateEditForm form(iOwner, isNew, edited.Get(), iDatabase, nullptr, iInstance);
    if (RunEditor(form, iRun) != QDialog::Accepted)
        return false;
    SaveSchedulingTemplate(iDatabase, cTransitionsKind, edited.Get());
    return true;
}

void AddSchedulingTemplateEntries(QMenu* iMenu, QWidget* iWindow, IInstanceData* iInstance, IDBAccess* iDatabase)
{
    // The entries capture a counted reference, which keeps the database connection alive as long
    // as they exist. The instance is captured as a plain pointer and must outlive the menu
    // entries.
    const TRef<IDBAccess> database(iDatabase);
    iMenu->addSeparator();
    AddEntry(iMenu, iWindow, Tr("Edit Music Template..."), [iWindow, iInstance, database] {
        const QString id = ChooseTemplate(iWindow, database.Get(), cMusicKind, Tr("Edit Music Template"));
        // An empty ID means cancelled here, yet a new template to EditMusicTemplate. Without this
        // check, Cancel would open an editor for a new template.
        if (!id.isEmpty())
            EditMusicTemplate(iWindow, iInstance, database.Get(), id);
    });
    AddEntry(iMenu, iWindow, Tr("New Music Template..."),
             [iWindow, iInstance, database] { EditMusicTemplate(iWindow, iInstance, database.Get(), QString()); });
    iMenu->addSeparator();
    AddEntry(iMenu, iWindow, Tr("Edit Transition Template..."), [iWindow, iInstance, database] {
        const QString id = ChooseTemplate(iWindow, database.Get(), cTransitionsKind, Tr("Edit Transition Template"));
        if (!id.isEmpty())
            EditTransitionTemplate(iWindow, iInstance, database.Get(), id);
    });
    AddEntry(iMenu, iWindow, Tr("New Transition Template..."), [iWindow, iInstance, database] {
        EditTransitionTemplate(iWindow, iInstance, database.Get(), QString());
    });
}
