/*
 * Manages users and groups on two like-built tabs, with TPage choosing the list, the actions, the
 * query and the editor. Load reads the entries for the manager's scope, and Show fills the list
 * from them and restores the focused row by ID. New and Edit run a separate editor dialog and
 * Delete works on the database directly; after each success the page is read again instead of
 * being patched. The page actions run through Guarded, which turns an Exception into a message.
 */
#include "DB/GUI/Forms/Admin/SimpleAuthConfigForm.h"

#include "DB/GUI/Forms/Admin/SimpleAuthConfigGroupForm.h"
#include "DB/GUI/Forms/Admin/SimpleAuthConfigUserForm.h"
#include "Foundation/Exceptions.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

TSimpleAuthConfigForm::TSimpleAuthConfigForm(QWidget* iOwner, TSimpleAuthManager& iManager,
                                             TEditPermissionsEvent iOnEditPermissions, TSimpleAuthDialogHooks iHooks)
    : QDialog(iOwner)
    , fManager(iManager)
    , fConnection(iManager.CreateDBConnection())
    , fOnEditPermissions(std::move(iOnEditPermissions))
    , fHooks(std::move(iHooks))
{
    setWindowTitle(SimpleAuthTr("User Management"));
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    fPages = new QTabWidget(this);
    // Both pages must exist before the first load, because Show ends in UpdateActions, which
    // touches the actions of both.
    fPages->addTab(NewPage(apUsers, SimpleAuthTr("Users")), SimpleAuthTr("Users"));
    fPages->addTab(NewPage(apGroups, SimpleAuthTr("Groups")), SimpleAuthTr("Groups"));
    layout->addWidget(fPages, 1);
    auto* buttons = new QDialogButtonBox(this);
    // Closing only rejects the dialog: nothing is held back until then, so there is no OK to
    // confirm.
    QPushButton* close = buttons->addButton(SimpleAuthTr("Close"), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // These first loads run outside Guarded, so an exception from a query leaves the constructor.
    LoadUsers();
    LoadGroups();
}

TSimpleAuthConfigForm::~TSimpleAuthConfigForm() = default;

QWidget* TSimpleAuthConfigForm::NewPage(TPage iPage, const QString& iCaption)
{
    auto* page = new QWidget(this);
    page->setObjectName(iCaption);
    auto* layout = new QVBoxLayout(page);
    auto* toolbar = new QToolBar(page);
    QAction* reload = toolbar->addAction(SimpleAuthTr("Reload"));
    QAction* add = toolbar->addAction(SimpleAuthTr("New"));
    fEdit[iPage] = toolbar->addAction(SimpleAuthTr("Edit"));
    fDelete[iPage] = toolbar->addAction(SimpleAuthTr("Delete"));
    layout->addWidget(toolbar);
    auto* list = new QTreeWidget(page);
    list->setRootIsDecorated(false);
    list->setHeaderLabels({SimpleAuthTr("Name"), SimpleAuthTr("Description"), SimpleAuthTr("Permissions")});
    layout->addWidget(list, 1);
    (iPage == apUsers ? lvUsers : lvGroups) = list;
    connect(reload, &QAction::triggered, this, [this, iPage] { Guarded([this, iPage] { Reload(iPage); }); });
    connect(add, &QAction::triggered, this, [this, iPage] { Guarded([this, iPage] { NewEntry(iPage); }); });
    connect(fEdit[iPage], &QAction::triggered, this, [this, iPage] { Guarded([this, iPage] { EditEntry(iPage); }); });
    connect(fDelete[iPage], &QAction::triggered, this,
            [this, iPage] { Guarded([this, iPage] { DeleteEntry(iPage); }); });
    // The handler ignores the clicked item and edits the current one, which a double click has
    // already set.
    connect(list, &QTreeWidget::itemDoubleClicked, this,
            [this, iPage] { Guarded([this, iPage] { EditEntry(iPage); }); });
    connect(list, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    return page;
}

// Expects the columns id, name, description, scope_id and permissions in this order, counted from
// 1, and a :scope_id parameter in the query. Both callers must keep to that.
QList<TUserInfo> TSimpleAuthConfigForm::Load(const QString& iSQL) const
{
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(iSQL);
    select->SetIntByName(QStringLiteral("scope_id"), fManager.ScopeID());
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    QList<TUserInfo> entries;
    while (rows->Next()) {
        TUserInfo entry;
        entry.ID = rows->GetInt64(1);
        entry.Name = rows->GetString(2);
        entry.Description = rows->GetString(3);
        // scope_id comes from the outer join, so null means that the entry has no row for this
        // scope.
        entry.HasScope = !rows->IsNull(4);
        // The text as stored is kept beside the permissions object that is made from it.
        entry.PermissionsOld = rows->GetString(5);
        entry.Permissions = LoadAuthPermissions(fManager, entry.PermissionsOld);
        entries.append(entry);
    }
    return entries;
}

void TSimpleAuthConfigForm::LoadUsers()
{
    // Must be read before Show clears the list and with it the current row.
    const qint64 focused = FocusedID(apUsers);
    // The scope condition belongs in the join. In a WHERE clause it would remove the users who
    // have no row for this scope, and they could not be picked for editing here.
    fUsers = Load(QStringLiteral("SELECT u.id, u.name, u.description, us.scope_id, us.permissions FROM auth_users u "
                                 "LEFT JOIN auth_user_scopes us ON us.user_id=u.id AND us.scope_id=:scope_id "
                                 "ORDER BY name"));
    Show(apUsers, focused);
}

void TSimpleAuthConfigForm::LoadGroups()
{
    const qint64 focused = FocusedID(apGroups);
    fGroups = Load(QStringLiteral("SELECT g.id, g.name, g.description, gs.scope_id, gs.permissions FROM auth_groups g "
                                  "LEFT JOIN auth_group_scopes gs ON gs.group_id=g.id AND gs.scope_id=:scope_id "
                                  "ORDER BY name"));
    Show(apGroups, focused);
}

void TSimpleAuthConfigForm::Show(TPage iPage, qint64 iFocusID)
{
    QTreeWidget* list = List(iPage);
    list->clear();
    for (const TUserInfo& entry : iPage == apUsers ? fUsers : fGroups) {
        auto* item = new QTreeWidgetItem(list, {entry.Name, entry.Description, entry.Permissions->GetSummary()});
        item->setData(0, Qt::UserRole, entry.ID);
        // Entries without a row for this scope stay in the list, but in grey italics across all
        // three columns.
        if (!entry.HasScope) {
            const QBrush grey = palette().brush(QPalette::Disabled, QPalette::Text);
            for (int column = 0; column < 3; ++column) {
                QFont font = item->font(column);
                font.setItalic(true);
                item->setFont(column, font);
                item->setForeground(column, grey);
            }
        }
        // The ID is matched, not the position, since a renamed entry may sort elsewhere. 0 stands
        // for no focus, and after a delete the old ID matches nothing.
        if (iFocusID != 0 && entry.ID == iFocusID) {
            list->setCurrentItem(item);
            item->setSelected(true);
            list->scrollToItem(item);
        }
    }
    // Needed even though changes of the current item call it too: with no row to focus, the
    // actions must still end up disabled.
    UpdateActions();
}

qint64 TSimpleAuthConfigForm::FocusedID(TPage iPage) const
{
    const QTreeWidgetItem* item = List(iPage) ? List(iPage)->currentItem() : nullptr;
    return item ? item->data(0, Qt::UserRole).toLongLong() : 0;
}

void TSimpleAuthConfigForm::Reload(TPage iPage)
{
    if (iPage == apUsers)
        LoadUsers();
    else
        LoadGroups();
}

void TSimpleAuthConfigForm::UpdateActions()
{
    for (TPage page : {apUsers, apGroups}) {
        const bool focused = List(page) && List(page)->currentItem();
        fEdit[page]->setEnabled(focused);
        fDelete[page]->setEnabled(focused);
    }
}

// A set fRunEditor replaces the modal exec and decides the result itself.
bool TSimpleAuthConfigForm::RunEditor(QDialog& iEditor)
{
    return fRunEditor ? fRunEditor(iEditor) : iEditor.exec() == QDialog::Accepted;
}

void TSimpleAuthConfigForm::NewEntry(TPage iPage)
{
    bool confirmed = false;
    if (iPage == apUsers) {
        // ID 0 opens the editor for a new entry, so 0 cannot be used as the ID of an existing one.
        TSimpleAuthConfigUserForm editor(this, 0, fManager, fOnEditPermissions, fHooks);
        confirmed = RunEditor(editor);
    } else {
        TSimpleAuthConfigGroupForm editor(this, 0, fManager, fOnEditPermissions, fHooks);
        confirmed = RunEditor(editor);
    }
    // The reload keeps the row focused that was current before; the new entry is not selected.
    if (confirmed)
        Reload(iPage);
}

void TSimpleAuthConfigForm::EditEntry(TPage iPage)
{
    const qint64 id = FocusedID(iPage);
    // A double click gets here without passing the Edit action, so its disabled state is not
    // enough.
    if (id == 0)
        return;
    bool confirmed = false;
    if (iPage == apUsers) {
        TSimpleAuthConfigUserForm editor(this, id, fManager, fOnEditPermissions, fHooks);
        confirmed = RunEditor(editor);
    } else {
        TSimpleAuthConfigGroupForm editor(this, id, fManager, fOnEditPermissions, fHooks);
        confirmed = RunEditor(editor);
    }
    if (confirmed)
        Reload(iPage);
}

// Asks first, then deletes, drops the manager's cached tokens and reloads. If the delete throws,
// the last two steps are skipped and Guarded shows the message, with the list left as it was.
void TSimpleAuthConfigForm::DeleteEntry(TPage iPage)
{
    const qint64 id = FocusedID(iPage);
    if (id == 0)
        return;
    if (iPage == apUsers) {
        if (!fHooks.AskYesNo(this, SimpleAuthTr("Are you sure that you want to delete this user?")))
            return;
        DeleteAuthUser(*fConnection, id);
    } else {
        if (!fHooks.AskYesNo(this, SimpleAuthTr("Are you sure that you want to delete this group?")))
            return;
        DeleteAuthGroup(*fConnection, id);
    }
    fManager.ForgetCachedTokens();
    Reload(iPage);
}

// Qt does not support exceptions thrown out of a slot, so they are caught here. Only Exception and
// types derived from it are handled; others pass through.
void TSimpleAuthConfigForm::Guarded(const std::function<void()>& iAction)
{
    try {
        iAction();
    } catch (const Exception& error) {
        fHooks.Show(this, error.Message());
    }
}
